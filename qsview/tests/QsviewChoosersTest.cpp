// qsview with a person at the screen: the desktop's file and folder choosers answered by
// pasting a path and Return (xdotool, under a window manager that gives them the focus), the
// password prompt of a protected document, saving a redacted copy under a new name, and the
// questions a script answers (or fails on) instead of a person. The program runs under a
// private X server (scripts/with-display.sh); without a display or xdotool the tests skip.
#include <cairo.h>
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

namespace qsview_choosers_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs a command through the shell; its exit status and what it printed (both streams).
Outcome RunCommand(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// xdotool, given at most 20 seconds (a window that never comes fails the step, not the run).
bool Xdo(const std::string& arguments) {
  return RunCommand("timeout 20 xdotool " + arguments).status == 0;
}
// A window that comes after a slow step (a redaction under the sanitizers) gets `seconds`.
// xdotool's search gives up when a window it looks at is destroyed meanwhile (the progress
// windows of a redaction come and go quickly): it is asked again until the time is up.
bool WaitForWindow(const std::string& title, int seconds = 45) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    const int status = RunCommand("timeout " + std::to_string(left) +
                                  " xdotool search --sync --name " + Quoted(title))
                           .status;
    if (status == 0) return true;
    if (status == 124) return false;
    usleep(200 * 1000);
  }
}
// Types the text where the focus is, then Return.
bool TypeAndReturn(const std::string& text) {
  return Xdo("type --delay 15 " + Quoted(text)) && Xdo("key Return");
}
// Activates the window and presses the keys until a window titled `title` shows (the window
// may not take keys yet when it has just opened); false after five tries.
bool KeysUntilShown(const std::string& window, const std::string& keys, const std::string& title) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    Xdo("search --name " + Quoted(window) + " windowactivate --sync");
    Xdo("key " + keys);
    // A chooser opens slowly under the sanitizers: a key pressed again too soon would open
    // a second one once the first is answered.
    if (RunCommand("timeout 20 xdotool search --sync --name " + Quoted(title)).status == 0)
      return true;
  }
  return false;
}
// Quits with Ctrl+Q in the window, again until the window is gone; false when it stays, or
// was not there.
bool QuitWith(const std::string& window) {
  if (!WaitForWindow(window)) return false;
  for (int attempt = 0; attempt < 10; ++attempt) {
    Xdo("search --name " + Quoted(window) + " windowactivate --sync");
    Xdo("key ctrl+q");
    usleep(1500 * 1000);
    if (RunCommand("xdotool search --name " + Quoted(window)).status != 0) return true;
  }
  return false;
}
// True once no window titled `title` is left (a dialog closed by its OK).
bool WaitUntilGone(const std::string& title, int seconds = 120) {
  for (int tenth = 0; tenth < seconds * 10; ++tenth) {
    if (RunCommand("xdotool search --name " + Quoted(title)).status != 0) return true;
    usleep(100 * 1000);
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
  if (RunCommand("printf %s " + Quoted(path) + " | xclip -selection clipboard >/dev/null 2>&1")
          .status != 0)
    return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // A chooser that closed late is not typed into again: the keys would go to its owner.
    if (!Xdo("search --name " + Quoted(chooser) + " windowactivate --sync") && attempt > 0)
      return WaitUntilGone(chooser, 1);
    usleep(300 * 1000);
    const bool pasted = Xdo("key ctrl+l") && usleep(700 * 1000) == 0 && Xdo("key ctrl+a") &&
                        usleep(200 * 1000) == 0 && Xdo("key ctrl+v");
    usleep(700 * 1000);
    if (pasted && Xdo("key Return") && WaitUntilGone(chooser, 20)) return true;
  }
  return false;
}

// What a failed wait leaves to look at: the names of the windows shown and the files in
// `folder`.
std::string Scene(const fs::path& folder) {
  std::string scene =
      "windows:\n" +
      RunCommand(
          "xdotool search --onlyvisible --name . 2>/dev/null | xargs -r -n1 xdotool "
          "getwindowname 2>/dev/null")
          .output +
      "files:\n";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    scene += entry.path().filename().string() + "\n";
  return scene;
}

