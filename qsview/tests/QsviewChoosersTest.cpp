// qsview with a person at the screen: the desktop's file and folder choosers answered by
// pasting a path and Return (xdotool, under a window manager that gives them the focus), the
// password prompt of a protected document, saving a redacted copy under a new name, and the
// questions a script answers (or fails on) instead of a person. The program runs under a
// private X server (scripts/with-display.sh); without a display or xdotool the tests skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "WindowTestKit.h"

namespace qsview_choosers_test {

using namespace window_test;

// Types the text where the focus is, then Return.
bool TypeAndReturn(const std::string& text) {
  return Xdo("type --delay 15 " + Quote(text)) && Xdo("key Return");
}
// Activates the window and presses the keys until a window titled `title` shows (the window
// may not take keys yet when it has just opened); false after five tries.
bool KeysUntilShown(const std::string& window, const std::string& keys, const std::string& title) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    Xdo("search --name " + Quote(window) + " windowactivate --sync");
    Xdo("key " + keys);
    // A chooser opens slowly under the sanitizers: a key pressed again too soon would open
    // a second one once the first is answered.
    if (Shell("timeout 20 xdotool search --sync --name " + Quote(title)).status == 0) return true;
  }
  return false;
}
// Quits with Ctrl+Q in the window, again until the window is gone; false when it stays, or
// was not there.
bool QuitWith(const std::string& window) {
  if (!WaitForWindow(window)) return false;
  for (int attempt = 0; attempt < 10; ++attempt) {
    Xdo("search --name " + Quote(window) + " windowactivate --sync");
    Xdo("key ctrl+q");
    if (WaitUntilGone(window, 2)) return true;
  }
  return false;
}
// Answers the chooser titled `chooser`: makes it the active window (on a busy machine it may be
// shown before it has the focus, and the keys would go to the window under it), pastes the path
// into its location (Ctrl+L, its text replaced by Ctrl+V), then Return, each step given time.
// The path is pasted, not typed: the location completes a name while it is being typed, and
// under the sanitizers a completion that came late cut a typed path short (the chooser gave
// the folder's name). Under the sanitizers a chooser sometimes takes the keys before it is
// ready for them and stays open; the path is then pasted again. True once the chooser has
// closed.
bool ChoosePath(const std::string& path, const std::string& chooser) {
  // xclip stays behind to hand the text over; its output must not hold the pipe open.
  if (Shell("printf %s " + Quote(path) + " | xclip -selection clipboard >/dev/null 2>&1").status !=
      0)
    return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A chooser that closed late is not typed into again: the keys would go to its owner.
    if (!Xdo("search --name " + Quote(chooser) + " windowactivate --sync") && attempt > 0)
      return WaitUntilGone(chooser, 1);
    usleep(300 * 1000);
    const bool pasted = Xdo("key ctrl+l") && usleep(700 * 1000) == 0 && Xdo("key ctrl+a") &&
                        usleep(200 * 1000) == 0 && Xdo("key ctrl+v");
    usleep(700 * 1000);
    if (pasted && Xdo("key Return") && WaitUntilGone(chooser, 20)) return true;
  }
  return false;
}

