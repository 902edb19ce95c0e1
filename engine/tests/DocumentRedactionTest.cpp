// The redaction pass over a document: the saved file holds the covered word nowhere (the
// structure tree's alternate texts included), the information entries and the XMP metadata
// are blank, the page range and subset choose the pages; the services around the pass.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/PageRedaction.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace document_redaction_test {

using qs::test::Quote;
using qs::test::RunCommand;

std::string Data(const std::string& name) { return std::string(QS_ENGINE_TEST_DATA "/") + name; }

int Leaks(const std::string& path, const std::string& word, std::string* out = nullptr) {
  int status = 0;
  const std::string text = RunCommand(
      "/usr/bin/python3 " + Quote(Data("find_text_leaks.py")) + " " + Quote(path) + " " + word,
      status);
  if (out != nullptr) *out = text;
  return status;
}

class DocumentRedactionTest : public qs::test::PlugInTest {
 protected:
  qs::test::TempFolder temp;
};

TEST_F(DocumentRedactionTest, WordMetadataAndStructureTextsLeaveTheSavedFile) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("redact-tagged.pdf"))));
  RedactDocument(settings, doc);
  EXPECT_EQ(settings.Log.PagesProcessed, 1);
  EXPECT_EQ(settings.Log.CharactersRedacted, 7);
  for (const char* key : {"Title", "Subject", "Author", "Keywords", "Creator", "Producer"}) {
    CString value;
    EXPECT_TRUE(doc.GetInfoString(key, value));
    EXPECT_EQ(value, " ") << key;
  }
  const std::string out = temp / "tagged.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  std::string found;
  EXPECT_EQ(Leaks(out, "Krypton", &found), 0) << found;
  EXPECT_EQ(Leaks(out, "Gorgonzola", &found), 0) << found;
  EXPECT_EQ(Leaks(out, "cheese", &found), 0) << found;
  // The rest of the page and its structure stay.
  int status = 0;
  EXPECT_NE(RunCommand("pdftotext " + Quote(out) + " -", status).find("Noble gas"),
            std::string::npos);
  EXPECT_NE(qs::test::Uncompressed(out).find("/StructTreeRoot"), std::string::npos);
}

// What the pass replaced or removed is reachable from nowhere in the saved file: the image
// and form inherited through the page tree's /Resources, the removed widget through the
// structure tree and /AcroForm, the removed attachment through /AF and the structure tree,
// the page's thumbnail and application data. Page 2 has no mark: it keeps its image and
// the form's word. With a mark on page 2 as well, the form's word leaves the file.
TEST_F(DocumentRedactionTest, NothingReplacedOrRemovedStaysReachable) {
  for (const bool markPage2 : {false, true}) {
    SCOPED_TRACE(markPage2 ? "both pages marked" : "page 1 marked");
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("reachable.pdf"))));
    if (markPage2) {
      CAcrobatPage page;
      ASSERT_TRUE(doc.AcquirePage(page, 1));
      const ASFixedRect rect{ASFloatToFixed(60), ASFloatToFixed(640), ASFloatToFixed(300),
                             ASFloatToFixed(590)};
      ASSERT_TRUE(settings.AddMarkupAnnot(page.HostPage, GetSquareAtom(), u"b(6)", rect));
    }
    EXPECT_TRUE(RedactDocument(settings, doc));
    const std::string out = temp / "reachable.pdf";
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    doc.Close();
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    std::string found;
    for (const char* word : {"SecretImageBytes", "ThumbnailSecret", "AppDataSecret",
                             "FieldSecretValue", "secretfield", "AttachedSecretText"})
      EXPECT_EQ(Leaks(out, word, &found), 0) << word << "\n" << found;
    // Page 2 still draws the shared image, unchanged.
    EXPECT_EQ(Leaks(out, "KeepImageSampleA"), 1);
    int status = 0;
    const std::string page1 = RunCommand("pdftotext -f 1 -l 1 " + Quote(out) + " -", status);
    const std::string page2 = RunCommand("pdftotext -f 2 -l 2 " + Quote(out) + " -", status);
    EXPECT_EQ(page1.find("Formword"), std::string::npos) << page1;
    EXPECT_NE(page1.find("Visible words here"), std::string::npos) << page1;
    EXPECT_NE(page2.find("Second page words"), std::string::npos) << page2;
    if (markPage2)
      EXPECT_EQ(Leaks(out, "Formword", &found), 0) << found;
    else
      EXPECT_NE(page2.find("Formword"), std::string::npos) << page2;
  }
}

