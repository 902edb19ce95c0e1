#pragma once
// The element tree replayed as the interpreter's events, like a display list: the writer
// has one input vocabulary whether it writes straight from the interpreter or from an
// edited tree.

#include <functional>

#include "content/PDEImpl.h"

namespace qs::host::content {

// Called for each form element before its event; returns the XObject to draw (the form's
// own, or a new one written from its edited content).
using FormResolver = std::function<Resource(PDEFormRec&)>;

void ReplayContent(PDEContentRec& content, ContentConsumer& consumer, const FormResolver& forms);

}  // namespace qs::host::content
