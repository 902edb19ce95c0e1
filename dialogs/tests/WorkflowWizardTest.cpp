// The "Review and Redact" wizard over step callbacks of the test's own, its setup dialog and
// the settings it keeps in the profile: which step each button leads to, what each step
// shows, and that a failed move keeps the document in its step.
#include <dialogs/AppProfile.h>
#include <dialogs/DlgWorkflow.h>
#include <dialogs/DlgWorkflowSetup.h>
#include <host/HostCalls.h>
#include <host/HostTestHooks.h>
#include <platform/MessageBox.h>
#include <resources/DialogIds.h>

#include "ExemptionCodesTestSupport.h"

namespace workflow_wizard_test {

using qs::test::Click;
using qs::test::Enabled;
using qs::test::Text;

// The profile and the folders in a temporary home; the wizard's documents are copies of the
// sample document opened as host windows.
class WorkflowWizard : public qs::test::CodesTest {
 protected:
  // The base fixture goes first because folder_ comes from it. The settings are filled in memory
  // only; nothing reaches the profile until Open saves them, so a test can still change settings_
  // before that. Clearing the recorded alerts and message boxes keeps those of an earlier test out
  // of this one's checks.
  void SetUp() override {
    CodesTest::SetUp();
    for (const char* name : {"in", "out", "skip"})
      std::filesystem::create_directories(folder_ / name);
    settings_.InputFolder = folder_ / "in";
    settings_.OutputFolder = folder_ / "out";
    settings_.SkipFolder = folder_ / "skip";
    qs::host::ClearRecordedAlerts();
    qs::platform::ResetMessageBoxes();
  }
  // The wizard goes first because destroying it may call restore, and that callback captures this
  // fixture and writes to log_. The documents and the temporary home must still exist at that
  // moment.
  void TearDown() override {
    wizard_.reset();
    CloseAllDocuments();
    CodesTest::TearDown();
  }
  // Closes whichever document is active until the host reports none; the true argument closes
  // without saving.
  static void CloseAllDocuments() {
    while (AVDoc doc = AVAppGetActiveDoc()) AVDocClose(doc, true);
  }
  // A copy of the sample document in the input folder, opened as the active window.
  void OpenDocument(const std::string& name) {
    const std::string path = folder_ / ("in/" + name);
    std::filesystem::copy_file(std::string(QS_SOURCE_DIR) + "/resources/sample/sample.pdf", path,
                               std::filesystem::copy_options::overwrite_existing);
    // The host path is needed just for the opening call and is released right after it.
    ASPathName pathName = ASFileSysCreatePathName(
        ASGetDefaultFileSys(), ASAtomFromString("Cstring"), path.c_str(), nullptr);
    PDDoc doc = PDDocOpen(pathName, ASGetDefaultFileSys(), nullptr, true);
    ASFileSysReleasePath(ASGetDefaultFileSys(), pathName);
    AVDocOpenFromPDDoc(doc, nullptr);
    // Gives back the reference taken by PDDocOpen; from here on the window keeps the document
    // open.
    PDDocRelease(doc);
  }
  // The wizard over the profile's settings, with callbacks that log what they are asked.
  void Open() {
    // The wizard is handed no settings object, so it sees the test's choices through the profile.
    // Settings must therefore be saved before it is made, and changes to settings_ after Open do
    // not reach it by this route. The callbacks are in place before Create for the same reason of
    // order: the window never exists without them.
    ASSERT_TRUE(settings_.Save());
    wizard_ = std::make_unique<CDlgWorkflow>();
    WorkflowCallbacks& calls = wizard_->m_callbacks;
    calls.openNext = [this](const CString& input, const CString& skip) {
      log_.push_back("open " + Relative(input) + " " + Relative(skip));
      // Answers are taken from the front of opens_, one per call, and an exhausted list answers
      // kNoneLeft. With {kOpened, kNoneOpened} the first call opens doc1.pdf, the second answers
      // kNoneOpened and a third would answer kNoneLeft.
      const WorkflowOpenResult result = opens_.empty() ? WorkflowOpenResult::kNoneLeft : opens_[0];
      if (!opens_.empty()) opens_.erase(opens_.begin());
      // A real window is opened for kOpened alone, since the wizard takes its document from the
      // active window. The counter is raised before use, so the names run doc1.pdf, doc2.pdf and
      // so on.
      if (result == WorkflowOpenResult::kOpened)
        OpenDocument("doc" + std::to_string(++opened_) + ".pdf");
      return result;
    };
    calls.redact = [this](const CString& lock) {
      log_.push_back("redact " + Relative(lock));
      return redactResult_;
    };
    // Logs the request and gives the scripted answer without touching the file, so the document
    // stays in the input folder on disk even after a move that "succeeded".
    calls.moveToOutput = [this](const CString& lock, const CString& folder, const CString& input) {
      log_.push_back("output " + Relative(lock) + " " + Relative(folder) + " " + Relative(input));
      return moveResult_;
    };
    calls.moveToSkip = [this](const CString& lock, const CString& folder, const CString& input) {
      log_.push_back("skip " + Relative(lock) + " " + Relative(folder) + " " + Relative(input));
      return moveResult_;
    };
    calls.markup = [this](const CString& lock, const CString& dictionary) {
      log_.push_back("markup " + Relative(lock) + " " + dictionary);
      return true;
    };
    calls.removeMarkup = [this](const CString& lock, bool h, bool c, bool u, bool r) {
      // Four fixed positions, a letter for a flag that is set and a dash for one that is not:
      // highlight and underline alone give "H-U-".
      log_.push_back("remove " + Relative(lock) + " " + (h ? "H" : "-") + (c ? "C" : "-") +
                     (u ? "U" : "-") + (r ? "R" : "-"));
      return true;
    };
    calls.restore = [this](const CString& lock) {
      log_.push_back("restore " + Relative(lock));
      return restoreResult_;
    };
    calls.selectTool = [this] { log_.push_back("tool"); };
    ASSERT_TRUE(wizard_->Create());
  }
  // Cuts the temporary home off a path so that expected logs do not depend on where it lies:
  // home/in/doc1.pdf becomes in/doc1.pdf. A path outside it, or an empty one, comes back
  // unchanged.
  std::string Relative(const CString& path) const {
    const std::string base = folder_.Path() + "/";
    return path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path;
  }
  HWND Window() const { return wizard_->GetSafeHwnd(); }
  void Next() { Click(Window(), IDC_WORKFLOW_NEXT); }
  std::string Title() const { return Text(Window(), IDC_WORKFLOW_TITLE); }
  // Hands over the log and leaves it empty, so a check covers just the calls made since the
  // previous take.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  // Like TakeLog, reading empties the record, so a second call returns only alerts raised in
  // between.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const auto& alert : qs::host::RecordedAlerts()) texts.push_back(alert.text);
    qs::host::ClearRecordedAlerts();
    return texts;
  }