// A page that only inherits its resources and whose content can't be read may draw any
// of them: it keeps them all, and the pass answers false, since what a redacted page gave
// up may still be named there. The redacted page is redacted all the same.
TEST_F(DocumentRedactionTest, AnInheritingPageThatCannotBeReadFailsThePass) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("reachable-unread.pdf"))));
  EXPECT_FALSE(RedactDocument(settings, doc));
  const std::string out = temp / "unread.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  std::string found;
  EXPECT_EQ(Leaks(out, "FieldSecretValue", &found), 0) << found;
  int status = 0;
  const std::string page1 = RunCommand("pdftotext -f 1 -l 1 " + Quote(out) + " -", status);
  EXPECT_EQ(page1.find("Formword"), std::string::npos) << page1;
  EXPECT_NE(page1.find("Visible words here"), std::string::npos) << page1;
}

// The codes of the marks left on a page, in page order.
std::vector<std::string> MarkCodes(CAcrobatDoc& doc, int pageIndex) {
  std::vector<std::string> codes;
  CAcrobatPage page;
  EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
  for (int i = 0; i < page.GetAnnotCount(); ++i) {
    const CosObj dict = PDAnnotGetCosObj(page.GetAnnot(i));
    const CosObj contents = CosDictGet(dict, ASAtomFromString("Contents"));
    ASTArraySize length = 0;
    const char* text =
        CosObjGetType(contents) == CosString ? CosStringValue(contents, &length) : nullptr;
    codes.push_back(text != nullptr ? std::string(text, length) : "(popup)");
  }
  return codes;
}

// A mark with nothing left to redact under it (what it covers another mark redacted first,
// it lies outside the crop box, or over blank paper) is done: it goes with its pop-up like
// the mark that redacted, and only that one gets a box and a code. A mark over content that
// cannot be redacted stays, and the pass fails.
TEST_F(DocumentRedactionTest, MarksWithNothingLeftUnderThemGoOnlyFailuresStay) {
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("satisfied-marks.pdf"))));
  EXPECT_FALSE(RedactDocument(settings, doc));
  EXPECT_EQ(MarkCodes(doc, 0), std::vector<std::string>{});
  EXPECT_EQ(MarkCodes(doc, 1), std::vector<std::string>{"EEE"});
  const std::string out = temp / "satisfied.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  doc.Close();
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  int status = 0;
  const std::string page1 = RunCommand("pdftotext -f 1 -l 1 " + Quote(out) + " -", status);
  const std::string page2 = RunCommand("pdftotext -f 2 -l 2 " + Quote(out) + " -", status);
  EXPECT_NE(page1.find("BBB"), std::string::npos) << page1;
  for (const char* absent : {"AAA", "CCC", "DDD", "Wolfram", "Outlier"})
    EXPECT_EQ(page1.find(absent), std::string::npos) << absent << "\n" << page1;
  EXPECT_NE(page1.find("Public words stay but"), std::string::npos) << page1;
  EXPECT_NE(page2.find("GGG"), std::string::npos) << page2;
  for (const char* absent : {"FFF", "Plainword"})
    EXPECT_EQ(page2.find(absent), std::string::npos) << absent << "\n" << page2;
  EXPECT_NE(page2.find("Kept words"), std::string::npos) << page2;
}

