#pragma once
// Deleting the pages that hold given texts, or turning them into placeholder pages.

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitSettings.h>
#include <platform/Containers.h>

// The pages (ascending) whose text matches any line of the settings' SearchList, with
// UseRegex, MatchCase and WholeWords. False (and no pages) without a document, without a
// line, for a line that is no valid expression, or when a page's text cannot be read: a
// search that did not look everywhere it was asked to finds nothing.
bool FindPagesWithTextLines(CAcrobatDoc& doc, const CExtractByTextSettings& settings,
                            CDWordArray& pages);

// Deletes the pages found by FindPagesWithTextLines, or with ReplaceWithStub turns each into
// a placeholder page saying StubMessage ("This page has been deleted" when it is empty).
// `found` is the number of pages found; false (found 0, nothing deleted) when the search
// fails, else the deletion's result.
bool DeletePagesByText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& found);
