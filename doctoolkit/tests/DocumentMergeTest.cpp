// Merging input files into one document, on inputs made by PyMuPDF at test time
// (tests/data/make_merge_inputs.py) and numbered.pdf; the results are saved, checked with
// qpdf and read back with pdftotext (page order) and PyMuPDF (tests/data/links.py: the
// outline and the links).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <bookmarks/AcrobatAction.h>
#include <bookmarks/BookmarkTree.h>
#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/DocumentMerge.h>
#include <doctoolkit/InsertPosition.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <jobs/MergeInputOptions.h>
#include <platform/Unicode.h>

#include "PageTestSupport.h"

namespace document_merge_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;
using Lines = std::vector<std::string>;
using Inputs = std::vector<CMergeInputOptions>;

std::string Data(const std::string& name) {
  return std::string(QS_DOCTOOLKIT_TEST_DATA) + "/" + name;
}

// links.py's lines for the file (the outline with `toc`).
Lines ReadBack(const std::string& path, bool toc) { return qs::test::LinkLines(path, toc); }

Lines Messages(const CAcrobatDoc& doc) {
  Lines out;
  for (const CStringW& message : doc.Messages) out.push_back(Utf16ToUtf8(message));
  return out;
}

class DocumentMergeTest : public qs::test::PlugInTest {
 protected:
  static void SetUpTestSuite() {
    inputs_ = std::make_unique<TempFolder>();
    int status = 0;
    const std::string out = RunCommand(
        "/usr/bin/python3 " + Quote(Data("make_merge_inputs.py")) + " " + Quote(inputs_->Path()),
        status);
    ASSERT_EQ(status, 0) << out;
  }
  static void TearDownTestSuite() { inputs_.reset(); }

  static std::string InputPath(const std::string& name) { return *inputs_ / name; }

  // An input taking every page of the file, one insert of them all, no bookmarks of its own.
  static CMergeInputOptions Input(const std::string& path) {
    CMergeInputOptions input;
    input.InputDocument = Utf8ToUtf16(path);
    input.LastPage = -1;
    input.NumPagesPerInsert = -1;
    input.TransferBookmarks = false;
    return input;
  }

  // A new empty target.
  static void NewTarget(CAcrobatDoc& doc) { ASSERT_TRUE(doc.CreateNew()); }

  // The text of every page of the saved target (checked by qpdf).
  Lines Texts(CAcrobatDoc& doc) {
    return qs::test::SavedPageTexts(doc, temp, "merged" + std::to_string(++saves) + ".pdf");
  }
  // The outline (`toc`) or the links of the saved target.
  Lines Saved(CAcrobatDoc& doc, bool toc) {
    const std::string path = temp / ("merged" + std::to_string(++saves) + ".pdf");
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return ReadBack(path, toc);
  }

  static std::unique_ptr<TempFolder> inputs_;
  TempFolder temp;
  int saves = 0;
};

std::unique_ptr<TempFolder> DocumentMergeTest::inputs_;

int ElementCount(CAcrobatDoc& doc, int pageIndex) {
  CAcrobatPage page;
  EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
  return page.GetElementCount();
}