TEST_F(DocumentRedactionTest, RangeAndSubsetChooseThePages) {
  const struct {
    int start, last, subset;
    std::vector<ASInt32> redacted;
    int processed;
  } cases[] = {
      {0, -1, 0, {0, 1, 2, 3, 4, 5, 6}, 7},
      {1, 4, 1, {2, 4}, 2},  // odd page numbers among 2 to 5
      {5, 99, 0, {5, 6}, 2},
  };
  for (const auto& c : cases) {
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    settings.PageSelection = 2;
    settings.StartPage = c.start;
    settings.LastPage = c.last;
    settings.PageSubset = c.subset;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
    RedactDocument(settings, doc);
    std::vector<ASInt32> pages;
    EXPECT_TRUE(CollectRedactedPages(settings, doc, pages));
    EXPECT_EQ(pages, c.redacted);
    EXPECT_EQ(settings.Log.PagesProcessed, c.processed);
  }
  CRedactingSettings settings;
  settings.SaveLogFile = false;
  settings.PageSelection = 2;
  settings.StartPage = 7;
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
  EXPECT_FALSE(RedactDocument(settings, doc));
  std::vector<ASInt32> pages;
  CollectRedactedPages(settings, doc, pages);
  EXPECT_TRUE(pages.empty());
}

TEST_F(DocumentRedactionTest, TemporaryCopyIsTheOwnersOnlyAndGoesWithItsDocument) {
  CAcrobatDoc doc(false);
  ASSERT_TRUE(doc.Open(CString(Data("redact-text.pdf"))));
  ASPathName path = SaveDocumentCopyToTempFile(doc);
  ASSERT_NE(path, nullptr);
  char* display = ASFileSysDisplayStringFromPath(ASGetDefaultFileSys(), path);
  const std::string file = display;
  ASfree(display);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(qs::test::Slurp(file).find("%PDF-"), std::string::npos);
  // The document stays with its own file.
  CString own;
  doc.GetFilePath(own);
  EXPECT_EQ(own, CString(Data("redact-text.pdf")));
  // The unredacted copy goes with its document.
  doc.Close();
  EXPECT_NE(::stat(file.c_str(), &info), 0);
  ASFileSysRemoveFile(ASGetDefaultFileSys(), path);
  ASFileSysReleasePath(ASGetDefaultFileSys(), path);
}

TEST_F(DocumentRedactionTest, CompletionTextsCarryTheCounters) {
  CRedactingSettings settings;
  settings.Log.Reset();
  settings.Log.PagesProcessed = 3;
  settings.Log.CharactersRedacted = 12;
  settings.Log.ImagesRedacted = 2;
  settings.Log.FormFieldsDeleted = 1;
  CString text;
  FormatRedactSummary(settings, text);
  EXPECT_NE(text.find("Number of pages processed: 3\nNumber of characters redacted: 12\n"
                      "Number of images redacted: 2\nNumber of form fields deleted: 1\n"),
            CString::npos)
      << text;
  EXPECT_EQ(text.rfind("Processing time: ", 0), 0u);
  // What the redaction took from the file and what it left are said after the counts.
  EXPECT_EQ(text.find("marks taken"), CString::npos) << text;
  settings.Log.MarksTakenFromFile = 2;
  for (int i = 1; i <= 12; ++i)
    settings.Log.AddWarning("still in: outline title 'Title " + std::to_string(i) + "'");
  FormatRedactSummary(settings, text);
  EXPECT_NE(text.find("Number of form fields deleted: 1\nNumber of marks taken from the file: 2 "
                      "(annotations the document brought with it, redacted as marks)\nWarning: "
                      "still in: outline title 'Title 1'\n"),
            CString::npos)
      << text;
  EXPECT_NE(text.find("'Title 10'\n2 more warnings\n"), CString::npos) << text;
  settings.Log.RedactingAreasAdded = 5;
  FormatTemplateSummary(settings, text);
  EXPECT_NE(text.find("Total number of redacting areas added: 5\n"), CString::npos) << text;
}

// The pass as a progress monitor sees it: the value and the text of each step, and the
// user's stop asked at a value (the window's monitor raises the host's cancel error then).
struct WatchedProgress {
  std::vector<std::string> texts;
  std::vector<ASInt32> values;
  ASInt32 duration = 0;
  ASInt32 stopAt = -1;  // the value whose step the user stops; -1: none

