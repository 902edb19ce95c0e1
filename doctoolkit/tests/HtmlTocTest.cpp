// The HTML table of contents (its file, its conversion and its insertion in front of the
// document with working links) and the processing report's header with its PDF file.
// outline.pdf (make_outline_pdfs.py): twelve pages "Page 1" .. "Page 12" and eleven
// bookmarks, among them "Chapter 1" -> page index 5, a JavaScript and a URI bookmark
// without a page.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <bookmarks/LinkRetarget.h>
#include <common/PageRangeSelection.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentFiles.h>
#include <doctoolkit/HtmlToc.h>
#include <doctoolkit/LinkProcessing.h>
#include <doctoolkit/PageCopying.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace html_toc_test {

namespace fs = std::filesystem;
using qs::platform::Utf8ToUtf16;
using qs::test::NumberedPdf;
using qs::test::PageText;
using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;
using qs::test::TempFolder;

std::string Data(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// xmllint's complaints about the file read as HTML; empty when it has none. The items of
// one level share their id ("level2"), which the style sheets select them by: that notice
// alone is no complaint.
std::string HtmlProblems(const std::string& path) {
  int status = 0;
  const std::string out = RunCommand("xmllint --html --noout " + Quote(path), status);
  std::string problems;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" error ") == std::string::npos && line.find("error :") == std::string::npos)
      continue;
    if (std::regex_search(line, std::regex("validity error : ID level\\d already defined")))
      continue;
    problems += line + "\n";
  }
  return status == 0 ? problems : "status " + std::to_string(status) + ": " + out;
}