// A dialog is all on the screen (1280 x 1024), over the middle of its owner where it fits.
void ExpectCentredOnScreen(const std::string& dialog, const std::string& owner) {
  Place shown, under;
  ASSERT_TRUE(WindowPlace(dialog, shown) && WindowPlace(owner, under)) << dialog;
  EXPECT_GE(shown.x, 0) << dialog;
  EXPECT_GE(shown.y, 0) << dialog;
  EXPECT_LE(shown.x + shown.width, 1280) << dialog;
  EXPECT_LE(shown.y + shown.height, 1024) << dialog;
  EXPECT_NEAR(under.x + under.width / 2, shown.x + shown.width / 2, 40) << dialog;
}
// Opens Extensions > Redacting from the keyboard (by default Alt+X, Return into the submenu)
// and picks the item `downs` rows below the submenu's heading, until a window titled `title`
// shows.
bool PickRedactingItem(const std::string& window, int downs, const std::string& title,
                       const std::string& opening = "alt+x Return") {
  std::string keys = "key --delay 120";
  for (int i = 0; i < downs; ++i) keys += " Down";
  for (int attempt = 0; attempt < 3; ++attempt) {
    Xdo("search --name " + Quote(window) + " windowactivate --sync");
    Xdo("key --delay 700 " + opening);
    usleep(800 * 1000);
    Xdo(keys + " Return");
    if (WaitForWindow(title, 20)) return true;
    Xdo("key Escape Escape");
  }
  return false;
}
class QsviewChoosers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox xclip xprop"))
      GTEST_SKIP() << "xdotool, openbox, xclip or xprop is not installed";
    folder_ = FreshFolder("qsview-choosers");
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // qsview with the user's folders in the test's folder (its settings, its recent files and
  // the desktop's).
  std::string Qsview(const std::string& args) const {
    return "XDG_CONFIG_HOME=" + Quote(Path("config")) + " XDG_DATA_HOME=" + Quote(Path("data")) +
           " " + QsviewCommand(args);
  }
  // Starts qsview in the background; Finish gives its status and output.
  void Start(const std::string& args) {
    // A run the person's input lost its way in ends all the same.
    viewer_ = popen(("timeout 180 env " + Qsview(args) + " 2>&1").c_str(), "r");
    ASSERT_NE(nullptr, viewer_);
  }
  // Reads qsview's output up to a line holding `text` (the document it opened, say); false
  // when qsview ended first.
  bool AwaitOutput(const std::string& text) {
    char line[2048];
    while (viewer_ != nullptr && std::fgets(line, sizeof line, viewer_) != nullptr) {
      output_ += line;
      if (std::string(line).find(text) != std::string::npos) return true;
    }
    return false;
  }
  Outcome Finish() {
    Outcome run;
    run.output = std::move(output_);
    output_.clear();
    if (viewer_ == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, viewer_)) > 0) run.output.append(buffer, n);
    const int status = pclose(viewer_);
    viewer_ = nullptr;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
  int Pictures(const std::string& name) const {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Path(name), error))
      if (entry.path().extension() == ".png") ++count;
    return count;
  }

  fs::path folder_;
  FILE* viewer_ = nullptr;
  std::string output_;  // what qsview printed before Finish
};

// File > Open (Ctrl+O) and Save As (Ctrl+Shift+S), each answered in GTK's chooser by a path
// given in its location and Return; both files are the recent files then, the last first.
TEST_F(QsviewChoosers, TheFileChoosersTakeTypedPaths) {
  fs::copy_file(QS_SAMPLE_PDF, Path("first.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, Path("second.pdf"));
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start(Quote(Path("first.pdf")) + " --screenshots " + Quote(Path("shots")));
  // The window shows at once; the document once it has been read.
  EXPECT_TRUE(AwaitOutput("Opened: " + Path("first.pdf")));
  EXPECT_TRUE(Activate("first.pdf - Quillshade"));
  EXPECT_TRUE(KeysUntilShown("first.pdf - Quillshade", "ctrl+o", "Open Document"));
  EXPECT_TRUE(Activate("Open Document"));
  EXPECT_TRUE(ChoosePath(Path("second.pdf"), "Open Document"));
  EXPECT_TRUE(WaitForWindow("second.pdf - Quillshade"));
  EXPECT_TRUE(Activate("second.pdf - Quillshade"));
  EXPECT_TRUE(KeysUntilShown("second.pdf - Quillshade", "ctrl+shift+s", "Save Document As"));
  EXPECT_TRUE(Activate("Save Document As"));
  EXPECT_TRUE(ChoosePath(Path("copy.pdf"), "Save Document As"));
  EXPECT_TRUE(WaitForWindow("copy.pdf - Quillshade"));
  EXPECT_TRUE(QuitWith("copy.pdf - Quillshade"));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + Path("copy.pdf"))) << run.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path("copy.pdf"))).status);
  EXPECT_EQ(Path("copy.pdf") + "\n" + Path("second.pdf") + "\n" + Path("first.pdf") + "\n",
            ReadFile(Path("config/Quillshade/qsview-recent.txt")));
  // A picture of each chooser as it was shown.
  EXPECT_EQ(2, Pictures("shots"));
}

