#pragma once
// Marking up all text: every block of neighbouring text runs of a text element in the page
// content gets a "Square" mark carrying the settings' AnnotationNote. It works on the page
// content, not on the word finder's words, so it covers text the word finder would not
// report. Runs join a block when their boxes, each widened by the settings' Tolerances,
// touch or overlap; runs of different text elements never join. Marks are placed in page
// space: a run inside a form is mapped through the matrices that place the form.

#include <docmodel/ContentWalks.h>

class CAcrobatDoc;
class CAcrobatPage;
class CRedactingSettings;

// The pass over the settings' page range; false without a document, for an empty range or
// when the host raised (marks made before stay).
bool MarkupAllText(CRedactingSettings& settings, CAcrobatDoc& document);
// One page; true.
bool MarkPageTextRuns(CRedactingSettings& settings, CAcrobatDoc& document, CAcrobatPage& page);
// The content callback (client data: a MarkupCallbackContext); text elements only, always
// true.
bool MarkTextElementProc(CElementLocation& location, PDEElement element, int type,
                         void* clientData);