// The lines of text on a page (zero-based) as PyMuPDF's words give them, the leader dots
// left out.
std::vector<std::string> TextLines(const std::string& path, int page) {
  static const char* const kScript =
      "import sys, fitz\n"
      "doc = fitz.open(sys.argv[1])\n"
      "lines = {}\n"
      "for w in doc[int(sys.argv[2])].get_text('words'):\n"
      "    t = w[4].strip('.')\n"
      "    if t: lines.setdefault(round(w[3]), []).append((w[0], t))\n"
      "for y in sorted(lines): print(' '.join(t for _, t in sorted(lines[y])))\n";
  int status = 0;
  std::istringstream out(RunCommand(
      "/usr/bin/python3 -c " + Quote(kScript) + " " + Quote(path) + " " + std::to_string(page),
      status, false));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The lines of links.py: "page|goto N" per link, or with --toc "level|title|what".
std::vector<std::string> Links(const std::string& path, bool toc = false) {
  return qs::test::LinkLines(path, toc);
}

class HtmlTocTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    // The temporary folder's name holds the link placeholder's pattern, as a converter may
    // put it in front of the placeholder; nothing may stay in it.
    scratch_ = folder_ / "aaaa1";
    fs::create_directories(scratch_);
    const char* old = std::getenv("TMPDIR");
    hadTmp_ = old != nullptr;
    savedTmp_ = hadTmp_ ? old : "";
    setenv("TMPDIR", scratch_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", savedTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  TempFolder folder_;
  std::string scratch_;
  std::string savedTmp_;
  bool hadTmp_ = false;
};

TEST_F(HtmlTocTest, DefaultSettingsHoldTheLeadersAndEveryLevel) {
  CStringW style;
  CStringW header;
  CStringW footer;
  EXPECT_TRUE(GetDefaultTocSettings(style, header, footer));
  EXPECT_EQ(header, u"<h1>Contents</h1>\n");
  EXPECT_EQ(footer, u"<hr>");
  const std::string css = qs::platform::Utf16ToUtf8(style);
  EXPECT_EQ(css.rfind("/* DEFAULT SETTINGS: TOC WITH PAGE NUMBERS AND LEADERS */ \n", 0), 0u);
  std::string leaders = "content: \"";
  for (int i = 0; i < 100; ++i) leaders += ". ";
  EXPECT_NE(css.find(leaders + "\"}\n"), std::string::npos);
  EXPECT_EQ(Count(css, ". "), 100u);
  EXPECT_NE(css.find("#level2 { margin-left: 1cm; }\n#level3 { margin-left: 2cm; }\n"),
            std::string::npos);
  EXPECT_TRUE(css.size() > 30 && css.substr(css.size() - 30) == "#level8 { margin-left: 7cm; }\n")
      << css;
}

TEST_F(HtmlTocTest, TheFileIsValidEscapedAndTakesDefaultsForBlankSettings) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("outline.pdf"))));
  ASSERT_TRUE(InsertBookmark(doc, 2, u"R&D <draft> \"quoted\"", -1));
  const struct {
    const char* name;
    const char16_t* style;
    const char16_t* header;
    const char16_t* footer;
    std::vector<std::string> present;
    const char* absent;
  } cases[] = {
      {"empty settings take the defaults",
       u"",
       u"",
       u"",
       {"DEFAULT SETTINGS", "<body>\n\r\n<h1>Contents</h1>\n<ol", "</ol><hr>\n</body>"},
       nullptr},
      {"blank settings take the defaults",
       u"  \r\n\t ",
       u" \n ",
       u"\t",
       {"DEFAULT SETTINGS", "<body>\n\r\n<h1>Contents</h1>\n<ol", "</ol><hr>\n</body>"},
       nullptr},
      {"given settings are trimmed",
       u"\n body { color: red; } \n",
       u"  <h2>Index</h2>\n",
       u" <p>end</p> ",
       {"<style>\n\r\nbody { color: red; }\r\n\n</style>", "<body>\n\r\n<h2>Index</h2><ol",
        "</ol><p>end</p>\n</body>"},
       "DEFAULT SETTINGS"},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ / "toc.htm";
    ASSERT_TRUE(WriteHtmlTocFile(doc, CString(path), c.style, c.header, c.footer, 0)) << c.name;
    const std::string html = Slurp(path);
    EXPECT_EQ(HtmlProblems(path), "") << c.name;
    EXPECT_EQ(html.rfind("\xEF\xBB\xBF<!DOCTYPE html>\n<html><head><style>\n\r\n", 0), 0u)
        << c.name;
    for (const std::string& part : c.present)
      EXPECT_NE(html.find(part), std::string::npos) << c.name << ": " << part;
    if (c.absent != nullptr) {
      EXPECT_EQ(html.find(c.absent), std::string::npos) << c.name;
    }
  }
  // Items: the host's indentation + 1 as the level, the placeholder with the object number,
  // the printed page (index + 1) only for bookmarks that lead to a page.
  const std::string html = Slurp(folder_ / "toc.htm");
  const std::regex item(
      "<li class=\"item\" id=\"level(\\d)\"><a href=\"aaaa(\\d+)\"><span "
      "class=\"label\">([^<]*)</span>(<span class=\"page\">(\\d+)</span>)?</a></li>\r\n");
  std::vector<std::string> items;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it)
    items.push_back((*it)[1].str() + "|" + (*it)[3].str() + "|" + (*it)[5].str());
  EXPECT_EQ(items, (std::vector<std::string>{
                       "2|Cover|1", "2|Part A.1|5", "3|Chapter 1|6", "4|Section 1.1|7", "4|Script|",
                       "3|Chapter 2|4", "2|Part B|5", "3|Chapter 3|11", "2||10", "2|Links|",
                       "3|Appendix|12", "2|R&amp;D &lt;draft&gt; &quot;quoted&quot;|3"}));
  EXPECT_EQ(html.find("<draft>"), std::string::npos);

  // An offset moves every printed number; an item of a page-less bookmark has none.
  ASSERT_TRUE(WriteHtmlTocFile(doc, CString(folder_ / "offset.htm"), u"", u"", u"", 4));
  const std::string shifted = Slurp(folder_ / "offset.htm");
  EXPECT_NE(shifted.find(">Chapter 1</span><span class=\"page\">10</span>"), std::string::npos);
  EXPECT_NE(shifted.find(">Script</span></a></li>"), std::string::npos);

  // Without bookmarks: the header, an empty list and the footer.
  CAcrobatDoc plain(false);
  ASSERT_TRUE(plain.Open(CString(NumberedPdf())));
  ASSERT_TRUE(WriteHtmlTocFile(plain, CString(folder_ / "empty.htm"), u"", u"", u"", 0));
  EXPECT_NE(Slurp(folder_ / "empty.htm").find("<h1>Contents</h1>\n<ol class=\"toc\"></ol><hr>"),
            std::string::npos);
  EXPECT_EQ(HtmlProblems(folder_ / "empty.htm"), "");
  EXPECT_FALSE(
      WriteHtmlTocFile(plain, CString(folder_ / "no/such/folder/toc.htm"), u"", u"", u"", 0));
}

