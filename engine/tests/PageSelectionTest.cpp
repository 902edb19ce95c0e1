// The pages a pass covers: one rule (PageSelection, StartPage, LastPage, PageSubset) resolved
// in one place, and every pass that takes the settings' page range visiting exactly those
// pages, so a redaction covers every page the mark-up before it marked. Fixtures:
// pages-7.pdf and emails-3.pdf (data/make_page_selection_pdfs.py: an e-mail address, the
// words "Closing words" and an image on each of three pages).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <common/KeyValueFile.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/ContentWalks.h>
#include <engine/ContentConversion.h>
#include <engine/DocumentCleanup.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupAllText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupPageRange.h>
#include <engine/MarkupTemplate.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/RedactingSettings.h>
#include <engine/TextExport.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace page_selection_test {

namespace fs = std::filesystem;
using Pages = std::vector<int>;

int AnnotCount(CAcrobatDoc& doc, int pageIndex) {
  const PageOwner page(PDDocAcquirePage(doc.HostDoc, pageIndex));
  return PDPageGetNumAnnots(page.get());
}

Pages PagesWithMarks(CAcrobatDoc& doc) {
  Pages pages;
  for (int i = 0; i < doc.GetPageCount(); ++i)
    if (AnnotCount(doc, i) > 0) pages.push_back(i);
  return pages;
}

bool CountText(CElementLocation&, PDEElement, int type, void* data) {
  if (type == kPDEText) ++*static_cast<int*>(data);
  return true;
}

class PageSelection : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    SetBuiltInPatterns(patterns);
    // The dictionary of the word pass: the words on every page of emails-3.pdf.
    CabinetOwner file(ASCabNew());
    ASCabPutInt(file.get(), "NumGroups", 1);
    CRedactingDictionary dictionary;
    dictionary.Name = "Closing";
    dictionary.AddEntry(u"Closing words", u"(b)(6)");
    CabinetOwner cab(ASCabNew());
    dictionary.Save(cab.get());
    ASCabPutCab(file.get(), "Dict0", cab.release());
    const CString path = folder_ / "dicts.cfs";
    ASSERT_TRUE(SaveDictionaryFile(file.get(), path));
    SetUserDictionaryFile(path);
  }
  void TearDown() override { SetUserDictionaryFile(""); }

  // A fresh copy of the fixture in the temporary folder (where the passes' logs go).
  void Open(CAcrobatDoc& doc, const std::string& name) {
    const std::string copy = folder_ / ("run" + std::to_string(++copies_) + "-" + name);
    fs::copy_file(std::string(QS_ENGINE_TEST_DATA "/") + name, copy);
    ASSERT_TRUE(doc.Open(CString(copy))) << name;
  }
  // The page range and what the passes need beyond their defaults.
  static void Select(CRedactingSettings& settings, int selection, int start, int last, int subset) {
    settings.PageSelection = selection;
    settings.StartPage = start;
    settings.LastPage = last;
    settings.PageSubset = subset;
    settings.PatternMatchingSettings.MarkupEmails = true;
    settings.PatternMatchingSettings.ExemptionCode = u"(b)(6)";
    settings.DictionaryToUse = "Closing";
    settings.PDF2ImageDPI = 36;
  }

  qs::test::TempFolder folder_;
  int copies_ = 0;
};