// Two inputs behind the first page of letters.pdf, each with a bookmark of its own and its
// outline, without and with cover pages: the bookmarks and links lead to the same pages as
// in the inputs, one page further for each cover page before them.
TEST_F(DocumentMergeTest, PagesBookmarksAndLinksFollowTheInputsWithAndWithoutCoverPages) {
  for (const bool cover : {false, true}) {
    SCOPED_TRACE(cover ? "cover pages" : "no cover pages");
    CAcrobatDoc target(false);
    ASSERT_TRUE(target.Open(CString(qs::test::LettersPdf())));
    Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf"))};
    for (CMergeInputOptions& input : inputs) {
      input.TransferBookmarks = true;
      input.InsertCoverPage = cover;
    }
    inputs[0].BookmarkTitle = u"Alpha file";
    inputs[0].CoverPageText = "Cover of alpha";
    inputs[0].AddBarcode = true;  // drawn on the cover page only
    inputs[1].BookmarkTitle = u"Beta file";
    inputs[1].CoverPageText = "Cover of beta";
    ASSERT_TRUE(MergeDocuments(target, 0, 0, inputs, false, false, 0, false, false));
    EXPECT_EQ(Messages(target), Lines{});

    const int c = cover ? 1 : 0;
    const auto page = [&](int n) { return std::to_string(n); };
    EXPECT_EQ(inputs[0].StopPage, 4 + c);
    EXPECT_EQ(inputs[1].StopPage, 6 + 2 * c);
    EXPECT_EQ(inputs[0].TotalPages, 4);
    EXPECT_EQ(inputs[1].LastPage, 1);

    Lines expected{"Sheet A"};
    if (cover) expected.push_back("Cover of alpha");
    for (const char* text : {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"}) expected.push_back(text);
    if (cover) expected.push_back("Cover of beta");
    for (const char* text : {"Beta 1", "Beta 2", "Sheet B", "Sheet C"}) expected.push_back(text);
    EXPECT_EQ(Texts(target), expected);

    if (cover) {
      // The cover with a barcode holds its shapes besides the text.
      EXPECT_GT(ElementCount(target, 1), ElementCount(target, 6));
    } else {
      CAcrobatDoc alpha(false);
      ASSERT_TRUE(alpha.Open(CString(InputPath("alpha.pdf"))));
      EXPECT_EQ(ElementCount(target, 1), ElementCount(alpha, 0));
    }

    EXPECT_EQ(Saved(target, true),
              (Lines{"1|Alpha file|goto " + page(2 + c), "2|A one|goto " + page(2 + c),
                     "2|A three|goto " + page(4 + c), "3|A four|goto " + page(5 + c),
                     "1|Beta file|goto " + page(6 + 2 * c), "2|B two|goto " + page(7 + 2 * c)}));
    // Alpha's page 1 links to its page 3, its page 3 by a "GoTo" action to the named
    // destination on its page 4. (Its page 2 names that destination by the link's own /Dest:
    // see LinksNamingTheirDestinationKeepTheirPage.)
    const Lines links = Saved(target, false);
    for (const std::string& link :
         {page(2 + c) + "|goto " + page(4 + c), page(4 + c) + "|goto " + page(5 + c)})
      EXPECT_NE(std::find(links.begin(), links.end(), link), links.end()) << link;
  }
}

// A link whose own /Dest names a destination still leads to its page: the inserted page keeps
// the name, which the merged document must then hold.
TEST_F(DocumentMergeTest, LinksNamingTheirDestinationKeepTheirPage) {
  CAcrobatDoc target(false);
  ASSERT_TRUE(target.Open(CString(qs::test::LettersPdf())));
  Inputs inputs{Input(InputPath("alpha.pdf"))};
  ASSERT_TRUE(MergeDocuments(target, 0, 0, inputs, false, false, 0, false, false));
  int named = -1;
  ASSERT_TRUE(FindPageByNamedDestination(target, "alpha4", named));
  EXPECT_EQ(named, 4);
  EXPECT_EQ(Saved(target, false), (Lines{"2|goto 4", "3|goto 5", "4|goto 5"}));
}

// Only alpha's first two pages are taken: its page 1's link to its page 3, which is not,
// must not become a link to whatever page of the merged document lies there (beta's).
TEST_F(DocumentMergeTest, ALinkToAPageNotTakenLeadsToNoOtherPage) {
  CAcrobatDoc target(false);
  ASSERT_TRUE(target.Open(CString(qs::test::LettersPdf())));
  Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf"))};
  inputs[0].LastPage = 1;
  ASSERT_TRUE(MergeDocuments(target, 0, 0, inputs, false, false, 0, false, false));
  EXPECT_EQ(Texts(target),
            (Lines{"Sheet A", "Alpha 1", "Alpha 2", "Beta 1", "Beta 2", "Sheet B", "Sheet C"}));
  // (The copy the page insertion made keeps a destination without a page, which PyMuPDF
  // reads as page 1; without the check the link led to "Sheet B", page 6.)
  for (const std::string& link : Saved(target, false))
    EXPECT_TRUE(link.rfind("2|", 0) != 0 || link == "2|goto 1") << link;
}

// The page range, subset, Nth-page filter and order of one input, followed by beta.pdf.
TEST_F(DocumentMergeTest, PageRangeSubsetFilterAndOrderOfAnInput) {
  struct Case {
    const char* name;
    int start, last;
    const char16_t* startExpression;
    const char16_t* lastExpression;
    int subset, nth;
    bool reverse;
    Lines pages;      // what numbered.pdf adds
    bool messageFor;  // the expression is reported
  };
  const Case cases[] = {
      {"odd page numbers from the first",
       0,
       -1,
       u"",
       u"",
       1,
       1,
       false,
       {"Page 1", "Page 3", "Page 5"},
       false},
      {"odd page numbers from the second",
       1,
       -1,
       u"",
       u"",
       1,
       1,
       false,
       {"Page 3", "Page 5"},
       false},
      {"even page numbers from the first",
       0,
       -1,
       u"",
       u"",
       2,
       1,
       false,
       {"Page 2", "Page 4", "Page 6"},
       false},
      {"even page numbers from the second",
       1,
       -1,
       u"",
       u"",
       2,
       1,
       false,
       {"Page 2", "Page 4", "Page 6"},
       false},
      {"every third page", 0, -1, u"", u"", 0, 3, false, {"Page 1", "Page 4"}, false},
      {"a subset wins over the filter",
       0,
       -1,
       u"",
       u"",
       1,
       3,
       false,
       {"Page 1", "Page 3", "Page 5"},
       false},
      {"a reversed range", 1, 3, u"", u"", 0, 1, true, {"Page 4", "Page 3", "Page 2"}, false},
      {"even pages of one odd page", 2, 2, u"", u"", 2, 1, false, {}, false},
      {"last page before the first", 3, 1, u"", u"", 0, 1, false, {}, false},
      {"expressions",
       0,
       -1,
       u"2",
       u"-2",
       0,
       1,
       false,
       {"Page 2", "Page 3", "Page 4", "Page 5"},
       false},
      {"from the last page", 0, -1, u"last", u"", 0, 1, false, {"Page 6"}, false},
      {"from before the first page", 0, -1, u"beforefirst", u"", 0, 1, false, {}, false},
      {"a bookmark the input lacks", 0, -1, u"b:nowhere", u"", 0, 1, false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc target(false);
    NewTarget(target);
    Inputs inputs{Input(qs::test::NumberedPdf()), Input(InputPath("beta.pdf"))};
    CMergeInputOptions& input = inputs[0];
    input.StartPage = c.start;
    input.LastPage = c.last;
    input.StartPageExpression = c.startExpression;
    input.LastPageExpression = c.lastExpression;
    input.PageSubset = c.subset;
    input.NthPageFilter = c.nth;
    input.ReversePageOrder = c.reverse;
    input.StopPage = 99;
    ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false));

    Lines expected = c.pages;
    expected.insert(expected.end(), {"Beta 1", "Beta 2"});
    EXPECT_EQ(Texts(target), expected);
    const int added = static_cast<int>(c.pages.size());
    EXPECT_EQ(input.StopPage, added == 0 ? 99 : added - 1);
    EXPECT_EQ(inputs[1].StopPage, added + 1);
    EXPECT_EQ(Messages(target), c.messageFor ? Lines{"Invalid page anchor reference in " +
                                                     qs::test::NumberedPdf() + " (b:nowhere)"}
                                             : Lines{});
  }
}

// An odd block gets a blank page of the size of its last page; the next input follows it.
TEST_F(DocumentMergeTest, PaddingAddsABlankPageOfTheInputsSize) {
  CAcrobatDoc target(false);
  NewTarget(target);
  Inputs inputs{Input(InputPath("gamma.pdf")), Input(InputPath("beta.pdf"))};
  ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, true, false, 0, false, false));
  EXPECT_EQ(inputs[0].StopPage, 3);
  EXPECT_EQ(inputs[1].StopPage, 5);  // two pages: no padding
  ASFixedRect media{};
  {
    CAcrobatPage blank;
    ASSERT_TRUE(target.AcquirePage(blank, 3));
    ASSERT_TRUE(blank.GetMediaBox(media));
  }
  EXPECT_EQ(media.right - media.left, qs::test::Fixed(400));
  EXPECT_EQ(media.top - media.bottom, qs::test::Fixed(500));
  EXPECT_EQ(Texts(target), (Lines{"Gamma 1", "Gamma 2", "Gamma 3", "", "Beta 1", "Beta 2"}));
}

