#pragma once
// Page expressions of a document as zero-based page indexes: page numbers counted from the
// front or the end, keywords, named destinations, bookmark titles and page labels.

#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

// A page expression ("3", "-1", "last", "before", "d:name", "b:title", "l:label") as a
// zero-based page index (-1: in front of the first page). Every failure leaves the index at
// -1; no blanks are trimmed.
bool ParseInsertPosition(const CAcrobatDoc& doc, const CString& text, int& pageIndex);
// ParseInsertPosition on a document object that borrows the host document: the resolver the
// common page-range code is given (SetPageExpressionResolver).
bool ParseHostDocInsertPosition(PDDoc doc, const CString& text, int& pageIndex);

bool FindPageByLabel(const CAcrobatDoc& doc, const CString& label, int& pageIndex);
// The first "GoTo" bookmark of that title (ignoring case) in pre-order whose destination is
// a page of the document.
bool FindPageByBookmarkTitle(const CAcrobatDoc& doc, const CString& title, int& pageIndex);
bool FindPageByBookmarkTitle(const CAcrobatDoc& doc, const CStringW& title, int& pageIndex);
bool FindPageByNamedDestination(const CAcrobatDoc& doc, const CString& name, int& pageIndex);