  WorkflowSettings settings_;
  std::unique_ptr<CDlgWorkflow> wizard_;
  // The scripted answers of openNext, used up from the front.
  std::vector<WorkflowOpenResult> opens_;
  std::vector<std::string> log_;
  int opened_ = 0;
  // The three results are read when a callback runs, not when Open installs it, so a test can
  // change them halfway through a run.
  bool redactResult_ = true;
  bool moveResult_ = true;
  bool restoreResult_ = true;
};

// Saves and reloads the settings, looks at raw profile entries, and then changes one thing at a
// time in a valid set to see what IsValid makes of it.
TEST_F(WorkflowWizard, SettingsKeepEveryFieldInTheProfileAndAreValidOnlyWithTheirFolders) {
  WorkflowSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded, WorkflowSettings());  // nothing stored: the defaults
  EXPECT_TRUE(loaded.AutoSetTool);

  WorkflowSettings stored = settings_;
  stored.PerformMarkup = true;
  stored.Dictionary = "Names";
  stored.RemoveMarkup = stored.RemoveCrossoutAfter = stored.RemoveRectangleAfter = true;
  stored.AutoSetTool = false;
  stored.AutoShowComments = true;
  ASSERT_TRUE(stored.Save());
  loaded.Load();
  EXPECT_EQ(loaded, stored);
  // The default of -1 cannot be mistaken for a stored value, so a missing entry fails here instead
  // of passing as 0 or 1.
  EXPECT_EQ(GetAppProfileInt(kWorkflowProfileSection, "RemoveCrossoutAfter", -1), 1);
  EXPECT_EQ(GetAppProfileInt(kWorkflowProfileSection, "AutoSetTool", -1), 0);
  EXPECT_EQ(GetAppProfileString(kWorkflowProfileSection, "SkipFolder", ""), folder_ / "skip");

  // Something that exists but is not a folder, for the case that tells the two apart.
  const std::string file = folder_.Write("a-file", "x");
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing; the path of the file is passed
    // as an argument instead.
    void (*change)(WorkflowSettings&, const std::string& file);
    bool valid;
  } cases[] = {
      {"three folders", [](WorkflowSettings&, const std::string&) {}, true},
      {"no input folder", [](WorkflowSettings& s, const std::string&) { s.InputFolder.clear(); },
       false},
      {"missing output folder",
       [](WorkflowSettings& s, const std::string&) { s.OutputFolder += "/none"; }, false},
      {"skip folder is a file", [](WorkflowSettings& s, const std::string& f) { s.SkipFolder = f; },
       false},
      {"mark-up without a dictionary",
       [](WorkflowSettings& s, const std::string&) { s.PerformMarkup = true; }, false},
      // Folders inside each other: the same documents would come back each round.
      {"output folder is the input folder",
       [](WorkflowSettings& s, const std::string&) { s.OutputFolder = s.InputFolder + "/"; },
       false},
      {"output folder inside the input folder",
       [](WorkflowSettings& s, const std::string&) {
         // The nested folder is really created. Without it the settings would be refused for a
         // missing folder and the nesting would go untested.
         std::filesystem::create_directories(s.InputFolder + "/done");
         s.OutputFolder = s.InputFolder + "/done";
       },
       false},
      {"input folder inside the skip folder",
       [](WorkflowSettings& s, const std::string&) {
         std::filesystem::create_directories(s.SkipFolder + "/in");
         s.InputFolder = s.SkipFolder + "/in";
       },
       false},
      {"skip folder inside the input folder through a link",
       [](WorkflowSettings& s, const std::string&) {
         std::filesystem::create_directories(s.InputFolder + "/later");
         std::error_code ignored;
         // The link lies beside the output folder, as out-later, but leads to in/later. Comparing
         // the path texts would find no nesting; the folders have to be resolved first.
         std::filesystem::create_directory_symlink(s.InputFolder + "/later",
                                                   s.OutputFolder + "-later", ignored);
         s.SkipFolder = s.OutputFolder + "-later";
       },
       false},
      {"output and skip folders the same",
       [](WorkflowSettings& s, const std::string&) { s.SkipFolder = s.OutputFolder; }, true},
      {"mark-up with a dictionary",
       [](WorkflowSettings& s, const std::string&) {
         s.PerformMarkup = true;
         s.Dictionary = "D";
       },
       true},
  };
  for (const auto& c : cases) {
    // Changes go to a fresh copy, so they do not add up from case to case; directories made by
    // earlier cases do remain on disk.
    WorkflowSettings s = settings_;
    c.change(s, file);
    EXPECT_EQ(s.IsValid(), c.valid) << c.what;
  }
}