// The workflow's setup: each "Browse..." opens GTK's folder chooser, answered by pasting the
// folder and Return; the setup keeps the three folders.
TEST_F(QsviewChoosers, TheFolderChooserSetsTheWorkflowFolders) {
  for (const char* name : {"in", "out", "skip"}) fs::create_directories(Path(name));
  fs::copy_file(QS_SAMPLE_PDF, Path("in/first.pdf"));
  const std::string script = Write("setup.txt",
                                   "item KRVN:QuillshadeWorkflow\n"
                                   "choosers on\n"
                                   "answer 3120 3122 3128 OK\n"
                                   "press \"\\\"Review and Redact\\\" Workflow\" 3118\n");
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start("--run " + Quote(script) + " --screenshots " + Quote(Path("shots")));
  const struct {
    const char* name;
    const char* title;
  } folders[] = {{"in", "Select input folder"},
                 {"out", "Select output folder"},
                 {"skip", "folder where to move"}};
  for (const auto& [name, title] : folders) {
    EXPECT_TRUE(WaitForWindow(title)) << name;
    EXPECT_TRUE(Activate(title));
    EXPECT_TRUE(ChoosePath(Path(name), title)) << name;
  }
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  const std::string settings = ReadFile(Path("config/qsplatform/registry.txt"));
  EXPECT_NE(std::string::npos, settings.find("\"InputFolder\"=\"" + Path("in") + "\"")) << settings;
  EXPECT_NE(std::string::npos, settings.find("\"OutputFolder\"=\"" + Path("out") + "\""))
      << settings;
  EXPECT_NE(std::string::npos, settings.find("\"SkipFolder\"=\"" + Path("skip") + "\""))
      << settings;
  EXPECT_EQ(3, Pictures("shots") - 6) << "one picture a chooser besides the steps'";
}

// "Redact Marked Content..." makes a new, untitled copy: Save asks for a name, proposing
// "IN (redacted).pdf" beside the input; Return takes it. The file written is the one named,
// and no value is left in it; the input keeps its text.
TEST_F(QsviewChoosers, ARedactedCopyIsSavedUnderTheNameProposed) {
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  // "Amelia Hartsfield" on the first page.
  const std::string script = Write("redact.txt",
                                   "button \"Draw Redacting Areas\"\n"
                                   "drag 68 258 158 276\n"
                                   "answer OK\n"
                                   "item \"Redact Marked Content\"\n"
                                   "choosers on\n"
                                   "save\n");
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start(Quote(Path("claim.pdf")) + " --run " + Quote(script));
  EXPECT_TRUE(WaitForWindow("Save Document As", 120));
  EXPECT_TRUE(Activate("Save Document As"));
  // A chooser under the sanitizers may have the focus before it takes keys: Return again
  // while it stays.
  EXPECT_TRUE(
      WaitUntil([] { return Xdo("key Return") && WaitUntilGone("Save Document As", 3); }, 20));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  const std::string saved = Path("claim (redacted).pdf");
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + saved + "\n")) << run.output;
  ASSERT_TRUE(fs::exists(saved)) << run.output;
  EXPECT_EQ(0, Shell("qpdf --check " + Quote(saved)).status);
  const Outcome text = Shell("pdftotext " + Quote(saved) + " -");
  EXPECT_EQ(std::string::npos, text.output.find("Amelia")) << text.output;
  EXPECT_NE(std::string::npos, text.output.find("Claim review")) << text.output;
  EXPECT_NE(std::string::npos,
            Shell("pdftotext " + Quote(Path("claim.pdf")) + " -").output.find("Amelia Hartsfield"));
}

// A protected document opened without its password asks for it, again after a wrong one
// (saying so), and opens with the right one.
TEST_F(QsviewChoosers, AProtectedDocumentAsksForItsPassword) {
  ASSERT_EQ(0, Shell("qpdf --encrypt secret owner 256 -- " + Quote(QS_SAMPLE_PDF) + " " +
                     Quote(Path("locked.pdf")))
                   .status);
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start(Quote(Path("locked.pdf")) + " --screenshots " + Quote(Path("shots")));
  EXPECT_TRUE(WaitForWindow("Password Required"));
  EXPECT_TRUE(Activate("Password Required"));
  EXPECT_TRUE(TypeAndReturn("wrong"));
  usleep(1500 * 1000);
  EXPECT_TRUE(WaitForWindow("Password Required"));
  EXPECT_TRUE(TypeAndReturn("secret"));
  usleep(1000 * 1000);
  // The document is open: its page count is in the status line, and Save writes it.
  EXPECT_TRUE(KeysUntilShown("locked.pdf - Quillshade", "ctrl+shift+s", "Save Document As"));
  EXPECT_TRUE(Activate("Save Document As"));
  EXPECT_TRUE(ChoosePath(Path("opened.pdf"), "Save Document As"));
  EXPECT_TRUE(QuitWith(" - Quillshade$"));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_EQ(0, Shell("qpdf --check --password=secret " + Quote(Path("opened.pdf"))).status)
      << run.output;
  // The prompt twice (the second saying the first password was wrong), then the chooser.
  EXPECT_EQ(3, Pictures("shots"));
}

