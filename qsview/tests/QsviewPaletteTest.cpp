// The area tool's code palette beside the page, with a person's keys and pointer (xdotool)
// under a window manager: the page keeps the keyboard while the palette is open, the palette
// takes it when clicked and hands it back on Escape. The program runs under a private X server
// (scripts/with-display.sh); without a display, xdotool or openbox the test skips.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "WindowTestKit.h"

namespace qsview_palette_test {

using namespace window_test;

constexpr const char* kPalette = "Redacting Tool - Exemption Codes";
constexpr const char* kWindow = "sample.pdf - Quillshade";

class QsviewPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    if (!HaveTools("xdotool openbox xprop"))
      GTEST_SKIP() << "xdotool, openbox or xprop is not installed";
    folder_ = FreshFolder("qsview-palette");
    manager_.emplace();
    ASSERT_TRUE(manager_->Ready());
  }
  void TearDown() override {
    if (viewer_ != nullptr) pclose(viewer_);
    manager_.reset();
    if (!HasFailure() && !folder_.empty()) fs::remove_all(folder_);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // Starts qsview on the sample running `script`, its settings in the test's folder.
  void StartViewer(const std::string& script) {
    viewer_ = popen(
        ("XDG_DATA_HOME=" + Quote(Path("data")) + " XDG_CONFIG_HOME=" + Quote(Path("config")) +
         " timeout 180 " + Quote(QS_QSVIEW_PATH) + " --zoom 100 --resolution 72 " +
         Quote(QS_SAMPLE_PDF) + " --run " + Quote(script) + " --save " + Quote(Path("out.pdf")) +
         " --screenshots " + Quote(Path("shots")) + " 2>&1")
            .c_str(),
        "r");
    ASSERT_NE(nullptr, viewer_);
  }
  // Reads the viewer's output up to a line holding `text`; false when the viewer ended first.
  bool AwaitViewerLine(const std::string& text) {
    char line[1024];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) {
      output_ += line;
      if (std::string(line).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Waits for the viewer to end, its output read; true when it ended well.
  bool FinishViewer() {
    char line[1024];
    while (std::fgets(line, sizeof line, viewer_) != nullptr) output_ += line;
    const int status = pclose(viewer_);
    viewer_ = nullptr;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Waits (30 s at most) until the script has written `count` pictures: a step the script
  // awaits has ended once its picture is there.
  bool AwaitShots(int count) const {
    for (int tenth = 0; tenth < 300; ++tenth) {
      std::error_code error;
      int shots = 0;
      for (const auto& entry : fs::directory_iterator(Path("shots"), error)) {
        (void)entry;
        ++shots;
      }
      if (shots >= count) return true;
      usleep(100 * 1000);
    }
    return false;
  }

  fs::path folder_;
  std::optional<WindowManager> manager_;
  FILE* viewer_ = nullptr;
  std::string output_;
};

// With "Draw Redacting Areas" chosen the palette opens beside the page without the keyboard:
// Page Down moves the page. A click in the palette gives it the keyboard; Escape there hands
// it back to the page (the palette stays open) and Page Down moves the page again. No box is
// drawn on the way.
TEST_F(QsviewPalette, ThePageKeepsTheKeyboardWhileThePaletteIsOpen) {
  StartViewer(Write("palette.txt",
                    "button \"Draw Redacting Areas\"\n"
                    "toolbar\n"
                    "await status \"Page 2 of 3\"\n"
                    "await status \"Page 3 of 3\"\n"
                    "save\n"));
  // Pictures: 00 open, 01 button, 02 toolbar, then one for each page reached.
  ASSERT_TRUE(AwaitViewerLine("Toolbar: ")) << output_;
  ASSERT_EQ(
      0, Shell("timeout 20 xdotool search --sync --onlyvisible --name " + Quote(kPalette)).status);
  ASSERT_TRUE(AwaitShots(3)) << output_;
  EXPECT_TRUE(WaitForFocus(kWindow)) << "the palette took the keyboard: " << ActiveWindowName();
  Shell("xdotool key Next");
  EXPECT_TRUE(AwaitShots(4)) << output_;

  // A click in the palette's left margin, beside its controls, gives it the keyboard.
  Place palette;
  ASSERT_TRUE(WindowPlace(kPalette, palette));
  Shell("xdotool mousemove " + std::to_string(palette.x + 3) + " " +
        std::to_string(palette.y + palette.height / 2) + " click 1");
  EXPECT_TRUE(WaitForFocus(kPalette)) << ActiveWindowName();
  Shell("xdotool key Escape");
  EXPECT_TRUE(WaitForFocus(kWindow)) << ActiveWindowName();
  EXPECT_EQ(0, Shell("xdotool search --onlyvisible --name " + Quote(kPalette)).status)
      << "Escape closed the palette";
  Shell("xdotool key Next");

  ASSERT_TRUE(FinishViewer()) << output_;
  const Outcome info = Shell(Quote(QS_QSHOST_PATH) + " info " + Quote(Path("out.pdf")));
  EXPECT_EQ(std::string::npos, info.output.find("Annotation 1:")) << info.output;
}

}  // namespace qsview_palette_test
