#pragma once
// The annotations made in this process (by a mark-up pass, the area-drawing tool, a template
// or any other CAcrobatPage::AddMarkupAnnot), told apart from those a document brought with
// it when it was opened. An annotation is known by its object's document serial and number:
// the host gives every document it opens a serial of its own that no later document takes,
// so a document opened again (a file saved by an earlier run) brings its annotations as the
// file's. Nothing is written into the document.

#include <host/HostCalls.h>
#include <host/PDTypes.h>

// Notes that this process made the annotation. What is noted of documents no longer open is
// dropped as new documents are noted.
void RememberAnnotMadeHere(PDAnnot annot);

// True when RememberAnnotMadeHere noted the annotation (also after it was removed from its
// page, as long as its document is open).
bool IsAnnotMadeHere(PDAnnot annot);

// Notes, of `copy` (a full copy of `source` saved and opened again, whose objects are
// numbered anew), the annotations that stand where `source` has one made here: the same page
// and the same place in its /Annots. A page whose annotations the copy does not hold alike is
// passed over (its marks then count as the file's).
void CarryAnnotsMadeHere(PDDoc source, PDDoc copy);
