// Splitting a document into part files, on the twelve-page link fixture (tests/data/
// make_link_pdfs.py: nested bookmarks, links inside and across the parts), the parts read
// back by independent tools: qpdf (--check, --show-npages), pdftotext and PyMuPDF
// (tests/data/links.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <common/PageTextQuery.h>
#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/DocumentAppend.h>
#include <doctoolkit/DocumentSplit.h>
#include <doctoolkit/PageConditions.h>
#include <doctoolkit/PageCopying.h>
#include <doctoolkit/PageGroups.h>
#include <doctoolkit/SplitJobSettings.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <jobs/PageRanges.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace document_split_test {

namespace fs = std::filesystem;
using qs::test::PageText;
using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;
using Lines = std::vector<std::string>;

std::string Data(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// links.py's lines for the file (the outline with `toc`).
Lines ReadBack(const std::string& path, bool toc = false) { return qs::test::LinkLines(path, toc); }

int PageCount(const std::string& path) {
  int status = 0;
  const std::string out = RunCommand("qpdf --show-npages " + Quote(path), status, false);
  return status == 0 ? std::stoi(out) : -1;
}

// The first line of every page's text (pdftotext), the file checked with qpdf first.
Lines Texts(const std::string& path) {
  EXPECT_TRUE(PassesQpdfCheck(path));
  Lines texts;
  const int count = PageCount(path);
  for (int k = 1; k <= count; ++k) {
    const std::string text = PageText(path, k);
    texts.push_back(text.substr(0, text.find('\n')));
  }
  return texts;
}

// How often each page shows the text, as PyMuPDF finds it (turned text included).
std::vector<int> Occurrences(const std::string& path, const std::string& text) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 -c 'import fitz, sys\n"
      "for page in fitz.open(sys.argv[1]): print(len(page.search_for(sys.argv[2])))' " +
          Quote(path) + " " + Quote(text),
      status, false);
  EXPECT_EQ(status, 0) << out;
  std::vector<int> counts;
  std::istringstream in(out);
  for (int n = 0; in >> n;) counts.push_back(n);
  return counts;
}

std::string Narrow(const CStringW& text) { return qs::platform::Utf16ToUtf8(text); }

bool HasMessage(const CAcrobatDoc& doc, const std::string& part) {
  for (const CStringW& message : doc.Messages)
    if (Narrow(message).find(part) != std::string::npos) return true;
  return false;
}

std::string AllMessages(const CAcrobatDoc& doc) {
  std::string all;
  for (const CStringW& message : doc.Messages) all += Narrow(message) + "\n";
  return all;
}

CGroupOfPageRanges Group(std::initializer_list<std::pair<int, int>> ranges, int options = 0) {
  CGroupOfPageRanges group;
  for (const auto& [start, count] : ranges) group.AddRange(start, count, options);
  return group;
}

class DocumentSplitTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    for (const char* name : {"links.pdf", "other.pdf"}) fs::copy_file(Data(name), temp / name);
    ASSERT_TRUE(source.Open(CString(temp / "links.pdf")));
    settings.DeleteNonLocalBookmarks = false;
  }

  // Names the groups part1.pdf, part2.pdf, ... in the folder.
  void NameParts(SplitPlan& plan) {
    for (size_t i = 0; i < plan.size(); ++i)
      plan[i].Filename = temp / ("part" + std::to_string(i + 1) + ".pdf");
  }

  // Pages 1-4, 5-8 and 9-12 into part1.pdf to part3.pdf.
  SplitPlan ThreeParts() {
    SplitPlan plan{Group({{0, 4}}), Group({{4, 4}}), Group({{8, 4}})};
    NameParts(plan);
    return plan;
  }

  TempFolder temp;
  CAcrobatDoc source{false};
  CSplitJobSettings settings;
};