// Walks two documents through the wizard, the first to the output folder and the second to the
// skip folder, and then ends the run with nothing left to open.
TEST_F(WorkflowWizard, TheMainButtonTakesEachDocumentThroughTheSteps) {
  settings_.PerformMarkup = true;
  settings_.Dictionary = "Names";
  settings_.RemoveMarkup = true;
  // Two of the four kinds of mark-up are chosen, which is why the walk expects "H-U-" from the
  // remove callback.
  settings_.RemoveHighlightAfter = settings_.RemoveUnderlineAfter = true;
  opens_ = {WorkflowOpenResult::kOpened, WorkflowOpenResult::kOpened,
            WorkflowOpenResult::kNoneLeft};
  Open();
  EXPECT_EQ(wizard_->GetStep(), 0);
  EXPECT_EQ(Title(), "Redacting Workflow");
  EXPECT_EQ(Text(Window(), IDC_WORKFLOW_NEXT), "Start Workflow >>");
  EXPECT_NE(Text(Window(), IDC_WORKFLOW_MESSAGE).find("Click \u201CSetup\u2026\u201D button"),
            std::string::npos);
  EXPECT_TRUE(Enabled(Window(), IDC_WORKFLOW_NEXT));
  EXPECT_FALSE(Enabled(Window(), IDC_SKIP_FILE));

  const struct {
    int step;
    const char* title;
    const char* button;
    bool skip;
    // The callbacks expected from one click, in order: the tool is selected after opening and
    // before the mark-up, and mark-up is removed after redacting.
    std::vector<std::string> calls;
  } walk[] = {
      {1,
       "Review Redacting Markup",
       "Perform Redacting >>",
       true,
       {"open in skip", "tool", "markup in/doc1.pdf Names"}},
      {2, "Review Results", "Done >>", true, {"redact in/doc1.pdf", "remove in/doc1.pdf H-U-"}},
      {4, "Continue Processing?", "Next Document >>", false, {"output in/doc1.pdf out in"}},
      {1,
       "Review Redacting Markup",
       "Perform Redacting >>",
       true,
       {"open in skip", "tool", "markup in/doc2.pdf Names"}},
  };
  // One click per row. The first three rows carry doc1 from step 1 through 2 to 4, where Done has
  // already moved it; the fourth opens doc2 and is back in step 1.
  for (const auto& w : walk) {
    Next();
    EXPECT_EQ(wizard_->GetStep(), w.step) << w.title;
    EXPECT_EQ(Title(), w.title);
    EXPECT_EQ(Text(Window(), IDC_WORKFLOW_NEXT), w.button);
    EXPECT_EQ(Enabled(Window(), IDC_SKIP_FILE), w.skip) << w.title;
    EXPECT_EQ(TakeLog(), w.calls) << w.title;
  }
  // The document in the workflow is the window the callback opened; the move forgot it.
  EXPECT_EQ(Relative(wizard_->GetCurrentFile()), "in/doc2.pdf");
  EXPECT_TRUE(wizard_->IsRedactingAllowed());
  EXPECT_EQ(Text(Window(), IDC_WARNING_TEXT), "");

  // Skipping from step 1 leads to the same step 4 as Done does, without any redaction of doc2.
  Click(Window(), IDC_SKIP_FILE);
  EXPECT_EQ(wizard_->GetStep(), 4);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"skip in/doc2.pdf skip in"});
  EXPECT_EQ(wizard_->GetCurrentFile(), "");

  // The third scripted answer, kNoneLeft, ends the run as completed.
  Next();
  EXPECT_EQ(wizard_->GetStep(), 5);
  EXPECT_EQ(Title(), "Processing Completed");
  EXPECT_EQ(Text(Window(), IDC_WORKFLOW_NEXT), "Done");
  // In step 5 the main button puts the wizard back to step 0 and hides it.
  Next();
  EXPECT_EQ(wizard_->GetStep(), 0);
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_TRUE(IsWindow(Window()));  // hidden, not destroyed
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(WorkflowWizard,
       AFailedMoveKeepsTheDocumentInItsStepAndTheRunNeverEndsCompletedWithFilesLeft) {
  // kNoneOpened, unlike kNoneLeft, makes the run end as stopped and not as completed.
  opens_ = {WorkflowOpenResult::kOpened, WorkflowOpenResult::kNoneOpened};
  Open();
  Next();
  Next();
  ASSERT_EQ(wizard_->GetStep(), 2);
  // Drops the calls of opening and redacting, so the later check sees the two move attempts alone.
  TakeLog();
  moveResult_ = false;
  Next();
  EXPECT_EQ(wizard_->GetStep(), 2);
  EXPECT_EQ(Relative(wizard_->GetCurrentFile()), "in/doc1.pdf");
  EXPECT_EQ(Alerts(),
            std::vector<std::string>{"Can't move document into the output folder. Please "
                                     "verify that input document is not write-protected."});
  // Skip goes through moveToSkip, which shares moveResult_, so it fails too but with a message of
  // its own.
  Click(Window(), IDC_SKIP_FILE);
  EXPECT_EQ(wizard_->GetStep(), 2);
  EXPECT_EQ(Alerts(),
            std::vector<std::string>{"Can't move document into a \"Skip\" folder. Please "
                                     "verify that input document is not write-protected."});
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"output in/doc1.pdf out in", "skip in/doc1.pdf skip in"}));

  moveResult_ = true;
  // The step and the file were kept, so the same button simply tries the move again.
  Next();
  EXPECT_EQ(wizard_->GetStep(), 4);
  Next();
  EXPECT_EQ(wizard_->GetStep(), 5);
  EXPECT_EQ(Title(), "Processing Stopped");
  EXPECT_NE(Text(Window(), IDC_WORKFLOW_MESSAGE).find("has not been completed"), std::string::npos);
}