// Closing a document with changes not saved asks to save, discard or keep it; a script
// answers Yes, No or Cancel, and a question it does not answer fails the run.
TEST_F(QsviewChoosers, ClosingAsksToSaveDiscardOrKeepTheChanges) {
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  const std::string redact =
      "button \"Draw Redacting Areas\"\ndrag 68 258 158 276\nanswer OK\n"
      "item \"Redact Marked Content\"\n";
  const struct {
    std::string steps;
    int status;
    const char* says;
    bool written;
  } cases[] = {
      // Yes: the copy is saved under the name the save dialog gives, then closed.
      {"file save " + Path("kept.pdf") + "\nanswer Yes\nitem Close\n", 0, "Saved: ", true},
      // No: the copy goes unsaved; then the input (its area not saved) asks too.
      {"answer No\nitem Close\nanswer No\nitem Close\n", 0, "", false},
      // Cancel keeps the copy open: saving it later asks for a name.
      {"answer Cancel\nitem Close\nfile save " + Path("kept.pdf") + "\nsave\n", 0, "Saved: ", true},
      {"item Close\n", 1, "the script does not answer: Save the changes to", false},
  };
  for (const auto& c : cases) {
    fs::remove(Path("kept.pdf"));
    const std::string script = Write("close.txt", redact + c.steps);
    const Outcome run = Shell(Qsview(Quote(Path("claim.pdf")) + " --run " + Quote(script)));
    EXPECT_EQ(c.status, run.status) << c.steps << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.steps << run.output;
    EXPECT_EQ(c.written, fs::exists(Path("kept.pdf"))) << c.steps << run.output;
    if (c.written) {
      EXPECT_EQ(std::string::npos,
                Shell("pdftotext " + Quote(Path("kept.pdf")) + " -").output.find("Amelia"));
    }
    // The input itself is never written over.
    EXPECT_NE(
        std::string::npos,
        Shell("pdftotext " + Quote(Path("claim.pdf")) + " -").output.find("Amelia Hartsfield"));
  }
}

// A script answers the host's yes/no questions with "answer Yes" or "answer No"; a step
// that cannot run (OK pressed while it is disabled) fails with a reason instead of waiting.
TEST_F(QsviewChoosers, AScriptAnswersQuestionsAndFailsStepsThatCannotRun) {
  const struct {
    const char* script;
    int status;
    const char* says;
  } cases[] = {
      {"answer Yes\nitem KRVN:QuillshadeRemoveAttachments\n", 0,
       "attachments from this document? [answered yes]"},
      {"answer No\nitem KRVN:QuillshadeRemoveAttachments\n", 0,
       "attachments from this document? [answered no]"},
      // A fresh user has no dictionary chosen: OK stays disabled.
      {"answer OK\nitem \"Mark Up Text From Dictionary\"\n", 1,
       "the dialog's button OK is not available now"},
      // OK is none of a question's buttons: never taken for "no".
      {"answer OK\nitem KRVN:QuillshadeRemoveAttachments\n", 1,
       "the question's buttons are Yes, No, not the script's answer OK"},
      // An answer nothing took: the run went otherwise than its script.
      {"answer Yes\nanswer No\nitem KRVN:QuillshadeRemoveAttachments\n", 1,
       "no dialog or question took the script's answer No"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("config"));
    const std::string script = Write("questions.txt", c.script);
    const Outcome run =
        Shell("timeout 60 env " + Qsview(Quote(QS_SAMPLE_PDF) + " --run " + Quote(script)));
    EXPECT_EQ(c.status, run.status) << c.script << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.script << run.output;
  }
}

// Script steps: "Amelia Hartsfield" boxed and redacted (the copy has one redacted page), the
// question before printing answered Yes; then "Print Redacted Pages".
const char* const kRedactedCopy =
    "button \"Draw Redacting Areas\"\ndrag 68 258 158 276\nanswer OK\n"
    "item \"Redact Marked Content\"\nanswer Yes\n";