TEST_F(DocumentSplitTest, PlansByPagesBookmarksAndTextGiveThePlannedParts) {
  struct Case {
    const char* name;
    std::function<bool(SplitPlan&)> build;
    std::vector<int> pages;       // of each part
    std::vector<int> firstPages;  // the one-based source page each part begins with
  };
  const Case cases[] = {
      {"pages, a part of two ranges and one of odd pages",
       [](SplitPlan& plan) {
         plan = {Group({{0, 2}, {6, 2}}), Group({{2, 4}}),
                 Group({{8, 4}}, CRangeOfPages::kOddPages)};
         return true;
       },
       {4, 4, 2},
       {1, 3, 9}},
      // Intro 1, Chapter A 3, <links-part3\> 6, Chapter B 9; the web bookmark has no page.
      {"top-level bookmarks",
       [this](SplitPlan& plan) { return GroupPagesByBookmarks(source, 1, 1, plan); },
       {2, 3, 3, 4},
       {1, 3, 6, 9}},
      // Pages 3 and 7 begin parts; the pages before the first match make one of their own.
      {"text",
       [this](SplitPlan& plan) {
         CPageTextQuery query;
         query.Pattern = u"Page (3|7)\\b";
         query.UseRegExp = true;
         return GroupPagesByPageCondition(source, plan, kSplitPatternMatch, 0, query, false);
       },
       {2, 4, 6},
       {1, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder out;
    SplitPlan plan;
    ASSERT_TRUE(c.build(plan));
    ASSERT_EQ(plan.size(), c.pages.size());
    for (size_t i = 0; i < plan.size(); ++i)
      plan[i].Filename = out / ("part" + std::to_string(i + 1) + ".pdf");
    EXPECT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
    for (size_t i = 0; i < plan.size(); ++i) {
      const std::string path = plan[i].Filename;
      EXPECT_EQ(PageCount(path), c.pages[i]) << path;
      const Lines texts = Texts(path);
      ASSERT_FALSE(texts.empty()) << path;
      EXPECT_EQ(texts[0], "Page " + std::to_string(c.firstPages[i])) << path;
    }
  }
}

// A cover page's title outside WinAnsiEncoding is drawn as written; one with a character that
// no installed font has fails the split, saying why, rather than printing a stand-in.
TEST_F(DocumentSplitTest, CoverPageTitlesOutsideWinAnsi) {
  settings.CreateCoverPage = true;
  SplitPlan plan = ThreeParts();
  plan[0].Title = "Конфиденциально 机密";
  ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
  const Lines texts = Texts(temp / "part1.pdf");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Конфиденциально 机密");
  plan[0].Title = "Секрет \U0010FFFD";  // a private-use character no face has
  EXPECT_FALSE(SplitDocument(source, plan, settings));
  EXPECT_NE(AllMessages(source).find("No installed font has all the characters of its title"),
            std::string::npos)
      << AllMessages(source);
}

// The parts' links and bookmarks lead to the page content they lead to in the source: inside
// the part, to the part file that holds the page, or to other files as before; a cover page
// moves every page of every part one down, and with it what leads there.
TEST_F(DocumentSplitTest, LinksAndBookmarksLeadToTheSamePagesWithAndWithoutCoverPage) {
  settings.UpdateLinks = true;
  settings.TransferBookmarks = true;
  for (const int cover : {0, 1}) {
    SCOPED_TRACE(cover);
    settings.CreateCoverPage = cover != 0;
    SplitPlan plan = ThreeParts();
    plan[0].Title = "Part One";
    ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
    const auto n = [cover](int page) { return std::to_string(page + cover); };
    const std::string part1 = temp / "part1.pdf", part2 = temp / "part2.pdf";
    const Lines links = ReadBack(part1);
    const std::string p1 = std::to_string(1 + cover) + "|", p2 = std::to_string(2 + cover) + "|",
                      p3 = std::to_string(3 + cover) + "|";
    EXPECT_EQ(
        links,
        (Lines{p1 + "goto " + n(4),             // page 4 is in this part
               p1 + "gotor part3.pdf " + n(4),  // "end": page 12
               p1 + "gotor part2.pdf " + n(2),  // page 6
               p1 + "gotor part2.pdf " + n(1),  // "secA2": page 5
               p1 + "gotor other.pdf 3",        // another file's pages stay as they were
               p1 + "launch other.pdf", p1 + "uri http://example.com/x", p1 + "launch other.pdf",
               p2 + "gotor part3.pdf " + n(2),  // page 10
               p2 + "goto " + n(3),             // NextPage
               p3 + "gotor part2.pdf " + n(3), p3 + "gotor part2.pdf " + n(4),
               p3 + "gotor part2.pdf " + n(3), p3 + "gotor part3.pdf " + n(2)}));
    EXPECT_EQ(
        ReadBack(part1, true),
        (Lines{"1|Intro|goto " + n(1), "1|Chapter A|goto " + n(3), "2|A.1|goto " + n(4),
               "2|A.2|gotor part2.pdf " + n(1), "1|Chapter B|gotor part3.pdf " + n(1),
               "2|B.1|gotor part3.pdf " + n(3), "1|Web|uri https://example.com/",
               "1|<links-part3\\>|gotor part2.pdf " + n(2), "2|Inside|gotor part3.pdf " + n(2)}));
    // In the part that holds them, a named destination and a bookmark to a page.
    const Lines toc2 = ReadBack(part2, true);
    ASSERT_EQ(toc2.size(), 9u);
    EXPECT_EQ(toc2[3], "2|A.2|goto " + n(1));
    EXPECT_EQ(toc2[7], "1|<links-part3\\>|goto " + n(2));
    for (const std::string& path : {part1, part2, std::string(temp / "part3.pdf")}) {
      const Lines texts = Texts(path);
      ASSERT_EQ(texts.size(), 4u + cover) << path;
      // The cover page carries the group's title; the pages follow it.
      if (cover != 0) {
        EXPECT_EQ(texts[0], path == part1 ? "Part One" : "");
      }
    }
    EXPECT_EQ(Texts(part2)[static_cast<size_t>(cover)], "Page 5");
  }
}

// The first line of every page's text as PyMuPDF reads it, each file read once.
const Lines& FirstLines(const std::string& path) {
  static std::map<std::string, Lines> read;
  const auto known = read.find(path);
  if (known != read.end()) return known->second;
  EXPECT_TRUE(PassesQpdfCheck(path));
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 -c 'import fitz, sys\n"
      "for page in fitz.open(sys.argv[1]): print(page.get_text().strip().split(\"\\n\")[0])' " +
          Quote(path),
      status, false);
  EXPECT_EQ(status, 0) << out;
  Lines lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return read[path] = lines;
}

// Every link (page order) and outline item (pre-order) of the part, with the pages named by
// their first line of text: "Page 1|Page 4" is a link on the page "Page 1" that leads to the
// page "Page 4", of whichever file (a part file or the source). Read with PyMuPDF (links.py)
// and pdftotext.
Lines LinkTargets(const fs::path& folder, const std::string& name) {
  const auto pageText = [&](const std::string& file, const std::string& number) {
    const Lines& texts = FirstLines((folder / file).string());
    const size_t n = std::stoul(number);
    return n >= 1 && n <= texts.size() ? texts[n - 1] : "no page " + number + " in " + file;
  };
  // "goto N" and "gotor FILE N" become the target page's text; other targets stay.
  const auto target = [&](const std::string& what) {
    std::istringstream in(what);
    std::string kind, file, number;
    in >> kind;
    if (kind == "goto" && in >> number) return "-> " + pageText(name, number);
    if (kind == "gotor" && in >> file >> number && number[0] != '#')
      return "-> " + pageText(file, number);
    return what;
  };
  Lines out;
  for (const std::string& line : ReadBack((folder / name).string())) {
    const size_t bar = line.find('|');
    out.push_back(pageText(name, line.substr(0, bar)) + "|" + target(line.substr(bar + 1)));
  }
  for (const std::string& line : ReadBack((folder / name).string(), true)) {
    const size_t bar = line.rfind('|');
    out.push_back("toc " + line.substr(0, bar) + "|" + target(line.substr(bar + 1)));
  }
  return out;
}

// The options that change the front of the parts (a cover page, a cover document, the first
// or last page deleted): every link and bookmark of every part leads to the same page as
// without them, in another part file or, for a page that no part file holds, in the source.
TEST_F(DocumentSplitTest, LinksAndBookmarksFollowThePartsFinalFront) {
  settings.UpdateLinks = true;
  settings.TransferBookmarks = true;
  const fs::path plainFolder = temp / "plain";
  fs::create_directories(plainFolder);
  const auto split = [&](const fs::path& folder, const CSplitJobSettings& options) {
    SplitPlan plan{Group({{0, 4}}), Group({{4, 4}}), Group({{8, 4}})};
    for (size_t i = 0; i < plan.size(); ++i)
      plan[i].Filename = folder / ("part" + std::to_string(i + 1) + ".pdf");
    source.Messages.clear();
    EXPECT_TRUE(SplitDocument(source, plan, options)) << AllMessages(source);
  };
  // Each folder holds the files the links lead to beside the parts.
  const auto withTargets = [&](const fs::path& folder) {
    for (const char* name : {"links.pdf", "other.pdf"}) fs::copy_file(temp / name, folder / name);
  };
  split(plainFolder, settings);
  withTargets(plainFolder);
  const std::string other = temp / "other.pdf";
  const struct {
    const char* name;
    std::function<void(CSplitJobSettings&)> set;
  } cases[] = {
      {"cover page, first page deleted",
       [](CSplitJobSettings& s) { s.CreateCoverPage = s.DeletFirstPage = true; }},
      {"first page deleted", [](CSplitJobSettings& s) { s.DeletFirstPage = true; }},
      {"cover document",
       [&](CSplitJobSettings& s) {
         s.InsertCoverDocument = true;
         s.CoverDocumentPath = other;
       }},
      {"cover page and document, last page deleted",
       [&](CSplitJobSettings& s) {
         s.CreateCoverPage = s.DeleteLastPage = true;
         s.InsertCoverDocument = true;
         s.CoverDocumentPath = other;
       }},
      {"first and last page deleted",
       [](CSplitJobSettings& s) { s.DeletFirstPage = s.DeleteLastPage = true; }},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = temp / ("run" + std::to_string(++run));
    fs::create_directories(folder);
    withTargets(folder);
    CSplitJobSettings options = settings;
    c.set(options);
    split(folder, options);
    for (const char* name : {"part1.pdf", "part2.pdf", "part3.pdf"}) {
      SCOPED_TRACE(name);
      const Lines& texts = FirstLines((folder / name).string());
      // The links of the pages the part still holds, each to the same page as before.
      Lines expected;
      for (const std::string& line : LinkTargets(plainFolder, name)) {
        const std::string page = line.substr(0, line.find('|'));
        if (line.rfind("toc ", 0) == 0 ||
            std::find(texts.begin(), texts.end(), page) != texts.end())
          expected.push_back(line);
      }
      EXPECT_EQ(LinkTargets(folder, name), expected);
    }
  }
  // A link to a page no part file holds (page 8, deleted from the end of part 2) leads to it
  // in the source file.
  const Lines links =
      ReadBack((fs::path(temp / ("run" + std::to_string(run))) / "part1.pdf").string());
  EXPECT_NE(std::find(links.begin(), links.end(), "2|gotor links.pdf 8"), links.end())
      << ::testing::PrintToString(links);
}

// Links that name their target with /Dest (explicit arrays as reportlab writes them, and
// names of the name tree: make_dest_link_pdfs.py), split by ranges counted from the first or
// from the last page: every link and bookmark of every part leads to the same page as in the
// source, in the part itself or in the part file that holds it (PyMuPDF reads them back).
TEST_F(DocumentSplitTest, DestLinksAndRangesFromTheLastPageLeadToTheSourcesPages) {
  settings.UpdateLinks = true;
  settings.TransferBookmarks = true;
  // Each part's pages in the job's words: "4-7L" starts at the 4th page counted from the
  // last and takes four pages (pages 9-12 of 12). Every plan holds all twelve pages.
  const struct {
    const char* name;
    std::vector<const char*> parts;
  } cases[] = {
      {"counted from the first page", {"1-4", "5-8", "9-12"}},
      {"the same parts counted from the last page", {"12-15L", "8-11L", "4-7L"}},
      {"the last four pages, then the others", {"4-7L", "1-8"}},
      {"two ranges from the last page in one part", {"1-8", "4-5L,1L", "11"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = temp / ("dest" + std::to_string(++run));
    fs::create_directories(folder);
    fs::copy_file(Data("dest-links.pdf"), folder / "dest-links.pdf");
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(folder / "dest-links.pdf")));
    SplitPlan plan(c.parts.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < plan.size(); ++i) {
      CStringArray messages;
      ASSERT_TRUE(ParsePageRangeList(plan[i], c.parts[i], ',', messages)) << c.parts[i];
      names.push_back("part" + std::to_string(i + 1) + ".pdf");
      plan[i].Filename = folder / names.back();
    }
    ASSERT_TRUE(SplitDocument(doc, plan, settings)) << AllMessages(doc);
    const Lines whole = LinkTargets(folder, "dest-links.pdf");
    ASSERT_EQ(whole.size(), 13u) << ::testing::PrintToString(whole);
    Lines pages;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      // The source's links of the part's pages in the part's page order, then the whole
      // outline.
      Lines expected;
      const Lines& texts = FirstLines((folder / name).string());
      for (const std::string& text : texts)
        for (const std::string& line : whole)
          if (line.rfind(text + "|", 0) == 0) expected.push_back(line);
      for (const std::string& line : whole)
        if (line.rfind("toc ", 0) == 0) expected.push_back(line);
      EXPECT_EQ(LinkTargets(folder, name), expected);
      pages.insert(pages.end(), texts.begin(), texts.end());
    }
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages.size(), 12u) << ::testing::PrintToString(pages);

    // The parts merged back (the first part with every file its links lead to): each link
    // leads to its page inside the merged document.
    CAcrobatDoc merged(false);
    ASSERT_TRUE(merged.Open(CString(folder / names[0])));
    CMergeLinkedFilesReport report;
    report.CreateBookmarks = false;
    CStringW error;
    ASSERT_TRUE(MergeLinkedFiles(merged, report, error)) << Narrow(error);
    ASSERT_TRUE(merged.SaveAs(CString(folder / "merged.pdf")));
    Lines expected, links;
    for (const std::string& text : FirstLines((folder / "merged.pdf").string()))
      for (const std::string& line : whole)
        if (line.rfind(text + "|", 0) == 0) expected.push_back(line);
    for (const std::string& line : LinkTargets(folder, "merged.pdf"))
      if (line.rfind("toc ", 0) != 0) links.push_back(line);
    EXPECT_EQ(FirstLines((folder / "merged.pdf").string()).size(), 12u);
    EXPECT_EQ(links, expected);
  }
}

