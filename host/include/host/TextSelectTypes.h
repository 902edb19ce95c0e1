#pragma once
// Text selections (PDModel): the words of one page that a reader selected, kept as the
// words' quadrilaterals in the word finder's order (lines from top to bottom, words along
// their line). A view document takes one over as its selection of the type "Text".

#include <host/HostTypes.h>

using PDTextSelect = struct PDTextSelectRec*;

// Called for each quadrilateral of a text selection with its zero-based page; false stops
// the enumeration.
using PDTextSelectEnumQuadProc = ASBool (*)(void* procObj, ASInt32 page, ASFixedQuad* quad);
