// The document commands run as a user runs them on the sample document open in the host:
// dialogs and file dialogs answered, alerts recorded; then the document (saved and read by
// pdftotext and qpdf), the log file and the alerts show what each command did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <common/KeyValueFile.h>
#include <common/ShellLaunch.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTemplate.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingMarks.h>
#include <host/HostTestHooks.h>
#include <platform/CommonDialogs.h>
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <shell/CommandHandlers.h>
#include <shell/Preferences.h>
#include <shell/QuillshadeApp.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace document_commands_test {

namespace fs = std::filesystem;
using qs::platform::CommonDialogAnswer;
using qs::platform::CommonDialogKind;
using qs::test::Quote;
using qs::test::RunCommand;

using Step = std::function<void(HWND dialog)>;

// Stands in for the user: each modal dialog shown gets the next step.
class Driver {
 public:
  explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
    qs::platform::SetDialogDriver([this](HWND dialog) {
      if (next_ < steps_.size()) steps_[next_++](dialog);
    });
  }
  ~Driver() { qs::platform::SetDialogDriver({}); }
  size_t Shown() const { return next_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

Step Press(int id) {
  return [id](HWND dialog) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); };
}

std::string Sample(const char* name) {
  return std::string(QS_SOURCE_DIR) + "/resources/sample/" + name;
}

ASPathName HostPath(const std::string& file) {
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("Cstring"), file.c_str(),
                                 nullptr);
}

// The answer of a file dialog that chose the file.
CommonDialogAnswer Chosen(const std::string& file) {
  CommonDialogAnswer answer;
  answer.path = qs::platform::Utf8ToUtf16(file);
  return answer;
}

std::string PdfText(const std::string& file) {
  int status = 0;
  const std::string text = RunCommand("pdftotext " + Quote(file) + " -", status, false);
  EXPECT_EQ(status, 0) << file;
  return text;
}

// A rectangle of page space, in points.
ASFixedRect Rect(int left, int bottom, int right, int top) {
  return ASFixedRect{Int16ToFixed(left), Int16ToFixed(top), Int16ToFixed(right),
                     Int16ToFixed(bottom)};
}
// The social security number's line on the sample's first page, and a line of names on its
// third.
const ASFixedRect kNumberLine = Rect(60, 665, 450, 684);
const ASFixedRect kThirdPageLine = Rect(60, 500, 560, 740);

class DocumentCommands : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    CurrentSettings().SetDefaults();
    const auto overwrite = fs::copy_options::overwrite_existing;
    fs::copy_file(Sample("sample-dictionary.cfs"), temp_ / "dictionary.cfs", overwrite);
    SetUserDictionaryFile(CString(temp_ / "dictionary.cfs"));
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, Sample("../shipped/Patterns.txt")));
    SetBuiltInPatterns(patterns);
    document_ = temp_ / "report.pdf";
    fs::copy_file(Sample("sample.pdf"), document_, overwrite);
    Open(document_);
    qs::host::ClearRecordedAlerts();
    qs::host::SetAlertAnswer(false);
    qs::platform::ResetCommonDialogs();
    qs::platform::ResetMessageBoxes();
  }
  void TearDown() override {
    CloseAll();
    qs::platform::SetDialogDriver({});
    qs::platform::ResetCommonDialogs();
    qs::host::SetAlertAnswer(false);
    qs::host::SetHostVersion(9, 0);
    qs::host::SetAppBlocked(false);
    qs::host::ClearHostFault();
    SetUserDictionaryFile(CString());
    SetBuiltInPatterns(CMapStringToString());
    CurrentSettings().SetDefaults();
  }

  // Opens the file in a view of its own, the active one.
  void Open(const std::string& file) {
    ASPathName path = HostPath(file);
    PDDoc doc = PDDocOpen(path, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    AVDocOpenFromPDDoc(doc, nullptr);
    PDDocRelease(doc);  // the view holds it
  }
  static void CloseAll() {
    while (AVDoc view = AVAppGetActiveDoc()) AVDocClose(view, true);
  }
  static PDDoc Active() { return AVDocGetPDDoc(AVAppGetActiveDoc()); }
  static AVPageView ActivePageView() { return AVDocGetPageView(AVAppGetActiveDoc()); }

  // Saves a copy of the active document to `name` in the test's folder.
  std::string SaveActive(const std::string& name) {
    const std::string file = temp_ / name;
    ASPathName path = HostPath(file);
    PDDocSave(Active(), PDSaveFull | PDSaveCopy, path, ASGetDefaultFileSys());
    ASFileSysReleasePath(ASGetDefaultFileSys(), path);
    return file;
  }

  // A redacting mark over the rectangle of the active document's page.
  void Mark(int pageIndex, const ASFixedRect& rect) {
    PDPage page = PDDocAcquirePage(Active(), pageIndex);
    CurrentSettings().AddMarkupAnnot(page, GetSquareAtom(), u"(b)(6)", rect);
    PDPageRelease(page);
  }
  static int MarkCount(int pageIndex) {
    const CAcrobatDoc doc(true);
    CAcrobatPage page;
    if (!doc.AcquirePage(page, pageIndex)) return -1;
    int marks = 0;
    for (int i = 0; i < page.GetAnnotCount(); ++i)
      if (IsRedactingMarkupAnnot(page.GetAnnot(i))) ++marks;
    return marks;
  }

  // The alerts since the last call.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const auto& alert : qs::host::RecordedAlerts()) texts.push_back(alert.text);
    qs::host::ClearRecordedAlerts();
    return texts;
  }
  static std::string Summary(CString& (*format)(CRedactingSettings&, CString&)) {
    CString text;
    return format(CurrentSettings(), text);
  }

  qs::test::TempFolder temp_;
  std::string document_;
};