TEST_F(HtmlTocTest, TheConvertedTableLeavesNoTemporaryFile) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("outline.pdf"))));
  ASSERT_TRUE(InsertBookmark(doc, 2, u"R&D <draft>", -1));
  const std::string path = folder_ / "table.pdf";
  {
    CAcrobatDoc table(false);
    ASSERT_TRUE(WriteHtmlToc(doc, table, u"", u"", u"", 0));
    EXPECT_EQ(table.GetPageCount(), 1);
    ASSERT_TRUE(table.SaveAs(CString(path)));
  }
  EXPECT_TRUE(fs::is_empty(scratch_));
  const std::vector<std::string> lines = TextLines(path, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Contents");
  EXPECT_EQ(lines.back(), "R&D <draft> 3");
  // The converter's links still hold the placeholders.
  int status = 0;
  const std::string raw =
      RunCommand("qpdf --qdf --object-streams=disable " + Quote(path) + " -", status, false);
  EXPECT_GE(Count(raw, "aaaa"), 12u);
}

TEST_F(HtmlTocTest, TheTableGoesInFrontWithNumbersAndLinksOfTheMovedPages) {
  const struct {
    bool evenPages;
    int tablePages;  // the pages in front of "Page 1", a blank page included
  } cases[] = {{false, 1}, {true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evenPages ? "even pages" : "as many pages as the table needs");
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("outline.pdf"))));
    ASSERT_TRUE(InsertHtmlTableOfContents(doc, u"", u"", u"", u"Contents", c.evenPages));
    ASSERT_EQ(doc.GetPageCount(), 12 + c.tablePages);
    const std::string path = folder_ / (c.evenPages ? "even.pdf" : "plain.pdf");
    ASSERT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(PassesQpdfCheck(path));
    EXPECT_TRUE(fs::is_empty(scratch_));

    // Printed numbers count the table's pages; page-less bookmarks have none.
    std::vector<std::string> expectedLines{"Contents"};
    const std::pair<const char*, int> items[] = {
        {"Cover", 1},  {"Part A.1", 5},  {"Chapter 1", 6}, {"Section 1.1", 7},
        {"Script", 0}, {"Chapter 2", 4}, {"Part B", 5},    {"Chapter 3", 11},
        {"", 10},      {"Links", 0},     {"Appendix", 12}};
    for (const auto& [title, page] : items) {
      std::string line = title;
      if (page > 0) line += (line.empty() ? "" : " ") + std::to_string(page + c.tablePages);
      expectedLines.push_back(line);
    }
    EXPECT_EQ(TextLines(path, 0), expectedLines);
    if (c.evenPages) {
      EXPECT_EQ(PageText(path, 2), "");
    }
    EXPECT_EQ(PageText(path, c.tablePages + 1), "Page 1");

    // Every placeholder became its bookmark's action: the links of the table lead to the
    // bookmarks' pages after the move.
    std::set<std::string> targets;
    for (const std::string& line : Links(path)) {
      EXPECT_EQ(line.find("aaaa"), std::string::npos) << line;
      if (line.rfind("1|goto ", 0) == 0) targets.insert(line.substr(7));
    }
    std::set<std::string> expected;
    for (int page : {1, 5, 6, 7, 4, 11, 10, 12})
      expected.insert(std::to_string(page + c.tablePages));
    EXPECT_EQ(targets, expected);

    // The new bookmark comes first and opens the table.
    const std::vector<std::string> toc = Links(path, true);
    ASSERT_FALSE(toc.empty());
    EXPECT_EQ(toc[0], "1|Contents|goto 1");
    EXPECT_EQ(toc[1], "1|Cover|goto " + std::to_string(1 + c.tablePages));
  }
}