// Collated merges of alpha.pdf (4 pages) and beta.pdf (2 pages).
TEST_F(DocumentMergeTest, CollatedMergesInterleaveTheInputs) {
  struct Case {
    const char* name;
    int perInsert;
    bool repeat;
    bool missingBetween;  // an input that does not open sits between the two
    Lines pages;
  };
  const Lines alternate{"Alpha 1", "Beta 1", "Alpha 2", "Beta 2", "Alpha 3", "Alpha 4"};
  const Case cases[] = {
      {"one page per insert", 1, false, false, alternate},
      {"repeated pages",
       1,
       true,
       false,
       {"Alpha 1", "Beta 1", "Alpha 2", "Beta 2", "Alpha 3", "Beta 1", "Alpha 4", "Beta 2"}},
      {"two pages per insert",
       2,
       false,
       false,
       {"Alpha 1", "Alpha 2", "Beta 1", "Beta 2", "Alpha 3", "Alpha 4"}},
      // A record that asks for no pages per insert takes one (it would never end).
      {"no pages per insert", 0, false, false, alternate},
      // An input that adds nothing takes no turn and moves no pages of the others.
      {"an input that does not open", 1, false, true, alternate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAcrobatDoc target(false);
    NewTarget(target);
    Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf"))};
    if (c.missingBetween) inputs.insert(inputs.begin() + 1, Input(temp / "missing.pdf"));
    for (CMergeInputOptions& input : inputs) input.NumPagesPerInsert = c.perInsert;
    ASSERT_TRUE(
        MergeDocuments(target, kMergeCollated, -1, inputs, false, c.repeat, 0, false, false));
    EXPECT_EQ(Texts(target), c.pages);
    EXPECT_EQ(Messages(target), c.missingBetween
                                    ? Lines{"Cannot open input file: " + temp / "missing.pdf"}
                                    : Lines{});
  }
}

// A collated merge with repeated pages on the document's own progress monitor: its texts and
// steps; the monitor is its owner's to end.
TEST_F(DocumentMergeTest, ProgressRunsOnTheDocumentsOwnMonitor) {
  struct Log {
    int begun = 0, ended = 0, duration = -1;
    std::vector<ASInt32> values;
    Lines texts;
  } log;
  ASProgressMonitorRec monitor{
      sizeof(ASProgressMonitorRec), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  monitor.beginOperation = [](void* data) { ++static_cast<Log*>(data)->begun; };
  monitor.endOperation = [](void* data) { ++static_cast<Log*>(data)->ended; };
  monitor.setDuration = [](ASInt32 duration, void* data) {
    static_cast<Log*>(data)->duration = duration;
  };
  monitor.setCurrValue = [](ASInt32 value, void* data) {
    static_cast<Log*>(data)->values.push_back(value);
  };
  monitor.setText = [](ASText text, void* data) {
    static_cast<Log*>(data)->texts.push_back(Utf16ToUtf8(HostTextToWide(text)));
  };
  CAcrobatDoc target(false);
  NewTarget(target);
  target.SetProgressMonitor(&monitor, &log);
  Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf"))};
  for (CMergeInputOptions& input : inputs) input.NumPagesPerInsert = 1;
  ASSERT_TRUE(MergeDocuments(target, kMergeCollated, -1, inputs, false, true, 0, false, false));
  EXPECT_EQ(inputs[0].InsertCount, 4);
  EXPECT_EQ(inputs[1].InsertCount, 2);
  EXPECT_EQ(log.begun, 1);
  EXPECT_EQ(log.ended, 0);
  EXPECT_EQ(log.duration, 2);
  EXPECT_EQ(log.texts, (Lines{"Merging documents...", "Preparing documents...",
                              "Preparing documents...", "Arranging pages..."}));
  EXPECT_EQ(log.values, (std::vector<ASInt32>{0, 1, 0, 1, 2}));
}

// The view of the input's bookmark for each fit type.
TEST_F(DocumentMergeTest, FitTypesChooseTheViewOfTheInputBookmark) {
  const struct {
    int fitType;
    const char* fit;
    ASFixed zoom;
  } cases[] = {{1, "Fit", 0},         {2, "FitH", 0}, {3, "FitBH", 0},
               {4, "XYZ", kFixedOne}, {0, "XYZ", 0},  {5, "XYZ", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fitType);
    CAcrobatDoc target(false);
    NewTarget(target);
    Inputs inputs{Input(InputPath("beta.pdf"))};
    inputs[0].BookmarkTitle = u"Beta";
    ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, c.fitType, false, false));
    const PDBookmark bookmark = PDBookmarkGetFirstChild(target.GetRootBookmark());
    ASSERT_TRUE(IsBookmarkValid(bookmark));
    CAcrobatAction action(PDBookmarkGetAction(bookmark), target.HostDoc);
    ASInt32 page = -1;
    ASAtom fit = ASAtomNull;
    ASFixedRect rect{};
    ASFixed zoom = -1;
    ASSERT_TRUE(action.GetDestination(page, fit, rect, zoom));
    EXPECT_EQ(page, 0);
    EXPECT_STREQ(ASAtomGetString(fit), c.fit);
    EXPECT_EQ(zoom, c.zoom);
  }
}