using Handler = void (*)(void*);

struct NamedHandler {
  const char* name;
  Handler run;
};
const NamedHandler kDocumentCommands[] = {
    {"mark up from dictionary", OnMarkupFromDictionary},
    {"mark up text pattern", OnMarkupTextPattern},
    {"mark up all text", OnMarkupAllText},
    {"mark up all images", OnMarkupAllImages},
    {"mark up with template", OnMarkupWithTemplate},
    {"view log", OnViewLogFile},
    {"clear log", OnClearLogFile},
    {"redact", OnRedactMarkedContent},
    {"save template", OnSaveTemplate},
    {"remove annotations", OnRemoveAnnotations},
    {"remove attachments", OnRemoveAttachments},
    {"print redacted pages", OnPrintRedactedPages},
    {"bookmark redacted pages", OnBookmarkRedactedPages},
    {"flatten", OnFlattenFormFields},
    {"summarize", OnSummarizeAnnotations},
    {"convert to image", OnConvertToImage},
    {"export text", OnExportText},
    {"next marked page", OnNextMarkedPage},
    {"previous marked page", OnPrevMarkedPage},
};

// Every document command stops at the pre-check with its note (or, on a blocked host,
// without one): no dialog, no file dialog, no question, the document untouched.
TEST_F(DocumentCommands, PreCheckStopsEveryCommandBeforeItsDialog) {
  const std::string locked = temp_ / "locked.pdf";
  int status = 0;
  RunCommand(
      "qpdf --encrypt '' owner 256 --modify=none -- " + Quote(document_) + " " + Quote(locked),
      status);
  ASSERT_EQ(status, 0);
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> alerts;
  } cases[] = {
      {"host 4",
       [] { qs::host::SetHostVersion(4, 0); },
       {"Can't execute in the Acrobat version prior 5.0."}},
      {"blocked host", [] { qs::host::SetAppBlocked(true); }, {}},
      {"no document",
       [] { CloseAll(); },
       {"Document security settings do not permit document editing."}},
      {"no form changes",
       [&] { Open(locked); },
       {"Document security settings do not permit document editing."}},
  };
  qs::host::SetAlertAnswer(true);
  for (const auto& c : cases) {
    c.arrange();
    for (const NamedHandler& command : kDocumentCommands) {
      SCOPED_TRACE(std::string(c.what) + ": " + command.name);
      Driver driver({Press(IDOK), Press(IDOK)});
      command.run(nullptr);
      EXPECT_EQ(Alerts(), c.alerts);
      EXPECT_EQ(driver.Shown(), 0u);
      EXPECT_TRUE(qs::platform::TakeCommonDialogs().empty());
      EXPECT_TRUE(qs::host::TakeRecordedPrints().empty());
    }
    TearDown();
    SetUp();
  }
}

