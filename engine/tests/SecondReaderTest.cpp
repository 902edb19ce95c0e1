// The second reader (poppler's text extraction beside the word finder). Finding: a value only
// the second reader reads is marked by the pattern and dictionary passes, from its boxes, and
// removed by the redaction; a value both read gets one mark. Checking: a value still readable
// inside its mark after the redaction fails the pass, naming the page and the kind of value.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <common/KeyValueFile.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/PageRedaction.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <engine/SecondReader.h>
#include <host/HostTestHooks.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace second_reader_test {

using qs::test::Quote;
using qs::test::RunCommand;

class SecondReader : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    SetBuiltInPatterns(patterns);
    settings_ = std::make_unique<CRedactingSettings>();
    settings_->PageSelection = 0;
    settings_->AnnotationType = "Square";
    settings_->DoNotAllowOverlappingAnnotations = true;
    settings_->LogTextOfEncryptedDocuments = true;
    CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
    p.MarkupSSN = p.MarkupPhones = true;
    p.ExemptionCode = u"(b)(6)";
    // The dictionary of the names.
    CabinetOwner file(ASCabNew());
    CRedactingDictionary names;
    names.Name = "Names";
    names.AddEntry(u"Thaddeus Holloway", u"(b)(6)");
    names.AddEntry(u"Priya Raman", u"(b)(6)");
    CabinetOwner cab(ASCabNew());
    names.Save(cab.get());
    ASCabPutCab(file.get(), "Dict0", cab.release());
    const CString path = folder_ / "names.cfs";
    ASSERT_TRUE(SaveDictionaryFile(file.get(), path));
    SetUserDictionaryFile(path);
    settings_->DictionaryToUse = "Names";
    // A copy: the pass writes its log beside the document.
    const std::string input = folder_ / "second-reader.pdf";
    std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/second-reader.pdf", input);
    ASSERT_TRUE(doc_.Open(CString(input)));
  }
  void TearDown() override {
    SetUserDictionaryFile("");
    SetDirectPageRedactor(nullptr);
  }
  int Marks() {
    CAcrobatPage page;
    EXPECT_TRUE(doc_.AcquirePage(page, 0));
    return page.GetAnnotCount();
  }
  std::string LogText() const {
    std::string all;
    for (const CString& line : settings_->Log.GetLines()) all += line + "\n";
    return all;
  }
  std::string Failures() const {
    std::string all;
    for (const CString& line : settings_->Log.GetFailures()) all += line + "\n";
    return all;
  }
  std::string SavedText() {
    const std::string out = folder_ / "out.pdf";
    EXPECT_TRUE(doc_.SaveAs(CString(out)));
    int status = -1;
    return RunCommand("pdftotext -enc UTF-8 " + Quote(out) + " -", status);
  }

  std::unique_ptr<CRedactingSettings> settings_;
  CAcrobatDoc doc_{false};
  qs::test::TempFolder folder_;
};

