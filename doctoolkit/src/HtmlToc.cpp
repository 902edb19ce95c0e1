// The HTML table of contents and the processing report's header.
#include <doctoolkit/HtmlToc.h>

#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <bookmarks/LinkRetarget.h>
#include <common/Escaping.h>
#include <common/FileOps.h>
#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/PageRangeSelection.h>
#include <common/Progress.h>
#include <common/SystemFolders.h>
#include <common/UniqueNames.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/DocumentFiles.h>
#include <doctoolkit/DocumentSave.h>
#include <doctoolkit/LinkProcessing.h>
#include <doctoolkit/PageCopying.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Both the table of contents and the report open their files with this, so they share one
// encoding.
constexpr int kUtf8WithMark = CTextFileBase::kEncodingUtf8;

// Text made up of blanks comes back empty, which WriteHtmlTocFile takes as a setting not given.
// The second loop stops at `first`, so the length cannot go below zero.
CStringW Trimmed(const CStringW& text) {
  const auto blank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
  };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Taken by value because the escaping edits the text in place; the caller's string stays as it is.
CStringW Escaped(CStringW text) {
  EscapeXmlW(text);
  return text;
}

CStringW Escaped(const CString& text) { return Escaped(Utf8ToUtf16(text)); }

CStringW Number(long long value) { return Utf8ToUtf16(std::to_string(value)); }

// Writes the table of contents' HTML file with the settings as given; false when it cannot
// be created or written. Host errors reach the caller.
bool WriteTocFile(CAcrobatDoc& doc, const CString& path, const CStringW& style,
                  const CStringW& header, const CStringW& footer, int pageOffset) {
  CTextFileWrite file;
  try {
    if (!file.Open(path, kUtf8WithMark, false)) return false;
    file.WriteLineW(u"<!DOCTYPE html>\n<html><head><style>\n");
    file.WriteLineW(style);
    file.WriteLineW(u"\n</style></head><body>\n");
    if (!header.empty()) file.WriteTextW(header);
    file.WriteTextW(u"<ol class=\"toc\">");
    std::vector<PDBookmark> bookmarks;
    // The bookmarks are written as one flat list; their nesting shows only through the level id
    // that WriteTocItem gives each entry.
    CollectBookmarkDescendants(doc.GetRootBookmark(), bookmarks);
    for (const PDBookmark bookmark : bookmarks) {
      // The result is not looked at, so a bookmark that cannot be read leaves an empty line and
      // the rest still follow.
      WriteTocItem(file, bookmark, pageOffset);
      file.WriteLineEnd();
    }
    file.WriteTextW(u"</ol>");
    if (!footer.empty()) file.WriteTextW(footer);
    file.WriteLineW(u"\n</body>\n</html>");
    file.Close();
    return true;
  } catch (const CTextFileException&) {
    return false;
  }
}

// The file's path made absolute (lexically; "." and ".." folded).
CString AbsolutePath(const CStringW& path) {
  std::error_code error;
  // The error_code form does not throw; on an error the path is used as given. From the folder
  // /tmp, "a/../b.htm" gives "/tmp/b.htm".
  const std::filesystem::path absolute = std::filesystem::absolute(Utf16ToUtf8(path), error);
  return error ? Utf16ToUtf8(path) : absolute.lexically_normal().string();
}

// "<a href=\"file://...\">path</a>", the address percent-encoded and the text escaped.
CStringW PathLink(const CStringW& path) {
  // The address needs no XML escaping: FileUriFromPath yields only letters, digits, "-", ".", "_",
  // "~", "/" and percent triplets after its prefix, so no quote can end the attribute early.
  return u"<a href=\"" + Utf8ToUtf16(FileUriFromPath(path)) + u"\">" + Escaped(path) + u"</a>";
}

CString LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[128] = {};
  // strftime returns 0 when the text does not fit, and the date is then left empty.
  if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%c", &local) == 0)
    return {};
  return text;
}