// Each markup command asks its dialog, marks with the current settings and reports the
// summary of its kind; a cancelled dialog does nothing.
TEST_F(DocumentCommands, MarkupCommandsMarkAndReportTheirSummary) {
  const struct {
    const char* what;
    Handler run;
    std::function<void(CRedactingSettings&)> arrange;
    CString& (*summary)(CRedactingSettings&, CString&);
    std::vector<int> marksPerPage;  // -1: any number above 0
  } cases[] = {
      {"dictionary",
       OnMarkupFromDictionary,
       [](CRedactingSettings& s) { s.DictionaryToUse = "Sample names"; },
       &FormatMarkupSummary,
       {-1, -1, -1}},
      {"pattern",
       OnMarkupTextPattern,
       [](CRedactingSettings& s) { s.PatternMatchingSettings.MarkupSSN = true; },
       &FormatMarkupSummary,
       {1}},
      {"all text", OnMarkupAllText, [](CRedactingSettings&) {}, &FormatMarkupSummary, {-1, -1, -1}},
      {"all images",
       OnMarkupAllImages,
       [](CRedactingSettings&) {},
       &FormatMarkupImagesSummary,
       {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(CurrentSettings());
    {
      Driver cancel({Press(IDCANCEL)});
      c.run(nullptr);
      EXPECT_EQ(cancel.Shown(), 1u);
    }
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(MarkCount(0), 0);
    {
      Driver ok({Press(IDOK)});
      c.run(nullptr);
      EXPECT_EQ(ok.Shown(), 1u);
    }
    // The summary as the command reported it; its first line, the processing time, is
    // measured again when the summary is formatted here, so a second may lie between them.
    const auto afterTime = [](const std::string& summary) {
      return summary.substr(std::min(summary.find('\n'), summary.size()));
    };
    const std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("Processing time: ", 0), 0u) << alerts[0];
    EXPECT_EQ(afterTime(alerts[0]), afterTime(Summary(c.summary)));
    for (size_t page = 0; page < c.marksPerPage.size(); ++page) {
      if (c.marksPerPage[page] < 0)
        EXPECT_GT(MarkCount(static_cast<int>(page)), 0) << page;
      else
        EXPECT_EQ(MarkCount(static_cast<int>(page)), c.marksPerPage[page]) << page;
    }
    TearDown();
    SetUp();
  }
}

// A pass that fails without a host error says why: its log's failures follow the failure
// (here a dictionary enciphered under another pass phrase than the installation's).
TEST_F(DocumentCommands, APassThatFailsSaysWhy) {
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/qshost/tests/data/job/sealed-dictionary.cfs",
                temp_ / "dictionary.cfs", fs::copy_options::overwrite_existing);
  CurrentSettings().DictionaryToUse = "Sealed names";
  Driver ok({Press(IDOK)});
  OnMarkupFromDictionary(nullptr);
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Operation did not complete successfully. The dictionary \"Sealed "
                            "names\"",
                            0),
            0u)
      << alerts[0];
  EXPECT_NE(alerts[0].find("cannot be read"), std::string::npos) << alerts[0];
  EXPECT_EQ(MarkCount(0), 0);
}

// With direct redacting the pattern command redacts what it finds and says so.
TEST_F(DocumentCommands, DirectPatternRedactionReportsTheRedaction) {
  CurrentSettings().PatternMatchingSettings.MarkupSSN = true;
  CurrentSettings().PerformDirectRedacting = true;
  Driver ok({Press(IDOK)});
  OnMarkupTextPattern(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Summary(&FormatRedactSummary)});
  const std::string text = PdfText(SaveActive("direct.pdf"));
  EXPECT_EQ(text.find("219-09-9999"), std::string::npos);
  EXPECT_NE(text.find("Jordan Whitcombe"), std::string::npos);
}