// The phone number and the name drawn in a font whose glyphs the word finder cannot read are
// found by the second reader alone; the values both read get one mark each, not two.
TEST_F(SecondReader, MarksWhatOnlyItReadsAndTheRedactionRemovesIt) {
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  // (512) 555-0142 by the second reader; 219-09-9999 and (415) 555-0199 by both.
  EXPECT_EQ(Marks(), 3);
  std::string log = LogText();
  EXPECT_NE(log.find("found by the second reader, Keyword: \"(512) 555-0142\""), std::string::npos)
      << log;
  EXPECT_EQ(log.find("found by the second reader, Keyword: \"219"), std::string::npos) << log;
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, true, false));
  EXPECT_EQ(Marks(), 5);
  log = LogText();
  EXPECT_NE(log.find("found by the second reader, Keyword: \"Thaddeus Holloway\""),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("found by the second reader, Keyword: \"Priya"), std::string::npos) << log;

  ASSERT_TRUE(RedactDocument(*settings_, doc_)) << Failures();
  const std::string text = SavedText();
  for (const char* gone : {"555-0142", "Thaddeus", "Holloway", "219-09-9999", "555-0199", "Priya"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  for (const char* kept : {"Call", "today", "Counsel", "signed", "SSN", "by phone", "Witness"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

// A page redactor that misses the right half of every area (the fault a redaction could
// have) leaves part of each value readable: the pass fails, naming the page and the kind of
// each value, never the value itself. The same marks redacted whole pass.
bool RedactLeftHalves(CRedactingSettings& settings, CAcrobatPage& page,
                      std::vector<CRedactingArea>& areas) {
  for (CRedactingArea& area : areas) area.Rect.right = (area.Rect.left + area.Rect.right) / 2;
  return RedactPage(settings, page, areas);
}

TEST_F(SecondReader, AValueStillReadableAfterTheRedactionFailsThePass) {
  settings_->PatternMatchingSettings.MarkupSSN = true;
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, true, false));
  SetDirectPageRedactor(RedactLeftHalves);
  EXPECT_FALSE(RedactDocument(*settings_, doc_));
  const std::string failures = Failures();
  for (const char* line :
       {"Page 1: a social security number under a redaction mark can still be read",
        "Page 1: a phone number under a redaction mark can still be read",
        "Page 1: marked text under a redaction mark can still be read"})
    EXPECT_NE(failures.find(line), std::string::npos) << line << "\n" << failures;
  for (const char* value : {"9999", "0199", "Raman"})
    EXPECT_EQ(failures.find(value), std::string::npos) << value << "\n" << failures;
}

// Text in a font the page names but does not give is read by the word finder in a standard
// font's stead (as MuPDF reads and shows it) and not at all by the second reader: the check
// reads such a page by the word finder as well, so a value left there fails the pass too.
// missing-fonts.pdf: qshost/tests/data/job/make_unreadable_fixtures.py (hand-written).
TEST_F(SecondReader, AValueLeftInAFontThePageLacksFailsThePass) {
  doc_.Close();
  const std::string input = folder_ / "missing-fonts.pdf";
  std::filesystem::copy_file(QS_SOURCE_DIR "/qshost/tests/data/job/missing-fonts.pdf", input);
  ASSERT_TRUE(doc_.Open(CString(input)));
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  SetDirectPageRedactor(RedactLeftHalves);
  EXPECT_FALSE(RedactDocument(*settings_, doc_));
  const std::string failures = Failures();
  EXPECT_NE(failures.find("Page 1: a social security number under a redaction mark can still be "
                          "read after the redaction"),
            std::string::npos)
      << failures;
  // Redacted whole, the same pages pass.
  doc_.Close();
  ASSERT_TRUE(doc_.Open(CString(input)));
  SetDirectPageRedactor(nullptr);
  settings_->Log.Reset();
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_TRUE(RedactDocument(*settings_, doc_)) << Failures();
}

// The pattern pass's direct redaction is checked the same way.
TEST_F(SecondReader, ADirectRedactionThatLeavesAValueFailsThePass) {
  settings_->PerformDirectRedacting = true;
  SetDirectPageRedactor(RedactLeftHalves);
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  const std::string failures = Failures();
  EXPECT_NE(failures.find("Page 1: a social security number under a redaction mark can still be "
                          "read after the redaction"),
            std::string::npos)
      << failures;
  // Redacted whole, the same page passes.
  doc_.Close();
  ASSERT_TRUE(doc_.Open(CString(folder_ / "second-reader.pdf")));
  SetDirectPageRedactor(nullptr);
  settings_->Log.Reset();
  EXPECT_TRUE(MarkupTextPatterns(*settings_, doc_)) << Failures();
}

// ---- How often each reader reads a page ----
// emails-3.pdf (data/make_page_selection_pdfs.py, reportlab): three pages, each with one
// e-mail address and a small image.

// The pages read by each reader since it was made.
class PageReads {
 public:
  std::uint64_t Content() const { return qs::host::HostPageContentReads() - content_; }
  std::uint64_t Words() const { return qs::host::HostWordFinderPageReads() - words_; }
  std::uint64_t Renderer() const { return qs::host::HostRendererTextReads() - renderer_; }

 private:
  std::uint64_t content_ = qs::host::HostPageContentReads();
  std::uint64_t words_ = qs::host::HostWordFinderPageReads();
  std::uint64_t renderer_ = qs::host::HostRendererTextReads();
};

// The pattern pass reads each page once by each reader. The redaction reads only the page
// that has a mark: its content once for the check, the list of what it draws and the
// redaction together (and once more, redacted, to list what it draws after), its words once
// for the check, and its redacted text once.
TEST_F(SecondReader, EachReaderReadsAPageOnceAndPagesWithoutMarksNotAgain) {
  doc_.Close();
  const std::string input = folder_ / "emails-3.pdf";
  std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/emails-3.pdf", input);
  ASSERT_TRUE(doc_.Open(CString(input)));
  CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
  p.MarkupSSN = p.MarkupPhones = false;
  p.MarkupEmails = true;
  {
    const PageReads reads;
    ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_)) << Failures();
    EXPECT_EQ(reads.Words(), 3u);
    EXPECT_EQ(reads.Renderer(), 3u);
    EXPECT_EQ(reads.Content(), 3u);
  }
  // Only page 2 keeps its mark.
  for (int index : {0, 2}) {
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, index));
    ASSERT_EQ(page.GetAnnotCount(), 1);
    ASSERT_TRUE(page.RemoveAnnot(0));
  }
  {
    const PageReads reads;
    ASSERT_TRUE(RedactDocument(*settings_, doc_)) << Failures();
    EXPECT_EQ(reads.Words(), 1u);
    EXPECT_EQ(reads.Renderer(), 1u);
    EXPECT_EQ(reads.Content(), 2u);
  }
  const std::string text = SavedText();
  EXPECT_EQ(text.find("bruno@example.com"), std::string::npos) << text;
  for (const char* kept : {"ada@example.com", "chiara@example.com", "Closing words of page 2"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

// The pattern pass's direct redaction checks each page it redacts through the words its
// search has just read: the word finder reads each page once; the renderer reads each page
// for the search and each redacted page once more for the check.
TEST_F(SecondReader, ADirectRedactionReadsEachPagesWordsOnce) {
  settings_->PerformDirectRedacting = true;
  doc_.Close();
  const std::string input = folder_ / "emails-3.pdf";
  std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/emails-3.pdf", input);
  ASSERT_TRUE(doc_.Open(CString(input)));
  CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
  p.MarkupSSN = p.MarkupPhones = false;
  p.MarkupEmails = true;
  const PageReads reads;
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_)) << Failures();
  EXPECT_EQ(reads.Words(), 3u);
  EXPECT_EQ(reads.Renderer(), 6u);
  const std::string text = SavedText();
  for (const char* gone : {"ada@", "bruno@", "chiara@"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  EXPECT_NE(text.find("Closing words of page 3"), std::string::npos) << text;
}

}  // namespace second_reader_test
