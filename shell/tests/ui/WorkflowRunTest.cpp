// The "Review and Redact" workflow with its real steps over a folder of documents: copies of
// the sample document (two of one name in different sub-folders, names with ".lck" in them),
// a damaged one and an encrypted one. The wizard is driven through its buttons; the output is
// checked with qpdf and pdftotext.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <common/DebugLog.h>
#include <dialogs/AppProfile.h>
#include <dialogs/DlgWorkflow.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/MarkupDictionaryWords.h>
#include <host/ViewFrontEnd.h>
#include <platform/Controls.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <resources/DialogIds.h>
#include <shell/Preferences.h>
#include <shell/Workflow.h>
#include <shell/WorkflowInput.h>
#include <testsupport/TestFiles.h>
#include "ShellUiFixture.h"

namespace workflow_run_test {

namespace fs = std::filesystem;

const std::string kSample = std::string(QS_SOURCE_DIR) + "/resources/sample/sample.pdf";
const std::string kDictionaries =
    std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs";
const std::string kFixtures = std::string(QS_SOURCE_DIR) + "/shell/tests/data/workflow/";
// Names of the sample dictionary that the sample document carries.
const char* const kPlantedNames[] = {"Whitcombe", "Hartsfield", "Okonkwo"};

class WorkflowRun : public ShellUi {
 protected:
  void SetUp() override {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedConfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    Load();
    SetUserDictionaryFile(kDictionaries);
    for (const char* name : {"in", "out", "skip"}) fs::create_directories(folder_ / name);
    settings_.InputFolder = In("");
    settings_.OutputFolder = folder_ / "out";
    settings_.SkipFolder = folder_ / "skip";
    settings_.PerformMarkup = true;
    settings_.Dictionary = "Sample names";
    qs::host::ClearRecordedAlerts();
    qs::platform::ResetMessageBoxes();
  }
  void TearDown() override {
    ShellUi::TearDown();  // the wizard goes with the plug-in
    while (AVDoc doc = AVAppGetActiveDoc()) AVDocClose(doc, true);
    SetUserDictionaryFile("");
    if (savedConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string In(const std::string& name) const {
    return name.empty() ? folder_ / "in" : folder_ / ("in/" + name);
  }
  void Put(const std::string& from, const std::string& name) const {
    fs::create_directories(fs::path(In(name)).parent_path());
    fs::copy_file(from, In(name), fs::copy_options::overwrite_existing);
  }
  // Every file under the folder, relative to it, sorted; the passes' logs (".htm", beside the
  // document they worked on) left out unless asked for, and the hidden owner records of locks
  // always.
  std::vector<std::string> Files(const std::string& name, bool withLogs = false) const {
    std::vector<std::string> files;
    const fs::path root = folder_ / name;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file() && (withLogs || entry.path().extension() != ".htm") &&
          entry.path().filename().string().rfind(".", 0) != 0)
        files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const auto& alert : qs::host::RecordedAlerts()) texts.push_back(alert.text);
    qs::host::ClearRecordedAlerts();
    return texts;
  }
  static CString ActivePath() {
    CAcrobatDoc doc(true);
    CString path;
    if (doc.HostDoc != nullptr) doc.GetFilePath(path);
    return path;
  }
  static void Press(int id) {
    CDlgWorkflow* wizard = GetWorkflowDialog();
    ASSERT_NE(wizard, nullptr);
    SendMessageW(GetDlgItem(wizard->GetSafeHwnd(), id), BM_CLICK, 0, 0);
  }

