#pragma once
// Deleting the pages that hold given texts, or turning them into placeholder pages.

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitSettings.h>

// Deletes the pages whose text matches any line of the settings' SearchList (UseRegex,
// MatchCase, WholeWords), or with ReplaceWithStub turns each into a placeholder page saying
// StubMessage ("This page has been deleted" when it is empty). `found` is the number of pages
// found. False (found 0, nothing deleted) without a document, without a line, for a line that
// is no valid expression (a search that cannot look for everything it was asked to must not
// delete part of it), or when the search fails; else the deletion's result.
bool DeletePagesByText(CAcrobatDoc& doc, const CExtractByTextSettings& settings, int& found);
