// Page labels set, found from page text and removed, read back by PyMuPDF from the saved
// file; information placeholders filled in a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/PageLabels.h>
#include <host/HostCalls.h>
#include <platform/Unicode.h>

#include "FormTestSupport.h"
#include "PageTestSupport.h"

namespace page_labels_test {

using qs::platform::Utf16ToUtf8;
using qs::test::NumberedPdf;
using qs::test::PyMuPdfLabels;
using qs::test::TempFolder;

using Labels = std::vector<std::string>;

class PageLabelsTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(NumberedPdf())));
  }
  Labels Saved() {
    const std::string path = folder / "out.pdf";
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return PyMuPdfLabels(path);
  }
  CAcrobatDoc doc{false};
  TempFolder folder;
};

TEST_F(PageLabelsTest, LabelsSetRunToTheNextAndAreRemoved) {
  int seen = -1, removed = -1;
  ASSERT_TRUE(RemovePageLabels(doc, seen, removed));  // none yet
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(removed, 0);

  ASSERT_TRUE(SetPageLabelText(doc, 2, u"Ch-\u00e9"));
  ASSERT_TRUE(SetPageLabelText(doc, 0, u"Cover"));
  ASSERT_TRUE(SetPageLabelText(doc, 4, u"End"));
  ASSERT_TRUE(SetPageLabelText(doc, 4, u"Back"));  // replaces the label of its range
  EXPECT_EQ(Saved(), (Labels{"Cover", "Cover", "Ch-\u00e9", "Ch-\u00e9", "Back", "Back"}));
  CStringW label;
  ASSERT_TRUE(doc.GetPageLabel(3, label));
  EXPECT_EQ(label, u"Ch-\u00e9");
  EXPECT_FALSE(SetPageLabelText(doc, 6, u"x"));  // no such page

  ASSERT_TRUE(RemovePageLabels(doc, seen, removed));
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(Saved(), (Labels{"-", "-", "-", "-", "-", "-"}));

  CAcrobatDoc none(false);
  EXPECT_FALSE(RemovePageLabels(none, seen, removed));
  EXPECT_FALSE(SetPageLabelText(none, 0, u"x"));
}

TEST_F(PageLabelsTest, LabelsFoundInPageText) {
  CPageLabelTextSettings settings;
  settings.Pattern = u"Page [1-4]";
  settings.Prefix = u"P- ";
  settings.Suffix = u"-S";
  CStringArray unmatched;
  ASSERT_TRUE(LabelPagesFromText(doc, settings, unmatched));
  EXPECT_EQ(unmatched, (CStringArray{"5", "6"}));
  EXPECT_EQ(Saved(),
            (Labels{"P- Page 1-S", "P- Page 2-S", "P- Page 3-S", "P- Page 4-S", "5", "6"}));

  settings.RemoveBlanks = true;
  settings.Pattern = u"page \\d";
  ASSERT_TRUE(LabelPagesFromText(doc, settings, unmatched));
  EXPECT_TRUE(unmatched.empty());
  EXPECT_EQ(Saved()[5], "P-Page6-S");

  // An area that holds no text: every page gets its number, listed as blank.
  settings.Areas = {ASFixedRect{0, 0, qs::test::Fixed(5), qs::test::Fixed(5)}};
  ASSERT_TRUE(LabelPagesFromText(doc, settings, unmatched));
  ASSERT_EQ(unmatched.size(), 6u);
  EXPECT_EQ(unmatched[2], "3 (search area is blank)");

  settings.Pattern = u"(";
  EXPECT_FALSE(LabelPagesFromText(doc, settings, unmatched));
}

// The word finder cannot read page 3: that page is passed over, not labelled or listed as
// blank; the other pages are labelled as ever.
TEST_F(PageLabelsTest, APageWhoseTextCannotBeReadIsPassedOver) {
  PDModelHFT unreadable = *gPDModelHFT;
  static decltype(PDModelHFT::PDWordFinderEnumWords) original = nullptr;
  original = unreadable.PDWordFinderEnumWords;
  unreadable.PDWordFinderEnumWords = [](PDWordFinder finder, ASInt32 page, PDWordProc proc,
                                        void* data) -> ASBool {
    return page == 2 ? false : original(finder, page, proc, data);
  };
  const PDModelHFT* saved = gPDModelHFT;
  CPageLabelTextSettings settings;
  settings.Pattern = u"Page [1-4]";
  CStringArray unmatched;
  gPDModelHFT = &unreadable;
  const bool labelled = LabelPagesFromText(doc, settings, unmatched);
  gPDModelHFT = saved;
  ASSERT_TRUE(labelled);
  EXPECT_EQ(unmatched, (CStringArray{"5", "6"}));
  // Page 3 carries no label of its own: it stays in the range page 2's label starts.
  EXPECT_EQ(Saved(), (Labels{"Page 1", "Page 2", "Page 2", "Page 4", "5", "6"}));
}