// A refused redaction keeps the document in step 1 with a warning; Done is never reached, so
// the document never goes to the output folder, and Skip stays open to it.
TEST_F(WorkflowWizard, ARefusedRedactionKeepsTheDocumentOutOfTheOutputFolder) {
  opens_ = {WorkflowOpenResult::kOpened, WorkflowOpenResult::kNoneLeft};
  Open();
  Next();
  TakeLog();
  redactResult_ = false;
  Next();
  EXPECT_EQ(wizard_->GetStep(), 1);
  // rfind with position 0 can match only at the start, so this tests that the warning begins with
  // these words.
  EXPECT_EQ(Text(Window(), IDC_WARNING_TEXT).rfind("Redaction failed", 0), 0u);
  EXPECT_EQ(Text(Window(), IDC_WORKFLOW_NEXT), "Perform Redacting >>");
  EXPECT_TRUE(Enabled(Window(), IDC_SKIP_FILE));
  // A second click asks for the redaction again, hence two equal entries in the log and no output
  // entry.
  Next();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"redact in/doc1.pdf", "redact in/doc1.pdf"}));
  // Redacted at last: the warning goes and Done moves it.
  redactResult_ = true;
  Next();
  EXPECT_EQ(wizard_->GetStep(), 2);
  EXPECT_EQ(Text(Window(), IDC_WARNING_TEXT), "");
  Next();
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"redact in/doc1.pdf", "output in/doc1.pdf out in"}));
  EXPECT_EQ(wizard_->GetStep(), 4);
}