// Indent descends into the last bookmarks; an empty title puts the transferred outline
// straight under that parent; the last top-level bookmark can be the parent of a title.
TEST_F(DocumentMergeTest, IndentAndLastParentPlaceTheInputBookmarks) {
  CAcrobatDoc target(false);
  NewTarget(target);
  Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf")),
                Input(InputPath("gamma.pdf"))};
  inputs[0].BookmarkTitle = u"Part 1";
  inputs[1].TransferBookmarks = true;
  inputs[1].Indent = 1;
  inputs[2].BookmarkTitle = u"Gamma";
  inputs[2].UseLastBookmarkParent = true;
  ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false));
  EXPECT_EQ(Saved(target, true), (Lines{"1|Part 1|goto 1", "2|B two|goto 6", "2|Gamma|goto 7"}));
}

// Form fields of the inputs: renamed per input so that two copies of a form stay apart, or
// flattened into the pages (renaming is then not asked for).
TEST_F(DocumentMergeTest, FormFieldsAreRenamedPerInputOrFlattened) {
  for (const bool flatten : {false, true}) {
    SCOPED_TRACE(flatten ? "flatten" : "rename");
    CAcrobatDoc target(false);
    NewTarget(target);
    Inputs inputs{Input(Data("forms.pdf")), Input(Data("forms.pdf"))};
    for (CMergeInputOptions& input : inputs) input.LastPage = 0;
    ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, flatten, true));
    const std::string path = temp / (flatten ? "flat.pdf" : "renamed.pdf");
    ASSERT_TRUE(target.SaveAs(CString(path)));
    ASSERT_TRUE(qs::test::PassesQpdfCheck(path));
    const std::string objects = qs::test::Uncompressed(path);
    if (flatten) {
      EXPECT_EQ(objects.find("/Widget"), std::string::npos);
      EXPECT_EQ(objects.find("/T (doc"), std::string::npos);
      EXPECT_NE(qs::test::PageText(path, 2).find("Jane"), std::string::npos);
    } else {
      // The names are written as UTF-16 text strings.
      const auto written = [](const std::string& name) {
        std::string hex = "/T <feff";
        char digits[8];
        for (char c : name) {
          std::snprintf(digits, sizeof digits, "00%02x", static_cast<unsigned char>(c));
          hex += digits;
        }
        return hex + ">";
      };
      for (const char* name : {"doc0_name", "doc1_name", "doc1_agree"})
        EXPECT_NE(objects.find(written(name)), std::string::npos) << name;
    }
  }
}

