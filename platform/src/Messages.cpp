/*
 * Keeps the table of windows and a message queue for each thread, and runs the loops that empty
 * the queues. PostMessage files a message under the thread that owns the window; PeekMessage
 * offers the calling thread its posted messages, then a pending quit, then paints, then due
 * timers. GetMessageW waits until one of these turns up, and DispatchMessage calls the window's
 * procedure. The shared state sits behind one lock, which is let go before window procedures or
 * the window view are called, since those may call back in here.
 */
#include <platform/Messages.h>
#include <platform/WindowView.h>

#include <atomic>
#include <chrono>

#include "WindowInternal.h"

namespace qs::platform::detail {

WindowSystem& System() {
  static WindowSystem state;
  return state;
}

// The lock covers only the search, so the pointer is good only until RemoveWindow takes the window
// out.
WindowObject* Find(HWND window) {
  if (window == nullptr) return nullptr;
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  const auto found = state.windows.find(Key(window));
  return found == state.windows.end() ? nullptr : found->second.get();
}

WindowObject* AddWindow(std::unique_ptr<WindowObject> window) {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  // Window handles are never reused, so a stale handle never names a newer window.
  const std::uintptr_t key = state.nextWindow++;
  window->handle = reinterpret_cast<HWND>(key);
  // The window belongs to the thread that adds it, and messages posted to it go to that thread's
  // queue.
  window->thread = GetCurrentThreadId();
  WindowObject* object = window.get();
  state.windows[key] = std::move(window);
  return object;
}

void RemoveWindow(HWND window) {
  std::unique_ptr<WindowObject> gone;
  WindowSystem& state = System();
  {
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto found = state.windows.find(Key(window));
    if (found == state.windows.end()) return;
    // Moved out of the table so that ReleaseSurface and the destructor run after the lock is let
    // go.
    gone = std::move(found->second);
    state.windows.erase(found);
  }
  ReleaseSurface(*gone);
}

std::vector<HWND> ThreadWindows() {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  const DWORD thread = GetCurrentThreadId();
  std::vector<HWND> windows;
  for (const auto& [key, window] : state.windows)
    if (window->thread == thread) windows.push_back(window->handle);
  return windows;
}

bool PassesRangeFilter(UINT message, UINT filterMin, UINT filterMax) {
  // Two zeros mean no filter, not a range holding only message 0.
  if (filterMin == 0 && filterMax == 0) return true;
  return message >= filterMin && message <= filterMax;
}

namespace {

// Whether `window` is `filter` or lies below it, with the table's lock held.
bool PassesWindowFilterLocked(const WindowSystem& state, HWND window, HWND filter) {
  if (filter == nullptr) return true;
  // The value -1 asks for messages that belong to no window, such as those from PostThreadMessage.
  if (filter == reinterpret_cast<HWND>(-1)) return window == nullptr;
  // Climbs from the message's window to its parents, so a filter also lets through messages for
  // child windows. The climb ends at a window without WS_CHILD, even if it has a parent, and fails
  // when a window on the way has left the table.
  for (HWND at = window; at != nullptr;) {
    if (at == filter) return true;
    const auto found = state.windows.find(Key(at));
    if (found == state.windows.end()) return false;
    at = (found->second->style & WS_CHILD) != 0 ? found->second->parent : nullptr;
  }
  return false;
}

}  // namespace

bool PassesWindowFilter(HWND messageWindow, HWND filter) {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  return PassesWindowFilterLocked(state, messageWindow, filter);
}

}  // namespace qs::platform::detail

using namespace qs::platform::detail;

DWORD GetCurrentThreadId() {
  // Threads are numbered from 1 in the order in which they first ask; these are not the operating
  // system's ids.
  static std::atomic<DWORD> nextThread{1};
  thread_local const DWORD id = nextThread++;
  return id;
}

HWND CreateMessageWindow(WNDPROC proc) {
  auto window = std::make_unique<WindowObject>();
  window->proc = proc;
  return AddWindow(std::move(window))->handle;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

namespace {

// The time and the cursor position are those of the moment of posting, not of the moment the
// message is taken out.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{window, message, wParam, lParam};
  msg.time = GetTickCount();
  GetCursorPos(&msg.pt);
  return msg;
}

}  // namespace

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = MakeMessage(window, message, wParam, lParam);
  WindowSystem& state = System();
  {
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto found = state.windows.find(Key(window));
    if (found == state.windows.end()) return false;
    state.queues[found->second->thread].posted.push_back(msg);
    // Changed under the same lock as the queue, so GetMessageW can tell from this count whether
    // something was posted since it last looked.
    ++state.posts;
  }
  state.postedSignal.notify_all();
  // Called with the lock released, so the view may call back into the queue functions.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView()) view->Posted();
  return true;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = MakeMessage(nullptr, message, wParam, lParam);
  WindowSystem& state = System();
  {
    const std::lock_guard<std::mutex> guard(state.lock);
    // Creates the queue if the thread has none yet, so a message can wait for a thread that has
    // not read any. The id itself is not checked.
    state.queues[threadId].posted.push_back(msg);
    ++state.posts;
  }
  state.postedSignal.notify_all();
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView()) view->Posted();
  return true;
}