const char* const kPrintRedactedPages = "item KRVN:QuillshadePrintRedactedPages\n";

// "Print Redacted Pages" in a script: `print FILE.pdf` answers the print dialog (the
// redacted page is printed to that file), `print cancel` cancels it, and one no answer waits for is
// cancelled too, never shown to wait for a person; a print answer no dialog took fails the
// run.
TEST_F(QsviewChoosers, AScriptAnswersOrCancelsThePrintDialog) {
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  const std::string boxed = kRedactedCopy;
  const std::string print = kPrintRedactedPages;
  const struct {
    std::string steps;
    int status;
    const char* says;
    bool printed;
  } cases[] = {
      {boxed + "print " + Path("printed.pdf") + "\n" + print, 0,
       "print them now to a default printer? [answered yes]", true},
      {boxed + "print cancel\n" + print, 0, "[answered yes]", false},
      {boxed + print, 0, "[answered yes]", false},
      {"print " + Path("printed.pdf") + "\n", 1, "no dialog took the script's", false},
  };
  for (const auto& c : cases) {
    fs::remove(Path("printed.pdf"));
    const std::string script = Write("print.txt", c.steps);
    // A print dialog left waiting for a person would hold the run until the timeout.
    const Outcome run =
        Shell("timeout 90 env " + Qsview(Quote(Path("claim.pdf")) + " --run " + Quote(script) +
                                         " --save " + Quote(Path("out.pdf"))));
    EXPECT_EQ(c.status, run.status) << c.steps << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.steps << run.output;
    ASSERT_EQ(c.printed, fs::exists(Path("printed.pdf"))) << c.steps << run.output;
    if (c.printed) {
      EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path("printed.pdf"))).status);
      const Outcome pages = Shell("qpdf --show-npages " + Quote(Path("printed.pdf")));
      EXPECT_EQ("1\n", pages.output);
      const std::string text = Shell("pdftotext " + Quote(Path("printed.pdf")) + " -").output;
      EXPECT_NE(std::string::npos, text.find("Claim review")) << text;
      EXPECT_EQ(std::string::npos, text.find("Amelia")) << text;
    }
  }
}

// With `choosers on` a print dialog no answer waits for is the desktop's, shown to the person
// at the screen; its Cancel (Alt+C) cancels it and the run goes on to its end.
TEST_F(QsviewChoosers, ChoosersOnShowsThePrintDialogToThePerson) {
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  const std::string script =
      Write("print.txt", std::string(kRedactedCopy) + "choosers on\n" + kPrintRedactedPages);
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start(Quote(Path("claim.pdf")) + " --run " + Quote(script) + " --save " + Quote(Path("out.pdf")));
  ASSERT_TRUE(WaitForWindow("^Print$", 60)) << Scene(folder_) << Finish().output;
  EXPECT_TRUE(Activate("^Print$"));
  Xdo("search --name '^Print$' windowactivate --sync");
  EXPECT_TRUE(Xdo("key alt+c"));
  EXPECT_TRUE(WaitUntilGone("^Print$", 20));
  const Outcome run = Finish();
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_TRUE(fs::exists(Path("out.pdf"))) << run.output;
}

