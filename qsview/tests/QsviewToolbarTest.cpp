// qsview's toolbar: one row of icon buttons whose tooltips are the buttons' texts (with
// labels only on hosts that ask for them); at a narrow width the buttons that do not fit
// leave the row for the overflow menu, which a real click (xdotool) opens and which lists
// exactly those buttons. The area tool's pointer is the system's own crosshair picture.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WindowTestKit.h"

namespace qsview_toolbar_test {

using namespace window_test;

// One "Toolbar: button" line of qsview's toolbar step.
struct ToolLine {
  std::string tip;
  std::string shows;
  std::string place;
};

struct ToolBarSeen {
  std::vector<ToolLine> buttons;
  std::string menu;
  std::vector<std::string> entries;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// The toolbar steps of qsview's output, in order.
std::vector<ToolBarSeen> ToolBarsIn(const std::string& output) {
  std::vector<ToolBarSeen> seen;
  bool fresh = true;
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    at = end == std::string::npos ? output.size() : end + 1;
    if (line.rfind("Toolbar: ", 0) != 0) continue;
    const std::vector<std::string> f = Fields(line.substr(9));
    if (fresh) seen.emplace_back();
    fresh = false;
    if (f[0] == "button" && f.size() == 4) seen.back().buttons.push_back({f[1], f[2], f[3]});
    if (f[0] == "entry" && f.size() == 2) seen.back().entries.push_back(f[1]);
    if (f[0] == "menu" && f.size() == 2) {
      seen.back().menu = f[1];
      fresh = f[1] == "closed";
    }
    if (f[0] == "entry") fresh = false;
  }
  return seen;
}

int PageTop(const std::string& output) {
  int x = 0;
  int y = -1;
  const auto at = output.find("Page area: ");
  if (at != std::string::npos) std::sscanf(output.c_str() + at, "Page area: %d %d", &x, &y);
  return y;
}

class QsviewToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshFolder("qsview-toolbar");
    // Every qsview the test starts keeps its settings (the palette's place among them) in
    // the test's folder, never in the settings of whoever runs the tests.
    ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }
  // Runs qsview on the sample with the script; `onLine` sees each line of its output as it
  // comes. Gives the whole output; `status` its exit status.
  template <typename OnLine>
  std::string Run(const std::string& options, const std::string& script, int& status,
                  OnLine onLine) {
    const fs::path scriptFile = folder_ / "script.txt";
    std::ofstream(scriptFile) << script;
    const std::string command = Quote(QS_QSVIEW_PATH) + " " + options + " " + Quote(QS_SAMPLE_PDF) +
                                " --run " + Quote(scriptFile) + " --save " +
                                Quote(folder_ / "out.pdf") + " --screenshots " +
                                Quote(folder_ / "shots") + " 2>&1";
    FILE* viewer = popen(command.c_str(), "r");
    if (viewer == nullptr) return {};
    std::string output;
    char line[2048];
    while (std::fgets(line, sizeof line, viewer) != nullptr) {
      output += line;
      onLine(std::string(line));
    }
    const int raw = pclose(viewer);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
  }

  fs::path folder_;
};

TEST_F(QsviewToolbar, OneRowOfIconButtonsWithTheirTextsAsTooltips) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  const struct {
    const char* options;
    const char* pluginShows;  // what the plug-in's buttons show
    bool overflows;
  } cases[] = {
      {"--size 1000x700", "icon", false},
      // A host that asks for labels: the plug-in's buttons show them beside their icons, and
      // the row is too long for the window.
      {"--size 1000x700 --host-version 10", "icon+label", true},
  };
  int wideTop = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    int status = -1;
    const std::string output = Run(c.options, "toolbar\n", status, [](const std::string&) {});
    ASSERT_EQ(0, status) << output;
    const std::vector<ToolBarSeen> seen = ToolBarsIn(output);
    ASSERT_EQ(1u, seen.size()) << output;
    const std::vector<ToolLine>& buttons = seen[0].buttons;
    ASSERT_EQ(15u, buttons.size()) << output;
    EXPECT_EQ("Hand Tool", buttons[0].tip);
    EXPECT_EQ("icon", buttons[0].shows);  // the host's own button has no label
    EXPECT_EQ("Draw Redacting Areas", buttons[1].tip);
    EXPECT_EQ("Redact Marked Content...", buttons[2].tip);
    EXPECT_EQ("Preferences...", buttons.back().tip);
    bool hidden = false;
    for (std::size_t i = 1; i < buttons.size(); ++i) {
      EXPECT_EQ(c.pluginShows, buttons[i].shows) << buttons[i].tip;
      // The row shows a first run of the buttons, the overflow menu the rest.
      if (hidden) {
        EXPECT_EQ("overflow", buttons[i].place) << buttons[i].tip;
      }
      hidden = hidden || buttons[i].place == "overflow";
    }
    EXPECT_EQ(c.overflows, hidden);
    EXPECT_EQ(c.overflows, output.find("Toolbar overflow button: ") != std::string::npos);
    // One row however many buttons there are: the page starts where it does without labels.
    if (wideTop < 0) wideTop = PageTop(output);
    EXPECT_EQ(wideTop, PageTop(output)) << output;
  }
}

