#pragma once
// Markup templates: the redaction marks of a document's first pages stored in a cabinet
// file (".qmt"), to be marked again on documents of the same layout, repeated every few
// pages.
//
// The file is one cabinet. Root keys: "RedactingFileVersion" (always 99991; any other value
// makes the file unreadable), "AcrobatMajorVersion", "AcrobatMinorVersion",
// "QuillshadeVersion" (109), "NumPages" (the page count asked for), "NumRepeat",
// "NumRedactingBoxes" (records written), "Description", "OriginalPDFDocument", "Author" (texts)
// and one sub-cabinet "Page%d" per saved page (from 0), holding "NumAnnots" and the records
// "Annot%d" (from 0): "SubType" (atom), "Rect" (Left, Right, Top, Bottom), "Color" (Space,
// Item0..Item3), and when present "Author", "Contents", "Subject" (texts), "QuadsLen" and
// the doubles "Q0".."Q<QuadsLen-1>".
//
// A count is checked against what the file holds: a page's "NumAnnots" may not exceed the
// entries of its "Page%d" cabinet, nor a record's "QuadsLen" the entries of its record (a
// count may leave out some records or values; they read as missing). A file that breaks
// this is damaged, and is refused whole before anything is marked.

#include <vector>

#include <docmodel/ColorValue.h>
#include <host/HostCalls.h>
#include <host/PDTypes.h>
#include <platform/Strings.h>

class CAcrobatDoc;
class CRedactingSettings;

// The header of a template.
class CMarkupTemplateInfo {
 public:
  CMarkupTemplateInfo();
  ~CMarkupTemplateInfo();

  CString Path;
  CString Description;
  CString SourceDocument;  // "OriginalPDFDocument"
  CString Author;
  int PageCount = 1;  // document pages the template covers ("NumPages")
  int Repeat = 1;     // applied every this many pages ("NumRepeat")
  int BoxCount = -1;  // records stored ("NumRedactingBoxes"); -1 until known
};

constexpr int kMarkupTemplateVersion = 99991;
constexpr int kMarkupTemplateWriterVersion = 109;

// Fills the header (all but the path) from the file; true when it is a template with a page
// count of at least 1. A missing file answers false quietly; a file that isn't a template of
// this version is reported with "Invalid file format." in a note alert.
bool ReadMarkupTemplateInfo(CMarkupTemplateInfo& info, const CString& path);
// The same without an alert: on failure `problem` says why, naming the file ("The markup
// template FILE does not exist.", "... is a folder.", "... is not a markup template ...",
// "... is damaged: ...", "... covers no pages ...").
bool ReadMarkupTemplateInfo(CMarkupTemplateInfo& info, const CString& path, CString& problem);

// Writes the marks of the document's first min(page count, info.PageCount) pages to
// info.Path. Sets the header's source document, author (the settings' Author) and box
// count. True only when the file was written; a host error shows its text in an alert.
bool SaveMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& document,
                        CMarkupTemplateInfo& info);

// Marks the document from the template at info.Path: template page k goes to pages
// base + k for base = 0, s, 2s, ... (s = info.Repeat, raised to the template's page count),
// those past the document's end, and those outside the settings' page range and subset (the
// rule of MarkupPageRange.h), left out. The counters get the marks created, the pages that
// received one, and the template's page count. False without a document or path or for an
// empty page range (nothing touched, no message); false for a file that is missing, foreign
// or damaged (nothing touched; the log says why and is written); false when the host raised
// (marks made stay; the log says why). The page loops ask the host's cancel procedure.
bool ApplyMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& document,
                         const CMarkupTemplateInfo& info, int& marksCreated, int& pagesMarked,
                         int& templatePages);

// One mark from one record: the subtype over the rectangle with the colour, the author as
// title, print flag, "Subj" as a name, "Contents" when not empty, the quadrilateral values,
// a border style for "Square"; appended to the page. True.
bool CreateMarkFromTemplateRecord(PDPage page, ASAtom subtype, const CStringW& author,
                                  const CString& subject, const CStringW& contents,
                                  const CColorValue& color, int borderWidth,
                                  const ASFixedRect& rect, const std::vector<ASFixed>& quads);
