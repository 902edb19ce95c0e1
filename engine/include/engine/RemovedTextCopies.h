#pragma once
// After a redaction: the document's texts that are not page content, looked through for the
// texts the redaction removed. The redaction removes none of them (it removes what is drawn
// under its marks, the annotations under them and, when DeleteMetadata is on, the document
// information and XMP metadata), so a value removed from a page may still be written there;
// the run must not look clean then.
//
// The places: outline titles, page labels (their prefixes), destination names (the /Dests
// dictionary and the /Names /Dests tree), article threads (their /I entries), document
// JavaScript (the /Names /JavaScript tree with its names, /OpenAction, the document's /AA)
// and the JavaScript and link addresses of outline items and annotations; every annotation
// left on the pages (/Contents, /T, /Subj, /RC, a widget's captions) and every form field
// (/T, /TU, /V, /DV, /Opt, through /AcroForm and the widgets' parents); the alternate texts
// of the structure elements (/Alt, /ActualText, /E: the redaction removes those over the
// pages it redacted, not those of other pages), each named by its element's page; and, when
// DeleteMetadata is off, the document information and the XMP metadata.
//
// Each place that holds a removed text (CTextCopyFinder) is a warning of the log
// ("still in: outline title 'Statement of L. Sauvage'", then in the log which value, removed
// from which page): the place and the text that holds the value. When the log withholds the
// document's texts (an encrypted document), the warning names the place only.

#include <docmodel/AcrobatDoc.h>
#include <engine/RedactingSettings.h>
#include <engine/TextCopyFinder.h>

// A text of the document and the place it is in, as a warning names it.
struct CDocumentTextPlace {
  CString Place;
  CStringW Text;
  // A text people write (a title, a note, a value) rather than a name or a program: it is
  // also reported when the whole of it is part of a removed text.
  bool Written = true;
};

// Every text of the places above, in document order (the catalog's, then page by page, then
// the structure tree's, then the metadata).
// Objects reached twice are read once; a host error reading the document is raised. With
// `passMarks`, the annotations those settings redact as marks are passed over (what a
// redaction about to run leaves besides its marks).
std::vector<CDocumentTextPlace> CollectDocumentTextPlaces(
    CAcrobatDoc& document, bool withMetadata, const CRedactingSettings* passMarks = nullptr);

// Looks the removed texts up in the places (with the metadata unless DeleteMetadata cleared
// it) and logs a warning for each place that holds one. A host error is raised.
void ReportRemovedTextCopies(CRedactingSettings& settings, CAcrobatDoc& document,
                             const CTextCopyFinder& removed);
