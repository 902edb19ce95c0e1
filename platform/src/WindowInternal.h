#pragma once
// What the window layer keeps: windows, classes, queues and timers, shared by Messages.cpp,
// Window.cpp, Timers.cpp and the controls.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <platform/Window.h>

namespace qs::platform::detail {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// A window's standard scroll bar (ScrollBars.cpp); shown while the style has its WS_ bit.
struct ScrollBarState {
  int min = 0;
  int max = 0;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool tracking = false;
  UINT disabled = 0;  // ESB_ arrows
};

struct WindowObject {
  HWND handle = nullptr;
  DWORD thread = 0;
  std::shared_ptr<const WindowClass> windowClass;  // null for a message window
  WNDPROC proc = nullptr;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // top of the z-order (and of the tab order) first
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<unsigned char> extra;
  std::u16string text;
  WPARAM font = 0;  // WM_SETFONT of a window whose procedure leaves it to DefWindowProcW
  RECT rect{};      // in the parent's client coordinates; screen coordinates when top-level
  bool invalid = false;
  bool erase = false;
  RECT update{};
  bool destroying = false;
  bool minimized = false;     // a top-level window shown as minimised (IsIconic)
  bool defaultPlace = false;  // its position a default nobody chose (SetWindowDefaultPlace)
  HDC surface = nullptr;
  HBITMAP surfaceBitmap = nullptr;
  HGDIOBJ surfaceOld = nullptr;
  ScrollBarState bars[2];  // SB_HORZ, SB_VERT
};

struct ThreadQueue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
};

// Windows and queues of every thread, under one lock: a message may be posted from any
// thread. Procedures are always called without the lock.
struct WindowSystem {
  std::mutex lock;
  std::condition_variable postedSignal;
  std::uint64_t posts = 0;  // counts every post, so that a waiter misses none
  std::map<DWORD, ThreadQueue> queues;
  std::map<std::uintptr_t, std::unique_ptr<WindowObject>> windows;
  std::uintptr_t nextWindow = 1;
};

WindowSystem& System();

inline std::uintptr_t Key(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

// The window, or null when it does not exist. Only the window's own thread may use the
// object, and only until it destroys the window.
WindowObject* Find(HWND window);
// A new window object in the table (its handle set, never used before).
WindowObject* AddWindow(std::unique_ptr<WindowObject> window);
void RemoveWindow(HWND window);
// The calling thread's windows, in creation order.
std::vector<HWND> ThreadWindows();

// Timers and painting, consulted by the queue (Timers.cpp, Window.cpp).
// Finds the next due timer of the calling thread that passes the filter and writes its
// WM_TIMER; with `remove` the timer starts its next period.
bool TakeDueTimer(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
// Milliseconds until the calling thread's next timer is due (0: one is due now; -1: none).
std::int64_t MillisecondsToNextTimer();
void KillWindowTimers(HWND window);
void KillThreadTimers();
// Finds a window of the calling thread with an invalid area that passes the filter.
bool TakePaint(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
void ReleaseSurface(WindowObject& window);

// Focus and capture bookkeeping when a window goes.
void ForgetWindowInput(HWND window);

bool PassesWindowFilter(HWND messageWindow, HWND filter);
bool PassesRangeFilter(UINT message, UINT filterMin, UINT filterMax);

// Text helpers.
std::size_t WideLength(LPCWSTR text);
// Copies text into a buffer of `size` units with a terminating zero; gives the units copied.
int CopyWide(const std::u16string& text, LPWSTR buffer, int size);

}  // namespace qs::platform::detail