// In place: the marked text is gone from the document, which stays sound, and the report
// goes into the document's log.
TEST_F(DocumentCommands, RedactInPlaceRemovesTheMarkedText) {
  CurrentSettings().CreateNewDocument = false;
  Mark(0, kNumberLine);
  Driver ok({Press(IDOK)});
  OnRedactMarkedContent(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Summary(&FormatRedactSummary)});
  EXPECT_EQ(MarkCount(0), 0);
  const std::string saved = SaveActive("redacted.pdf");
  EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));
  const std::string text = PdfText(saved);
  EXPECT_EQ(text.find("219-09-9999"), std::string::npos);
  EXPECT_NE(text.find("Claim review"), std::string::npos);
  EXPECT_NE(temp_.Read("report.htm").find("Log File for"), std::string::npos);
}

// A copy per run, titled after the document and numbered, opens at the page the document
// showed and is redacted (its marks made in this session counted as made, not as the file's);
// the document keeps its text and its own file.
TEST_F(DocumentCommands, RedactToCopyOpensNumberedRedactedCopies) {
  ASSERT_TRUE(CurrentSettings().CreateNewDocument);
  Mark(2, kThirdPageLine);
  AVDoc source = AVAppGetActiveDoc();
  AVPageViewGoTo(ActivePageView(), 2);
  std::vector<std::string> titles;
  for (int run = 0; run < 2; ++run) {
    Driver ok({Press(IDOK)});
    OnRedactMarkedContent(nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Summary(&FormatRedactSummary)});
    // The mark made in this session is no mark the file came with, in the copy either.
    EXPECT_EQ(CurrentSettings().Log.MarksTakenFromFile, 0);
    AVDoc copy = AVAppGetActiveDoc();
    ASSERT_NE(copy, source);
    titles.push_back(qs::host::ViewDocTitle(copy));
    EXPECT_EQ(AVPageViewGetPageNum(ActivePageView()), 2);
    const std::string saved = SaveActive("copy" + std::to_string(run) + ".pdf");
    EXPECT_TRUE(qs::test::PassesQpdfCheck(saved));
    const std::string text = PdfText(saved);
    EXPECT_EQ(text.find("Tobias Kettering"), std::string::npos);
    EXPECT_NE(text.find("Claim review"), std::string::npos);
    AVDocClose(copy, true);
    ASSERT_EQ(AVAppGetActiveDoc(), source);
  }
  ASSERT_EQ(titles.size(), 2u);
  ASSERT_EQ(titles[0].rfind("report Redacted", 0), 0u) << titles[0];
  const int first = std::atoi(titles[0].c_str() + 15);
  EXPECT_EQ(titles[1], "report Redacted" + std::to_string(first + 1));
  // The document is as it was, still over its own file.
  EXPECT_EQ(MarkCount(2), 1);
  CString path;
  CAcrobatDoc(true).GetFilePath(path);
  EXPECT_EQ(path, CString(document_));
  EXPECT_NE(PdfText(SaveActive("source.pdf")).find("Tobias Kettering"), std::string::npos);
  // Both reports are in the document's own log, not beside the copies' temporary files.
  const std::string log = temp_.Read("report.htm");
  EXPECT_NE(log.find("Log File for " + document_), std::string::npos);
  size_t reports = 0;
  for (size_t at = log.find("Operation performed"); at != std::string::npos;
       at = log.find("Operation performed", at + 1))
    ++reports;
  EXPECT_EQ(reports, 2u);
}