  qs::test::TempFolder folder_;
  std::optional<std::string> savedConfig_;
  WorkflowSettings settings_;
};

TEST_F(WorkflowRun, TakesAWholeFolderIntoTheOutputAndTheDamagedDocumentIntoSkip) {
  for (const char* name : {"a.pdf", "b.pdf", "one/report.pdf", "two/report.pdf",
                           "cases.lck/case.pdf", "note.lck.pdf", "deep/er/c.PDF", "z.pdf"})
    Put(kSample, name);
  Put(kFixtures + "damaged.pdf", "damaged.pdf");
  Put(kFixtures + "encrypted.pdf", "encrypted.pdf");
  settings_.RemoveMarkup = true;
  settings_.RemoveHighlightAfter = settings_.RemoveRectangleAfter = true;
  ASSERT_TRUE(settings_.Save());

  // The menu command opens the wizard on the profile's settings.
  ASSERT_EQ(qs::host::RunMenuItemByName("KRVN:QuillshadeWorkflow"), qs::host::MenuRunResult::kRan);
  CDlgWorkflow* wizard = GetWorkflowDialog();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(IsWindowVisible(wizard->GetSafeHwnd()));
  EXPECT_EQ(wizard->m_settings, settings_);

  std::vector<std::string> taken;
  for (int presses = 0; presses < 60 && wizard->GetStep() != CDlgWorkflow::kCompleted; ++presses) {
    Press(IDC_WORKFLOW_NEXT);
    if (wizard->GetStep() == CDlgWorkflow::kReviewMarkup) {
      // Locked under its lock name, marked up from the dictionary, and the tool is ready.
      const CString current = wizard->GetCurrentFile();
      EXPECT_EQ(ActivePath(), current);
      ASSERT_EQ(current.substr(current.size() - 4), ".lck") << current;
      EXPECT_TRUE(fs::exists(current));
      EXPECT_TRUE(wizard->IsRedactingAllowed()) << current;
      taken.push_back(fs::relative(current.c_str(), In("")).string());
    }
  }
  ASSERT_EQ(wizard->GetStep(), CDlgWorkflow::kCompleted);
  EXPECT_EQ(taken.size(), 9u);

  // Each document under its own relative path; nothing of the input folder is left but the
  // logs of the passes.
  EXPECT_EQ(Files("out"),
            (std::vector<std::string>{"a.pdf", "b.pdf", "cases.lck/case.pdf", "deep/er/c.pdf",
                                      "encrypted.pdf", "note.lck.pdf", "one/report.pdf",
                                      "two/report.pdf", "z.pdf"}));
  EXPECT_EQ(Files("skip"), std::vector<std::string>{"damaged.pdf"});
  EXPECT_EQ(Files("in"), std::vector<std::string>{});
  for (const std::string& left : Files("in", true))
    EXPECT_EQ(fs::path(left).extension(), ".htm") << left;

  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("The document " + In("damaged.pdf") + " cannot be opened ("),
            std::string::npos)
      << alerts[0];
  EXPECT_NE(alerts[0].find("It was moved to the \"Skip\" folder."), std::string::npos);

  for (const std::string& file : Files("out")) {
    const std::string path = folder_ / ("out/" + file);
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    int status = 0;
    const std::string text =
        qs::test::RunCommand("pdftotext " + qs::test::Quote(path) + " -", status, false);
    EXPECT_EQ(status, 0) << file;
    EXPECT_NE(text.find("Claim review"), std::string::npos) << file;  // the rest stays
    for (const char* name : kPlantedNames)
      EXPECT_EQ(text.find(name), std::string::npos) << file << " still shows " << name;
  }

  // The run leaves the current settings as the workflow set them.
  EXPECT_EQ(CurrentSettings().PageSelection, 0);
  EXPECT_EQ(CurrentSettings().DictionaryToUse, "Sample names");
  EXPECT_TRUE(CurrentSettings().RemoveHighlight);
  EXPECT_FALSE(CurrentSettings().RemoveCrossout);
  EXPECT_FALSE(CurrentSettings().RemoveUnderline);
  EXPECT_TRUE(CurrentSettings().RemoveRectangle);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_FALSE(IsWindowVisible(wizard->GetSafeHwnd()));
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
}