TEST_F(PageSelection, TheRuleAsATable) {
  const struct {
    int selection, start, last, subset;
    bool begun;
    Pages pages;
    int progressCount;
  } cases[] = {
      {0, 3, 5, 0, true, {0, 1, 2, 3, 4, 5, 6}, 7},  // all pages, whatever the range says
      {0, 9, 9, 0, true, {0, 1, 2, 3, 4, 5, 6}, 7},
      // The current page: no window shows the document, so the whole document.
      {1, 3, 5, 0, true, {0, 1, 2, 3, 4, 5, 6}, 7},
      {1, 9, 9, 0, true, {0, 1, 2, 3, 4, 5, 6}, 7},
      {1, 0, 0, 1, true, {0, 2, 4, 6}, 7},
      {2, 3, 5, 0, true, {3, 4, 5}, 3},
      {2, -4, 1, 0, true, {0, 1}, 2},        // a negative start is the first page
      {2, 3, -1, 0, true, {3, 4, 5, 6}, 4},  // -1: to the last page
      {2, 3, 99, 0, true, {3, 4, 5, 6}, 4},  // beyond the end: to the last page
      {2, 1, 4, 1, true, {2, 4}, 4},         // odd page numbers among 2 to 5
      {2, 0, 6, 2, true, {1, 3, 5}, 7},      // even page numbers
      {2, 5, 2, 0, true, {}, 1},             // reversed: no page, and no failure
      {2, 6, 6, 0, true, {6}, 1},
      {2, 7, 9, 0, false, {}, 0},     // starting past the end: an empty range
      {5, 1, 2, 0, true, {1, 2}, 2},  // any other value: the range
      {-1, 4, 4, 0, true, {4}, 1},
  };
  CAcrobatDoc doc(false);
  Open(doc, "pages-7.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selection) + ": " + std::to_string(c.start) + ".." +
                 std::to_string(c.last) + " subset " + std::to_string(c.subset));
    CRedactingSettings settings;
    Select(settings, c.selection, c.start, c.last, c.subset);
    CMarkupPageRange range;
    ASSERT_EQ(range.Begin(settings, doc.HostDoc), c.begun);
    EXPECT_EQ(range.PageCount, 7);
    if (!c.begun) continue;
    Pages pages;
    for (int i = range.First; i <= range.Last; ++i)
      if (range.Includes(i)) pages.push_back(i);
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(range.ProgressCount(), c.progressCount);
  }
}

