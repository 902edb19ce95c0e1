#pragma once
// The thread's message queue and the windows its messages go to: each thread has one queue
// of posted messages; a window belongs to the thread that created it. Messages are posted,
// then removed with PeekMessage and handed to their window's procedure with DispatchMessage.
// Posted messages (paint and mouse messages a caller posts among them) come out in the order
// they were posted. After them, as on the original system, come the messages the queue makes
// itself: WM_QUIT once PostQuitMessage was called, WM_PAINT for a window with an invalid area,
// WM_TIMER for a due timer (platform/Window.h has the whole window layer).

#include <cstddef>
#include <cstdint>

#include <platform/Export.h>

using UINT = unsigned int;
using BOOL = int;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = struct HWND__*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
  std::int32_t x, y;
};

struct MSG {
  HWND hwnd;  // null for a message posted to the thread
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time = 0;  // the tick count when it was posted
  POINT pt{};      // the cursor position when it was posted
};

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_USER = 0x0400;

// Removal flags of PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// A new window of the calling thread whose messages go to `proc` (null: a window whose
// messages are dispatched to nothing), made without a class and without creation messages.
// Destroyed with DestroyWindow, which sends it nothing either.
QS_PLATFORM_API HWND CreateMessageWindow(WNDPROC proc);
// The window no longer exists (with its children, each told WM_DESTROY and WM_NCDESTROY);
// messages already queued for it stay in the queue.
QS_PLATFORM_API BOOL DestroyWindow(HWND window);
QS_PLATFORM_API BOOL IsWindow(HWND window);

// The calling thread's id, the address of its queue for PostThreadMessage.
QS_PLATFORM_API DWORD GetCurrentThreadId();

// Queues a message for the window, on the queue of the window's thread; false (nothing
// queued) when the window does not exist.
QS_PLATFORM_API BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message without a window on the queue of the given thread.
QS_PLATFORM_API BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Looks for the first queued message of the calling thread that passes the filters and
// copies it to `msg`; with PM_REMOVE it is also taken off the queue. A null window passes
// every message of the thread (those of its windows and those posted to the thread); a
// window passes that window's messages and those of its descendants; (HWND)-1 passes only
// the messages posted to the thread. The range filterMin..filterMax (both
// inclusive) passes the message numbers inside it; 0 and 0 pass every number. False when no
// message passes.
QS_PLATFORM_API BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                                 UINT removeMsg);
// Calls the procedure of the message's window and gives back its result; 0 for a message
// without a window or whose window no longer exists. A WM_TIMER message whose lParam names a
// timer procedure calls that procedure instead (also for a timer of the thread).
QS_PLATFORM_API LRESULT DispatchMessage(const MSG* msg);

// The wide names the window layer's callers use.
inline BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessage(window, message, wParam, lParam);
}
inline BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostThreadMessage(threadId, message, wParam, lParam);
}
inline BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  return PeekMessage(msg, window, filterMin, filterMax, removeMsg);
}
inline LRESULT DispatchMessageW(const MSG* msg) { return DispatchMessage(msg); }

namespace qs::platform {

// The number of messages in the calling thread's queue.
QS_PLATFORM_API std::size_t QueuedMessageCount();
// Empties the calling thread's queue of posted messages (and forgets a PostQuitMessage).
QS_PLATFORM_API void ClearMessageQueue();

}  // namespace qs::platform