// A redaction that leaves the removed value in many outline titles says so once: the
// summary's first ten warnings and how many more, never the whole list after them (a
// manual's hundreds of titles made the window taller than the screen).
TEST_F(DocumentCommands, ManyWarningsAreListedOnceAndCounted) {
  CurrentSettings().CreateNewDocument = false;
  const CAcrobatDoc doc(true);
  for (int i = 1; i <= 14; ++i)
    PDBookmarkAddNewChild(
        doc.GetRootBookmark(),
        ("Social security number: 219-09-9999, call " + std::to_string(i)).c_str());
  Mark(0, kNumberLine);
  Driver ok({Press(IDOK)});
  OnRedactMarkedContent(nullptr);
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], Summary(&FormatRedactSummary));
  const std::string& text = alerts[0];
  EXPECT_NE(text.find("Warning: still in: outline title 'Social security number: 219-09-9999, "
                      "call 1'\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("4 more warnings"), std::string::npos) << text;
  EXPECT_EQ(text.find("call 11'"), std::string::npos) << text;
  size_t lines = 0;
  for (size_t at = text.find("Warning: "); at != std::string::npos;
       at = text.find("Warning: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 10u) << text;
}

// A page-range dialog that is cancelled redacts nothing.
TEST_F(DocumentCommands, CancelledRedactionLeavesTheMarks) {
  CurrentSettings().CreateNewDocument = false;
  Mark(0, kNumberLine);
  Driver cancel({Press(IDCANCEL)});
  OnRedactMarkedContent(nullptr);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(MarkCount(0), 1);
}

// The log is the document's own log: viewed through the desktop's opener, cleared only on
// yes; a file of another kind with the log's name is neither shown nor deleted.
TEST_F(DocumentCommands, LogIsViewedAndClearedOnlyWhenItIsTheDocumentsOwn) {
  // The opener must exist to be asked; the runner stands in for it.
  temp_.Write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
  chmod((temp_ / "bin/xdg-open").c_str(), 0755);
  const std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (temp_ / "bin:" + savedPath).c_str(), 1);
  std::vector<std::vector<CString>> launched;
  bool started = true;
  SetProgramRunner([&](const std::vector<CString>& argv, unsigned) {
    launched.push_back(argv);
    qs::platform::ProgramOutcome outcome;
    outcome.started = started;
    return outcome;
  });
  const std::string noLogYet =
      "No log file is yet available for the current document.\nLog files are automatically "
      "maintained by Quillshade plug-in\nand record all processing details for each document.";
  const std::string noLog = "No log file is available for the current document.\"";

  // No log yet; logging off says how to turn it on.
  OnViewLogFile(nullptr);
  CurrentSettings().SaveLogFile = false;
  OnViewLogFile(nullptr);
  OnClearLogFile(nullptr);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{noLogYet,
                                                "Automatic logging is not enabled. Use "
                                                "\"Preferences...\" dialog to enable saving log "
                                                "files.",
                                                noLog}));
  CurrentSettings().SaveLogFile = true;

  // A page of the user's own where the log would go is not the log.
  temp_.Write("report.htm", "<html><body>my notes</body></html>");
  qs::host::SetAlertAnswer(true);
  OnViewLogFile(nullptr);
  OnClearLogFile(nullptr);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{noLogYet, noLog}));
  EXPECT_EQ(temp_.Read("report.htm"), "<html><body>my notes</body></html>");
  EXPECT_TRUE(launched.empty());

  // A pass writes the document's log beside the page; that one is viewed and cleared.
  CurrentSettings().CreateNewDocument = false;
  {
    Driver ok({Press(IDOK)});
    OnRedactMarkedContent(nullptr);
  }
  Alerts();
  const std::string log = temp_ / "report (2).htm";
  ASSERT_TRUE(fs::exists(log));
  OnViewLogFile(nullptr);
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].back(), CString(log));
  started = false;
  OnViewLogFile(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Error opening log file."});

  qs::host::SetAlertAnswer(false);
  OnClearLogFile(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          "Do you really want to delete log file for the current document?"});
  EXPECT_TRUE(fs::exists(log));
  qs::host::SetAlertAnswer(true);
  OnClearLogFile(nullptr);
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(temp_.Read("report.htm"), "<html><body>my notes</body></html>");
  SetProgramRunner(nullptr);
  setenv("PATH", savedPath.c_str(), 1);
}

