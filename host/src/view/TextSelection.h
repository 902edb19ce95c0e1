#pragma once
// Text selections as a view document's selection (TextSelection.cpp). Private to the view
// family.

#include "view/ViewModel.h"

namespace qs::host::view {

// Makes a live text selection the document's selection (the one held before is dropped);
// a highlighted one invalidates its words when the document's page view shows its page.
void SetTextSelection(AVDocRec& doc, void* data, bool highlight);
// Destroys a text selection that a document gave up.
void DestroyHeldTextSelection(void* selection);

}  // namespace qs::host::view