// An input outline that loops (a child whose next sibling is its parent) is copied once.
TEST_F(DocumentMergeTest, AnOutlineThatLoopsIsCopiedOnce) {
  CAcrobatDoc target(false);
  NewTarget(target);
  Inputs inputs{Input(Data("outline-cycle.pdf"))};
  inputs[0].TransferBookmarks = true;
  ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false));
  EXPECT_EQ(Saved(target, true), (Lines{"1|Loop|goto 1", "2|Inner|goto 3"}));
}

// Inputs below a base folder get bookmarks along their folder path: the folder bookmark leads
// to its first file, or only the file's bookmark has an action.
TEST_F(DocumentMergeTest, NestedBookmarksFollowTheFolderPath) {
  const std::string base = temp / "in";
  std::filesystem::create_directories(base + "/Reports");
  for (const char* name : {"alpha.pdf", "beta.pdf"})
    std::filesystem::copy_file(InputPath(name), base + "/Reports/" + name);
  for (const bool pointToFirst : {true, false}) {
    SCOPED_TRACE(pointToFirst);
    CAcrobatDoc target(false);
    NewTarget(target);
    Inputs inputs{Input(base + "/Reports/alpha.pdf"), Input(base + "/Reports/beta.pdf")};
    inputs[0].BookmarkTitle = u"Alpha";
    inputs[1].BookmarkTitle = u"Beta";
    for (CMergeInputOptions& input : inputs) {
      input.BaseFolder = Utf8ToUtf16(base);
      input.PointFolderBookmarkToFirstFile = pointToFirst;
    }
    ASSERT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false));
    EXPECT_EQ(Saved(target, true), (Lines{pointToFirst ? "1|Reports|goto 1" : "1|Reports|kind 0",
                                          "2|Alpha|goto 1", "2|Beta|goto 5"}));
  }
}