void PostQuitMessage(int exitCode) {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  ThreadQueue& queue = state.queues[GetCurrentThreadId()];
  // Quit is a flag, not a queued message, so messages already posted come out first. A second call
  // only replaces the exit code. No signal is needed, because the thread calling this is the one
  // that reads the flag.
  queue.quit = true;
  queue.quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return false;
  const bool remove = (removeMsg & PM_REMOVE) != 0;
  {
    WindowSystem& state = System();
    const std::lock_guard<std::mutex> guard(state.lock);
    ThreadQueue& queue = state.queues[GetCurrentThreadId()];
    // Takes the first message that passes both filters; those skipped keep their place and order.
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
      if (!PassesWindowFilterLocked(state, it->hwnd, window)) continue;
      if (!PassesRangeFilter(it->message, filterMin, filterMax)) continue;
      *msg = *it;
      if (remove) queue.posted.erase(it);
      return true;
    }
    // WM_QUIT belongs to no window: a filter naming one never passes it.
    const bool threadFilter = window == nullptr || window == reinterpret_cast<HWND>(-1);
    if (queue.quit && threadFilter && PassesRangeFilter(WM_QUIT, filterMin, filterMax)) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0};
      if (remove) queue.quit = false;
      return true;
    }
  }
  // Paints and timers come after posted messages, and are looked for only once the lock's block
  // has ended.
  if (TakePaint(msg, window, filterMin, filterMax)) return true;
  return TakeDueTimer(msg, window, filterMin, filterMax, remove);
}

BOOL GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr) return -1;
  WindowSystem& state = System();
  for (;;) {
    std::uint64_t posts = 0;
    {
      const std::lock_guard<std::mutex> guard(state.lock);
      // Read before the peek: a message posted between the peek and the wait makes the two counts
      // differ, so the wait ends at once. Read later, that post would go unnoticed and the thread
      // could sleep on.
      posts = state.posts;
    }
    if (PeekMessage(msg, window, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    std::int64_t wait = MillisecondsToNextTimer();
    // A virtual clock does not move by waiting, so it is set forward instead: with the next timer
    // 250 ms away it jumps by 250 and the loop peeks again.
    if (qs::platform::ClockIsVirtual() && wait > 0) {
      qs::platform::AdvanceClock(static_cast<std::uint64_t>(wait));
      continue;
    }
    if (wait == 0) wait = -1;  // a due timer the filter does not pass: wait for a post
    std::unique_lock<std::mutex> guard(state.lock);
    // The count covers the posts of all threads, so a message for another thread also ends the
    // wait; the loop then peeks, finds nothing and waits again.
    const auto posted = [&] { return state.posts != posts; };
    if (wait < 0 || qs::platform::ClockIsVirtual())
      state.postedSignal.wait(guard, posted);
    else
      state.postedSignal.wait_for(guard, std::chrono::milliseconds(wait), posted);
  }
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer with its own procedure is called directly and bypasses the window's. If it names a
  // window that is gone, the call is dropped.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (msg->hwnd != nullptr && Find(msg->hwnd) == nullptr) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  const WindowObject* window = Find(msg->hwnd);
  if (window == nullptr || window->proc == nullptr) return 0;
  const LRESULT result =
      CallWindowProcW(window->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // The window is looked up again because its procedure may have destroyed it; the earlier pointer
  // must not be used after the call.
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView();
      view != nullptr && Find(msg->hwnd) != nullptr)
    view->Changed(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  return result;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  const int key = static_cast<int>(msg->wParam);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  char16_t ch = 0;
  // With Control, letters give control characters: C is 67 - 65 + 1 = 3. Otherwise Shift and Caps
  // Lock cancel each other out, so the letter is a capital when exactly one of them is on.
  if (key >= 'A' && key <= 'Z') {
    if (control)
      ch = static_cast<char16_t>(key - 'A' + 1);
    else
      ch = static_cast<char16_t>(shift != caps ? key : key - 'A' + 'a');
  } else if (key >= '0' && key <= '9') {
    // Indexed by the digit, in the US layout: Shift with 2 gives '@'.
    static constexpr char16_t kShifted[] = u")!@#$%^&*(";
    ch = shift ? kShifted[key - '0'] : static_cast<char16_t>(key);
  } else if (key == VK_SPACE || key == VK_RETURN || key == VK_BACK || key == VK_TAB ||
             key == VK_ESCAPE) {
    ch = static_cast<char16_t>(key);
  }
  if (ch == 0) return false;
  // The character goes to the end of the queue, behind messages already posted, and keeps the
  // lParam of its key message.
  PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return true;
}

namespace qs::platform {

// Counts posted messages only; a pending quit, paints and timers are left out.
std::size_t QueuedMessageCount() {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  const auto found = state.queues.find(GetCurrentThreadId());
  return found == state.queues.end() ? 0 : found->second.posted.size();
}

void ClearMessageQueue() {
  WindowSystem& state = System();
  const std::lock_guard<std::mutex> guard(state.lock);
  // Removing the whole queue also drops a pending quit.
  state.queues.erase(GetCurrentThreadId());
}

namespace {

void Handle(MSG& msg, const PreTranslateHook& hook) {
  // A hook that returns true has used the message up: it is neither translated nor dispatched.
  if (hook && hook(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

}  // namespace

std::size_t PumpWaitingMessages(const PreTranslateHook& hook) {
  std::size_t handled = 0;
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage has just cleared the quit flag, so it is set again with the same exit code.
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that ends on it
      break;
    }
    Handle(msg, hook);
    ++handled;
  }
  return handled;
}

int RunMessageLoop(const PreTranslateHook& hook, const std::function<bool()>& keepRunning) {
  MSG msg{};
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // WM_QUIT makes GetMessageW return 0, and its wParam carries the exit code given to
    // PostQuitMessage.
    if (got <= 0) return static_cast<int>(msg.wParam);
    Handle(msg, hook);
    // Asked only after a message has been handled, so a change in its answer has no effect while
    // GetMessageW is still waiting.
    if (keepRunning && !keepRunning()) return -1;
  }
}

}  // namespace qs::platform