bool WriteReportFile(const CStringW& path, const CStringW& title, const CStringArrayW& inputs,
                     const CStringW& outputFolder) {
  CTextFileWrite file;
  try {
    if (!file.Open(path, kUtf8WithMark, false)) return false;
    file.WriteTextW(u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                    Escaped(CStringW(kReportHeadTitle)) +
                    u"</title><style media=\"screen\" type=\"text/css\">body {font-family: "
                    u"Arial;}</style></head>\n");
    file.WriteTextW(u"<body>\n");
    file.WriteTextW(u"<h1>" + Escaped(title) + u"</h1>\n");
    // The headings of the run stand in a division: a paragraph cannot hold headings.
    file.WriteTextW(u"<div>\n");
    ASInt16 major = 0;
    ASInt16 minor = 0;
    // A host error here is not caught in this function; it reaches WriteHtmlReportHeader, which
    // handles it.
    AVAppGetVersion(&major, &minor);
    file.WriteTextW(u"<h4>Processing Date: " + Escaped(LocalTimeText()) + u"</h4>");
    file.WriteTextW(u"<h4>User Name: " + Escaped(GetCurrentUserName()) + u"</h4>");
    file.WriteTextW(u"<h4>Computer Name: " + Escaped(GetLocalComputerName()) + u"</h4>");
    file.WriteTextW(u"<h4>Adobe Acrobat Version: " + Number(major) + u"." + Number(minor) +
                    u"</h4>");
    // __DATE__ is fixed when this source is compiled, so the date moves on only when this file is
    // built again.
    file.WriteTextW(u"<h4>Software Build Date: " + Escaped(CString(__DATE__)) + u"</h4>");
    file.WriteTextW(u"</div>\n");
    if (!inputs.empty()) {
      file.WriteTextW(u"<h4>Input File(s)/Folder(s):</h4>\n");
      for (const CStringW& input : inputs) file.WriteTextW(PathLink(input) + u"<br />");
    }
    if (!outputFolder.empty())
      file.WriteTextW(u"<h4>Output Folder: " + PathLink(outputFolder) + u"</h4>\n");
    file.WriteTextW(u"</body>\n</html>\n");
    file.Close();
    return true;
  } catch (const CTextFileException&) {
    return false;
  }
}

}  // namespace

bool GetDefaultTocSettings(CStringW& style, CStringW& header, CStringW& footer) {
  style = u"/* DEFAULT SETTINGS: TOC WITH PAGE NUMBERS AND LEADERS */ \n";
  style +=
      u"body { color: #404040; padding:1cm; padding-top:0cm; font-family=Helvetica; "
      u"font-size: medium; }\n";
  style += u"ol.toc { max-width: 100%; padding: 0; overflow-x: hidden; list-style: none; }\n";
  // Draws the dotted leaders: a long run of dots hangs on each entry without taking up width, the
  // list's hidden overflow cuts it at the right edge, and the white backgrounds of label and page
  // number cover the dots behind them. These rules depend on each other, so change them together.
  style += u"ol.toc li:after { float: left; width: 0; white-space: nowrap; content: \"";
  for (int i = 0; i < 100; ++i) style += u". ";
  style += u"\"}\n";
  style += u"span.label { padding-right: 0.33em; background: white; }\n";
  style +=
      u"span.page { float: right; padding-left: 0.33em; background: white; position: "
      u"relative; z-index: 1 }\n";
  style += u"h1 { font-size: 40pt; border-bottom: 0.2cm solid; }\n";
  style += u"a { text-decoration:none; color: #404040; }\n";
  style += u"#level1 { font-size: x-large; margin-top: 0.20cm; margin-bottom: 0.20cm; }\n";
  style += u"#level2 { margin-left: 1cm; }\n";
  // Indents by one centimetre less than the level: level 3 gets 2cm and level 8 gets 7cm. Deeper
  // levels have no rule of their own.
  for (int level = 3; level <= 8; ++level)
    style += u"#level" + Number(level) + u" { margin-left: " + Number(level - 1) + u"cm; }\n";
  header = u"<h1>Contents</h1>\n";
  footer = u"<hr>";
  return true;
}

