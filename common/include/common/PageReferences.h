#pragma once
// Checks of typed page numbers and page references before an operation starts.

#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

class CPageRangeSelection;

// A page number ("3", "-1" from the end) or a keyword reference ("last", "b:title",
// "d:name", "l:label") as a zero-based page index of the document; false with the message
// (empty for an empty reference) when it names no page.
bool ParsePageReference(PDDoc doc, const CString& reference, int& pageIndex, CString& message);
// ParsePageReference of both expressions; the messages of those that fail (also empty ones).
bool ValidatePageExpressions(const CPageRangeSelection& range, PDDoc doc, CStringArray& messages);
// Typed one-based page numbers; a failing check shows its message in the host's note alert.
bool CheckPageNumberInput(int pageNumber, bool checkActiveDocument);
bool CheckPageRangeInput(int firstPageNumber, int lastPageNumber, bool checkActiveDocument);