// The first key of the saved /PageLabels number tree and its label dictionary, as qpdf's JSON
// of the file's objects holds them ("none" without a tree).
std::string QpdfFirstLabelRange(const std::string& path) {
  const char* script =
      "import json,sys\n"
      "objs=json.load(sys.stdin)['qpdf'][1]\n"
      "def get(v):\n"
      "  return objs['obj:'+v]['value'] if isinstance(v,str) and v.endswith(' R') else v\n"
      "tree=get(get(get(objs['trailer']['value']['/Root']).get('/PageLabels')))\n"
      "nums=get(tree['/Nums']) if tree else None\n"
      "print(json.dumps([nums[0],get(nums[1])],sort_keys=True) if nums else 'none',end='')\n";
  int status = 0;
  const std::string out =
      qs::test::RunCommand("qpdf --json=2 --json-key=qpdf " + qs::test::Quote(path) +
                               " | /usr/bin/python3 -c " + qs::test::Quote(script),
                           status, false);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Labels that leave the first page without a range of its own: the tree gets one for it,
// decimal without a prefix, so the pages before keep their numbers and readers that need
// page 0 (PyMuPDF) read the file.
TEST_F(PageLabelsTest, ATreeWithoutTheFirstPageGetsADecimalRangeThere) {
  struct Case {
    const char* what;
    int unreadablePage;  // -1: labels set on page 5 instead of found in the text
    Labels labels;
  };
  const Case cases[] = {
      {"a label set on page 5", -1, {"1", "2", "3", "4", "End", "End"}},
      {"page 1 unreadable", 0, {"1", "Page 2", "Page 3", "Page 4", "5", "6"}},
  };
  static decltype(PDModelHFT::PDWordFinderEnumWords) original = nullptr;
  static int unreadable = -1;
  original = gPDModelHFT->PDWordFinderEnumWords;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAcrobatDoc fresh(false);
    ASSERT_TRUE(fresh.Open(CString(NumberedPdf())));
    if (c.unreadablePage < 0) {
      ASSERT_TRUE(SetPageLabelText(fresh, 4, u"End"));
    } else {
      PDModelHFT patched = *gPDModelHFT;
      unreadable = c.unreadablePage;
      patched.PDWordFinderEnumWords = [](PDWordFinder finder, ASInt32 page, PDWordProc proc,
                                         void* data) -> ASBool {
        return page == unreadable ? false : original(finder, page, proc, data);
      };
      const PDModelHFT* saved = gPDModelHFT;
      CPageLabelTextSettings settings;
      settings.Pattern = u"Page [1-4]";
      CStringArray unmatched;
      gPDModelHFT = &patched;
      const bool labelled = LabelPagesFromText(fresh, settings, unmatched);
      gPDModelHFT = saved;
      ASSERT_TRUE(labelled);
    }
    const std::string path = folder / "first.pdf";
    ASSERT_TRUE(fresh.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    EXPECT_EQ(QpdfFirstLabelRange(path), R"([0, {"/S": "/D"}])");
    EXPECT_EQ(PyMuPdfLabels(path), c.labels);
  }
}

TEST_F(PageLabelsTest, OldLabelsGoInFront) {
  ASSERT_TRUE(SetPageLabelText(doc, 0, u"iv"));
  ASSERT_TRUE(SetPageLabelText(doc, 1, u""));
  CPageLabelTextSettings settings;
  settings.Pattern = u"\\d";
  settings.KeepOldLabel = true;
  CStringArray unmatched;
  ASSERT_TRUE(LabelPagesFromText(doc, settings, unmatched));
  const Labels labels = Saved();
  EXPECT_EQ(labels[0], "iv1");
  EXPECT_EQ(labels[1], "2");
}

TEST_F(PageLabelsTest, InformationPlaceholders) {
  ASSERT_TRUE(doc.SetInfoString("Title", "Budget \u00e9t\u00e9"));
  struct Case {
    const char16_t* text;
    bool result;
    const char* expanded;
  } cases[] = {
      {u"{Title} by {Nobody}", true, "Budget \u00e9t\u00e9 by {Nobody}"},
      {u"{Title}/{Title}", true, "Budget \u00e9t\u00e9/Budget \u00e9t\u00e9"},
      {u"no braces", false, "no braces"},
      {u"{ } only", false, "{ } only"},
  };
  for (const Case& c : cases) {
    CStringW text = c.text;
    EXPECT_EQ(ExpandInfoPlaceholders(doc, text), c.result) << Utf16ToUtf8(c.text);
    EXPECT_EQ(Utf16ToUtf8(text), c.expanded);
  }
}

TEST_F(PageLabelsTest, TextRunsSplitPerCharacter) {
  ASSERT_TRUE(SplitTextRunsOnPages(doc, 0, 1));
  EXPECT_EQ(qs::test::SavedPageTexts(doc, folder)[1], "Page 2");
  CAcrobatDoc none(false);
  EXPECT_FALSE(SplitTextRunsOnPages(none, 0, 0));
}

}  // namespace page_labels_test