TEST_F(DocumentSplitTest, BookmarksThatLeaveThePartAreRemovedWhenAsked) {
  settings.TransferBookmarks = true;
  settings.DeleteNonLocalBookmarks = true;
  SplitPlan plan = ThreeParts();
  ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
  for (const CGroupOfPageRanges& group : plan) EXPECT_TRUE(PassesQpdfCheck(group.Filename));
  EXPECT_EQ(ReadBack(temp / "part1.pdf", true),
            (Lines{"1|Intro|goto 1", "1|Chapter A|goto 3", "2|A.1|goto 4"}));
  // A bookmark to another part stays while a child of it leads inside.
  EXPECT_EQ(ReadBack(temp / "part3.pdf", true),
            (Lines{"1|Chapter B|goto 1", "2|B.1|goto 3", "1|<links-part3\\>|gotor part2.pdf 2",
                   "2|Inside|goto 2"}));
}

TEST_F(DocumentSplitTest, RemoveUnresolvedBookmarksKeepsWhatLeadsToAPage) {
  const PDBookmark root = source.GetRootBookmark();
  PDBookmark parent{0, 0}, child{0, 0}, chain{0, 0}, leaf{0, 0};
  // A page-less parent whose child leads to a page stays; a page-less chain goes whole.
  ASSERT_TRUE(AddNewChildBookmark(root, "Holder", parent));
  ASSERT_TRUE(AddChildBookmarkToPageA(parent, "To page 8", 7, child));
  ASSERT_TRUE(AddNewChildBookmark(root, "Chain", chain));
  ASSERT_TRUE(AddNewChildBookmark(chain, "Nothing", leaf));
  ASSERT_TRUE(AddNewChildBookmark(leaf, "Nothing either", leaf));
  EXPECT_TRUE(RemoveUnresolvedBookmarks(source));
  const std::string path = temp / "cleaned.pdf";
  ASSERT_TRUE(source.SaveAs(CString(path)));
  EXPECT_TRUE(PassesQpdfCheck(path));
  // The web bookmark (a URI leaf) went; the named destination resolves.
  EXPECT_EQ(ReadBack(path, true),
            (Lines{"1|Intro|goto 1", "1|Chapter A|goto 3", "2|A.1|goto 4", "2|A.2|goto 5",
                   "1|Chapter B|goto 9", "2|B.1|goto 11", "1|<links-part3\\>|goto 6",
                   "2|Inside|goto 10", "1|Holder|kind 0", "2|To page 8|goto 8"}));
  CAcrobatDoc none(false);
  EXPECT_FALSE(RemoveUnresolvedBookmarks(none));
}