TEST_F(WorkflowRun, NamesLocksAndTargetsByTheFinalExtensionOnly) {
  const struct {
    const char* path;
    const char* lock;
    const char* unlocked;
  } names[] = {
      {"/in/a.pdf", "/in/a.lck", "/in/a.pdf"},
      {"/in/A.PDF", "/in/A.lck", "/in/A.pdf"},
      {"/in/cases.lck/a.pdf", "/in/cases.lck/a.lck", "/in/cases.lck/a.pdf"},
      {"/in/a.lck.pdf", "/in/a.lck.lck", "/in/a.lck.pdf"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(WorkflowLockName(n.path), n.lock);
    EXPECT_EQ(WorkflowUnlockedName(n.lock), n.unlocked);
  }
  EXPECT_EQ(WorkflowUnlockedName("/in/cases.lck"), "/in/cases.pdf");
  EXPECT_EQ(WorkflowUnlockedName("/in.lck/x"), "/in.lck/x");  // no lock name: kept

  const struct {
    const char* folder;
    const char* input;
    const char* lock;
    const char* target;
  } targets[] = {
      {"/out", "/in", "/in/one/r.lck", "/out/one/r.pdf"},
      {"/out/", "/in/", "/in/two/r.lck", "/out/two/r.pdf"},
      {"/out", "/in", "/in/cases.lck/a.lck", "/out/cases.lck/a.pdf"},
      {"/out", "/input", "/in/a.lck", "/out/a.pdf"},  // outside the input folder: the name
      {"/out", "/in", "/inbox/a.lck", "/out/a.pdf"},
  };
  for (const auto& t : targets)
    EXPECT_EQ(WorkflowTargetPath(t.folder, t.input, t.lock), t.target) << t.lock;
}

TEST_F(WorkflowRun, LocksNeverReplaceAndFailuresLeaveNoDocumentBehindALock) {
  // A lock name that is taken already keeps its file; the document stays where it is.
  Put(kSample, "a.pdf");
  const std::string other = folder_.Write("in/a.lck", "another worker's lock");
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder),
            WorkflowOpenResult::kNoneOpened);
  EXPECT_EQ(qs::test::Slurp(other), "another worker's lock");
  EXPECT_TRUE(fs::exists(In("a.pdf")));
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
  fs::remove(other);

  // A folder named like a document is no document.
  fs::create_directories(In("folder.pdf"));
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  EXPECT_EQ(ActivePath(), In("a.lck"));
  EXPECT_TRUE(fs::is_directory(In("folder.pdf")));

  // A move that fails (the target's folder is a file) brings the document back, locked.
  folder_.Write("out/sub", "a file in the way");
  EXPECT_FALSE(WorkflowMoveDocument(In("a.lck"), folder_ / "out/sub/deeper", In("")));
  EXPECT_EQ(Alerts().size(), 1u);  // the reason
  EXPECT_EQ(ActivePath(), In("a.lck"));
  EXPECT_TRUE(fs::exists(In("a.lck")));
  // Restoring closes it without saving and renames it back, never over another file.
  Put(kSample, "a.pdf");
  EXPECT_FALSE(WorkflowRestoreInputFile(In("a.lck")));
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
  EXPECT_TRUE(fs::exists(In("a.lck")));
  fs::remove(In("a.pdf"));
  EXPECT_TRUE(WorkflowRestoreInputFile(In("a.lck")));
  EXPECT_EQ(Files("in"), std::vector<std::string>{"a.pdf"});

  // A damaged document that cannot go to the skip folder goes back to its name, is reported,
  // and the next document is taken; with none left to take the run is not complete.
  Put(kFixtures + "damaged.pdf", "0-damaged.pdf");
  const std::string blockedSkip = folder_.Write("skip-file", "x") + "/skip";
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), blockedSkip), WorkflowOpenResult::kOpened);
  EXPECT_EQ(ActivePath(), In("a.lck"));
  std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("0-damaged.pdf cannot be opened"), std::string::npos) << alerts[0];
  EXPECT_NE(alerts[0].find("It could not be moved to the \"Skip\" folder: cannot move " +
                           In("0-damaged.lck") + " to "),
            std::string::npos)
      << alerts[0];
  EXPECT_NE(alerts[0].find("It was left in the input folder."), std::string::npos) << alerts[0];
  EXPECT_TRUE(WorkflowMoveDocument(In("a.lck"), folder_ / "out", In("")));
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), blockedSkip), WorkflowOpenResult::kNoneOpened);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0-damaged.pdf"});
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kNoneLeft);
  EXPECT_EQ(Files("skip"), std::vector<std::string>{"0-damaged.pdf"});
}

TEST_F(WorkflowRun, AMarkUpThatFailsIsReportedAndTheWorkflowGoesOn) {
  Put(kSample, "a.pdf");
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  EXPECT_TRUE(WorkflowMarkup(In("a.lck"), "No such dictionary"));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Operation did not complete successfully."});
  EXPECT_TRUE(WorkflowMarkup(In("a.lck"), ""));  // no dictionary: nothing to do
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(WorkflowRestoreInputFile(In("a.lck")));
  // Without a document the passes answer no; mark-up has nothing to do.
  EXPECT_FALSE(WorkflowRedact(In("a.lck")));
  EXPECT_FALSE(WorkflowRemoveMarkup(In("a.lck"), true, true, true, true));
  EXPECT_TRUE(WorkflowMarkup(In("a.lck"), "Sample names"));
  EXPECT_FALSE(WorkflowMoveDocument(In("a.lck"), folder_ / "out", In("")));
  EXPECT_TRUE(Alerts().empty());
}