bool WriteTocItem(CTextFileWrite& writer, PDBookmark bookmark, int pageOffset) {
  int level = 0;
  ASUns32 number = 0;
  CStringW title;
  ASInt32 page = -1;
  // All host reads happen before anything is written, so a bookmark that fails leaves no
  // half-written entry in the file.
  const bool read = GuardedHostCall([&] {
    if (!IsBookmarkValid(bookmark)) return false;
    // An indent of 0 becomes level 1, the first level the default style knows.
    level = static_cast<int>(PDBookmarkGetIndent(bookmark)) + 1;
    // The object number becomes the link address, so object 57 is written as "aaaa57".
    // InsertHtmlTableOfContents later passes links with these addresses to
    // LinkUriToBookmarkActionProc, so the form written here must stay in step with that procedure.
    number = CosObjGetID(PDBookmarkGetCosObj(bookmark));
    GetBookmarkTitleW(bookmark, title);
    // A bookmark without a destination page is still listed, but without a page number.
    if (!GetBookmarkDestinationPage(bookmark, page)) page = -1;
    return true;
  });
  if (!read) return false;
  CStringW item = u"<li class=\"item\" id=\"level" + Number(level) + u"\"><a href=\"aaaa" +
                  Number(number) + u"\"><span class=\"label\">" + Escaped(title) + u"</span>";
  // The page index counts from 0, hence the added 1: index 4 behind two table pages is printed as
  // 7.
  if (page >= 0)
    item += u"<span class=\"page\">" + Number(static_cast<long long>(page) + pageOffset + 1) +
            u"</span>";
  item += u"</a></li>";
  writer.WriteTextW(item);
  return true;
}

bool WriteHtmlTocFile(CAcrobatDoc& doc, const CString& path, const CStringW& style,
                      const CStringW& header, const CStringW& footer, int pageOffset) {
  CStringW styleText;
  CStringW headerText;
  CStringW footerText;
  GetDefaultTocSettings(styleText, headerText, footerText);
  // A setting that is empty or all blanks keeps the default; otherwise the trimmed text replaces
  // it whole.
  if (const CStringW given = Trimmed(style); !given.empty()) styleText = given;
  if (const CStringW given = Trimmed(header); !given.empty()) headerText = given;
  if (const CStringW given = Trimmed(footer); !given.empty()) footerText = given;
  return GuardedHostCall(
      [&] { return WriteTocFile(doc, path, styleText, headerText, footerText, pageOffset); });
}

bool WriteHtmlToc(CAcrobatDoc& doc, CAcrobatDoc& target, const CStringW& style,
                  const CStringW& header, const CStringW& footer, int pageOffset) {
  // The host hands out a fresh empty file for the name; the HTML file goes beside it under
  // the name with "toc.htm" appended, and both go when the conversion is over.
  CString reserved;
  if (!GuardedHostCall([&] { return GetHostTempFilePath(reserved); }) || reserved.empty())
    return false;
  CString path = reserved + kTocFileName;
  // Must come before writing, so that a file already bearing this name is not overwritten.
  MakeUniqueFileNameA(path);
  bool converted = false;
  try {
    if (WriteHtmlTocFile(doc, path, style, header, footer, pageOffset))
      converted = OpenOrConvertFile(target, path, CString("html"), CStringArray());
  } catch (const HostError& e) {
    // Both files are removed before RethrowIfFatal, which may leave the function and would
    // otherwise strand them on disk.
    ShellDeleteA(path);
    ShellDeleteA(reserved);
    RethrowIfFatal(e);
    return false;
  }
  ShellDeleteA(path);
  ShellDeleteA(reserved);
  return converted;
}

