#pragma once
// Moving and transforming a content that the caller holds, and the sets of clip elements:
// the elements standing for the steps of the clips of a content's elements, each step once
// however many elements it clips.
//
// A form is transformed through its own matrix: the elements of its content, and the clips
// of those elements, are never edited by these operations (see docs/content-transforms.md).

#include <unordered_map>

#include <docmodel/ContentWalks.h>

// Host element handles of clip steps (the value is not used).
using CClipElementSet = std::unordered_map<PDEElement, ASInt32>;

// The walk result; forms are not entered.
bool TranslateContentElements(PDEContent content, ASFixed dx, ASFixed dy);
// The walk result; `state` is the matrix the walk starts from.
bool TransformContentOf(const ASFixedMatrix& state, PDEContent content,
                        const ASFixedMatrix& matrix);
// The number of elements in the set: the clips of every element outside forms (containers
// and groups entered), or of the top-level walk; both walks skip the content of forms.
int CollectContentClipElements(PDEContent content, CClipElementSet& set);
int CollectTopLevelContentClipElements(PDEContent content, CClipElementSet& set);
