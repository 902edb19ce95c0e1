// The clock, timers, keyboard state, cursor position and cursors.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>

#include "WindowInternal.h"

using namespace qs::platform::detail;

namespace qs::platform {

Clock::~Clock() = default;

std::uint64_t RealClock::Milliseconds() const {
  // A steady clock never runs backwards when the system time is changed. Its epoch is arbitrary,
  // so only differences between readings mean something.
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::uint64_t VirtualClock::Milliseconds() const { return now_; }
void VirtualClock::Advance(std::uint64_t milliseconds) { now_ += milliseconds; }
// May also move time backwards; timers keep their absolute due times and then simply wait longer.
void VirtualClock::Set(std::uint64_t milliseconds) { now_ = milliseconds; }

namespace {

RealClock& TheRealClock() {
  static RealClock clock;
  return clock;
}

std::atomic<Clock*> gClock{nullptr};

}  // namespace

// Stores the bare pointer without taking ownership, so the clock must outlive its use here. Null
// brings the real clock back.
void SetClock(Clock* clock) { gClock = clock; }

Clock& CurrentClock() {
  Clock* clock = gClock;
  return clock != nullptr ? *clock : TheRealClock();
}

bool ClockIsVirtual() { return dynamic_cast<VirtualClock*>(&CurrentClock()) != nullptr; }

void AdvanceClock(std::uint64_t milliseconds) {
  if (auto* clock = dynamic_cast<VirtualClock*>(&CurrentClock())) clock->Advance(milliseconds);
}

}  // namespace qs::platform

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
std::uint64_t GetTickCount64() { return qs::platform::CurrentClock().Milliseconds(); }

// Timers belong to the thread that set them.
namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  TIMERPROC proc;
  std::uint64_t period;
  std::uint64_t due;
  std::uint64_t serial;  // orders timers due at the same time
};

// Being per thread, the list needs no lock, but a thread can neither see nor kill another thread's
// timers.
thread_local std::vector<Timer> tTimers;
thread_local std::uint64_t tNextSerial = 1;
std::atomic<UINT_PTR> gNextThreadTimer{0x7FFF};

std::uint64_t Now() { return qs::platform::CurrentClock().Milliseconds(); }

}  // namespace

// Setting a timer whose window and id are already in the list replaces it and restarts its period.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (window != nullptr) {
    const WindowObject* object = Find(window);
    // A window of another thread is refused, since the timer would land in the calling thread's
    // list rather than the owner's.
    if (object == nullptr || object->thread != GetCurrentThreadId()) return 0;
  }
  const std::uint64_t period = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto same = std::find_if(tTimers.begin(), tTimers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  // Without a window, the caller's id counts only if it names an existing timer; otherwise a fresh
  // one is drawn from a counter shared by all threads.
  if (window == nullptr && same == tTimers.end()) id = ++gNextThreadTimer;
  const Timer timer{window, id, proc, period, Now() + period, tNextSerial++};
  if (same != tTimers.end())
    *same = timer;
  else
    tTimers.push_back(timer);
  // A window timer may have id 0, but returning 0 would signal failure, so 1 is returned. The
  // stored id stays 0, and KillTimer must be given that.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  const auto it = std::find_if(tTimers.begin(), tTimers.end(), [&](const Timer& timer) {
    return timer.window == window && timer.id == id;
  });
  if (it == tTimers.end()) return false;
  tTimers.erase(it);
  return true;
}

namespace qs::platform::detail {

// Picks the timer that has been due longest among those passing the filters, and on a tie the one
// set first. Without `remove` its due time stays put, so the next call can report it again.
bool TakeDueTimer(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  if (!PassesRangeFilter(WM_TIMER, filterMin, filterMax)) return false;
  const std::uint64_t now = Now();
  Timer* next = nullptr;
  for (Timer& timer : tTimers) {
    if (timer.due > now || !PassesWindowFilter(timer.window, window)) continue;
    if (next == nullptr || timer.due < next->due ||
        (timer.due == next->due && timer.serial < next->serial))
      next = &timer;
  }
  if (next == nullptr) return false;
  *msg = MSG{next->window, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc)};
  msg->time = static_cast<DWORD>(now);
  GetCursorPos(&msg->pt);
  if (remove) {
    // Ticks missed while the timer was not taken are not made up.
    const std::uint64_t missed = (now - next->due) / next->period;
    // With period 100, due 1000 and now 1250, two ticks were missed and the next is due at 1300,
    // keeping the original rhythm. SetTimer's clamp keeps the period from being zero in the
    // division.
    next->due += (missed + 1) * next->period;
  }
  return true;
}

// Gives -1 with no timers, 0 when one is already due, and otherwise the wait until the earliest.
std::int64_t MillisecondsToNextTimer() {
  if (tTimers.empty()) return -1;
  const std::uint64_t now = Now();
  std::uint64_t due = tTimers.front().due;
  for (const Timer& timer : tTimers) due = std::min(due, timer.due);
  return due <= now ? 0 : static_cast<std::int64_t>(due - now);
}

void KillWindowTimers(HWND window) {
  std::erase_if(tTimers, [&](const Timer& timer) { return timer.window == window; });
}

void KillThreadTimers() { tTimers.clear(); }

}  // namespace qs::platform::detail

// Keyboard state, cursor position and cursors: one set for the process, which the view (or a
// test) keeps up to date.
namespace {

std::array<std::atomic<std::uint8_t>, 256> gKeys{};  // bit 0 down, bit 1 toggled
std::atomic<std::int32_t> gCursorX{0};
std::atomic<std::int32_t> gCursorY{0};
std::atomic<HCURSOR> gCursor{nullptr};

}  // namespace

namespace qs::platform {

void SetKeyState(int virtualKey, bool down, bool toggled) {
  if (virtualKey < 0 || virtualKey > 255) return;
  gKeys[static_cast<std::size_t>(virtualKey)] =
      static_cast<std::uint8_t>((down ? 1 : 0) | (toggled ? 2 : 0));
}

void ResetKeyState() {
  for (auto& key : gKeys) key = 0;
}

}  // namespace qs::platform

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const std::uint8_t state = gKeys[static_cast<std::size_t>(virtualKey)];
  // The down bit is the sign bit of a SHORT, so a held key reads as negative; held and toggled
  // together give 0x8001.
  return static_cast<SHORT>(((state & 1) != 0 ? 0x8000 : 0) | ((state & 2) != 0 ? 1 : 0));
}

// Reads the same stored state as GetKeyState and drops the toggle bit.
SHORT GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(GetKeyState(virtualKey) & static_cast<SHORT>(0x8000));
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return false;
  point->x = gCursorX;
  point->y = gCursorY;
  return true;
}

BOOL SetCursorPos(int x, int y) {
  gCursorX = x;
  gCursorY = y;
  return true;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;
  const auto number = reinterpret_cast<ULONG_PTR>(name);
  const bool standard =
      (number >= 32512 && number <= 32516) || (number >= 32642 && number <= 32651);
  // Number 32647 lies inside the second range but is refused. For the rest, the shift keeps
  // handles distinct and non-null: 32512 becomes 520192.
  if (!standard || number == 32647) return nullptr;
  // A fixed, never dereferenced handle per standard cursor.
  return reinterpret_cast<HCURSOR>(number << 4);
}

// The exchange sets the new cursor and returns the previous one in a single atomic step.
HCURSOR SetCursor(HCURSOR cursor) { return gCursor.exchange(cursor); }
HCURSOR GetCursor() { return gCursor; }