// Cancels twice: first with a lock that can be removed, then with one that cannot, where the
// wizard must go on remembering the file.
TEST_F(WorkflowWizard, CancelUndoesTheLockAndSaysWhenItCannot) {
  opens_ = {WorkflowOpenResult::kOpened, WorkflowOpenResult::kOpened};
  Open();
  Next();
  TakeLog();
  Click(Window(), IDCANCEL);
  EXPECT_EQ(wizard_->GetStep(), 0);
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"restore in/doc1.pdf"});
  EXPECT_EQ(wizard_->GetCurrentFile(), "");
  EXPECT_TRUE(qs::platform::TakeMessageBoxes().empty());

  // A lock that stays is shown with the end of its path.
  ShowWindow(Window(), SW_SHOW);
  // Opens doc2.pdf, the second scripted answer, which becomes the active window and so the
  // wizard's document.
  Next();
  restoreResult_ = false;
  Click(Window(), IDCANCEL);
  const auto boxes = qs::platform::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The expected text is built with the same shortening function because the length of the
  // temporary path varies.
  EXPECT_EQ(boxes[0].text, "Cannot remove lock from input file: " +
                               ShortenPathForMessage(wizard_->GetCurrentFile()) + ".");
  EXPECT_EQ(Relative(wizard_->GetCurrentFile()), "in/doc2.pdf");
  // Destroying the window tries again.
  restoreResult_ = true;
  // Removes the entries of opening and of the failed restore, so what follows can only come from
  // the destruction.
  TakeLog();
  wizard_.reset();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"restore in/doc2.pdf"});
}