TEST_F(HtmlTocTest, AStrayPlaceholderLeavesTheLinkAlone) {
  // Placeholders whose number names no bookmark, or is too large for any object, are not
  // retargeted (and a long number does not end the walk).
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("outline.pdf"))));
  const std::string html = folder_ / "stray.htm";
  {
    std::ofstream(html) << "<!DOCTYPE html><html><body><a href=\"aaaa99999999999999999999999\">"
                           "x</a><br><a href=\"aaaa3\">y</a></body></html>";
  }
  CAcrobatDoc converted(false);
  ASSERT_TRUE(OpenOrConvertFile(converted, CString(html), CString(), CStringArray()));
  ASSERT_TRUE(InsertPages(doc, converted, -1, 0, 1));
  CPageRangeSelection first;
  first.PageSelection = CPageRangeSelection::kSelectRange;
  first.FirstPage = first.LastPage = 0;
  EXPECT_TRUE(ProcessLinks(doc, first, LinkUriToBookmarkActionProc, nullptr, doc.HostDoc));
  const std::string path = folder_ / "stray.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(path)));
  const std::vector<std::string> links = Links(path);
  ASSERT_FALSE(links.empty());
  for (const std::string& line : links) EXPECT_NE(line.find("aaaa"), std::string::npos) << line;
}

TEST_F(HtmlTocTest, TheReportIsValidEscapedAndConverted) {
  const std::string inputA = folder_.Write("in & out <x>.pdf", "%PDF-1.4\n");
  const std::string inputB = folder_ / "\xC3\xBC dir";
  fs::create_directories(inputB);
  const std::string output = folder_ / "out \"q\"";
  const std::string path = folder_ / "report.htm";
  ASSERT_TRUE(WriteHtmlReportHeader(CString(path), CString("Q&A <run> \xE2\x80\x99s"),
                                    CStringArray{inputA, inputB}, CString(output), false));
  const std::string html = Slurp(path);
  EXPECT_EQ(HtmlProblems(path), "");
  EXPECT_EQ(Count(html, "</head>"), 1u);
  EXPECT_EQ(Count(html, "<head>"), 1u);
  EXPECT_NE(html.find("<h1>Q&amp;A &lt;run&gt; &apos;s</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<h4>Input File(s)/Folder(s):</h4>\n<a href=\"file://" + folder_.Path() +
                      "/in%20%26%20out%20%3Cx%3E.pdf\">" + folder_.Path() +
                      "/in &amp; out &lt;x&gt;.pdf</a><br />"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<a href=\"file://" + folder_.Path() + "/%C3%BC%20dir\">"),
            std::string::npos);
  EXPECT_NE(html.find("<h4>Output Folder: <a href=\"file://" + folder_.Path() +
                      "/out%20%22q%22\">" + folder_.Path() + "/out &quot;q&quot;</a></h4>"),
            std::string::npos);
  EXPECT_NE(html.find("<h4>Computer Name: "), std::string::npos);
  EXPECT_NE(html.find("<h4>Adobe Acrobat Version: "), std::string::npos);
  const std::string pdf = folder_ / "report.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(PassesQpdfCheck(pdf));
  const std::string text = PageText(pdf, 1);
  EXPECT_NE(text.find("Q&A <run> 's"), std::string::npos) << text;
  EXPECT_NE(text.find("in & out <x>.pdf"), std::string::npos) << text;
  EXPECT_EQ(text.find("<h4>"), std::string::npos) << "converted as HTML, not as text";

  // Without inputs and output folder neither heading; the PDF takes the next free name, and
  // is shown in a viewer window when asked.
  ASSERT_TRUE(
      WriteHtmlReportHeader(Utf8ToUtf16(path), u"Plain", CStringArrayW(), CStringW(), true));
  const std::string plain = Slurp(path);
  EXPECT_EQ(HtmlProblems(path), "");
  EXPECT_EQ(plain.find("Input File"), std::string::npos);
  EXPECT_EQ(plain.find("Output Folder"), std::string::npos);
  const std::string second = folder_ / "report_1.pdf";
  EXPECT_TRUE(fs::exists(second));
  AVDoc view = AVAppGetActiveDoc();
  ASSERT_NE(view, nullptr);
  {
    CAcrobatDoc shown(view);
    CString shownPath;
    shown.GetFilePath(shownPath);
    EXPECT_EQ(shownPath, second);
  }
  AVDocClose(view, true);

  EXPECT_FALSE(WriteHtmlReportHeader(CString(folder_ / "no/such/report.htm"), CString("x"),
                                     CStringArray(), CString(), false));
  EXPECT_FALSE(OpenFileInViewerW(Utf8ToUtf16(folder_ / "missing.pdf")));
}

}  // namespace html_toc_test
