// Extracting pages into new documents: chosen pages with the bookmarks that lead to them,
// bookmarked pages by title, and pages holding texts saved beside the document, with the
// user's cancel and host failures. The fixture is written by PyMuPDF when the tests start;
// results are read back from the saved files by qpdf, pdftotext and PyMuPDF (links.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/PageExtraction.h>
#include <doctoolkit/ToolkitSettings.h>
#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace page_extraction_test {

namespace fs = std::filesystem;
using qs::test::PageText;
using qs::test::PassesQpdfCheck;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;
using Lines = std::vector<std::string>;

// Twelve pages printing "Page 1" .. "Page 12"; pages 3, 5 and 9 also print "Confidential".
// The outline (one-based pages, -1 none):
//   intro -> 1
//   Part One -> 3            Details -> 4, More -> 5
//   Part Two -> 8            Inside -> 3
//   Notes (no page)          Note A -> 5, Loose (no page)
//   Summary -> 11            "Intro\t" -> 7
//   summary table -> 12
const char* const kFixtureScript = R"(import sys, fitz
doc = fitz.open()
for i in range(12):
    page = doc.new_page(width=612, height=792)
    page.insert_text((72, 100), f"Page {i + 1}", fontsize=24)
    if i + 1 in (3, 5, 9):
        page.insert_text((72, 200), "Confidential", fontsize=12)
doc.set_toc([[1, "intro", 1], [1, "Part One", 3], [2, "Details", 4], [2, "More", 5],
             [1, "Part Two", 8], [2, "Inside", 3], [1, "Notes", -1], [2, "Note A", 5],
             [2, "Loose", -1], [1, "Summary", 11], [2, "Intro\t", 7], [1, "summary table", 12]])
doc.set_metadata({"title": "Quarterly figures"})
doc.save(sys.argv[1])
)";

std::string Data(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// The fixture, made once for all tests.
const std::string& FixturePdf() {
  static const std::unique_ptr<TempFolder> folder = std::make_unique<TempFolder>();
  static const std::string path = [] {
    const std::string file = *folder / "extract.pdf";
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/python3 -c " + Quote(kFixtureScript) + " " + Quote(file), status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(PassesQpdfCheck(file));
    return file;
  }();
  return path;
}

Lines Numbered(std::initializer_list<int> pages) {
  Lines texts;
  for (int p : pages) texts.push_back("Page " + std::to_string(p));
  return texts;
}

// Every page's text of a saved file (which must pass qpdf --check), in order.
Lines FileTexts(const std::string& path) {
  EXPECT_TRUE(PassesQpdfCheck(path)) << path;
  int status = 0;
  const int count = std::stoi(RunCommand("qpdf --show-npages " + Quote(path), status, false));
  Lines texts;
  for (int k = 1; k <= count; ++k) {
    std::string text = PageText(path, k);
    // The first line only: "Confidential" below it is not what the tests compare.
    texts.push_back(text.substr(0, text.find('\n')));
  }
  return texts;
}

// The outline PyMuPDF reads from the file: "level|title|goto N" (N one-based).
Lines Toc(const std::string& path) { return qs::test::LinkLines(path, true); }

std::string SaveChecked(CAcrobatDoc& doc, const TempFolder& folder, const std::string& name) {
  const std::string path = folder / name;
  EXPECT_TRUE(doc.SaveAs(CString(path)));
  return path;
}

class PageExtractionTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(fs::exists(FixturePdf()));
  }
  TempFolder folder;
};