TEST_F(WorkflowWizard, InvalidSettingsOrADocumentThatForbidsRedactingHoldTheMainButton) {
  // An empty output folder makes the settings invalid, and the wizard then opens with its main
  // button disabled.
  settings_.OutputFolder.clear();
  Open();
  EXPECT_FALSE(Enabled(Window(), IDC_WORKFLOW_NEXT));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});

  // No active document answers no permission: the warning shows and only Skip goes on.
  wizard_.reset();
  settings_.OutputFolder = folder_ / "out";
  settings_.PerformMarkup = true;
  settings_.Dictionary = "Names";
  Open();
  // Replaces the fixture's callback with one that claims success but opens no window and logs
  // nothing. That leaves no active document, and it is also why the log checked below has no
  // "open" entry.
  wizard_->m_callbacks.openNext = [](const CString&, const CString&) {
    return WorkflowOpenResult::kOpened;
  };
  Next();
  EXPECT_EQ(wizard_->GetStep(), 1);
  EXPECT_FALSE(wizard_->IsRedactingAllowed());
  EXPECT_EQ(Text(Window(), IDC_WARNING_TEXT),
            "WARNING: Document access permissions do not allow redacting");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(Window(), IDC_WARNING_ICON)));
  EXPECT_FALSE(Enabled(Window(), IDC_WORKFLOW_NEXT));
  EXPECT_TRUE(Enabled(Window(), IDC_SKIP_FILE));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"tool"});  // no mark-up
  // Leaving the step by Skip clears both the warning text and its icon.
  Click(Window(), IDC_SKIP_FILE);
  EXPECT_EQ(wizard_->GetStep(), 4);
  EXPECT_EQ(Text(Window(), IDC_WARNING_TEXT), "");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Window(), IDC_WARNING_ICON)));
}

TEST(WorkflowMessages, LongPathsShowTheirLastFiftyCharacters) {
  const std::string fifty(50, 'x');
  const struct {
    std::string path;
    std::string shown;
  } cases[] = {
      {"", ""},
      {fifty, fifty},
      {"0123456789" + fifty, "..." + fifty},
      // Characters, not bytes.
      {"\u00e9\u00e9" + fifty.substr(2) + "\u00e9", "...\u00e9" + fifty.substr(2) + "\u00e9"},
  };
  // Fifty characters are shown whole. Sixty become three dots and the last fifty. The accented
  // case has 51 characters in 54 bytes, so exactly one character, the first, is dropped; counting
  // bytes would cut more.
  for (const auto& c : cases) EXPECT_EQ(ShortenPathForMessage(c.path), c.shown) << c.path;
}