bool InsertHtmlTableOfContents(CAcrobatDoc& doc, const CStringW& style, const CStringW& header,
                               const CStringW& footer, const CStringW& bookmarkTitle,
                               bool evenPages) {
  if (doc.HostDoc == nullptr) return false;
  int tablePages = 0;
  {
    // The printed page numbers depend on how long the table is, so it is built twice: this first
    // copy, with offset 0, is only measured, and the second is written with the real offset.
    CAcrobatDoc first(false);
    if (!WriteHtmlToc(doc, first, style, header, footer, 0)) return false;
    tablePages = first.GetPageCount();
  }
  // Three table pages with evenPages set occupy four, so the document's first page is printed as
  // 5.
  const bool padded = evenPages && tablePages % 2 == 1;
  const int occupied = padded ? tablePages + 1 : tablePages;
  CAcrobatDoc table(false);
  if (!WriteHtmlToc(doc, table, style, header, footer, occupied)) return false;
  const int count = table.GetPageCount();
  // Position -1 puts the table before the first page, so its pages become 0 to count - 1, the
  // range that the steps below work on.
  if (count < 1 || !InsertPages(doc, table, -1, 0, count)) return false;
  // The position is the index of the last table page: with three pages, occupied is 4 and the
  // position 2.
  if (padded && !InsertBlankPage(doc, occupied - 2)) return false;

  CPageRangeSelection selection;
  selection.FirstPage = 0;
  selection.LastPage = count - 1;
  selection.PageSelection = CPageRangeSelection::kSelectRange;
  selection.PageSubset = CPageRangeSelection::kAllPages;
  // Runs after the insertion, since the links must lead to bookmarks of `doc`. From here on a
  // false result means the table pages are already in the document.
  if (!ProcessLinks(doc, selection, LinkUriToBookmarkActionProc, nullptr, doc.HostDoc))
    return false;
  const bool done = GuardedHostCall([&] {
    for (int i = 0; i < count; ++i) {
      CAcrobatPage page;
      if (doc.AcquirePage(page, i)) page.RemoveContainersByTag("Artifact");
    }
    return true;
  });
  if (!done) return false;
  // Added after both tables were written, so the contents' own bookmark does not show up as an
  // entry in them.
  if (!bookmarkTitle.empty() && !InsertBookmark(doc, 0, bookmarkTitle, 0)) return false;
  table.Close();
  return true;
}

CString FileUriFromPath(const CStringW& path) {
  static const char kHex[] = "0123456789ABCDEF";
  CString uri = "file://";
  const CString absolute = AbsolutePath(path);
  for (const char c : absolute) {
    // As a signed char, a byte above 127 would be negative and the shift would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
        byte == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0F];
    }
  }
  return uri;
}

bool WriteHtmlReportHeader(const CStringW& path, const CStringW& title, const CStringArrayW& inputs,
                           const CStringW& outputFolder, bool openInViewer) {
  try {
    if (!WriteReportFile(path, title, inputs, outputFolder)) return false;
    CAcrobatDoc report(false);
    if (!OpenOrConvertFile(report, path, CStringW(u"txt"), CStringArray())) return false;
    CStringW pdfPath = path;
    ReplaceFileExtension(pdfPath, u"pdf");
    // Keeps an existing PDF of the same name from being overwritten.
    MakeUniqueFileName(pdfPath);
    // Saving and viewing do not affect the result, which is true once the report has been written
    // and converted.
    if (report.SaveAs(pdfPath) && openInViewer) {
      // Closed first, so the viewer opens a file that `report` no longer holds.
      report.Close();
      OpenFileInViewerW(pdfPath);
      PumpWindowMessages();
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool WriteHtmlReportHeader(const CString& path, const CString& title, const CStringArray& inputs,
                           const CString& outputFolder, bool openInViewer) {
  CStringArrayW wide;
  // The narrow texts are taken as UTF-8; the wide overload does the work.
  for (const CString& input : inputs) wide.push_back(Utf8ToUtf16(input));
  return WriteHtmlReportHeader(Utf8ToUtf16(path), Utf8ToUtf16(title), wide,
                               Utf8ToUtf16(outputFolder), openInViewer);
}

bool OpenFileInViewerW(const CStringW& path) { return OpenFileInViewer(path) != nullptr; }