TEST_F(PageExtractionTest, AListOfPagesComesInPageOrderWithTheBookmarksThatLeadToThem) {
  CAcrobatDoc source(false), target(false);
  ASSERT_TRUE(source.Open(CString(FixturePdf())));
  std::map<int, int> pages{{4, 4}, {2, 2}};
  ASSERT_TRUE(ExtractPages(source, target, pages, true));
  EXPECT_EQ(pages, (std::map<int, int>{{2, 0}, {4, 1}}));
  const std::string path = SaveChecked(target, folder, "map.pdf");
  EXPECT_EQ(FileTexts(path), Numbered({3, 5}));
  // Part Two leads to a page not taken: it goes with Inside, whose page was taken. More and
  // Note A lead to page 5, the second of two: their destinations move with it.
  EXPECT_EQ(Toc(path),
            (Lines{"1|Part One|goto 1", "2|More|goto 2", "1|Notes|kind 0", "2|Note A|goto 2"}));
  int status = 0;
  EXPECT_NE(RunCommand("pdfinfo " + Quote(path), status).find("Quarterly figures"),
            std::string::npos);

  // The list form gives the same document.
  CAcrobatDoc listed(false);
  ASSERT_TRUE(ExtractPageList(source, listed, {4, 2}, false));
  EXPECT_EQ(FileTexts(SaveChecked(listed, folder, "list.pdf")), Numbered({3, 5}));
  // Nothing to extract leaves the target alone.
  CAcrobatDoc untouched(false);
  std::map<int, int> none;
  EXPECT_TRUE(ExtractPages(source, untouched, none, false));
  EXPECT_EQ(untouched.HostDoc, nullptr);
}

TEST_F(PageExtractionTest, ACyclicOutlineIsCopiedOnce) {
  CAcrobatDoc source(false), target(false);
  ASSERT_TRUE(source.Open(CString(Data("outline-cycle.pdf"))));
  ASSERT_TRUE(ExtractPageList(source, target, {0, 2}, false));
  const std::string path = SaveChecked(target, folder, "cycle.pdf");
  EXPECT_TRUE(PassesQpdfCheck(path));
  EXPECT_EQ(Toc(path), (Lines{"1|Loop|goto 1", "2|Inner|goto 2"}));
}

