// The "Review and Redact" workflow with its real steps over a folder of documents: copies of
// the sample document (two of one name in different sub-folders, names with ".lck" in them),
// a damaged one and an encrypted one. The wizard is driven through its buttons; the output is
// checked with qpdf and pdftotext.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <dialogs/AppProfile.h>
#include <dialogs/DlgWorkflow.h>
#include <docmodel/AcrobatDoc.h>
#include <engine/MarkupDictionaryWords.h>
#include <platform/Controls.h>
#include <platform/MessageBox.h>
#include <resources/DialogIds.h>
#include <shell/Preferences.h>
#include <shell/Workflow.h>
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
  // document they worked on) left out unless asked for.
  std::vector<std::string> Files(const std::string& name, bool withLogs = false) const {
    std::vector<std::string> files;
    const fs::path root = folder_ / name;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file() && (withLogs || entry.path().extension() != ".htm"))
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
  EXPECT_FALSE(WorkflowMoveDocument(folder_ / "out/sub/deeper", In("")));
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
  EXPECT_NE(alerts[0].find("It was left in the input folder."), std::string::npos) << alerts[0];
  EXPECT_TRUE(WorkflowMoveDocument(folder_ / "out", In("")));
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), blockedSkip), WorkflowOpenResult::kNoneOpened);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Files("in"), std::vector<std::string>{"0-damaged.pdf"});
  EXPECT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kNoneLeft);
  EXPECT_EQ(Files("skip"), std::vector<std::string>{"0-damaged.pdf"});
}

TEST_F(WorkflowRun, AMarkUpThatFailsIsReportedAndTheWorkflowGoesOn) {
  Put(kSample, "a.pdf");
  ASSERT_EQ(WorkflowOpenNextDocument(In(""), settings_.SkipFolder), WorkflowOpenResult::kOpened);
  EXPECT_TRUE(WorkflowMarkup("No such dictionary"));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Operation did not complete successfully."});
  EXPECT_TRUE(WorkflowMarkup(""));  // no dictionary: nothing to do
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(WorkflowRestoreInputFile(In("a.lck")));
  // Without a document the passes answer no; mark-up has nothing to do.
  EXPECT_FALSE(WorkflowRedact());
  EXPECT_FALSE(WorkflowRemoveMarkup(true, true, true, true));
  EXPECT_TRUE(WorkflowMarkup("Sample names"));
  EXPECT_FALSE(WorkflowMoveDocument(folder_ / "out", In("")));
  EXPECT_TRUE(Alerts().empty());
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

}  // namespace workflow_run_test
