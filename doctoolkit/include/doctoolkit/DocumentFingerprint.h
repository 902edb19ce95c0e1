#pragma once
// The text fingerprint of a held document: the text of every page (optionally within an
// area, optionally with the annotations' text) added to the fingerprint in one piece, and
// on request the title of every bookmark; and the PDF source of file fingerprints.

#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <msgfiles/TextFingerprint.h>
#include <platform/Strings.h>

// Clears the fingerprint (bits and counters), then adds the pages' text read through a
// Unicode word finder. The separator goes in front of every page's text after the first
// when it is not empty; an empty one joins the pages' texts directly. The progress
// procedure (when given) is called before each page with the document's path, the page
// index, the page count and `user`; when it answers false the text gathered so far is used.
// With `includeExtras` the annotations' text comes with each page and every bookmark title
// is added. False without a document, or when the host raised (out-of-memory and cancel
// reach the caller); the fingerprint then holds what was added before.
bool ComputeTextFingerprint(CAcrobatDoc& doc, CTextFingerprint& fingerprint,
                            const ASFixedRect& area, bool useArea, bool includeExtras,
                            const CString& pageSeparator, FingerprintProgressProc progress,
                            void* user);

// The bookmark walk's procedure: adds the title of a valid bookmark to the fingerprint given
// as client data; always true (the walk goes on).
bool AddBookmarkTitleToFingerprint(PDBookmark bookmark, void* fingerprint);

// The PDF source of file fingerprints: opens the file, which must let its text be copied,
// and computes the fingerprint of all its pages with no separator; the document is closed in
// every case. False when it cannot be opened, copying is refused, or the host raised.
bool AddPdfFileToFingerprint(CTextFingerprint& fingerprint, const CString& path, bool includeExtras,
                             FingerprintProgressProc progress, void* user);

// Makes AddPdfFileToFingerprint the source of PDF file fingerprints; returns the source
// installed before.
PdfFingerprintSource InstallPdfFingerprintSource();