// Inputs that cannot be taken are reported and skipped; no inputs change nothing.
TEST_F(DocumentMergeTest, InputsThatCannotBeTakenAreReportedAndSkipped) {
  CAcrobatDoc target(false);
  NewTarget(target);
  target.AddMessage(CString("left from before"));
  Inputs none;
  EXPECT_TRUE(MergeDocuments(target, 0, -1, none, false, false, 0, false, false));
  EXPECT_EQ(target.GetPageCount(), 0);
  EXPECT_EQ(Messages(target), Lines{});

  Inputs inputs{Input(temp / "missing.pdf"), Input(InputPath("locked.pdf")),
                Input(InputPath("beta.pdf"))};
  EXPECT_TRUE(MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false));
  EXPECT_EQ(Texts(target), (Lines{"Beta 1", "Beta 2"}));
  EXPECT_EQ(Messages(target), (Lines{"Cannot open input file: " + temp / "missing.pdf",
                                     "Security settings does not allow page extraction for " +
                                         InputPath("locked.pdf")}));
}

// The user cancels once the first input is in: its pages stay, the merge answers false.
TEST_F(DocumentMergeTest, CancellingBeforeTheSecondInputKeepsTheFirst) {
  static bool firstFileSeen = false;
  static Lines notes;
  firstFileSeen = false;
  notes.clear();
  CAcrobatDoc target(false);
  NewTarget(target);
  target.MessageCallback = [](const CStringW& message, void*) {
    const std::string text = Utf16ToUtf8(message);
    notes.push_back(text);
    if (text.rfind("File 1: ", 0) == 0) firstFileSeen = true;
  };
  qs::host::SetHostCancelProc([](void*) -> ASBool { return firstFileSeen; }, nullptr);
  Inputs inputs{Input(InputPath("alpha.pdf")), Input(InputPath("beta.pdf"))};
  const bool merged = MergeDocuments(target, 0, -1, inputs, false, false, 0, false, false);
  qs::host::SetHostCancelProc(nullptr, nullptr);
  EXPECT_FALSE(merged);
  EXPECT_EQ(Messages(target),
            (Lines{"Processing canceled by the user", "Processing has been canceled by user."}));
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "---------------------Processing canceled by the user"
                      "-------------------------"),
            notes.end());
  EXPECT_EQ(notes.front(), "Merging 2 documents.");
  EXPECT_EQ(Texts(target), (Lines{"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"}));
}

}  // namespace document_merge_test