// Every pass, on a fresh copy of emails-3.pdf with the same settings, changes exactly the
// selected pages; the redaction, after every page was marked, redacts exactly those pages.
TEST_F(PageSelection, EveryPassCoversTheSelectedPages) {
  // A one-page template with one mark, applied to every page its repeat reaches.
  std::string templatePath;
  {
    CAcrobatDoc doc(false);
    Open(doc, "emails-3.pdf");
    CAcrobatPage page;
    ASSERT_TRUE(doc.AcquirePage(page, 0));
    CColorValue red;
    red.SetRGB(1, 0, 0);
    page.AddMarkupAnnot(
        ASAtomFromString("Square"), u"", u"", u"(b)(6)", red, 1,
        ASFixedRect{Int16ToFixed(70), Int16ToFixed(720), Int16ToFixed(300), Int16ToFixed(690)}, {});
    CMarkupTemplateInfo info;
    info.Path = folder_ / "one-page.qmt";
    CRedactingSettings settings;
    Select(settings, 0, 0, 0, 0);
    ASSERT_TRUE(SaveMarkupTemplate(settings, doc, info));
    templatePath = info.Path;
  }

  using Pass = std::function<Pages(CRedactingSettings&, CAcrobatDoc&)>;
  const auto marks = [](bool (*run)(CRedactingSettings&, CAcrobatDoc&)) -> Pass {
    return [run](CRedactingSettings& settings, CAcrobatDoc& doc) {
      EXPECT_TRUE(run(settings, doc));
      return PagesWithMarks(doc);
    };
  };
  const struct {
    const char* name;
    Pass run;
  } passes[] = {
      {"text patterns", marks(MarkupTextPatterns)},
      {"all text", marks(MarkupAllText)},
      {"dictionary words",
       [](CRedactingSettings& settings, CAcrobatDoc& doc) {
         EXPECT_TRUE(MarkupDictionaryWords(settings, doc, true, false));
         return PagesWithMarks(doc);
       }},
      {"images",
       [](CRedactingSettings& settings, CAcrobatDoc& doc) {
         EXPECT_TRUE(MarkupDictionaryWords(settings, doc, false, true));
         return PagesWithMarks(doc);
       }},
      {"template",
       [&](CRedactingSettings& settings, CAcrobatDoc& doc) {
         CMarkupTemplateInfo info;
         EXPECT_TRUE(ReadMarkupTemplateInfo(info, templatePath));
         info.Path = templatePath;
         int created = 0, marked = 0, templatePages = 0;
         EXPECT_TRUE(ApplyMarkupTemplate(settings, doc, info, created, marked, templatePages));
         return PagesWithMarks(doc);
       }},
      {"annotation removal",
       [](CRedactingSettings& settings, CAcrobatDoc& doc) {
         CRedactingSettings everyPage;
         Select(everyPage, 0, 0, 0, 0);
         EXPECT_TRUE(MarkupAllText(everyPage, doc));
         EXPECT_TRUE(RemoveAnnotations(settings, doc));
         Pages pages;
         for (int i = 0; i < doc.GetPageCount(); ++i)
           if (AnnotCount(doc, i) == 0) pages.push_back(i);
         return pages;
       }},
      {"redaction",
       [](CRedactingSettings& settings, CAcrobatDoc& doc) {
         CRedactingSettings everyPage;
         Select(everyPage, 0, 0, 0, 0);
         EXPECT_TRUE(MarkupTextPatterns(everyPage, doc));
         EXPECT_EQ(PagesWithMarks(doc), (Pages{0, 1, 2}));
         EXPECT_TRUE(RedactDocument(settings, doc));
         std::vector<ASInt32> redacted;
         CollectRedactedPages(settings, doc, redacted);
         return Pages(redacted.begin(), redacted.end());
       }},
      {"text export",
       [&](CRedactingSettings& settings, CAcrobatDoc& doc) {
         const std::string out = folder_ / ("export" + std::to_string(++copies_) + ".txt");
         settings.ExportToTextFilename = out;
         EXPECT_TRUE(ExportTextToFile(settings, doc));
         const std::string text = folder_.Read(fs::path(out).filename().string());
         Pages pages;
         for (int i = 0; i < doc.GetPageCount(); ++i)
           if (text.find(" PAGE " + std::to_string(i + 1) + "-") != std::string::npos)
             pages.push_back(i);
         return pages;
       }},
      {"conversion to images",
       [](CRedactingSettings& settings, CAcrobatDoc& doc) {
         EXPECT_TRUE(ConvertContentToImage(settings, doc));
         Pages pages;
         for (int i = 0; i < doc.GetPageCount(); ++i) {
           CAcrobatPage page;
           EXPECT_TRUE(doc.AcquirePage(page, i));
           int texts = 0;
           EnumPageElements(page, CountText, &texts);
           if (texts == 0) pages.push_back(i);
         }
         return pages;
       }},
  };
  const struct {
    int selection, start, last, subset;
    Pages pages;
  } cases[] = {
      {1, 0, 0, 0, {0, 1, 2}},  // the current page, with no window: every page
      {1, 2, 2, 2, {1}},       {2, 1, 2, 0, {1, 2}}, {2, 1, -1, 0, {1, 2}}, {2, 0, 99, 1, {0, 2}},
      {0, 2, 2, 2, {1}},       {7, 2, 2, 0, {2}},    {2, 2, 0, 0, {}},
  };
  for (const auto& c : cases) {
    for (const auto& pass : passes) {
      SCOPED_TRACE(std::string(pass.name) + " with " + std::to_string(c.selection) + ": " +
                   std::to_string(c.start) + ".." + std::to_string(c.last) + " subset " +
                   std::to_string(c.subset));
      CAcrobatDoc doc(false);
      Open(doc, "emails-3.pdf");
      CRedactingSettings settings;
      Select(settings, c.selection, c.start, c.last, c.subset);
      EXPECT_EQ(pass.run(settings, doc), c.pages);
    }
  }
}

}  // namespace page_selection_test