// A redaction that succeeded but left copies of what it removed elsewhere in the document,
// or took marks the document brought with it, says so beside the wizard (the fixtures of
// qshost/tests/data/job/make_report_fixtures.py); a clean one says nothing.
TEST_F(WorkflowRun, ARedactionSaysWhatItLeftAndWhichMarksCameWithTheDocument) {
  const std::string fixtures = std::string(QS_SOURCE_DIR) + "/qshost/tests/data/job/";
  struct Case {
    std::string file;
    const char* dictionaries;
    const char* dictionary;
    std::vector<std::string> told;  // lines the alert holds; none: no alert
  };
  const std::vector<Case> cases = {
      {fixtures + "copies.pdf",
       "report-dictionary.cfs",
       "Report names",
       {"The document was redacted.", "Warning: still in: outline title 'Statement of L. Sauvage'",
        "Warning: still in: page label of page 1 'L.SAUVAGE-'"}},
      {fixtures + "emphasis.pdf",
       "report-dictionary.cfs",
       "Report names",
       {"The document was redacted.",
        "Number of marks taken from the file: 2 (annotations the document brought with it, "
        "redacted as marks)"}},
      // The sample's names go, and nothing else of the sample holds them.
      {kSample, nullptr, "Sample names", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetUserDictionaryFile(c.dictionaries != nullptr ? fixtures + c.dictionaries : kDictionaries);
    Put(c.file, "a.pdf");
    ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
    EXPECT_TRUE(WorkflowMarkup(In("a.lck"), c.dictionary));
    EXPECT_TRUE(WorkflowRedact(In("a.lck")));
    EXPECT_GT(CurrentSettings().Log.CharactersRedacted, 0);
    const std::vector<std::string> alerts = Alerts();
    if (c.told.empty()) {
      EXPECT_TRUE(alerts.empty());
    } else {
      ASSERT_EQ(alerts.size(), 1u);
      for (const std::string& line : c.told)
        EXPECT_NE(alerts[0].find(line + "\n"), std::string::npos) << line << "\n" << alerts[0];
    }
    while (AVDoc doc = AVAppGetActiveDoc()) AVDocClose(doc, true);
    fs::remove_all(In(""));
    fs::create_directories(In(""));
  }
}

// The documents the person has open are no business of the workflow's: it never closes them
// (nor asks about their changes), its documents open beside them, and each step works on the
// workflow's own document while the person looks at another. The person's document with its
// marks not saved stays as it was from start to end: its file, its marks and its window.
TEST_F(WorkflowRun, ThePersonsOpenDocumentsStayAndTheStepsWorkOnTheWorkflowsOwn) {
  Put(kSample, "a.pdf");
  Put(kSample, "b.pdf");
  const std::string mine = folder_.Write("mine.pdf", qs::test::Slurp(kSample));
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASPathName name =
      ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), mine.c_str(), nullptr);
  PDDoc pdDoc = PDDocOpen(name, fileSys, nullptr, true);
  ASFileSysReleasePath(fileSys, name);
  AVDoc open = AVDocOpenFromPDDoc(pdDoc, nullptr);
  PDDocRelease(pdDoc);
  {
    CAcrobatDoc doc(open);
    CRedactingSettings& settings = CurrentSettings();
    settings.PageSelection = 0;
    settings.DictionaryToUse = "Sample names";
    ASSERT_TRUE(MarkupDictionaryWords(settings, doc, true, false));
  }
  ASSERT_NE(PDDocGetFlags(AVDocGetPDDoc(open)) & PDDocNeedsSave, 0);
  ASSERT_TRUE(settings_.Save());
  std::vector<AVDoc> asked;
  qs::host::SetCloseQuestion([&](AVDoc doc) {
    asked.push_back(doc);
    return true;
  });
  const auto openDocs = [] {
    std::vector<AVDoc> docs;
    AVAppEnumDocs(
        [](AVDoc doc, void* data) -> ASBool {
          static_cast<std::vector<AVDoc>*>(data)->push_back(doc);
          return true;
        },
        &docs);
    return docs;
  };
  ShowWorkflowDialog();
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kReviewMarkup);
  EXPECT_EQ(ActivePath(), In("a.lck"));
  EXPECT_EQ(openDocs().size(), 2u);
  // The person turns to their own document and presses "Perform Redacting", then "Done".
  qs::host::BringDocToFront(open);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kReviewResults);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kContinue);
  EXPECT_EQ(Files("out"), std::vector<std::string>{"a.pdf"});
  int status = 0;
  const std::string redacted =
      qs::test::RunCommand("pdftotext " + qs::test::Quote(folder_ / "out/a.pdf") + " -", status);
  for (const char* planted : kPlantedNames) EXPECT_EQ(redacted.find(planted), std::string::npos);
  // The next document is taken past the person's, which is shown between documents.
  EXPECT_EQ(AVAppGetActiveDoc(), open);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kReviewMarkup);
  EXPECT_EQ(ActivePath(), In("b.lck"));
  Press(IDC_SKIP_FILE);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kCompleted);
  qs::host::SetCloseQuestion({});
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(openDocs(), std::vector<AVDoc>{open});
  EXPECT_TRUE(qs::test::Slurp(mine) == qs::test::Slurp(kSample)) << "the person's file changed";
  // Its marks are still there, nothing under them redacted.
  EXPECT_NE(PDDocGetFlags(AVDocGetPDDoc(open)) & PDDocNeedsSave, 0);
  const std::string kept = folder_ / "mine-now.pdf";
  name = ASFileSysCreatePathName(fileSys, ASAtomFromString("Cstring"), kept.c_str(), nullptr);
  PDDocSave(AVDocGetPDDoc(open), PDSaveFull, name, fileSys);
  ASFileSysReleasePath(fileSys, name);
  EXPECT_NE(qs::test::Uncompressed(kept).find("/Annots"), std::string::npos);
  const std::string text =
      qs::test::RunCommand("pdftotext " + qs::test::Quote(kept) + " -", status);
  for (const char* planted : kPlantedNames) EXPECT_NE(text.find(planted), std::string::npos);
}