TEST_F(PageExtractionTest, BookmarkedPagesByTitleOrAll) {
  const struct {
    const char* name;
    bool useTitles;
    CStringArrayW titles;
    Lines pages;
    Lines toc;
  } cases[] = {
      {"titles without case and blanks",
       true,
       {u" Intro ", u"SUMMARY", u"  "},
       Numbered({1, 7, 11}),
       {"1|intro|goto 1", "1|Notes|kind 0", "1|Summary|goto 3", "2|Intro\t|goto 2"}},
      {"every bookmark's own page",
       false,
       {u"Summary"},
       Numbered({1, 3, 4, 5, 7, 8, 11, 12}),
       {"1|intro|goto 1", "1|Part One|goto 2", "2|Details|goto 3", "2|More|goto 4",
        "1|Part Two|goto 6", "2|Inside|goto 2", "1|Notes|kind 0", "2|Note A|goto 4",
        "1|Summary|goto 7", "2|Intro\t|goto 5", "1|summary table|goto 8"}},
      {"only blank titles take every bookmark",
       true,
       {u" ", u""},
       Numbered({1, 3, 4, 5, 7, 8, 11, 12}),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc source(false), target(false);
    ASSERT_TRUE(source.Open(CString(FixturePdf())));
    ASSERT_TRUE(ExtractBookmarkedPages(source, target, c.useTitles, c.titles));
    const std::string path = SaveChecked(target, folder, "bookmarked.pdf");
    EXPECT_EQ(FileTexts(path), c.pages);
    if (!c.toc.empty()) {
      EXPECT_EQ(Toc(path), c.toc);
    }
  }
  // A title no bookmark has leaves nothing to do; a document without bookmarks answers false.
  CAcrobatDoc source(false), target(false), plain(false);
  ASSERT_TRUE(source.Open(CString(FixturePdf())));
  EXPECT_TRUE(ExtractBookmarkedPages(source, target, true, {u"Epilogue"}));
  EXPECT_EQ(target.HostDoc, nullptr);
  ASSERT_TRUE(plain.Open(CString(qs::test::NumberedPdf())));
  EXPECT_FALSE(ExtractBookmarkedPages(plain, target, false, {}));
}

// ---- Extracting by text ----

int gCancelChecks = 0;
int gCancelAt = 0;  // the check (one-based) that answers cancel; 0 never
ASBool CancelAtCheck(void* /*clientData*/) { return gCancelAt > 0 && ++gCancelChecks >= gCancelAt; }

// The page model's table replaced by a copy while the object lives; the insert call refuses
// the pages after the first.
class RefusingInserts {
 public:
  RefusingInserts() : m_table(*gPDModelHFT), m_saved(gPDModelHFT) {
    s_original = m_table.PDDocInsertPages;
    s_calls = 0;
    m_table.PDDocInsertPages = [](PDDoc doc, ASInt32 after, PDDoc source, ASInt32 start,
                                  ASInt32 count, ASUns16 flags, ASProgressMonitor monitor,
                                  void* monitorData, ASCancelProc cancel, void* cancelData) {
      if (++s_calls > 1) throw HostError(kASErrGeneral);
      s_original(doc, after, source, start, count, flags, monitor, monitorData, cancel, cancelData);
    };
    gPDModelHFT = &m_table;
  }
  ~RefusingInserts() { gPDModelHFT = m_saved; }
  RefusingInserts(const RefusingInserts&) = delete;
  RefusingInserts& operator=(const RefusingInserts&) = delete;

 private:
  PDModelHFT m_table;
  const PDModelHFT* m_saved;
  static inline decltype(PDModelHFT::PDDocInsertPages) s_original = nullptr;
  static inline int s_calls = 0;
};

TEST_F(PageExtractionTest, PagesWithTextAreSavedAndOnlyWrittenPagesLeaveTheSource) {
  enum class Fault { kNone, kRefusedInsert, kUnwritableFolder };
  const struct {
    const char* name;
    const char* search;
    bool overwrite;
    bool deletePages;
    const char* outputFolder;  // below the test's folder; null: beside the document
    const char* suffix;
    int cancelAt;
    Fault fault;
    bool result;
    int count;
    const char* written;  // the file expected, below the test's folder; null: none
    Lines writtenPages;
    Lines sourcePages;  // after the extraction
  } cases[] = {
      {"beside the document, kept", "confidential", false, false, nullptr, "", 0, Fault::kNone,
       true, 3, "in/Extracted from report.pdf", Numbered({3, 5, 9}),
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"an existing name gets (1)", "Confidential", false, false, "out", " part", 0, Fault::kNone,
       true, 3, "out/Extracted from report part (1).pdf", Numbered({3, 5, 9}),
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"an existing name overwritten", "Confidential", true, false, "out", " part", 0, Fault::kNone,
       true, 3, "out/Extracted from report part.pdf", Numbered({3, 5, 9}),
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"extracted pages deleted", "Confidential\nPage 12", false, true, nullptr, "", 0,
       Fault::kNone, true, 4, "in/Extracted from report.pdf", Numbered({3, 5, 9, 12}),
       Numbered({1, 2, 4, 6, 7, 8, 10, 11})},
      {"no page holds the text",
       "Secret",
       false,
       true,
       nullptr,
       "",
       0,
       Fault::kNone,
       true,
       0,
       nullptr,
       {},
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"a cancel before any page",
       "Confidential",
       false,
       true,
       nullptr,
       "",
       1,
       Fault::kNone,
       false,
       0,
       nullptr,
       {},
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      // Asked before each source page: the sixth ask comes before page 6, after pages 3 and 5.
      // What was written stays and is counted; the document keeps every page.
      {"a cancel part of the way", "Confidential", false, true, nullptr, "", 6, Fault::kNone, false,
       2, "in/Extracted from report.pdf", Numbered({3, 5}),
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"a page the host refuses",
       "Confidential",
       false,
       true,
       nullptr,
       "",
       0,
       Fault::kRefusedInsert,
       false,
       0,
       nullptr,
       {},
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"a file that cannot be saved",
       "Confidential",
       false,
       true,
       "blocker/sub",
       "",
       0,
       Fault::kUnwritableFolder,
       false,
       0,
       nullptr,
       {},
       Numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder work;
    fs::create_directories(work / "in");
    fs::create_directories(work / "out");
    fs::copy_file(FixturePdf(), work / "in/report.pdf");
    work.Write("out/Extracted from report part.pdf", "old");
    if (c.fault == Fault::kUnwritableFolder) work.Write("blocker", "a file, not a folder");
    const std::vector<fs::path> before = [&] {
      std::vector<fs::path> files;
      for (const auto& entry : fs::recursive_directory_iterator(work.Path()))
        files.push_back(entry.path());
      return files;
    }();

    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(work / "in/report.pdf")));
    CExtractByTextSettings settings;
    settings.SearchList = qs::platform::Utf8ToUtf16(c.search);
    settings.OverwriteExistingFiles = c.overwrite;
    settings.DeleteExtractedPages = c.deletePages;
    if (c.outputFolder != nullptr)
      settings.OutputFolder = qs::platform::Utf8ToUtf16(work / c.outputFolder);
    settings.Suffix = qs::platform::Utf8ToUtf16(c.suffix);

    int count = -1;
    bool result = false;
    gCancelChecks = 0;
    gCancelAt = c.cancelAt;
    qs::host::SetHostCancelProc(CancelAtCheck, nullptr);
    {
      std::unique_ptr<RefusingInserts> refusing;
      if (c.fault == Fault::kRefusedInsert) refusing = std::make_unique<RefusingInserts>();
      result = ExtractPagesWithText(doc, settings, count);
    }
    qs::host::SetHostCancelProc(nullptr, nullptr);
    gCancelAt = 0;

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(count, c.count);
    // The one new file is the one expected, and it holds the pages written out.
    std::vector<std::string> added;
    for (const auto& entry : fs::recursive_directory_iterator(work.Path()))
      if (std::find(before.begin(), before.end(), entry.path()) == before.end())
        added.push_back(fs::relative(entry.path(), work.Path()).string());
    if (c.written != nullptr && c.overwrite) {
      EXPECT_TRUE(added.empty());
    } else if (c.written != nullptr) {
      EXPECT_EQ(added, std::vector<std::string>{c.written});
    } else {
      EXPECT_TRUE(added.empty()) << added.front();
    }
    if (c.written != nullptr) {
      EXPECT_EQ(FileTexts(work / c.written), c.writtenPages);
    }
    // A cancel that left a file names it.
    if (c.cancelAt > 0 && c.written != nullptr) {
      bool named = false;
      for (const CStringW& message : doc.Messages)
        named = named || qs::platform::Utf16ToUtf8(message).find(
                             fs::path(c.written).filename().string()) != std::string::npos;
      EXPECT_TRUE(named);
    }
    if (!c.overwrite) {
      EXPECT_EQ(work.Read("out/Extracted from report part.pdf"), "old");
    }
    // The document as it stands now, saved elsewhere.
    EXPECT_EQ(FileTexts(SaveChecked(doc, work, "source-after.pdf")), c.sourcePages);
  }
}

// With overwriting on and neither prefix nor suffix, the output would take the document's
// own name: it gets a new one, and the document's file stays as it was.
TEST_F(PageExtractionTest, PagesWithTextNeverOverwriteTheDocumentTheyComeFrom) {
  TempFolder work;
  fs::copy_file(FixturePdf(), work / "report.pdf");
  const std::string original = work.Read("report.pdf");
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(work / "report.pdf")));
  CExtractByTextSettings settings;
  settings.SearchList = u"Confidential";
  settings.OverwriteExistingFiles = true;
  settings.Prefix.clear();
  settings.Suffix.clear();
  int count = -1;
  EXPECT_TRUE(ExtractPagesWithText(doc, settings, count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(work.Read("report.pdf"), original);
  EXPECT_EQ(FileTexts(work / "report (1).pdf"), Numbered({3, 5, 9}));
}

TEST_F(PageExtractionTest, AnUnreadableSearchOrADocumentWithoutFileAnswersFalse) {
  CExtractByTextSettings settings;
  int count = -1;
  CAcrobatDoc none(false);
  settings.SearchList = u"Confidential";
  EXPECT_FALSE(ExtractPagesWithText(none, settings, count));
  EXPECT_EQ(count, 0);

  // A new document has no file to name the output after, nor a folder to put it in.
  CAcrobatDoc source(false), created(false);
  ASSERT_TRUE(source.Open(CString(FixturePdf())));
  ASSERT_TRUE(ExtractPageList(source, created, {2, 4}, false));
  count = -1;
  EXPECT_FALSE(ExtractPagesWithText(created, settings, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(created.GetPageCount(), 2);

  settings.SearchList = u"";  // no line to search for
  EXPECT_FALSE(ExtractPagesWithText(source, settings, count));
}

}  // namespace page_extraction_test
