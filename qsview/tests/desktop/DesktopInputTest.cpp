// What a person does at the desktop, with real X input: xdotool clicks and types into the
// dialogs that qshost and qsview show, xclip stands for another program on the clipboard.
// Each scenario is a small shell script run under the test's private X server (with a window
// manager, so that the windows take the keyboard focus as on a desktop); the outcome is read
// from what the program printed and the files it wrote. Without a display, xdotool or
// openbox the tests skip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace desktop_input_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunShell(const std::string& command) {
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

class DesktopInput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    for (const char* tool : {"xdotool", "openbox", "scrot"})
      if (RunShell(std::string("command -v ") + tool).status != 0)
        GTEST_SKIP() << tool << " is not installed";
    folder_ = fs::temp_directory_path() /
              ("qs-desktop-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    const char* shots = std::getenv("QS_SHOTS_DIR");
    shots_ = shots != nullptr ? fs::path(shots) : folder_ / "shots";
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }

  // Runs `body` (bash) with the per-user folders in the test's folder, a window manager
  // running, and these names: $QSHOST, $QSVIEW, $SAMPLE, $DIR (the test's folder), $SHOTS,
  // and the function `shot NAME` (a PNG of the screen into $SHOTS).
  Outcome Scenario(const std::string& body) {
    const fs::path script = folder_ / "scenario.sh";
    std::ofstream(script) << "set -u\n"
                          << "export XDG_DATA_HOME=" << Quoted((folder_ / "data").string())
                          << " XDG_CONFIG_HOME=" << Quoted((folder_ / "config").string())
                          << " HOME=" << Quoted(folder_.string()) << "\n"
                          << "QSHOST=" << Quoted(QS_QSHOST_PATH) << "\n"
                          << "QSVIEW=" << Quoted(QS_QSVIEW_PATH) << "\n"
                          << "SAMPLE=" << Quoted(QS_SAMPLE_PDF) << "\n"
                          << "DIR=" << Quoted(folder_.string()) << "\n"
                          << "SHOTS=" << Quoted(shots_.string()) << "\n"
                          << "shot() { scrot -o \"$SHOTS/$1.png\"; }\n"
                          << "openbox >/dev/null 2>&1 & wm=$!\n"
                          << "trap 'kill $wm 2>/dev/null' EXIT\n"
                          << "sleep 0.5\n"
                          << body << "\n";
    return RunShell("timeout 120 bash " + Quoted(script.string()));
  }

  fs::path folder_;
  fs::path shots_;
};

// The dictionary list shows nothing selected while the model holds no selection, and the
// person's click on a row, or an arrow key, selects it there: OK is enabled and closes the
// dialog.
TEST_F(DesktopInput, AClickOrAnArrowKeySelectsTheDictionaryAndEnablesOK) {
  for (const std::string pick :
       {"xdotool mousemove $((X+100)) $((Y+128)) click 1", "xdotool key Down"}) {
    const Outcome run = Scenario(
        "\"$QSHOST\" dialog MARKUP_SETTINGS --doc \"$SAMPLE\" --screen --screenshot "
        "\"$SHOTS/dictionary-first.png\" >\"$DIR/out.txt\" 2>&1 & app=$!\n"
        "w=$(xdotool search --sync --name 'Select Redacting Dictionary' | head -1)\n"
        "sleep 1\n"
        "eval $(xdotool getwindowgeometry --shell $w)\n"
        "xdotool windowactivate --sync $w; sleep 0.3\n" +
        pick +
        "\nsleep 0.5; shot dictionary-picked\n"
        "xdotool mousemove $((X+340)) $((Y+414)) click 1\n"
        "for i in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done\n"
        "kill $app 2>/dev/null; wait $app; echo status $?\n"
        "cat \"$DIR/out.txt\"\n");
    EXPECT_NE(std::string::npos, run.output.find("Result: closed with OK")) << pick << "\n"
                                                                            << run.output;
    EXPECT_NE(std::string::npos, run.output.find("status 0")) << pick << "\n" << run.output;
  }
}

}  // namespace desktop_input_test
