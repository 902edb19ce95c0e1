// qshost batch --configure with a person at the screen: the command's options dialog is shown
// by the real qshost under a window manager and worked with real keys (xdotool). OK writes the
// options into the settings file, which a batch run then reads: the sample's text is checked
// with pdftotext. Escape and the window's close button leave the file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <testsupport/TestFiles.h>

#include "ScreenTestKit.h"

namespace batch_configure_screen_test {

namespace fs = std::filesystem;
using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::Slurp;
using qs::test::TempFolder;
using qs::test::screen::OpenboxRunning;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Waits until the window titled `title` is shown and has the keyboard (the window manager
// gives it the focus); false when that does not come within 30 seconds.
bool WaitForFocus(const std::string& title) {
  int status = -1;
  const std::string window = Trimmed(RunCommand(
      "timeout 30 xdotool search --sync --onlyvisible --name " + Quote("^" + title + "$"), status,
      false));
  if (status != 0 || window.empty()) return false;
  for (int i = 0; i < 300; ++i) {
    if (Trimmed(RunCommand("xdotool getwindowfocus", status, false)) == window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A picture of the screen for whoever looks, in $QS_SHOTS_DIR when it is set.
void KeepScreen(const std::string& name) {
  const char* folder = std::getenv("QS_SHOTS_DIR");
  if (folder == nullptr) return;
  int status = -1;
  RunCommand(
      "/usr/bin/python3 -c 'import sys; from PIL import ImageGrab; "
      "ImageGrab.grab().save(sys.argv[1])' " +
          Quote(std::string(folder) + "/" + name + ".png"),
      status);
}

// Settings with a pattern of their own and a key qshost does not use: the dialog shows the
// pattern chosen, and both stay in the file.
constexpr const char* kSettings =
    "QSCAB 1\n"
    "\"Kept\" = int 7\n"
    "\"Settings\" = cab {\n"
    "  \"PatternMatchingSettings\" = cab {\n"
    "    \"MarkupEmails\" = bool true\n"
    "  }\n"
    "}\n"
    "END\n";
// The same file as another program rewrites it while the dialog is open: what it adds stays.
constexpr const char* kSettingsRewritten =
    "QSCAB 1\n"
    "\"Kept\" = int 7\n"
    "\"Later\" = text \"added meanwhile\"\n"
    "\"Settings\" = cab {\n"
    "  \"PatternMatchingSettings\" = cab {\n"
    "    \"MarkupEmails\" = bool true\n"
    "  }\n"
    "}\n"
    "END\n";

// The person ticks the first pattern of "Mark Up Text Patterns" (Social Security numbers: Tab
// from the first check box, Space) and closes the dialog with OK (Return), Escape or the close
// button; OK writes the options, which a run of the command and "Redact Document" then takes:
// the SSN ticked and the e-mail addresses the file chose are gone from the text, the phone
// numbers nobody chose stay.
TEST(BatchConfigureScreen, TheOptionsChosenInTheDialogReachTheRunOnlyWhenAccepted) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  int status = -1;
  RunCommand("command -v xdotool && command -v openbox && command -v xprop && command -v pdftotext",
             status);
  if (status != 0) GTEST_SKIP() << "xdotool, openbox, xprop or pdftotext is not installed";
  OpenboxRunning manager;
  ASSERT_TRUE(manager.Ready()) << "openbox did not start";
  const std::string sample = std::string(QS_SOURCE_DIR) + "/resources/sample/sample.pdf";
  const struct {
    const char* name;
    const char* closing;  // the keys that close the dialog
    int status;
  } cases[] = {
      {"ok", "Return", 0},
      {"escape", "Escape", 1},
      {"close-button", "alt+F4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const std::string settings = temp.Write("options.qsf", kSettings);
    const std::string user = "XDG_DATA_HOME=" + Quote(temp / "data") +
                             " XDG_CONFIG_HOME=" + Quote(temp / "config") + " ";
    FILE* shown =
        popen((user + Quote(QS_QSHOST_PATH) +
               " batch --configure 'Mark Up Text Patterns' --settings " + Quote(settings) + " 2>&1")
                  .c_str(),
              "r");
    ASSERT_NE(shown, nullptr);
    const bool focused = WaitForFocus("Mark Up Text Patterns");
    EXPECT_TRUE(focused) << "the dialog was not shown with the focus";
    if (focused) {
      temp.Write("options.qsf", kSettingsRewritten);
      RunCommand("xdotool key --delay 150 Tab space", status);
      KeepScreen(std::string("configure-") + c.name);
      RunCommand(std::string("xdotool key ") + c.closing, status);
    } else {
      RunCommand("xdotool search --name 'Mark Up Text Patterns' windowclose", status);
    }
    std::string output;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, shown)) > 0;) output.append(buffer, n);
    const int ended = pclose(shown);
    ASSERT_TRUE(WIFEXITED(ended)) << output;
    EXPECT_EQ(WEXITSTATUS(ended), c.status) << output;
    const std::string written = Slurp(settings);
    if (c.status != 0) {
      EXPECT_NE(output.find("cancelled; " + settings + " was not changed"), std::string::npos)
          << output;
      EXPECT_EQ(written, kSettingsRewritten);
    } else {
      EXPECT_NE(output.find("options written to " + settings), std::string::npos) << output;
      // The file's own group and the pattern it chose stay beside the one ticked.
      EXPECT_NE(written.find("\"Kept\" = int 7\n"), std::string::npos) << written;
      EXPECT_NE(written.find("\"Later\" = text \"added meanwhile\"\n"), std::string::npos)
          << written;
      EXPECT_NE(written.find("\"MarkupEmails\" = bool true"), std::string::npos) << written;
      EXPECT_NE(written.find("\"MarkupSSN\" = bool true"), std::string::npos) << written;
      EXPECT_NE(written.find("\"MarkupPhones\" = bool false"), std::string::npos) << written;
    }
    for (const auto& entry : fs::directory_iterator(temp.Path()))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();

    // The run reads the file as it now is.
    const std::string output_pdf = temp / "out.pdf";
    const std::string run = RunCommand(
        "cd " + Quote(temp.Path()) + " && " + user + Quote(QS_QSHOST_PATH) +
            " batch --command 'Mark Up Text Patterns' --command 'Redact Document' --settings " +
            Quote(settings) + " --output " + Quote(output_pdf) + " " + Quote(sample),
        status);
    ASSERT_EQ(status, 0) << run;
    EXPECT_TRUE(qs::test::PassesQpdfCheck(output_pdf));
    const std::string text = RunCommand("pdftotext " + Quote(output_pdf) + " -", status, false);
    ASSERT_EQ(status, 0);
    ASSERT_NE(text.find("Claimant"), std::string::npos) << text;
    EXPECT_EQ(text.find("jordan.whitcombe@example.org"), std::string::npos) << text;
    EXPECT_NE(text.find("(415) 555-0142"), std::string::npos) << text;
    EXPECT_EQ(text.find("219-09-9999") == std::string::npos, c.status == 0) << text;
  }
}

}  // namespace batch_configure_screen_test
