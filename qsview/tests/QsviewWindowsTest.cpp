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

namespace qsview_windows_test {

namespace fs = std::filesystem;

std::string QuotedArg(const std::string& text) { return "'" + text + "'"; }

// Runs the command; what it printed (both streams).
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// An empty folder of the test's own (its user's settings and data live there).
fs::path FreshFolder(const std::string& name) {
  const fs::path folder =
      fs::temp_directory_path() / ("qsview-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// qsview on the sample running `script`, its user's folders in `folder`.
std::string SampleViewer(const fs::path& folder, const fs::path& script) {
  return "XDG_CONFIG_HOME=" + QuotedArg((folder / "config").string()) +
         " XDG_DATA_HOME=" + QuotedArg((folder / "data").string()) + " " +
         QuotedArg(QS_QSVIEW_PATH) + " " + QuotedArg(QS_SAMPLE_PDF) + " --run " +
         QuotedArg(script.string());
}

TEST(QsviewWindows, ThePaletteComesBackWhereTheUserMovedIt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  if (Output("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const fs::path folder = FreshFolder("windows");
  const fs::path script = folder / "palette.txt";
  std::ofstream(script) << "button \"Draw Redacting Areas\"\nawait click\n";
  const std::string viewer = SampleViewer(folder, script) + " >/dev/null 2>&1 &";
  const std::string palette =
      "W=$(xdotool search --sync --name 'Redacting Tool - Exemption Codes') && sleep 0.5 && ";
  // The first session: the palette is moved, then a click in the page ends the script.
  const std::string first =
      Output(viewer + "\n" + palette +
             "xdotool windowmove $W 640 560 && sleep 0.5 && xdotool mousemove 100 420 click 1; "
             "wait");
  // The second: where the palette opens.
  const std::string second = Output(viewer + "\n" + palette +
                                    "xdotool getwindowgeometry $W; xdotool mousemove 100 420 "
                                    "click 1; wait");
  EXPECT_NE(std::string::npos, second.find("Position: 640,560")) << first << second;
  if (!HasFailure()) fs::remove_all(folder);
}

// The window draws with cairo and never opens OpenGL, even when no renderer is asked for:
// GTK's GL stack (with a software renderer, LLVM) took a fifth of the window's memory.
TEST(QsviewWindows, TheWindowNeverLoadsOpenGL) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  if (Output("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  const fs::path folder = FreshFolder("withoutgl");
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
  if (!HasFailure()) fs::remove_all(folder);
}

TEST(QsviewWindows, ThePrivateDisplayMapsTheStandardFacesAsADesktopDoes) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  if (Output("command -v fc-match").empty()) GTEST_SKIP() << "fontconfig's tools are missing";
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
    const std::string matched = Output("fc-match -f '%{family[0]}' " + QuotedArg(face.asked));
    EXPECT_EQ(face.drawn, matched) << face.asked;
  }
  EXPECT_FALSE(Output("fc-list :lang=ja family").empty()) << "no face for Japanese text";
}

}  // namespace qsview_windows_test