// The setup dialog lists the dictionaries of the file and checks its answers before OK.
class WorkflowSetup : public WorkflowWizard {
 protected:
  // Writes a dictionary file that has gaps: NumGroups is 4, but Dict1 does not exist and Dict2 has
  // no Name. The first and last names differ in case alone.
  void SetUp() override {
    WorkflowWizard::SetUp();
    // Three dictionary entries, the second missing, the third without a name.
    ASCab file = ASCabNew();
    ASCabPutInt(file, "NumGroups", 4);
    ASCab first = ASCabNew();
    CabPutString("Name", first, "Names");
    ASCabPutCab(file, "Dict0", first);
    ASCab third = ASCabNew();
    ASCabPutInt(third, "Other", 1);
    ASCabPutCab(file, "Dict2", third);
    ASCab fourth = ASCabNew();
    CabPutString("Name", fourth, "names");
    ASCabPutCab(file, "Dict3", fourth);
    dictionaries_ = folder_ / "dict.cfs";
    ASSERT_TRUE(CabSaveToFileA(dictionaries_.c_str(), file));
    // Destroys the nested cabinets as well, since they belong to the outer one once put into it.
    ASCabDestroy(file);
  }
  // Runs the dialog over the settings with the steps; its answer.
  INT_PTR Run(WorkflowSettings& settings, std::function<void(HWND)> step) {
    qs::test::DialogSteps steps;
    // The step is queued before DoModal because that call does not return until the dialog ends.
    // The step itself therefore has to close the dialog with OK or Cancel.
    steps.Then(std::move(step));
    CDlgWorkflowSetup setup;
    setup.m_strDictionaryFile = dictionaries_;
    setup.m_settings = settings;
    const INT_PTR answer = setup.DoModal();
    // The answers are copied back on OK alone; after Cancel the caller still has what it passed
    // in.
    if (answer == IDOK) settings = setup.m_settings;
    return answer;
  }
  std::string dictionaries_;
};

TEST_F(WorkflowSetup, ListsTheDictionariesAndSelectsTheExactName) {
  WorkflowSettings settings = settings_;
  settings.Dictionary = "names";
  settings.RemoveMarkup = true;
  settings.RemoveUnderlineAfter = true;
  const INT_PTR answer = Run(settings, [&](HWND dialog) {
    // Four groups give three items: the missing one is left out and the nameless one appears as
    // "Default".
    EXPECT_EQ(qs::test::Items(GetDlgItem(dialog, IDC_WORKFLOW_DICTIONARY), true),
              (std::vector<std::string>{"Names", "Default", "names"}));
    // Index 2 is "names". A search that ignored case would stop at "Names", index 0.
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_WORKFLOW_DICTIONARY), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(dialog, IDC_INPUT_FOLDER), folder_ / "in");
    // The list is disabled while mark-up on opening is off, although a dictionary is stored and
    // selected.
    EXPECT_FALSE(Enabled(dialog, IDC_WORKFLOW_DICTIONARY));
    EXPECT_TRUE(Enabled(dialog, IDC_WORKFLOW_REMOVE_CROSSOUT));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_WORKFLOW_REMOVE_UNDERLINE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_AUTO_SET_TOOL), BST_CHECKED);
    Click(dialog, IDC_REMOVE_MARKUP);
    EXPECT_FALSE(Enabled(dialog, IDC_WORKFLOW_REMOVE_CROSSOUT));
    Click(dialog, IDC_MARKUP_ON_OPENING);
    EXPECT_TRUE(Enabled(dialog, IDC_WORKFLOW_DICTIONARY));
    // A folder chosen replaces the old one.
    std::filesystem::create_directories(folder_ / "other");
    // The folder dialog's answer is scripted before the click, because the click runs that dialog
    // to its end.
    qs::platform::ScriptCommonDialog(
        qs::platform::CommonDialogKind::kFolder,
        qs::platform::CommonDialogAnswer{qs::platform::Utf8ToUtf16(folder_ / "other"), {}});
    Click(dialog, IDC_BROWSE_OUTPUT);
    EXPECT_EQ(Text(dialog, IDC_OUTPUT_FOLDER), folder_ / "other");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(settings.PerformMarkup);
  EXPECT_EQ(settings.Dictionary, "names");
  EXPECT_FALSE(settings.RemoveMarkup);
  // Switching mark-up removal off disables its check boxes but does not clear them, so the earlier
  // choice is kept.
  EXPECT_TRUE(settings.RemoveUnderlineAfter);
  EXPECT_EQ(settings.OutputFolder, folder_ / "other");
  const auto asked = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Select output folder:");
}