// A window's place on the screen: its top-left corner and its size; false when it is not
// there.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};
bool WindowPlace(const std::string& title, Place& place) {
  const Outcome where = RunCommand("xdotool search --onlyvisible --name " + Quoted(title) +
                                   " | head -1 | xargs -r xdotool getwindowgeometry --shell");
  const auto value = [&](const std::string& key, int& out) {
    const std::size_t at = where.output.find("\n" + key + "=");
    if (at == std::string::npos) return false;
    out = std::atoi(where.output.c_str() + at + key.size() + 2);
    return true;
  };
  return where.status == 0 && value("X", place.x) && value("Y", place.y) &&
         value("WIDTH", place.width) && value("HEIGHT", place.height);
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
    Xdo("search --name " + Quoted(window) + " windowactivate --sync");
    Xdo("key --delay 700 " + opening);
    usleep(800 * 1000);
    Xdo(keys + " Return");
    if (WaitForWindow(title, 20)) return true;
    Xdo("key Escape Escape");
  }
  return false;
}
// The colour of a pixel of a PNG (0xRRGGBB), or -1.
long PixelOf(const std::string& png, int x, int y) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  long pixel = -1;
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_INVALID && x >= 0 && y >= 0 &&
      x < cairo_image_surface_get_width(image) && y < cairo_image_surface_get_height(image)) {
    cairo_surface_flush(image);
    const unsigned char* row =
        cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    pixel = static_cast<long>(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffffu);
  }
  cairo_surface_destroy(image);
  return pixel;
}

// openbox on the test's X server, so that each chooser and prompt gets the keyboard's focus
// as it opens; ended when the test ends.
class WindowManager {
 public:
  WindowManager() {
    pid_ = fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("openbox", "openbox", static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(500 * 1000);
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  pid_t pid_ = -1;
};

class QsviewChoosers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (RunCommand("command -v xdotool && command -v openbox && command -v xclip").status != 0)
      GTEST_SKIP() << "xdotool, openbox or xclip is not installed";
    folder_ = fs::temp_directory_path() /
              ("qsview-choosers-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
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
    // Pages at their real size at 72 dpi: a pixel of the page is a point, as scripts count.
    return "XDG_CONFIG_HOME=" + Quoted(Path("config")) + " XDG_DATA_HOME=" + Quoted(Path("data")) +
           " " + Quoted(QS_QSVIEW_PATH) + " --zoom 100 --resolution 72 " + args;
  }
  // Starts qsview in the background; Finish gives its status and output.
  void Start(const std::string& args) {
    // A run the person's input lost its way in ends all the same.
    viewer_ = popen(("timeout 180 env " + Qsview(args) + " 2>&1").c_str(), "r");
    ASSERT_NE(nullptr, viewer_);
  }
  Outcome Finish() {
    Outcome run;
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
};

// File > Open (Ctrl+O) and Save As (Ctrl+Shift+S), each answered in GTK's chooser by a path
// given in its location and Return; both files are the recent files then, the last first.
TEST_F(QsviewChoosers, TheFileChoosersTakeTypedPaths) {
  fs::copy_file(QS_SAMPLE_PDF, Path("first.pdf"));
  fs::copy_file(QS_SAMPLE_PDF, Path("second.pdf"));
  WindowManager manager;
  Start(Quoted(Path("first.pdf")) + " --screenshots " + Quoted(Path("shots")));
  EXPECT_TRUE(WaitForWindow("first.pdf - Quillshade"));
  usleep(500 * 1000);
  EXPECT_TRUE(KeysUntilShown("first.pdf - Quillshade", "ctrl+o", "Open Document"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("second.pdf"), "Open Document"));
  EXPECT_TRUE(WaitForWindow("second.pdf - Quillshade"));
  usleep(300 * 1000);
  EXPECT_TRUE(KeysUntilShown("second.pdf - Quillshade", "ctrl+shift+s", "Save Document As"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("copy.pdf"), "Save Document As"));
  EXPECT_TRUE(WaitForWindow("copy.pdf - Quillshade"));
  EXPECT_TRUE(QuitWith("copy.pdf - Quillshade"));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + Path("copy.pdf"))) << run.output;
  EXPECT_EQ(0, RunCommand("qpdf --check " + Quoted(Path("copy.pdf"))).status);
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
  Start("--run " + Quoted(script) + " --screenshots " + Quoted(Path("shots")));
  const struct {
    const char* name;
    const char* title;
  } folders[] = {{"in", "Select input folder"},
                 {"out", "Select output folder"},
                 {"skip", "folder where to move"}};
  for (const auto& [name, title] : folders) {
    EXPECT_TRUE(WaitForWindow(title)) << name;
    usleep(1500 * 1000);
    EXPECT_TRUE(ChoosePath(Path(name), title)) << name;
    usleep(1500 * 1000);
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
  Start(Quoted(Path("claim.pdf")) + " --run " + Quoted(script));
  EXPECT_TRUE(WaitForWindow("Save Document As", 120));
  usleep(1500 * 1000);
  EXPECT_TRUE(Xdo("key Return"));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  const std::string saved = Path("claim (redacted).pdf");
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + saved + "\n")) << run.output;
  ASSERT_TRUE(fs::exists(saved)) << run.output;
  EXPECT_EQ(0, RunCommand("qpdf --check " + Quoted(saved)).status);
  const Outcome text = RunCommand("pdftotext " + Quoted(saved) + " -");
  EXPECT_EQ(std::string::npos, text.output.find("Amelia")) << text.output;
  EXPECT_NE(std::string::npos, text.output.find("Claim review")) << text.output;
  EXPECT_NE(
      std::string::npos,
      RunCommand("pdftotext " + Quoted(Path("claim.pdf")) + " -").output.find("Amelia Hartsfield"));
}

