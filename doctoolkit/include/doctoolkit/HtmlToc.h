#pragma once
// HTML pages that the host converts into PDF: a table of contents built from a document's
// bookmarks (one list item per bookmark with dotted leaders and page numbers, put in front
// of the document with its entries linked to the bookmarks' targets), and the header of a
// batch run's processing report (date, user, computer, host version, inputs and output
// folder) converted into a PDF file beside it.
//
// The HTML files are UTF-8 with a byte-order mark. Every text of a bookmark, a person, a
// computer or a path is escaped where it is written; paths in links are "file://" addresses
// with their bytes percent-encoded. Host errors answer false.

#include <common/TextFileWrite.h>
#include <docmodel/AcrobatDoc.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The file name of the table of contents' temporary HTML file (in the host's temporary
// folder, made unique there).
inline constexpr const char* kTocFileName = "toc.htm";

// The default style sheet (page numbers on the right, dotted leaders, one margin step per
// level), header ("<h1>Contents</h1>\n") and footer ("<hr>"). Always true.
bool GetDefaultTocSettings(CStringW& style, CStringW& header, CStringW& footer);

// Writes the table of contents of the document's bookmarks as an HTML file: style, header
// and footer are trimmed, an empty one taking its default; then one item per bookmark in
// depth-first order (WriteTocItem). False when the file cannot be written.
bool WriteHtmlTocFile(CAcrobatDoc& doc, const CString& path, const CStringW& style,
                      const CStringW& header, const CStringW& footer, int pageOffset);

// WriteHtmlTocFile into a temporary file, converted into `target`; the HTML file is deleted
// whatever happened. True when the conversion gave a document.
bool WriteHtmlToc(CAcrobatDoc& doc, CAcrobatDoc& target, const CStringW& style,
                  const CStringW& header, const CStringW& footer, int pageOffset);

// One list item for the bookmark: its level (the host's indentation + 1), a link to the
// placeholder "aaaa" + the bookmark's object number, the escaped title and, when it leads
// to a page of the document, the printed page number. True (false only for an invalid
// bookmark or a host error).
bool WriteTocItem(CTextFileWrite& writer, PDBookmark bookmark, int pageOffset);

// The table of contents in front of the document: converted once to count its pages (b),
// then again with the page numbers shifted by the pages it will occupy (b, or b + 1 with
// `evenPages` when b is odd, a blank page then following the table); its placeholder links
// take the actions of their bookmarks, and with a title a bookmark to the first page is put
// first. Stops at the first failing step with false (pages inserted before stay).
bool InsertHtmlTableOfContents(CAcrobatDoc& doc, const CStringW& style, const CStringW& header,
                               const CStringW& footer, const CStringW& bookmarkTitle,
                               bool evenPages);

// The fixed title of the report's HTML head.
inline constexpr const char16_t* kReportHeadTitle = u"Processing Report";

// Writes the report's header to the path (a valid HTML document; without inputs or output
// folder their headings are left out) and converts it into a PDF file beside it (the
// path's extension replaced by "pdf", made unique), opened in a viewer window when asked.
// False when the file cannot be written or not converted; true once converted, saved or not.
bool WriteHtmlReportHeader(const CStringW& path, const CStringW& title, const CStringArrayW& inputs,
                           const CStringW& outputFolder, bool openInViewer);
bool WriteHtmlReportHeader(const CString& path, const CString& title, const CStringArray& inputs,
                           const CString& outputFolder, bool openInViewer);

// Opens the file in a host viewer window; false when it does not exist or the host raised.
bool OpenFileInViewerW(const CStringW& path);

// The path as a "file://" address: made absolute, every byte other than letters, digits,
// "-", ".", "_", "~" and "/" percent-encoded (UTF-8).
CString FileUriFromPath(const CStringW& path);