// The whole job by a person, from the menus and the pointer alone: File > Open (F10, the
// chooser), the patterns (SSN, phone, e-mail ticked with the keyboard) and the user's
// dictionary of names marked up, the address boxed with the area tool and the real pointer
// under a code picked in its palette, "Redact Marked Content...", File > Save As under a
// typed name, Close, and Open again. The saved file holds none of the values and keeps the
// rest; the document opened again shows the filled boxes.
TEST_F(QsviewChoosers, TheWholeJobRunsFromTheMenusAlone) {
  if (Shell("command -v scrot").status != 0) GTEST_SKIP() << "scrot is not installed";
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  // The user's own dictionary, made before: the names in the sample.
  fs::create_directories(Path("data/Korvane/Quillshade"));
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs",
                Path("data/Korvane/Quillshade/QuillshadeDictLocal.cfs"));
  WindowManager manager;
  ASSERT_TRUE(manager.Ready());
  Start("--screenshots " + Quote(Path("shots")));
  ASSERT_TRUE(WaitForWindow("^Quillshade$"));
  EXPECT_TRUE(Activate("^Quillshade$"));
  // F10 opens File; its first item is Open.
  Xdo("search --name '^Quillshade$' windowactivate --sync");
  EXPECT_TRUE(Xdo("key F10") && usleep(800 * 1000) == 0 && Xdo("key Return") &&
              WaitForWindow("Open Document"));
  EXPECT_TRUE(Activate("Open Document"));
  EXPECT_TRUE(ChoosePath(Path("claim.pdf"), "Open Document"));
  const std::string input = "claim.pdf - Quillshade";
  ASSERT_TRUE(WaitForWindow(input)) << Scene(folder_) << Finish().output;
  EXPECT_TRUE(Activate(input));

  // Mark Up Text Pattern... (the third item): the boxes after the first one are SSN, phone
  // and e-mail; Return on a box presses OK.
  ASSERT_TRUE(PickRedactingItem(input, 3, "Mark Up Text Patterns"));
  EXPECT_TRUE(Activate("Mark Up Text Patterns"));
  ExpectCentredOnScreen("Mark Up Text Patterns", input);
  EXPECT_TRUE(Xdo("key --delay 150 Tab space Tab space Tab space Return"));
  EXPECT_TRUE(WaitUntilGone("Mark Up Text Patterns"));
  // Mark Up Text From Dictionary... (the first): Down picks the dictionary, Return is OK.
  ASSERT_TRUE(PickRedactingItem(input, 1, "Select Redacting Dictionary"));
  EXPECT_TRUE(Activate("Select Redacting Dictionary"));
  ExpectCentredOnScreen("Select Redacting Dictionary", input);
  EXPECT_TRUE(Xdo("key --delay 300 Down Return"));
  EXPECT_TRUE(WaitUntilGone("Select Redacting Dictionary"));

  // Draw Redacting Areas... (the second): the palette's code list (Tab, Return) gives
  // (b)(6), the sixth code; the palette is dragged aside by its title, then the address
  // line is boxed. The page's corner is 187, 119 pixels into the window.
  const std::string palette = "Redacting Tool - Exemption Codes";
  ASSERT_TRUE(PickRedactingItem(input, 2, palette));
  EXPECT_TRUE(Activate(palette));
  EXPECT_TRUE(Xdo("key --delay 300 Tab Return") &&
              Xdo("key --delay 150 Down Down Down Down Down Return"));
  usleep(500 * 1000);
  Place tool, view;
  // The palette is dragged until it is out of the page's way (a slow window manager may
  // not have placed it yet when first pressed).
  for (int attempt = 0;; ++attempt) {
    usleep(1000 * 1000);
    ASSERT_TRUE(WindowPlace(palette, tool));
    if (tool.x >= 800 || attempt == 3) break;
    Xdo("mousemove " + std::to_string(tool.x + 100) + " " + std::to_string(tool.y + 15) +
        " mousedown 1 sleep 0.2 mousemove 600 500 sleep 0.2 mousemove 960 660 sleep 0.2 mouseup 1");
  }
  EXPECT_GE(tool.x, 800);
  usleep(1000 * 1000);
  // Home brings the page back to where it opened, should a key meant for a dialog that was
  // not yet focused have scrolled it (a busy machine maps dialogs late).
  Xdo("search --name " + Quote("^" + input + "$") + " windowactivate --sync");
  usleep(300 * 1000);
  EXPECT_TRUE(Xdo("key Home"));
  usleep(1000 * 1000);
  ASSERT_TRUE(WindowPlace(input, view));
  const int left = view.x + 187, top = view.y + 119;
  EXPECT_TRUE(Xdo("mousemove " + std::to_string(left + 66) + " " + std::to_string(top + 179) +
                  " mousedown 1 sleep 0.1 mousemove " + std::to_string(left + 150) + " " +
                  std::to_string(top + 188) + " sleep 0.1 mousemove " + std::to_string(left + 238) +
                  " " + std::to_string(top + 197) + " sleep 0.1 mouseup 1"));
  usleep(1000 * 1000);

  // Redact Marked Content... (the tenth), reached along the bar: F10 opens File, Right goes
  // on to Edit, View and Extensions. Return on the page range is OK; the copy is new.
  ASSERT_TRUE(PickRedactingItem(input, 10, "Redact Document", "F10 Right Right Right Return"));
  EXPECT_TRUE(Activate("Redact Document"));
  ExpectCentredOnScreen("Redact Document", input);
  EXPECT_TRUE(Xdo("key Return"));
  const std::string copy = "claim Redacted1 - Quillshade";
  ASSERT_TRUE(WaitForWindow(copy, 120));
  EXPECT_TRUE(Activate(copy));
  // File > Save As (Alt+F, the third item), a typed name.
  Xdo("search --name " + Quote(copy) + " windowactivate --sync");
  EXPECT_TRUE(Xdo("key alt+f") && usleep(800 * 1000) == 0 &&
              Xdo("key --delay 120 Down Down Return") && WaitForWindow("Save Document As"));
  EXPECT_TRUE(Activate("Save Document As"));
  EXPECT_TRUE(ChoosePath(Path("claim-public.pdf"), "Save Document As"));
  const std::string saved = "claim-public.pdf - Quillshade";
  ASSERT_TRUE(WaitForWindow(saved)) << Scene(folder_);
  EXPECT_TRUE(Activate(saved));
  // Close (Ctrl+W), then File > Open again.
  Xdo("search --name " + Quote(saved) + " windowactivate --sync");
  EXPECT_TRUE(Xdo("key ctrl+w") && WaitUntilGone(saved, 20));
  EXPECT_TRUE(KeysUntilShown(input, "ctrl+o", "Open Document"));
  EXPECT_TRUE(Activate("Open Document"));
  EXPECT_TRUE(ChoosePath(Path("claim-public.pdf"), "Open Document"));
  ASSERT_TRUE(WaitForWindow(saved));
  ASSERT_TRUE(WindowPlace(saved, view));
  // The page is drawn once a picture of the screen shows the address line's box.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const long pixel =
            Shell("scrot -o " + Quote(Path("reopened.png"))).status == 0
                ? PixelOf(Path("reopened.png"), view.x + 187 + 120, view.y + 119 + 188)
                : -1;
        return pixel >= 0 && pixel != 0xffffff;
      },
      20));
  // Quitting asks about the input's marks, never saved: No.
  Xdo("search --name " + Quote(saved) + " windowactivate --sync");
  Xdo("key ctrl+q");
  if (WaitForWindow("^Quillshade$", 10)) {
    EXPECT_TRUE(Activate("^Quillshade$"));
    Xdo("key alt+n");
  }
  EXPECT_TRUE(WaitUntilGone(" - Quillshade$", 20));
  const Outcome run = Finish();
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + Path("claim-public.pdf") + "\n"))
      << run.output;

  EXPECT_EQ(0, Shell("qpdf --check " + Quote(Path("claim-public.pdf"))).status);
  const std::string text = Shell("pdftotext " + Quote(Path("claim-public.pdf")) + " -").output;
  for (const char* value :
       {"219-09-9999", "(415) 555-0142", "415.555.0199", "jordan.whitcombe@example.org",
        "312-555-0187", "amelia.hartsfield@northgate.example.com", "Jordan Whitcombe",
        "Amelia Hartsfield", "Marcus Okonkwo", "Lena Vasquez", "1420 Larkspur"})
    EXPECT_EQ(std::string::npos, text.find(value)) << value << "\n" << text;
  for (const char* kept : {"Claim review: Northgate Mutual", "Springfield, IL 62704",
                           "Date of loss: March 14, 2023", "Dear reviewer"})
    EXPECT_NE(std::string::npos, text.find(kept)) << kept << "\n" << text;
  // The input keeps its values.
  EXPECT_NE(std::string::npos,
            Shell("pdftotext " + Quote(Path("claim.pdf")) + " -").output.find("219-09-9999"));
  // Opened again, the boxes are on the page: the address line and the SSN are filled grey
  // where their text was white paper.
  for (const auto& [x, y] : {std::pair{120, 188}, std::pair{220, 116}}) {
    const long pixel = PixelOf(Path("reopened.png"), view.x + 187 + x, view.y + 119 + y);
    EXPECT_NE(0xffffff, pixel) << x << "," << y;
    EXPECT_LT(pixel & 0xff, 0xf0) << x << "," << y;
  }
  // One picture a chooser: open, save as, open again.
  EXPECT_EQ(3, Pictures("shots"));
}

}  // namespace qsview_choosers_test