  static WatchedProgress& Of(void* data) { return *static_cast<WatchedProgress*>(data); }
  ASProgressMonitorRec Monitor() {
    return {sizeof(ASProgressMonitorRec),
            nullptr,
            nullptr,
            [](ASInt32 duration, void* data) { Of(data).duration = duration; },
            [](ASInt32 value, void* data) {
              Of(data).values.push_back(value);
              if (value == Of(data).stopAt) ASRaise(kASErrCancelled);
            },
            nullptr,
            nullptr,
            [](ASText text, void* data) {
              Of(data).texts.push_back(CHostText(ASConstText(text)).GetEncoded());
            }};
  }
};

// Every step after the pages (the drawings of redacted images elsewhere, the clean-up, the
// search for copies of the removed texts, the log) shows on the monitor, the bar moving to
// its end; a stop asked at any step, the last page's or one after the pages, ends the pass
// with the cancel error there, before the log is written.
TEST_F(DocumentRedactionTest, EveryStepAfterThePagesShowsAndCanBeStopped) {
  const char* const kStepsAfterPages[] = {
      "Redacting: the images the pages share with others",
      "Redacting: clearing what the pages no longer use",
      "Redacting: looking for the removed text elsewhere in the document",
      "Redacting: writing the log"};
  // The document's one page, then each step after it: 1 + 1 .. 1 + 4.
  for (ASInt32 stopAt = -1; stopAt <= 5; ++stopAt) {
    SCOPED_TRACE(stopAt);
    if (stopAt == 0) continue;
    const std::string file = temp / ("stop" + std::to_string(stopAt) + ".pdf");
    std::filesystem::copy_file(Data("redact-tagged.pdf"), file);
    CRedactingSettings settings;
    settings.SaveLogFile = true;
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(file)));
    WatchedProgress watched;
    watched.stopAt = stopAt;
    ASProgressMonitorRec monitor = watched.Monitor();
    doc.SetProgressMonitor(&monitor, &watched);
    bool stopped = false;
    try {
      EXPECT_TRUE(RedactDocument(settings, doc));
    } catch (const HostError& e) {
      stopped = e.Code() == kASErrCancelled;
    }
    const std::string log = temp / ("stop" + std::to_string(stopAt) + ".htm");
    if (stopAt < 0) {
      EXPECT_FALSE(stopped);
      EXPECT_EQ(watched.duration, 5);
      EXPECT_EQ(watched.values, (std::vector<ASInt32>{1, 2, 3, 4, 5}));
      std::vector<std::string> after(watched.texts.end() - 4, watched.texts.end());
      EXPECT_EQ(after,
                std::vector<std::string>(std::begin(kStepsAfterPages), std::end(kStepsAfterPages)));
      EXPECT_TRUE(std::filesystem::exists(log));
    } else {
      EXPECT_TRUE(stopped);
      EXPECT_EQ(watched.values.back(), stopAt);
      EXPECT_FALSE(std::filesystem::exists(log)) << "a stopped pass wrote its log";
    }
    doc.Close();
  }
}

// Scripts run through the host: one that runs leaves the pass's answer as it was, one the
// host can't run makes it false with the script's message among the document's messages;
// a failing before-script stops the pass before any page.
TEST_F(DocumentRedactionTest, ScriptsTheHostCannotRunFailThePass) {
  struct Case {
    const char16_t* before;
    const char16_t* after;
    bool result;
    int pages;
  } cases[] = {
      {u"console.println(this.numPages)", u"", true, 1},
      {u"", u"this.noSuchCall()", false, 1},
      {u"throw new Error('before')", u"", false, 0},
  };
  for (const Case& c : cases) {
    CRedactingSettings settings;
    settings.SaveLogFile = false;
    settings.SetScripts(*c.before != 0, c.before, *c.after != 0, c.after);
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(Data("redact-tagged.pdf"))));
    EXPECT_EQ(RedactDocument(settings, doc), c.result);
    EXPECT_EQ(settings.Log.PagesProcessed, c.pages);
    if (!c.result) {
      ASSERT_FALSE(doc.Messages.empty());
      EXPECT_NE(doc.Messages.back().find(u"document script failed"), CStringW::npos);
    }
  }
}

}  // namespace document_redaction_test