// "Skip This File" moves a document with no change as it is, byte for byte; one with changes
// (the review's marks) is saved first, its marks in the file.
TEST_F(WorkflowRun, ASkippedDocumentIsSavedOnlyWhenItChanged) {
  Put(kSample, "a.pdf");
  Put(kSample, "b.pdf");
  const std::string original = qs::test::Slurp(kSample);
  settings_.PerformMarkup = false;
  ASSERT_TRUE(settings_.Save());
  ShowWorkflowDialog();
  Press(IDC_WORKFLOW_NEXT);
  ASSERT_EQ(ActivePath(), In("a.lck"));
  Press(IDC_SKIP_FILE);
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kContinue);
  EXPECT_TRUE(qs::test::Slurp(folder_ / "skip/a.pdf") == original) << "written anew";
  Press(IDC_WORKFLOW_NEXT);
  ASSERT_EQ(ActivePath(), In("b.lck"));
  EXPECT_TRUE(WorkflowMarkup(In("b.lck"), "Sample names"));
  Press(IDC_SKIP_FILE);
  const std::string skipped = folder_ / "skip/b.pdf";
  EXPECT_FALSE(qs::test::Slurp(skipped) == original) << "the review's marks were not saved";
  EXPECT_TRUE(qs::test::PassesQpdfCheck(skipped));
  EXPECT_NE(qs::test::Uncompressed(skipped).find("/Annots"), std::string::npos);
}

TEST_F(WorkflowRun, CancelClosesTheDocumentUnsavedAndRenamesItBack) {
  Put(kSample, "sub/a.pdf");
  const std::string before = qs::test::Slurp(In("sub/a.pdf"));
  ASSERT_TRUE(settings_.Save());
  ShowWorkflowDialog();
  Press(IDC_WORKFLOW_NEXT);
  ASSERT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kReviewMarkup);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"sub/a.lck"});
  Press(IDCANCEL);
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"sub/a.pdf"});
  // The marks made on opening were not saved.
  EXPECT_EQ(qs::test::Slurp(In("sub/a.pdf")), before);
  EXPECT_TRUE(qs::platform::TakeMessageBoxes().empty());
  // Shown again, it starts over and takes the same document.
  ShowWorkflowDialog();
  EXPECT_EQ(GetWorkflowDialog()->GetStep(), CDlgWorkflow::kStart);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(ActivePath(), In("sub/a.lck"));
  // The plug-in's unload undoes the lock too.
  Quit();
  EXPECT_EQ(Files("in"), std::vector<std::string>{"sub/a.pdf"});
}

// ---- Hostile folders: the test makes its links, pipes and sparse files itself ----

// Runs the wizard from the menu until it completes; the paths it took, relative to the input
// folder.
std::vector<std::string> RunWizardToTheEnd(const std::string& inputFolder) {
  std::vector<std::string> taken;
  EXPECT_EQ(qs::host::RunMenuItemByName("KRVN:QuillshadeWorkflow"), qs::host::MenuRunResult::kRan);
  CDlgWorkflow* wizard = GetWorkflowDialog();
  if (wizard == nullptr) return taken;
  for (int presses = 0; presses < 40 && wizard->GetStep() != CDlgWorkflow::kCompleted; ++presses) {
    SendMessageW(GetDlgItem(wizard->GetSafeHwnd(), IDC_WORKFLOW_NEXT), BM_CLICK, 0, 0);
    if (wizard->GetStep() == CDlgWorkflow::kReviewMarkup)
      taken.push_back(fs::relative(wizard->GetCurrentFile().c_str(), inputFolder).string());
  }
  EXPECT_EQ(wizard->GetStep(), CDlgWorkflow::kCompleted);
  return taken;
}