// Presses OK with one answer missing or wrong, expects a single message and an open dialog, and
// then leaves by Cancel.
TEST_F(WorkflowSetup, OkStaysOpenUntilTheAnswersAreComplete) {
  const struct {
    const char* what;
    void (*change)(WorkflowSettings&);
    bool checkMarkup;
    const char* message;
  } cases[] = {
      {"mark-up without a dictionary", [](WorkflowSettings&) {}, true,
       "Please select a dictionary to use for redacting markup."},
      {"no input folder", [](WorkflowSettings& s) { s.InputFolder.clear(); }, false,
       "Please select an input folder."},
      {"no output folder", [](WorkflowSettings& s) { s.OutputFolder.clear(); }, false,
       "Please select an output folder."},
      {"no skip folder", [](WorkflowSettings& s) { s.SkipFolder.clear(); }, false,
       "Please select a \"Skip\" folder to place files for later processing."},
      {"output folder inside the input folder",
       [](WorkflowSettings& s) {
         // The folder must exist, so that the message is about the nesting and not about a missing
         // folder.
         std::filesystem::create_directories(s.InputFolder + "/out");
         s.OutputFolder = s.InputFolder + "/out";
       },
       false, "The output folder must not be the input folder or lie inside it."},
  };
  for (const auto& c : cases) {
    WorkflowSettings settings = settings_;
    c.change(settings);
    const WorkflowSettings before = settings;
    // Empties the record so that the count below covers this case alone.
    qs::platform::TakeMessageBoxes();
    const INT_PTR answer = Run(settings, [&](HWND dialog) {
      if (c.checkMarkup) Click(dialog, IDC_MARKUP_ON_OPENING);
      Click(dialog, IDOK);
      EXPECT_TRUE(IsWindowVisible(dialog)) << c.what;
      // OK was refused, so Cancel is what ends the modal loop and lets Run return.
      Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL) << c.what;
    EXPECT_EQ(settings, before) << c.what;
    const auto boxes = qs::platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, c.message);
  }
}

// The folder fields take a typed path as well as a chosen one, checked alike: a folder that
// exists is taken; one that does not is named in a message, and the dialog stays open with
// the settings as they were.
TEST_F(WorkflowSetup, TypedFoldersAreTakenAndAMissingOneIsRefused) {
  std::filesystem::create_directories(folder_ / "typed");
  const struct {
    int field;
    std::string typed;
    bool taken;
  } cases[] = {
      {IDC_OUTPUT_FOLDER, "  " + std::string(folder_ / "typed") + " ", true},
      {IDC_SKIP_FOLDER, folder_ / "missing", false},
      {IDC_INPUT_FOLDER, folder_ / "in/.../x", false},
  };
  for (const auto& c : cases) {
    WorkflowSettings settings = settings_;
    qs::platform::TakeMessageBoxes();
    const INT_PTR answer = Run(settings, [&](HWND dialog) {
      // Enters the path as a user would, without the Browse button.
      qs::platform::UserSetText(GetDlgItem(dialog, c.field),
                                qs::platform::Utf8ToUtf16(c.typed).c_str());
      Click(dialog, IDOK);
      // For a folder that is taken, OK has already closed the dialog and there is nothing left to
      // press. A refused one leaves the focus in its field, ready for correction.
      if (!c.taken) {
        EXPECT_TRUE(IsWindowVisible(dialog)) << c.typed;
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.field)) << c.typed;
        Click(dialog, IDCANCEL);
      }
    });
    const auto boxes = qs::platform::TakeMessageBoxes();
    if (c.taken) {
      EXPECT_EQ(answer, IDOK);
      // The path was typed with two spaces before it and one after; the stored folder has none of
      // them.
      EXPECT_EQ(settings.OutputFolder, folder_ / "typed");
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(answer, IDCANCEL) << c.typed;
      EXPECT_EQ(settings, settings_) << c.typed;
      ASSERT_EQ(boxes.size(), 1u) << c.typed;
      // The message quotes the path as typed, so the user can tell which of the three folders is
      // meant.
      EXPECT_NE(boxes[0].text.find("\"" + c.typed + "\" does not exist"), std::string::npos)
          << boxes[0].text;
    }
  }
}

}  // namespace workflow_wizard_test
