#pragma once
// What the window tests share: running a command, a folder of the test's own, openbox started
// for real input, waiting for a window (or any sign that the program is ready) instead of for a
// fixed time, a window's place on the screen and the pixels of a screenshot. The tests run
// under a private X server (scripts/with-display.sh); without a display they skip.
#include <cairo-pdf.h>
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
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace window_test {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;
};

// Runs a command through the shell; its exit status and what it printed (both streams).
inline Outcome Shell(const std::string& command) {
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

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool HaveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// True when every program named (separated by spaces) is installed.
inline bool HaveTools(const std::string& programs) {
  std::string command;
  std::size_t from = 0;
  while (from < programs.size()) {
    std::size_t to = programs.find(' ', from);
    if (to == std::string::npos) to = programs.size();
    if (to > from)
      command +=
          (command.empty() ? "" : " && ") + ("command -v " + programs.substr(from, to - from));
    from = to + 1;
  }
  return command.empty() || Shell(command).status == 0;
}

// Asks `ready` every tenth of a second until it holds; false once `seconds` have passed.
template <typename Ready>
bool WaitUntil(Ready ready, double seconds) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// xdotool, given at most 20 seconds (a window that never comes fails the step, not the run).
inline bool Xdo(const std::string& arguments) {
  return Shell("timeout 20 xdotool " + arguments).status == 0;
}

// True while a window titled `title` (a regular expression, as xdotool takes it) is shown.
inline bool WindowShown(const std::string& title) {
  return Shell("xdotool search --onlyvisible --name " + Quote(title)).status == 0;
}

// A window that comes after a slow step (a redaction under the sanitizers) gets `seconds`.
// xdotool's own waiting gives up when a window it looks at is destroyed meanwhile (the
// progress windows of a redaction come and go quickly), so the windows are looked at again.
inline bool WaitForWindow(const std::string& title, double seconds = 45) {
  return WaitUntil([&] { return WindowShown(title); }, seconds);
}

// True once no window titled `title` is left (a dialog closed by its OK).
inline bool WaitUntilGone(const std::string& title, double seconds = 120) {
  return WaitUntil([&] { return Shell("xdotool search --name " + Quote(title)).status != 0; },
                   seconds);
}

// True once the window titled `title` has the keyboard's focus (made active first).
inline bool Activate(const std::string& title, double seconds = 10) {
  return WaitUntil(
      [&] {
        Shell("xdotool search --onlyvisible --name " + Quote(title) + " windowactivate --sync");
        const Outcome active = Shell("xdotool getactivewindow getwindowname");
        return active.status == 0 &&
               Shell("printf %s " + Quote(active.output) + " | grep -q -E -- " + Quote(title))
                       .status == 0;
      },
      seconds);
}

// The name of the window that has the keyboard's focus (the window manager's active one).
inline std::string ActiveWindowName() {
  std::string name = Shell("xdotool getactivewindow getwindowname").output;
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
  return name;
}

// Waits until the window named `title` has the focus, without giving it (a test of where the
// focus goes); false when it never does.
inline bool WaitForFocus(const std::string& title, double seconds = 10) {
  return WaitUntil([&] { return ActiveWindowName() == title; }, seconds);
}

// A window's place on the screen: its top-left corner and its size; false when it is not
// there.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};
inline bool WindowPlace(const std::string& title, Place& place) {
  const Outcome where = Shell("xdotool search --onlyvisible --name " + Quote(title) +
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

// What a failed wait leaves to look at: the names of the windows shown and the files in
// `folder`.
inline std::string Scene(const fs::path& folder) {
  std::string scene = "windows:\n" +
                      Shell(
                          "xdotool search --onlyvisible --name . 2>/dev/null | xargs -r -n1 "
                          "xdotool getwindowname 2>/dev/null")
                          .output +
                      "files:\n";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    scene += entry.path().filename().string() + "\n";
  return scene;
}

// A PNG's pixels, to read colours at a place of a screenshot.
class Png {
 public:
  explicit Png(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy) {}
  bool Ok() const {
    return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS &&
           cairo_image_surface_get_format(surface_.get()) != CAIRO_FORMAT_INVALID;
  }
  int Width() const { return cairo_image_surface_get_width(surface_.get()); }
  int Height() const { return cairo_image_surface_get_height(surface_.get()); }
  // 0xRRGGBB at (x, y).
  unsigned At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               y * cairo_image_surface_get_stride(surface_.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffff;
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

// The colour of a pixel of a PNG (0xRRGGBB), or -1 when the picture or the point is not there.
inline long PixelOf(const std::string& png, int x, int y) {
  const Png picture(png);
  if (!picture.Ok() || x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) return -1;
  return static_cast<long>(picture.At(x, y));
}

// openbox on the test's X server, so that each window and dialog gets the keyboard's focus as
// it opens; ready once it has taken the screen, ended with the test.
class WindowManager {
 public:
  WindowManager() {
    pid_ = fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The manager names itself on the screen's root window once it manages the screen.
    ready_ =
        pid_ > 0 &&
        WaitUntil(
            [] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q '#'").status == 0; },
            20);
  }
  ~WindowManager() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// An empty folder of the running test's own under the temporary folder, named after the
// prefix, the process and the test.
inline fs::path FreshFolder(const std::string& prefix) {
  const fs::path folder =
      fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A folder of the test's own under the temporary folder, emptied first and removed when the
// test passed (kept to look at when it failed).
class TestFolder {
 public:
  explicit TestFolder(const std::string& prefix) : folder_(FreshFolder(prefix)) {}
  ~TestFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr || !test->result()->Failed()) fs::remove_all(folder_);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const fs::path& Folder() const { return folder_; }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

 private:
  fs::path folder_;
};

// A document of `pages` pages, each with a few lines of text for the mark-up to find.
inline void WriteLongDocument(const fs::path& path, int pages) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  for (int page = 1; page <= pages; ++page) {
    for (int line = 0; line < 6; ++line) {
      cairo_move_to(cr, 72, 100 + 20 * line);
      const std::string text = "Claim " + std::to_string(page) + " line " + std::to_string(line) +
                               ": reviewed by Amelia Hartsfield of Northgate Mutual";
      cairo_show_text(cr, text.c_str());
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The start of a scenario script (bash) of real input: `shot NAME` writes a PNG of the screen
// into $SHOTS; `await COMMAND` waits (20 s at most) until the command succeeds; `window TITLE
// [PREFIX]` waits (60 s at most: a loaded machine starts windows slowly; the script ends
// saying so when none shows) for the window titled TITLE to show, makes it the active one
// and sets $w to it and $X, $Y, $WIDTH, $HEIGHT (each with PREFIX before its name, when given)
// to its place; openbox runs (ready once it names itself on the root window) until the script
// ends.
inline std::string ScenarioStart() {
  return "shot() { scrot -o \"$SHOTS/$1.png\"; }\n"
         "await() { for i in $(seq 200); do eval \"$1\" && return 0; sleep 0.1; done; return 1; }\n"
         "window() { w=$(timeout 60 xdotool search --sync --onlyvisible --name \"$1\" | head -1); "
         "if [ -z \"$w\" ]; then echo \"no window '$1' showed in 60 s\"; exit 1; fi; "
         "xdotool windowactivate --sync $w && "
         "eval $(xdotool getwindowgeometry --shell --prefix \"${2:-}\" $w); }\n"
         "openbox >/dev/null 2>&1 & wm=$!\n"
         "trap 'kill $wm 2>/dev/null' EXIT\n"
         "await 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q \"#\"'\n";
}

// qsview with its pages at their real size on a screen of 72 dots an inch: a pixel of the
// page is a point, which the tests and scripts count in.
inline std::string QsviewCommand(const std::string& args) {
  return Quote(QS_QSVIEW_PATH) + " --zoom 100 --resolution 72 " + args;
}

}  // namespace window_test