std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(item);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
  return qs::platform::Utf16ToUtf8(text);
}

bool Mentions(const std::vector<std::string>& alerts, const std::string& text) {
  return std::any_of(alerts.begin(), alerts.end(), [&](const std::string& alert) {
    return alert.find(text) != std::string::npos;
  });
}

// A document whose redaction is refused (text in a tiling pattern's cells under its marks)
// stays in step 1 with a warning; Done is never offered, and Skip takes it to the skip folder.
TEST_F(WorkflowRun, ARefusedRedactionNeverReachesTheOutputFolder) {
  Put(std::string(QS_SOURCE_DIR) + "/qshost/tests/data/report/pattern-cell.pdf", "cell.pdf");
  settings_.PerformMarkup = false;
  ASSERT_TRUE(settings_.Save());
  ShowWorkflowDialog();
  CDlgWorkflow* wizard = GetWorkflowDialog();
  Press(IDC_WORKFLOW_NEXT);
  ASSERT_EQ(wizard->GetStep(), CDlgWorkflow::kReviewMarkup);
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(wizard->GetStep(), CDlgWorkflow::kReviewMarkup);
  EXPECT_NE(ItemText(wizard->GetSafeHwnd(), IDC_WARNING_TEXT).find("Redaction failed"),
            std::string::npos);
  // Beside it, what was refused and where.
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          "Operation did not complete successfully. Page 2: Content painted with a "
                          "pattern under a redacting area could not be redacted; its mark stays. "
                          "Page 3: Content painted with a pattern under a redacting area could not "
                          "be redacted; its mark stays."});
  Press(IDC_WORKFLOW_NEXT);  // tried again: refused again
  EXPECT_EQ(wizard->GetStep(), CDlgWorkflow::kReviewMarkup);
  EXPECT_EQ(Files("out"), std::vector<std::string>{});
  EXPECT_EQ(Files("in"), std::vector<std::string>{"cell.lck"});
  Press(IDC_SKIP_FILE);
  EXPECT_EQ(wizard->GetStep(), CDlgWorkflow::kContinue);
  EXPECT_EQ(Files("skip"), std::vector<std::string>{"cell.pdf"});
  EXPECT_EQ(Files("out"), std::vector<std::string>{});
}

// Links (to folders inside and outside the input folder, and to a document), a pipe and a
// 4 GB sparse file named like documents: only the regular file is taken, the rest is reported
// once and left as it was, and nothing outside the folders is touched.
TEST_F(WorkflowRun, TakesOnlyRegularFilesInsideTheInputFolderAndReportsTheRest) {
  Put(kSample, "a.pdf");
  const std::string contracts = folder_ / "contracts";
  fs::create_directories(contracts);
  fs::copy_file(kSample, contracts + "/secret.pdf");
  const std::string secret = qs::test::Slurp(contracts + "/secret.pdf");
  fs::create_directory_symlink(contracts, In("shared"));
  fs::create_directory_symlink("..", In("up"));
  fs::create_symlink(contracts + "/secret.pdf", In("linked.pdf"));
  ASSERT_EQ(mkfifo(In("pipe.pdf").c_str(), 0600), 0);
  {
    const std::string huge = folder_.Write("in/huge.pdf", "%PDF-1.7\n");
    ASSERT_EQ(truncate(huge.c_str(), std::int64_t{4} << 30), 0);
  }
  // Finished documents of an earlier round, reachable through "up".
  folder_.Write("out/old.pdf", "%PDF-1.7\nan earlier output\n");
  ASSERT_TRUE(settings_.Save());

  EXPECT_EQ(RunWizardToTheEnd(In("")), std::vector<std::string>{"a.lck"});
  EXPECT_EQ(Files("out"), (std::vector<std::string>{"a.pdf", "old.pdf"}));
  EXPECT_EQ(qs::test::Slurp(contracts + "/secret.pdf"), secret);
  EXPECT_EQ(Files("contracts"), std::vector<std::string>{"secret.pdf"});
  EXPECT_TRUE(fs::is_symlink(In("shared")));
  EXPECT_TRUE(fs::is_symlink(In("linked.pdf")));
  EXPECT_TRUE(fs::is_fifo(In("pipe.pdf")));
  EXPECT_EQ(fs::file_size(In("huge.pdf")), std::uintmax_t{4} << 30);
  const std::vector<std::string> alerts = Alerts();
  for (const char* item : {"shared", "up", "linked.pdf", "pipe.pdf"})
    EXPECT_TRUE(Mentions(alerts, In(item) + " (")) << item;
  EXPECT_TRUE(Mentions(alerts, In("huge.pdf") + " (it is larger than 1024 MB)"));
  // Another round reports nothing again and takes nothing.
  Press(IDC_WORKFLOW_NEXT);
  EXPECT_EQ(RunWizardToTheEnd(In("")), std::vector<std::string>{});
  EXPECT_FALSE(Mentions(Alerts(), "shared"));
  EXPECT_EQ(Files("out"), (std::vector<std::string>{"a.pdf", "old.pdf"}));
}

