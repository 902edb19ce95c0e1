#include <platform/Messages.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace {

struct Window {
  WNDPROC proc;
  DWORD thread;
};

// Queues and windows of every thread. A message may be posted from any thread, so both are
// kept under one lock; procedures are called without it, so they may post and peek.
struct MessageState {
  std::mutex lock;
  std::map<DWORD, std::deque<MSG>> queues;
  std::map<std::uintptr_t, Window> windows;
  std::uintptr_t nextWindow = 1;
};

MessageState& State() {
  static MessageState state;
  return state;
}

std::uintptr_t WindowKey(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

bool Passes(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window != nullptr && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

}  // namespace

DWORD GetCurrentThreadId() {
  static std::atomic<DWORD> nextThread{1};
  thread_local const DWORD id = nextThread++;
  return id;
}

HWND CreateMessageWindow(WNDPROC proc) {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  // Window handles are never reused, so a stale handle never names a newer window.
  const std::uintptr_t key = state.nextWindow++;
  state.windows[key] = Window{proc, GetCurrentThreadId()};
  return reinterpret_cast<HWND>(key);
}

BOOL DestroyWindow(HWND window) {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  return state.windows.erase(WindowKey(window)) != 0;
}

BOOL IsWindow(HWND window) {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  return window != nullptr && state.windows.count(WindowKey(window)) != 0;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  const auto found = state.windows.find(WindowKey(window));
  if (found == state.windows.end()) return false;
  state.queues[found->second.thread].push_back(MSG{window, message, wParam, lParam});
  return true;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.queues[threadId].push_back(MSG{nullptr, message, wParam, lParam});
  return true;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return false;
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  auto& queue = state.queues[GetCurrentThreadId()];
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Passes(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    if ((removeMsg & PM_REMOVE) != 0) queue.erase(it);
    return true;
  }
  return false;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  WNDPROC proc = nullptr;
  {
    MessageState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    const auto found = state.windows.find(WindowKey(msg->hwnd));
    if (found == state.windows.end()) return 0;
    proc = found->second.proc;
  }
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

namespace qs::platform {

std::size_t QueuedMessageCount() {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  const auto found = state.queues.find(GetCurrentThreadId());
  return found == state.queues.end() ? 0 : found->second.size();
}

void ClearMessageQueue() {
  MessageState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.queues.erase(GetCurrentThreadId());
}

}  // namespace qs::platform
