#pragma once
// What the tests on the screen share: GTK started once per process with the plug-ins loaded,
// and openbox, the window manager that gives a new window the focus and closes one on Alt+F4
// as a desktop's close button does.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <platform/GtkModule.h>
#include <testsupport/TestFiles.h>

namespace qs::test::screen {

// The GTK module, started; null with the reason in `why` when there is no screen.
inline const qs::platform::GtkViewTable* StartGtk(std::string& why) {
  const qs::platform::GtkViewTable* gtk = qs::platform::LoadGtkModule(why);
  char error[256] = {};
  if (gtk != nullptr && gtk->start(error, sizeof error) == 0) {
    why = error;
    return nullptr;
  }
  return gtk;
}

// Whether xdotool and openbox, which drive a window as a person would, are installed.
inline bool HaveWindowTools() {
  return std::system(
             "command -v xdotool >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 "
             "&& command -v xprop >/dev/null 2>&1") == 0;
}

// openbox on the test's X server while this lives. Ready once it has said so on the root
// window (_NET_SUPPORTING_WM_CHECK), at most 10 seconds after it started.
class OpenboxRunning {
 public:
  OpenboxRunning() {
    pid_ = fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 100 && !ready_; ++i) {
      int status = -1;
      ready_ =
          RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK", status, false).find("window id") !=
          std::string::npos;
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  bool Ready() const { return ready_; }
  ~OpenboxRunning() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  OpenboxRunning(const OpenboxRunning&) = delete;
  OpenboxRunning& operator=(const OpenboxRunning&) = delete;

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace qs::test::screen
