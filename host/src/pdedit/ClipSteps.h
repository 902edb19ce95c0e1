#pragma once
// The elements that stand for the steps of a clip (PDEClipFlattenedEnumElems).
//
// A clip is a chain of steps (ClipNode) shared by every element drawn inside it: the graphics
// states of those elements, and of their copies, point to the same steps. The host hands out
// one element per step and document, the same for every clip the step belongs to, so a
// caller that collects the elements of several clips sees a shared step once. Changing the
// matrix of such an element changes the step in place: every element that the step clips is
// clipped where the step now lies.

#include "content/PDEImpl.h"

namespace qs::host::content {

// After the matrix of an element that stands for a clip step changed: the step takes the
// element's geometry. Nothing for any other element.
void ClipStepChanged(PDEElementRec& element);

}  // namespace qs::host::content