// Real input: at a narrow width the user clicks the overflow button; its menu lists the
// buttons the row could not show, in order.
TEST_F(QsviewToolbar, ANarrowWindowListsTheButtonsThatDoNotFitInTheOverflowMenu) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  int status = -1;
  std::string clicked;
  const std::string output = Run(
      "--size 450x600", "toolbar\nawait overflow\ntoolbar\nshot\n", status,
      [&](const std::string& line) {
        int x = 0;
        int y = 0;
        if (clicked.empty() &&
            std::sscanf(line.c_str(), "Toolbar overflow button: %d %d", &x, &y) == 2) {
          clicked = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
          EXPECT_EQ(0, std::system(clicked.c_str()));
        }
      });
  ASSERT_EQ(0, status) << output;
  ASSERT_FALSE(clicked.empty()) << output;
  const std::vector<ToolBarSeen> seen = ToolBarsIn(output);
  ASSERT_EQ(2u, seen.size()) << output;
  EXPECT_EQ("closed", seen[0].menu);
  EXPECT_EQ("open", seen[1].menu);
  std::vector<std::string> hidden;
  for (const ToolLine& button : seen[0].buttons)
    if (button.place == "overflow") hidden.push_back(button.tip);
  EXPECT_GE(hidden.size(), 2u) << output;
  EXPECT_LT(hidden.size(), seen[0].buttons.size()) << output;
  EXPECT_EQ(hidden.back(), "Preferences...");
  EXPECT_EQ(hidden, seen[1].entries) << output;
  EXPECT_TRUE(fs::exists(folder_ / "shots" / "04-shot.png"));
}

// The pointer X shows now: its size and hot spot ("W x H at X, Y"), or empty.
std::string PointerShape() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  std::string shape;
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    shape = std::to_string(image->width) + " x " + std::to_string(image->height) + " at " +
            std::to_string(image->xhot) + ", " + std::to_string(image->yhot);
    XFree(image);
  }
  XCloseDisplay(display);
  return shape;
}

// Real input: with the area tool the pointer over the page is the tool's crosshair, and over
// a mark the crosshair that adds a code to it; X shows the 24 x 24 picture with its hot spot
// in the middle.
TEST_F(QsviewToolbar, TheAreaToolShowsItsOwnPointers) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  std::vector<std::string> pointers;
  std::string xShape;
  int x = 0;
  int y = 0;
  const auto move = [&](int dx, int dy) {
    return std::system(
        ("xdotool mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy)).c_str());
  };
  int status = -1;
  const std::string output = Run("", "button \"Draw Redacting Areas\"\nawait click\nwait 3000\n",
                                 status, [&](const std::string& line) {
                                   if (std::sscanf(line.c_str(), "Page area: %d %d", &x, &y) == 2) {
                                     // The tool's palette opens over the screen's top-left: moved
                                     // out of the way first.
                                     const std::string palette = "Redacting Tool - Exemption Codes";
                                     Place place;
                                     EXPECT_TRUE(WaitForWindow(palette, 20));
                                     EXPECT_TRUE(WaitUntil(
                                         [&] {
                                           Shell("xdotool search --onlyvisible --name " +
                                                 Quote(palette) + " windowmove 850 650");
                                           return WindowPlace(palette, place) && place.x >= 800;
                                         },
                                         20));
                                     EXPECT_EQ(0, move(300, 300));
                                   }
                                   if (line.rfind("Page pointer: ", 0) != 0) return;
                                   pointers.push_back(line.substr(14, line.size() - 15));
                                   if (pointers.size() == 1) {
                                     // The window has set its pointer; X shows it once it has the
                                     // request (on a busy machine a moment later).
                                     for (int tenth = 0; tenth < 50; ++tenth) {
                                       xShape = PointerShape();
                                       if (xShape == "24 x 24 at 12, 12") break;
                                       usleep(100 * 1000);
                                     }
                                     // A click draws a mark whose top-left corner is the click; the
                                     // pointer then moves onto it.
                                     EXPECT_EQ(0, std::system("sleep 0.2; xdotool click 1"));
                                     EXPECT_EQ(0, std::system("sleep 0.3"));
                                     EXPECT_EQ(0, move(320, 310));
                                   }
                                 });
  ASSERT_EQ(0, status) << output;
  ASSERT_EQ(2u, pointers.size()) << output;
  EXPECT_EQ("cursor-3009.svg", fs::path(pointers[0]).filename());
  EXPECT_EQ("cursor-3045.svg", fs::path(pointers[1]).filename());
  EXPECT_EQ("24 x 24 at 12, 12", xShape);
}

}  // namespace qsview_toolbar_test