// The marked-page buttons go to the nearest page with a valid redacting mark, passing over
// pages with other annotations; at the end they say so and stay.
TEST_F(DocumentCommands, MarkedPageCommandsFindTheNearestMarkedPage) {
  Mark(0, kNumberLine);
  Mark(2, kThirdPageLine);
  // A note on the middle page is not redacting markup.
  PDPage middle = PDDocAcquirePage(Active(), 1);
  const ASFixedRect noteRect = Rect(100, 100, 120, 120);
  PDPageAddAnnot(middle, -2, PDPageCreateAnnot(middle, ASAtomFromString("Text"), &noteRect));
  PDPageRelease(middle);
  const std::string noNext = "No more pages with redacting markup. End of the document is reached.";
  const std::string noPrevious =
      "No more pages with redacting markup. Start of the document is reached.";
  const struct {
    int from;
    Handler run;
    int to;
    std::vector<std::string> alerts;
  } cases[] = {
      {0, OnNextMarkedPage, 2, {}},       {1, OnNextMarkedPage, 2, {}},
      {2, OnNextMarkedPage, 2, {noNext}}, {2, OnPrevMarkedPage, 0, {}},
      {1, OnPrevMarkedPage, 0, {}},       {0, OnPrevMarkedPage, 0, {noPrevious}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    AVPageViewGoTo(ActivePageView(), c.from);
    c.run(nullptr);
    EXPECT_EQ(AVPageViewGetPageNum(ActivePageView()), c.to);
    EXPECT_EQ(Alerts(), c.alerts);
  }
  CAcrobatDoc doc(true);
  EXPECT_TRUE(PageHasRedactingMarkup(doc, 0));
  EXPECT_FALSE(PageHasRedactingMarkup(doc, 1));
  EXPECT_FALSE(PageHasRedactingMarkup(doc, 7));
}

// Redacted pages: printed one job a page in page order, or bookmarked after the document's
// own bookmarks with the bookmarks panel shown; nothing on no, and a document without
// redacted pages says so.
TEST_F(DocumentCommands, RedactedPagesArePrintedAndBookmarked) {
  qs::host::SetAlertAnswer(true);
  OnPrintRedactedPages(nullptr);
  OnBookmarkRedactedPages(nullptr);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{kNoRedactedPagesText, kNoRedactedPagesText}));

  Mark(0, kNumberLine);
  Mark(2, kThirdPageLine);
  {
    CAcrobatDoc doc(true);
    ASSERT_TRUE(RedactDocument(CurrentSettings(), doc));
  }
  const CAcrobatDoc doc(true);
  PDBookmark own = PDBookmarkAddNewChild(doc.GetRootBookmark(), "Introduction");
  ASSERT_TRUE(SetBookmarkGoToPage(own, 1));

  qs::host::SetAlertAnswer(false);
  OnPrintRedactedPages(nullptr);
  OnBookmarkRedactedPages(nullptr);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{
                          "Total number of redacted pages is 2.\nDo you want to print them now to "
                          "a default printer?",
                          "Total number of redacted pages is 2.\nDo you want to add bookmarks "
                          "now?"}));
  EXPECT_TRUE(qs::host::TakeRecordedPrints().empty());
  std::vector<PDBookmark> children;
  CollectBookmarkChildren(doc.GetRootBookmark(), children);
  EXPECT_EQ(children.size(), 1u);

  // This host has no printer of its own: the jobs are handed over and go nowhere; with a
  // destination they are printed.
  qs::host::SetAlertAnswer(true);
  OnPrintRedactedPages(nullptr);
  qs::host::SetHostPrinterOutput(temp_ / "printed.pdf");
  OnPrintRedactedPages(nullptr);
  qs::host::SetHostPrinterOutput("");
  const auto prints = qs::host::TakeRecordedPrints();
  ASSERT_EQ(prints.size(), 4u);
  const int pages[] = {0, 2, 0, 2};
  for (size_t i = 0; i < prints.size(); ++i) {
    EXPECT_EQ(prints[i].firstPage, pages[i]) << i;
    EXPECT_EQ(prints[i].lastPage, pages[i]) << i;
    EXPECT_EQ(prints[i].printed, i >= 2) << i;
  }
  EXPECT_TRUE(fs::exists(temp_ / "printed.pdf"));

  EXPECT_EQ(AVDocGetViewMode(AVAppGetActiveDoc()), PDUseNone);
  OnBookmarkRedactedPages(nullptr);
  EXPECT_EQ(AVDocGetViewMode(AVAppGetActiveDoc()), PDUseBookmarks);
  children.clear();
  CollectBookmarkChildren(doc.GetRootBookmark(), children);
  ASSERT_EQ(children.size(), 3u);
  const struct {
    const char16_t* title;
    ASInt32 page;
  } expected[] = {{u"Introduction", 1}, {u"Redacted page 1", 0}, {u"Redacted page 3", 2}};
  for (size_t i = 0; i < children.size(); ++i) {
    CStringW title;
    GetBookmarkTitleW(children[i], title);
    EXPECT_EQ(title, expected[i].title) << i;
    ASInt32 page = -1;
    EXPECT_TRUE(GetBookmarkDestinationPage(children[i], page));
    EXPECT_EQ(page, expected[i].page) << i;
  }
  EXPECT_TRUE(qs::test::PassesQpdfCheck(SaveActive("bookmarked.pdf")));
}