// What the lock holds is checked on the open file: never through a link, never waiting on a
// pipe, never a file past the size limit.
TEST_F(WorkflowRun, ALockedFileIsCheckedAsItIsNow) {
  const std::string file = folder_.Write("f.lck", "%PDF-1.7\n");
  const std::string target = folder_.Write("target.pdf", "%PDF-1.7\n");
  fs::create_symlink(target, folder_ / "link.lck");
  ASSERT_EQ(mkfifo((folder_ / "pipe.lck").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::uint64_t limit;
    const char* problem;
  } cases[] = {
      {file, 1 << 20, ""},
      {file, 4, "it is larger than 0 MB"},
      {folder_ / "link.lck", 1 << 20, "it is a symbolic link, not followed"},
      {folder_ / "pipe.lck", 1 << 20, "it is not a regular file"},
      {"/dev/null", 1 << 20, "it is not a regular file"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkflowLockedFileProblem(c.path, c.limit), c.problem);
}

// An existing output keeps its name; a link inside the output folder is never followed.
TEST_F(WorkflowRun, OutputsNeverReplaceAFileNorFollowALink) {
  Put(kSample, "a.pdf");
  Put(kSample, "one/r.pdf");
  const std::string earlier = folder_.Write("out/a.pdf", "an earlier output");
  const std::string elsewhere = folder_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, folder_ / "out/one");

  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  ASSERT_EQ(ActivePath(), In("a.lck"));
  EXPECT_TRUE(WorkflowMoveDocument(In("a.lck"), folder_ / "out", In("")));
  EXPECT_EQ(qs::test::Slurp(earlier), "an earlier output");
  EXPECT_TRUE(qs::test::PassesQpdfCheck(folder_ / "out/a_1.pdf"));

  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  ASSERT_EQ(ActivePath(), In("one/r.lck"));
  EXPECT_FALSE(WorkflowMoveDocument(In("one/r.lck"), folder_ / "out", In("")));
  EXPECT_TRUE(Mentions(Alerts(), (folder_ / "out/one") + " is a symbolic link"));
  EXPECT_EQ(ActivePath(), In("one/r.lck"));  // back for another try, a skip or a cancel
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(WorkflowRestoreInputFile(In("one/r.lck")));
  EXPECT_EQ(Files("in"), std::vector<std::string>{"one/r.pdf"});
}

// A lock records its owner; a lock whose process has ended is undone and its document offered
// again, one of a live process is left alone.
TEST_F(WorkflowRun, ALockLeftByARunThatEndedIsOfferedAgain) {
  Put(kSample, "a.pdf");
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  const std::string owner = WorkflowLockOwnerPath(In("a.lck"));
  EXPECT_NE(qs::test::Slurp(owner).find("pid=" + std::to_string(getpid()) + "\n"),
            std::string::npos);
  // Our own lock is alive: nothing more to take.
  EXPECT_EQ(WorkflowStaleLockReason(In("a.lck"), 24), "");
  AVDocClose(AVAppGetActiveDoc(), true);

  // The owner ends (as qsview would, killed with the document open).
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  std::string record = qs::test::Slurp(owner);
  const std::string mine = "pid=" + std::to_string(getpid());
  record.replace(record.find(mine), mine.size(), "pid=" + std::to_string(child));
  fs::remove(owner);
  folder_.Write("in/.a.lck.owner", record);
  EXPECT_NE(WorkflowStaleLockReason(In("a.lck"), 24).find("no longer runs"), std::string::npos);

  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  EXPECT_EQ(ActivePath(), In("a.lck"));
  EXPECT_TRUE(Mentions(Alerts(), "The lock " + In("a.lck") + " was left behind"));
  EXPECT_TRUE(WorkflowMoveDocument(In("a.lck"), folder_ / "out", In("")));
  EXPECT_FALSE(fs::exists(owner));
  EXPECT_EQ(Files("out"), std::vector<std::string>{"a.pdf"});
}

// Makes the lock's owner record name a process that has ended (as when qsview was killed, or
// crashed, with the document open).
void MakeLockOwnerGone(const std::string& lock) {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string owner = WorkflowLockOwnerPath(lock);
  std::string record = qs::test::Slurp(owner);
  const std::string mine = "pid=" + std::to_string(getpid());
  ASSERT_NE(record.find(mine), std::string::npos) << record;
  record.replace(record.find(mine), mine.size(), "pid=" + std::to_string(child));
  fs::remove(owner);
  std::ofstream(owner, std::ios::binary) << record;
}

// A document whose holder died with it once is offered again; when the next holder dies with
// it too (a document that takes down the program that opens it), it is passed over with that
// reason, left locked, and not offered again, nor reported again in the session.
TEST_F(WorkflowRun, ADocumentWhoseHolderDiedTwiceIsPassedOverNotOfferedAgain) {
  Put(kSample, "a.pdf");
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  AVDocClose(AVAppGetActiveDoc(), true);
  MakeLockOwnerGone(In("a.lck"));
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  EXPECT_EQ(ActivePath(), In("a.lck"));
  EXPECT_TRUE(Mentions(Alerts(), "The lock " + In("a.lck") + " was left behind"));
  AVDocClose(AVAppGetActiveDoc(), true);
  MakeLockOwnerGone(In("a.lck"));
  const std::string reason = WorkflowStaleLockReason(In("a.lck"), 24);
  ASSERT_NE(reason.find("no longer runs"), std::string::npos);

  EXPECT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kNoneLeft);
  EXPECT_EQ(Alerts(),
            std::vector<std::string>{"Passed over in the input folder: " + In("a.pdf") +
                                     " (2 runs that had it open ended without "
                                     "finishing it, the last because " +
                                     reason + "; it stays locked as " + In("a.lck") + ")."});
  EXPECT_EQ(AVAppGetActiveDoc(), nullptr);
  EXPECT_TRUE(fs::exists(In("a.lck")));
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kNoneLeft);
  EXPECT_TRUE(Alerts().empty());
}

