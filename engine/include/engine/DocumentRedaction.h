#pragma once
// The redaction pass over a document ("Redact Marked Content") and the services the
// commands use around the passes: the temporary copy, the completion texts and the list of
// redacted pages.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <engine/RedactingSettings.h>

// True when every page of the range was redacted fully: a host error, a script that could
// not run, or anything covered that could not be redacted answers false (the marks over
// what could not be redacted stay). Document information, XMP metadata and the alternate
// texts of the structure elements over redacted pages are cleared as the settings say; the
// document is flagged for a full save. Nothing the pass replaced or removed stays reachable:
// the page tree's inherited /Resources move down to the pages, and the removed annotations
// (with the files they carried) leave the structure tree, /AcroForm and every /AF.
bool RedactDocument(CRedactingSettings& settings, CAcrobatDoc& document);

// Saves a full copy of the document to a new temporary file readable by its owner only
// and answers its host path (the caller releases it), or null (the host's message shown).
// The document keeps its own file; the host removes the copy's file when the document
// closes (a caller that opens the copy may tie it to the copy as well).
ASPathName SaveDocumentCopyToTempFile(CAcrobatDoc& document);

// Sets "Title", "Subject", "Author", "Keywords", "Creator" and "Producer" to a blank, every
// other text entry of the document information to a blank too, and removes its entries of
// other kinds; "CreationDate", "ModDate" and "Trapped" stay. Writes the XMP metadata (when
// the document has any) anew with the same six properties blank and nothing else. True; a
// host error raises.
bool RemoveDocumentMetadata(CRedactingSettings& settings, CAcrobatDoc& document);

// Removes /ActualText, /Alt and /E from every structure element whose content lies (in part)
// on one of the pages (0-based), and from the elements above it.
void RemoveStructureAlternateTexts(CAcrobatDoc& document, const std::vector<ASInt32>& pages);

// The completion texts of the passes, filled from the run's log; each answers `out`.
CString& FormatRedactSummary(CRedactingSettings& settings, CString& out);
CString& FormatMarkupSummary(CRedactingSettings& settings, CString& out);
CString& FormatRemoveAnnotationsSummary(CRedactingSettings& settings, CString& out);
CString& FormatTemplateSummary(CRedactingSettings& settings, CString& out);
CString& FormatMarkupImagesSummary(CRedactingSettings& settings, CString& out);

// The 0-based indices of the pages that carry the redacted-page marker, in page order; true.
bool CollectRedactedPages(CRedactingSettings& settings, CAcrobatDoc& document,
                          std::vector<ASInt32>& pages);