// The text export writes the chosen file with the document's words and says where; an
// export that cannot be written is said.
TEST_F(DocumentCommands, ExportWritesTheChosenFileOrSaysItFailed) {
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, std::nullopt);
  OnExportText(nullptr);
  EXPECT_TRUE(Alerts().empty());
  const std::string out = temp_ / "words.txt";
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, Chosen(out));
  OnExportText(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Text written to " + out});
  const std::string text = temp_.Read("words.txt");
  EXPECT_NE(text.find("Whitcombe"), std::string::npos);
  EXPECT_NE(text.find("Kettering"), std::string::npos);
  // The current settings keep their own export name.
  EXPECT_TRUE(CurrentSettings().ExportToTextFilename.empty());

  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile,
                                   Chosen(temp_ / "missing/words.txt"));
  OnExportText(nullptr);
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Operation did not complete successfully.", 0), 0u);
}

// A template saved from the marks of the first page marks a fresh copy of the document on
// every page; a template without marks, one that cannot be written and a file that is no
// template are each said.
TEST_F(DocumentCommands, TemplatesAreSavedAndApplied) {
  const std::string saved = temp_ / "layout.qmt";
  // Marks on the third page only: not in the first page the template covers.
  Mark(2, kThirdPageLine);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, Chosen(saved));
  {
    Driver ok({Press(IDOK)});
    OnSaveTemplate(nullptr);
  }
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          "There are no redacting annotations in the first 1 page(s) of this "
                          "document.\nTemplate stores annotations starting from the first page "
                          "of the document.\nAdd annotations and try again."});

  Mark(0, kNumberLine);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile,
                                   Chosen(temp_ / "missing/layout.qmt"));
  {
    Driver ok({Press(IDOK)});
    OnSaveTemplate(nullptr);
  }
  auto alerts = Alerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().rfind("Operation did not complete successfully.", 0), 0u);

  qs::platform::ScriptCommonDialog(CommonDialogKind::kSaveFile, Chosen(saved));
  {
    Driver ok({Press(IDOK)});
    OnSaveTemplate(nullptr);
  }
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Template saved to " + saved});
  CMarkupTemplateInfo info;
  ASSERT_TRUE(ReadMarkupTemplateInfo(info, CString(saved)));
  EXPECT_EQ(info.BoxCount, 1);
  EXPECT_EQ(info.SourceDocument, CString(document_));

  // Applied to a fresh copy of the document: the template's page on every page.
  CloseAll();
  const std::string fresh = temp_ / "fresh.pdf";
  fs::copy_file(Sample("sample.pdf"), fresh);
  Open(fresh);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, std::nullopt);
  OnMarkupWithTemplate(nullptr);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, Chosen(saved));
  {
    Driver cancel({Press(IDCANCEL)});
    OnMarkupWithTemplate(nullptr);
    EXPECT_EQ(cancel.Shown(), 1u);
  }
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(MarkCount(0), 0);
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, Chosen(saved));
  {
    Driver ok({Press(IDOK)});
    OnMarkupWithTemplate(nullptr);
  }
  EXPECT_EQ(Alerts(), std::vector<std::string>{Summary(&FormatTemplateSummary)});
  for (int page = 0; page < 3; ++page) EXPECT_EQ(MarkCount(page), 1) << page;

  // A file that is not a template is said, before any dialog.
  qs::platform::ScriptCommonDialog(CommonDialogKind::kOpenFile, Chosen(document_));
  {
    Driver none({Press(IDOK)});
    OnMarkupWithTemplate(nullptr);
    EXPECT_EQ(none.Shown(), 0u);
  }
  alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("report.pdf"), std::string::npos) << alerts[0];
}