// Thousands of items passed over (links named like documents): the alert names the first ten
// and counts the rest; every one is in the log (the error stream, and the diagnostic log when
// it is open).
TEST_F(WorkflowRun, ManyItemsPassedOverAreCountedInTheAlertAndListedInTheLog) {
  Put(kSample, "a.pdf");
  for (int i = 0; i < 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "link%04d.pdf", i);
    fs::create_symlink(In("a.pdf"), In(name));
  }
  const std::string log = folder_ / "debug.log";
  ASSERT_TRUE(OpenDebugLog(log.c_str(), false));
  testing::internal::CaptureStderr();
  const WorkflowOpenResult opened = WorkflowOpenNextDocument(In(""), settings_.SkipFolder);
  const std::string errors = testing::internal::GetCapturedStderr();
  CloseDebugLog(nullptr);
  ASSERT_EQ(opened, WorkflowOpenResult::kOpened);
  const std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  const std::string& alert = alerts[0];
  EXPECT_LT(alert.size(), 2000u);
  EXPECT_EQ(alert.rfind("Passed over in the input folder: " + In("link0000.pdf") + " (", 0), 0u)
      << alert.substr(0, 200);
  EXPECT_NE(alert.find(In("link0009.pdf") + " ("), std::string::npos);
  EXPECT_EQ(alert.find(In("link0010.pdf")), std::string::npos);
  const std::string end = "; and 2,990 more (all 3,000 are listed in the log).";
  EXPECT_EQ(alert.rfind(end), alert.size() - end.size()) << alert.substr(alert.size() - 100);
  for (const std::string& written : {qs::test::Slurp(log), errors}) {
    size_t lines = 0;
    for (size_t at = written.find("Passed over in the input folder: "); at != std::string::npos;
         at = written.find("Passed over in the input folder: ", at + 1))
      ++lines;
    EXPECT_EQ(lines, 3000u);
    EXPECT_NE(written.find(In("link2999.pdf") + " ("), std::string::npos);
  }
}

}  // namespace workflow_run_test
