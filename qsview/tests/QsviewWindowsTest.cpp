// qsview's windows on an X11 screen, moved with real input (xdotool): the code palette of
// the area tool comes back where the user left it, in the next session too. And the private
// display the windows are shown on (scripts/with-display.sh) draws the standard faces in their
// metric-compatible ones, as a desktop does, and has a face for CJK text.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "WindowTestKit.h"

namespace qsview_windows_test {

using namespace window_test;

// Runs the command; what it printed (both streams).
std::string Output(const std::string& command) { return Shell(command).output; }

// qsview on the sample running `script`, its user's folders in `folder`.
std::string SampleViewer(const fs::path& folder, const fs::path& script) {
  return "XDG_CONFIG_HOME=" + Quote((folder / "config").string()) +
         " XDG_DATA_HOME=" + Quote((folder / "data").string()) + " " + Quote(QS_QSVIEW_PATH) + " " +
         Quote(QS_SAMPLE_PDF) + " --run " + Quote(script.string());
}

TEST(QsviewWindows, ThePaletteComesBackWhereTheUserMovedIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const TestFolder test("qsview-windows");
  const fs::path& folder = test.Folder();
  const fs::path script = folder / "palette.txt";
  std::ofstream(script) << "button \"Draw Redacting Areas\"\nawait click\n";
  const std::string viewer = SampleViewer(folder, script) + " >/dev/null 2>&1 &";
  const std::string palette =
      "W=$(xdotool search --sync --onlyvisible --name 'Redacting Tool - Exemption Codes') && ";
  // The first session: the palette is moved, then a click in the page ends the script.
  const std::string first =
      Output(viewer + "\n" + palette +
             "xdotool windowmove --sync $W 640 560 && xdotool mousemove 100 420 click 1; "
             "wait");
  // The second: where the palette opens.
  const std::string second = Output(viewer + "\n" + palette +
                                    "xdotool getwindowgeometry $W; xdotool mousemove 100 420 "
                                    "click 1; wait");
  EXPECT_NE(std::string::npos, second.find("Position: 640,560")) << first << second;
}

// The window draws with cairo and never opens OpenGL, even when no renderer is asked for:
// GTK's GL stack (with a software renderer, LLVM) took a fifth of the window's memory.
TEST(QsviewWindows, TheWindowNeverLoadsOpenGL) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const TestFolder test("qsview-withoutgl");
  const fs::path& folder = test.Folder();
  const fs::path script = folder / "idle.txt";
  std::ofstream(script) << "wait 60000\n";
  // The libraries mapped once the window is shown; GL's would be libEGL, libGLX or libGL with
  // a driver under dri/.
  const std::string libraries =
      Output("env -u GSK_RENDERER " + SampleViewer(folder, script) + " >/dev/null 2>&1 &\n" +
             "timeout 120 xdotool search --sync --name 'sample.pdf - Quillshade' >/dev/null && "
             "sleep 1; echo shown; awk '{print $6}' /proc/$!/maps | sort -u; kill $!; wait");
  EXPECT_NE(std::string::npos, libraries.find("shown\n")) << libraries;
  EXPECT_NE(std::string::npos, libraries.find("libgtk-4")) << libraries;
  for (const char* gl : {"libEGL", "libGLX", "libGL.so", "/dri/"})
    EXPECT_EQ(std::string::npos, libraries.find(gl)) << gl << "\n" << libraries;
}

TEST(QsviewWindows, ThePrivateDisplayMapsTheStandardFacesAsADesktopDoes) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (!HaveTools("fc-match")) GTEST_SKIP() << "fontconfig's tools are missing";
  const struct {
    const char* asked;
    const char* drawn;
  } faces[] = {
      {"Helvetica", "Liberation Sans"},    {"Arial", "Liberation Sans"},
      {"Times", "Liberation Serif"},       {"Times New Roman", "Liberation Serif"},
      {"Courier", "Liberation Mono"},      {"Courier New", "Liberation Mono"},
      {"MS Shell Dlg", "Liberation Sans"}, {"Helvetica:bold", "Liberation Sans"},
  };
  for (const auto& face : faces) {
    const std::string matched = Output("fc-match -f '%{family[0]}' " + Quote(face.asked));
    EXPECT_EQ(face.drawn, matched) << face.asked;
  }
  EXPECT_FALSE(Output("fc-list :lang=ja family").empty()) << "no face for Japanese text";
}

}  // namespace qsview_windows_test