// The commands that ask first do nothing on no; on yes they run and show nothing when their
// pass worked. The removal of annotations asks its dialog and reports its summary.
TEST_F(DocumentCommands, CleanupCommandsAskFirst) {
  Mark(0, kNumberLine);
  const struct {
    Handler run;
    const char* question;
  } cases[] = {
      {OnRemoveAttachments, "Are you sure you want to remove all attachments from this document?"},
      {OnFlattenFormFields, kFlattenFormFieldsQuestion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    qs::host::SetAlertAnswer(false);
    c.run(nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{c.question});
    qs::host::SetAlertAnswer(true);
    c.run(nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{c.question});
  }
  EXPECT_EQ(MarkCount(0), 1);
  Driver ok({Press(IDOK)});
  OnRemoveAnnotations(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Summary(&FormatRemoveAnnotationsSummary)});
  EXPECT_EQ(MarkCount(0), 0);
}

// The conversion shows nothing when it worked (the page's text is gone), and says when it
// did not.
TEST_F(DocumentCommands, ConversionToImagesSaysOnlyItsFailure) {
  CurrentSettings().PageSelection = 2;  // pages from .. to (from 0)
  CurrentSettings().StartPage = 0;
  CurrentSettings().LastPage = 0;
  {
    Driver ok({Press(IDOK)});
    OnConvertToImage(nullptr);
  }
  EXPECT_TRUE(Alerts().empty());
  const std::string text = PdfText(SaveActive("converted.pdf"));
  EXPECT_EQ(text.find("Claim review"), std::string::npos);
  EXPECT_NE(text.find("Client list"), std::string::npos);

  qs::host::InjectHostFault(qs::host::HostFault::ContentWrite, kASErrFileWrite);
  CurrentSettings().StartPage = 1;
  CurrentSettings().LastPage = 1;
  {
    Driver ok({Press(IDOK)});
    OnConvertToImage(nullptr);
  }
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Operation did not complete successfully.", 0), 0u);
}

// The summary of the annotations goes beside the document.
TEST_F(DocumentCommands, AnnotationSummaryIsWrittenBesideTheDocument) {
  Mark(0, kNumberLine);
  OnSummarizeAnnotations(nullptr);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(qs::test::PassesQpdfCheck(temp_ / "report_summary.pdf"));
}

// The commands reach their handlers from the menu.
TEST_F(DocumentCommands, MenuItemsRunTheirCommands) {
  EXPECT_EQ(qs::host::RunMenuItemByName("KRVN:QuillshadeViewLogFile"),
            qs::host::MenuRunResult::kRan);
  EXPECT_EQ(qs::host::RunMenuItemByName("KRVN:QuillshadeClearLog"), qs::host::MenuRunResult::kRan);
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1], "No log file is available for the current document.\"");
}

// The manual opens in a view of its own with the bookmarks panel shown; one that cannot be
// opened is said.
TEST_F(DocumentCommands, ManualOpensWithItsBookmarks) {
  const CString saved = theApp.m_strManualFile;
  theApp.m_strManualFile = Sample("sample.pdf");
  AVDoc before = AVAppGetActiveDoc();
  OnMainHelp(nullptr);
  AVDoc manual = AVAppGetActiveDoc();
  ASSERT_NE(manual, before);
  EXPECT_EQ(AVDocGetViewMode(manual), PDUseBookmarks);
  EXPECT_TRUE(Alerts().empty());
  AVDocClose(manual, true);
  theApp.m_strManualFile = temp_ / "missing.pdf";
  OnOpenManual(nullptr);
  EXPECT_EQ(AVAppGetActiveDoc(), before);
  EXPECT_EQ(Alerts().size(), 1u);
  theApp.m_strManualFile = saved;
}

}  // namespace document_commands_test