TEST_F(DocumentSplitTest, EveryNPagesNamesFilesByTheirFirstPage) {
  CAcrobatDoc seven(false);
  ASSERT_TRUE(seven.Open(CString(temp / "links.pdf")));
  ASSERT_TRUE(DeletePageRange(seven, 7, 11));
  ASSERT_EQ(seven.GetPageCount(), 7);
  // A folder path far beyond any fixed buffer.
  std::string deep = temp.Path();
  for (int i = 0; i < 4; ++i) deep += "/" + std::string(90, static_cast<char>('a' + i));
  fs::create_directories(deep);
  struct Case {
    int n;
    std::string folder;
    std::vector<std::pair<std::string, Lines>> files;
  };
  const Case cases[] = {
      {3,
       temp / "three",
       {{"Page1.pdf", {"Page 1", "Page 2", "Page 3"}},
        {"Page4.pdf", {"Page 4", "Page 5", "Page 6"}},
        {"Page7.pdf", {"Page 7"}}}},
      {5,
       deep,
       {{"Page1.pdf", {"Page 1", "Page 2", "Page 3", "Page 4", "Page 5"}},
        {"Page6.pdf", {"Page 6", "Page 7"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    fs::create_directories(c.folder);
    ASSERT_TRUE(SplitDocumentEveryNPages(seven, CString(c.folder), c.n, 0)) << AllMessages(seven);
    for (const auto& [name, texts] : c.files) EXPECT_EQ(Texts(c.folder + "/" + name), texts);
    size_t written = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(c.folder))
      written += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(written, c.files.size());
  }
  // A count below one would never move on: refused, nothing written.
  for (int n : {0, -3}) {
    const std::string folder = temp / ("bad" + std::to_string(n));
    fs::create_directories(folder);
    EXPECT_FALSE(SplitDocumentEveryNPages(seven, CString(folder), n, 0));
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

// A group without a file name stops the split there; one whose ranges give no page writes
// nothing and the split goes on; a part that cannot be saved stops it; the files written
// before stay.
TEST_F(DocumentSplitTest, FailingPartsStopTheSplitAndKeepWhatWasWritten) {
  CGroupOfPageRanges empty;
  empty.AddRange(3, 0, 0);
  const std::string blocker = temp.Write("blocker", "a file, not a folder");
  struct Case {
    const char* name;
    std::vector<std::string> files;  // the groups' file names ("" for none)
    bool emptySecond;                // the second group's ranges give no page
    bool result;
    std::vector<bool> written;
    std::string message;
  };
  const Case cases[] = {
      {"an empty group goes by", {"a.pdf", "b.pdf", "c.pdf"}, true, true, {true, false, true}, ""},
      {"no file name",
       {"a.pdf", "", "c.pdf"},
       false,
       false,
       {true, false, false},
       "Part 2 has no output file name."},
      {"cannot be saved",
       {"a.pdf", "blocker/b.pdf", "c.pdf"},
       false,
       false,
       {true, false, false},
       "Cannot save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder out;
    SplitPlan plan{Group({{0, 2}}), c.emptySecond ? empty : Group({{2, 2}}), Group({{4, 2}})};
    for (size_t i = 0; i < plan.size(); ++i) {
      if (c.files[i].empty()) continue;
      plan[i].Filename = c.files[i].rfind("blocker", 0) == 0 ? temp / c.files[i] : out / c.files[i];
    }
    source.Messages.clear();
    EXPECT_EQ(SplitDocument(source, plan, settings), c.result) << AllMessages(source);
    for (size_t i = 0; i < plan.size(); ++i) {
      const bool exists = !plan[i].Filename.empty() && fs::exists(plan[i].Filename);
      EXPECT_EQ(exists, c.written[i]) << i;
      if (exists) {
        EXPECT_TRUE(PassesQpdfCheck(plan[i].Filename));
      }
    }
    if (!c.result) {
      EXPECT_TRUE(HasMessage(source, "An error occured while splitting a document.\n"))
          << AllMessages(source);
      EXPECT_TRUE(HasMessage(source, c.message)) << AllMessages(source);
    }
  }
  SplitPlan plan = ThreeParts();
  plan[1].Ranges.clear();
  for (int index : {-1, 1, 3}) EXPECT_FALSE(BuildSplitPart(source, index, plan, settings)) << index;
}

TEST_F(DocumentSplitTest, ACancelEndsTheSplitBeforeTheNextPart) {
  static int asked = 0;
  asked = 0;
  // The user cancels when asked the second time: the first part is written.
  qs::host::SetHostCancelProc([](void*) -> ASBool { return ++asked >= 2; }, nullptr);
  SplitPlan plan = ThreeParts();
  const bool result = SplitDocument(source, plan, settings);
  qs::host::SetHostCancelProc(nullptr, nullptr);
  EXPECT_FALSE(result);
  EXPECT_TRUE(PassesQpdfCheck(plan[0].Filename));
  EXPECT_FALSE(fs::exists(plan[1].Filename));
  EXPECT_FALSE(fs::exists(plan[2].Filename));
  EXPECT_TRUE(HasMessage(source, "Processing has been canceled by user.")) << AllMessages(source);
}

// The output options that change a part's pages, read back with pdftotext.
TEST_F(DocumentSplitTest, OutputOptionsShapeThePartsPages) {
  const std::string other = temp / "other.pdf";
  const std::string missing = temp / "no such cover.pdf";
  struct Case {
    const char* name;
    CGroupOfPageRanges group;
    std::function<void(CSplitJobSettings&)> set;
    Lines texts;
    std::string message;
  };
  CGroupOfPageRanges stamped = Group({{0, 2}}, CRangeOfPages::kWatermark);
  stamped.Ranges[0].Watermark = "DRAFT";
  stamped.AddRange(5, 1, 0);
  CGroupOfPageRanges padded = Group({{0, 3}});
  padded.Ranges[0].PadToEvenNumberOfPages = true;
  padded.AddRange(5, 1, 0);
  const Case cases[] = {
      {"first and last page deleted",
       Group({{0, 4}}),
       [](CSplitJobSettings& s) { s.DeletFirstPage = s.DeleteLastPage = true; },
       {"Page 2", "Page 3"},
       ""},
      {"the only page stays",
       Group({{5, 1}}),
       [](CSplitJobSettings& s) { s.DeletFirstPage = s.DeleteLastPage = true; },
       {"Page 6"},
       ""},
      {"cover and appended documents",
       Group({{0, 1}}),
       [&](CSplitJobSettings& s) {
         s.InsertCoverDocument = s.AppendDocument = true;
         s.CoverDocumentPath = other;
         s.AppendDocumentPath = other;
       },
       {"Other 1", "Other 2", "Other 3", "Other 4", "Other 5", "Page 1", "Other 1", "Other 2",
        "Other 3", "Other 4", "Other 5"},
       ""},
      {"missing cover document",
       Group({{0, 2}}),
       [&](CSplitJobSettings& s) {
         s.InsertCoverDocument = true;
         s.CoverDocumentPath = missing;
       },
       {"Page 1", "Page 2"},
       "Cannot insert a cover document. File " + missing + " does not exist."},
      {"padded to an even count",
       Group({{0, 3}}),
       [](CSplitJobSettings& s) { s.PadToEvenNumberOfPages = true; },
       {"Page 1", "Page 2", "Page 3", ""},
       ""},
      {"a range padded on its own",
       padded,
       [](CSplitJobSettings&) {},
       {"Page 1", "Page 2", "Page 3", "", "Page 6"},
       ""},
      {"a range's watermark",
       stamped,
       [](CSplitJobSettings&) {},
       {"Page 1", "Page 2", "Page 6"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSplitJobSettings s;
    s.DeleteNonLocalBookmarks = false;
    c.set(s);
    SplitPlan plan{c.group};
    plan[0].Filename = temp / "shaped.pdf";
    source.Messages.clear();
    ASSERT_TRUE(SplitDocument(source, plan, s)) << AllMessages(source);
    EXPECT_EQ(Texts(plan[0].Filename), c.texts);
    // Only the pages of the stamped range carry its text.
    const std::vector<int> drafts = Occurrences(plan[0].Filename, "DRAFT");
    EXPECT_EQ(drafts, c.group.Ranges[0].Watermark.empty() ? std::vector<int>(c.texts.size(), 0)
                                                          : (std::vector<int>{1, 1, 0}));
    // The one message asked for, or none.
    EXPECT_EQ(source.Messages.size(), c.message.empty() ? 0u : 1u) << AllMessages(source);
    if (!c.message.empty()) {
      EXPECT_TRUE(HasMessage(source, c.message)) << AllMessages(source);
    }
  }
}

TEST_F(DocumentSplitTest, DocumentPropertiesOfTheGroupOverwriteThePartsInformation) {
  SplitPlan plan{Group({{0, 1}})};
  plan[0].Filename = temp / "props.pdf";
  plan[0].SetOverwriteDocProps(true);
  plan[0].SetDocPropTitle("Own title");
  ASSERT_TRUE(source.SetInfoString("Author", "Source author"));
  ASSERT_TRUE(SplitDocument(source, plan, settings));
  ASSERT_TRUE(PassesQpdfCheck(plan[0].Filename));
  CAcrobatDoc part(false);
  ASSERT_TRUE(part.Open(CString(plan[0].Filename)));
  CString title, author;
  part.GetInfoString("Title", title);
  part.GetInfoString("Author", author);
  EXPECT_EQ(title, "Own title");
  EXPECT_EQ(author, "");  // the group names none
}

// The job's security settings protect each part.
TEST_F(DocumentSplitTest, PartsAreSecuredByTheJobsSettings) {
  SplitPlan plan{Group({{0, 2}})};
  settings.SecuritySettings.PasswordProtect = true;
  settings.SecuritySettings.Password = "open-pw";
  plan[0].Filename = temp / "secured.pdf";
  ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
  EXPECT_FALSE(PassesQpdfCheck(plan[0].Filename));
  EXPECT_TRUE(PassesQpdfCheck(plan[0].Filename, "open-pw"));
}

// With the job's file mapping on, each part is secured with the open password mapped to the
// name it is saved under; a part the map does not name gets the general password. qpdf says
// which password opens each file.
TEST_F(DocumentSplitTest, MappedPasswordsSecureEachPartByItsFileName) {
  CSecuritySettings& security = settings.SecuritySettings;
  security.PasswordProtect = true;
  security.Password = "General-Secret";
  security.UseFileMapping = true;
  security.SetFileMapping("part1.pdf", "PartOne-Secret");
  security.SetFileMapping("Part2.PDF", "PartTwo-Secret");
  SplitPlan plan = ThreeParts();
  ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
  const auto opens = [](const std::string& path, const std::string& password) {
    int status = 0;
    const std::string out = RunCommand(
        "qpdf --password=" + Quote(password) + " --show-encryption " + Quote(path), status);
    return status == 0 && out.find("Supplied password is user password") != std::string::npos &&
           out.find("User password = " + password + "\n") != std::string::npos;
  };
  const struct {
    const char* part;
    const char* own;
  } cases[] = {{"part1.pdf", "PartOne-Secret"},
               {"part2.pdf", "PartTwo-Secret"},
               {"part3.pdf", "General-Secret"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const std::string path = temp / c.part;
    EXPECT_TRUE(opens(path, c.own));
    for (const char* other : {"PartOne-Secret", "PartTwo-Secret", "General-Secret"}) {
      if (std::string(other) != c.own) {
        EXPECT_FALSE(opens(path, other)) << other;
      }
    }
  }
}

// The part's script gets its output path and file name as literals: quotes, backslashes and
// line separators in them are text, never code.
TEST_F(DocumentSplitTest, ScriptVariablesHoldTheOutputPathAsText) {
  const std::string folder = temp / "it's \\ here";
  fs::create_directories(folder);
  const std::string name = "x';throw new Error('ran');'\u2028.pdf";
  settings.ExecuteCode = true;
  settings.JavaScriptCode =
      "if (_SheetforkOutputFileName !== 'x\\';throw new Error(\\'ran\\');\\'\\u2028.pdf')\n"
      "  throw new Error('name: ' + _SheetforkOutputFileName);\n"
      "if (_SheetforkOutputFilePath.indexOf(\"/it's \\\\ here/x'\") < 0)\n"
      "  throw new Error('path: ' + _SheetforkOutputFilePath);\n";
  SplitPlan plan{Group({{0, 1}})};
  plan[0].Filename = folder + "/" + name;
  ASSERT_TRUE(SplitDocument(source, plan, settings)) << AllMessages(source);
  EXPECT_TRUE(source.Messages.empty()) << AllMessages(source);
  EXPECT_TRUE(PassesQpdfCheck(plan[0].Filename));

  // A failing script is reported and the part still written.
  settings.JavaScriptCode = "throw new Error('visible failure');";
  plan[0].Filename = temp / "failed-script.pdf";
  ASSERT_TRUE(SplitDocument(source, plan, settings));
  EXPECT_TRUE(HasMessage(source, "visible failure")) << AllMessages(source);
  EXPECT_TRUE(PassesQpdfCheck(plan[0].Filename));
}

}  // namespace document_split_test