// A protected document opened without its password asks for it, again after a wrong one
// (saying so), and opens with the right one.
TEST_F(QsviewChoosers, AProtectedDocumentAsksForItsPassword) {
  ASSERT_EQ(0, RunCommand("qpdf --encrypt secret owner 256 -- " + Quoted(QS_SAMPLE_PDF) + " " +
                          Quoted(Path("locked.pdf")))
                   .status);
  WindowManager manager;
  Start(Quoted(Path("locked.pdf")) + " --screenshots " + Quoted(Path("shots")));
  EXPECT_TRUE(WaitForWindow("Password Required"));
  usleep(1500 * 1000);
  EXPECT_TRUE(TypeAndReturn("wrong"));
  usleep(1500 * 1000);
  EXPECT_TRUE(WaitForWindow("Password Required"));
  EXPECT_TRUE(TypeAndReturn("secret"));
  usleep(1000 * 1000);
  // The document is open: its page count is in the status line, and Save writes it.
  EXPECT_TRUE(KeysUntilShown("locked.pdf - Quillshade", "ctrl+shift+s", "Save Document As"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("opened.pdf"), "Save Document As"));
  EXPECT_TRUE(QuitWith(" - Quillshade$"));
  const Outcome run = Finish();
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_EQ(0, RunCommand("qpdf --check --password=secret " + Quoted(Path("opened.pdf"))).status)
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
    const Outcome run = RunCommand(Qsview(Quoted(Path("claim.pdf")) + " --run " + Quoted(script)));
    EXPECT_EQ(c.status, run.status) << c.steps << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.steps << run.output;
    EXPECT_EQ(c.written, fs::exists(Path("kept.pdf"))) << c.steps << run.output;
    if (c.written) {
      EXPECT_EQ(std::string::npos,
                RunCommand("pdftotext " + Quoted(Path("kept.pdf")) + " -").output.find("Amelia"));
    }
    // The input itself is never written over.
    EXPECT_NE(std::string::npos, RunCommand("pdftotext " + Quoted(Path("claim.pdf")) + " -")
                                     .output.find("Amelia Hartsfield"));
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
        RunCommand("timeout 60 env " + Qsview(Quoted(QS_SAMPLE_PDF) + " --run " + Quoted(script)));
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
    const Outcome run = RunCommand("timeout 90 env " +
                                   Qsview(Quoted(Path("claim.pdf")) + " --run " + Quoted(script) +
                                          " --save " + Quoted(Path("out.pdf"))));
    EXPECT_EQ(c.status, run.status) << c.steps << run.output;
    EXPECT_NE(std::string::npos, run.output.find(c.says)) << c.steps << run.output;
    ASSERT_EQ(c.printed, fs::exists(Path("printed.pdf"))) << c.steps << run.output;
    if (c.printed) {
      EXPECT_EQ(0, RunCommand("qpdf --check " + Quoted(Path("printed.pdf"))).status);
      const Outcome pages = RunCommand("qpdf --show-npages " + Quoted(Path("printed.pdf")));
      EXPECT_EQ("1\n", pages.output);
      const std::string text = RunCommand("pdftotext " + Quoted(Path("printed.pdf")) + " -").output;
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
  Start(Quoted(Path("claim.pdf")) + " --run " + Quoted(script) + " --save " +
        Quoted(Path("out.pdf")));
  ASSERT_TRUE(WaitForWindow("^Print$", 60)) << Scene(folder_) << Finish().output;
  usleep(1500 * 1000);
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
  if (RunCommand("command -v scrot").status != 0) GTEST_SKIP() << "scrot is not installed";
  fs::copy_file(QS_SAMPLE_PDF, Path("claim.pdf"));
  // The user's own dictionary, made before: the names in the sample.
  fs::create_directories(Path("data/Korvane/Quillshade"));
  fs::copy_file(std::string(QS_SOURCE_DIR) + "/resources/sample/sample-dictionary.cfs",
                Path("data/Korvane/Quillshade/QuillshadeDictLocal.cfs"));
  WindowManager manager;
  Start("--screenshots " + Quoted(Path("shots")));
  ASSERT_TRUE(WaitForWindow("^Quillshade$"));
  usleep(500 * 1000);
  // F10 opens File; its first item is Open.
  Xdo("search --name '^Quillshade$' windowactivate --sync");
  EXPECT_TRUE(Xdo("key F10") && usleep(800 * 1000) == 0 && Xdo("key Return") &&
              WaitForWindow("Open Document"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("claim.pdf"), "Open Document"));
  const std::string input = "claim.pdf - Quillshade";
  ASSERT_TRUE(WaitForWindow(input)) << Scene(folder_) << Finish().output;
  usleep(1000 * 1000);

  // Mark Up Text Pattern... (the third item): the boxes after the first one are SSN, phone
  // and e-mail; Return on a box presses OK.
  ASSERT_TRUE(PickRedactingItem(input, 3, "Mark Up Text Patterns"));
  usleep(1500 * 1000);
  ExpectCentredOnScreen("Mark Up Text Patterns", input);
  EXPECT_TRUE(Xdo("key --delay 150 Tab space Tab space Tab space Return"));
  EXPECT_TRUE(WaitUntilGone("Mark Up Text Patterns"));
  // Mark Up Text From Dictionary... (the first): Down picks the dictionary, Return is OK.
  ASSERT_TRUE(PickRedactingItem(input, 1, "Select Redacting Dictionary"));
  usleep(1500 * 1000);
  ExpectCentredOnScreen("Select Redacting Dictionary", input);
  EXPECT_TRUE(Xdo("key --delay 300 Down Return"));
  EXPECT_TRUE(WaitUntilGone("Select Redacting Dictionary"));

  // Draw Redacting Areas... (the second): the palette's code list (Tab, Return) gives
  // (b)(6), the sixth code; the palette is dragged aside by its title, then the address
  // line is boxed. The page's corner is 187, 119 pixels into the window.
  const std::string palette = "Redacting Tool - Exemption Codes";
  ASSERT_TRUE(PickRedactingItem(input, 2, palette));
  usleep(1500 * 1000);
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
  Xdo("search --name " + Quoted("^" + input + "$") + " windowactivate --sync");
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
  usleep(1500 * 1000);
  ExpectCentredOnScreen("Redact Document", input);
  EXPECT_TRUE(Xdo("key Return"));
  const std::string copy = "claim Redacted1 - Quillshade";
  ASSERT_TRUE(WaitForWindow(copy, 120));
  usleep(1000 * 1000);
  // File > Save As (Alt+F, the third item), a typed name.
  Xdo("search --name " + Quoted(copy) + " windowactivate --sync");
  EXPECT_TRUE(Xdo("key alt+f") && usleep(800 * 1000) == 0 &&
              Xdo("key --delay 120 Down Down Return") && WaitForWindow("Save Document As"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("claim-public.pdf"), "Save Document As"));
  const std::string saved = "claim-public.pdf - Quillshade";
  ASSERT_TRUE(WaitForWindow(saved)) << Scene(folder_);
  usleep(500 * 1000);
  // Close (Ctrl+W), then File > Open again.
  Xdo("search --name " + Quoted(saved) + " windowactivate --sync");
  EXPECT_TRUE(Xdo("key ctrl+w") && WaitUntilGone(saved, 20));
  EXPECT_TRUE(KeysUntilShown(input, "ctrl+o", "Open Document"));
  usleep(1500 * 1000);
  EXPECT_TRUE(ChoosePath(Path("claim-public.pdf"), "Open Document"));
  ASSERT_TRUE(WaitForWindow(saved));
  usleep(1500 * 1000);
  ASSERT_TRUE(WindowPlace(saved, view));
  ASSERT_EQ(0, RunCommand("scrot -o " + Quoted(Path("reopened.png"))).status);
  // Quitting asks about the input's marks, never saved: No.
  Xdo("search --name " + Quoted(saved) + " windowactivate --sync");
  Xdo("key ctrl+q");
  if (WaitForWindow("^Quillshade$", 10)) {
    usleep(800 * 1000);
    Xdo("key alt+n");
  }
  EXPECT_TRUE(WaitUntilGone(" - Quillshade$", 20));
  const Outcome run = Finish();
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_NE(std::string::npos, run.output.find("Saved: " + Path("claim-public.pdf") + "\n"))
      << run.output;

  EXPECT_EQ(0, RunCommand("qpdf --check " + Quoted(Path("claim-public.pdf"))).status);
  const std::string text =
      RunCommand("pdftotext " + Quoted(Path("claim-public.pdf")) + " -").output;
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
            RunCommand("pdftotext " + Quoted(Path("claim.pdf")) + " -").output.find("219-09-9999"));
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
