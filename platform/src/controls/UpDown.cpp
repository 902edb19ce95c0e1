// Up-down controls: a position in a range, a buddy window that shows it, and the arrows'
// steps, which the parent may change or refuse (UDN_DELTAPOS).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ControlInternal.h"

namespace qs::platform::controls {

namespace {

// Keeps the state of an up-down control and moves its position in response to clicks and messages.
// UpDownProc finds the window's UpDownState and handles each message on it; a click goes on to
// Step, which asks the parent, moves the position, writes it to the buddy and sends a scroll
// message. The buddy's text can override the stored position, so ReadBuddy runs before a step or a
// position query. Calls that reach other windows can end in this one being destroyed, so the state
// is looked up again after them.
struct UpDownState {
  // The original control starts with the range 100..0, so that its up arrow counts down.
  int low = 100;
  int high = 0;
  int position = 0;
  int base = 10;
  HWND buddy = nullptr;
  bool pressed = false;
};

// Either end of the range may be the larger: with 100..0, both 0 and 100 are inside.
bool InRange(const UpDownState& state, long value) {
  return value >= std::min(state.low, state.high) && value <= std::max(state.low, state.high);
}

int Clamp(const UpDownState& state, long value) {
  return static_cast<int>(
      std::clamp<long>(value, std::min(state.low, state.high), std::max(state.low, state.high)));
}

// Base 16 pads to four digits and shows the unsigned bit pattern, so 31 gives 0x001F and -1 gives
// 0xFFFFFFFF.
std::u16string Format(const UpDownState& state, DWORD style, int value) {
  std::string text;
  if (state.base == 16) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(value));
    text = hex;
  } else {
    const std::string digits =
        std::to_string(value < 0 ? -static_cast<long>(value) : static_cast<long>(value));
    const bool group = (style & UDS_NOTHOUSANDS) == 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in where a multiple of three digits remains: 1234567 has 6 left at i = 1 and
      // 3 at i = 4, giving 1,234,567. The sign is added afterwards, or -123 would become "-,123".
      if (group && i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
      text.push_back(digits[i]);
    }
    if (value < 0) text.insert(text.begin(), '-');
  }
  return std::u16string(text.begin(), text.end());
}

void ShowInBuddy(HWND window, const UpDownState& state) {
  const DWORD style = Style(window);
  if (state.buddy == nullptr || (style & UDS_SETBUDDYINT) == 0) return;
  SetWindowTextW(state.buddy, Format(state, style, state.position).c_str());
}

// Takes the position from the buddy's text: false (position kept) when there is no buddy or
// its text is no number in range.
bool ReadBuddy(UpDownState& state) {
  if (state.buddy == nullptr || !IsWindow(state.buddy)) return false;
  // One unit more than the length leaves room for the terminator, which the resize to the copied
  // count then drops.
  std::u16string text(static_cast<std::size_t>(std::max(GetWindowTextLengthW(state.buddy), 0)) + 1,
                      u'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(state.buddy, text.data(), static_cast<int>(text.size()))));
  std::string narrow;
  // Dropping commas undoes Format's grouping. A non-ASCII character turns into '?', which stops
  // the parse below and so rejects the text.
  for (char16_t c : text)
    if (c != u',') narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  if (narrow.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(narrow.c_str(), &end, state.base);
  // The number must reach the end of the text: in base 10, "12a" is refused, not read as 12.
  if (end == narrow.c_str() || *end != '\0' || !InRange(state, value)) return false;
  state.position = static_cast<int>(value);
  return true;
}

void Step(HWND window, UpDownState& state, bool increment) {
  int delta = increment ? 1 : -1;
  // A step up always heads for high, so with 100..0 it subtracts 1.
  if (state.high < state.low) delta = -delta;
  // The step starts from what was typed in the buddy; if that can't be read, the stored position
  // serves.
  ReadBuddy(state);
  NMUPDOWN change{};
  change.iPos = state.position;
  change.iDelta = delta;
  // The parent may rewrite iDelta, which is read back below. A nonzero reply cancels the move, but
  // the scroll message is still sent.
  if (NotifyParent(window, change.hdr, UDN_DELTAPOS) == 0) {
    UpDownState* now = StateOf<UpDownState>(window);
    if (now == nullptr) return;
    const long target = static_cast<long>(now->position) + change.iDelta;
    // Wrapping lands on the opposite end without carrying the excess: in 0..10, 9 with a delta of
    // 5 gives 0, not 3.
    if (InRange(*now, target))
      now->position = static_cast<int>(target);
    else if ((Style(window) & UDS_WRAP) != 0)
      now->position = target > std::max(now->low, now->high) ? std::min(now->low, now->high)
                                                             : std::max(now->low, now->high);
    else
      now->position = Clamp(*now, target);
    ShowInBuddy(window, *now);
  }
  const UpDownState* now = StateOf<UpDownState>(window);
  const HWND parent = GetParent(window);
  if (now == nullptr || parent == nullptr) return;
  // Only the low 16 bits of the position fit here: 70000 arrives as 4464.
  SendMessageW(parent, (Style(window) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(now->position)),
               reinterpret_cast<LPARAM>(window));
}

}  // namespace

LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UpDownState* state = TrackState<UpDownState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // The buddy is the preceding sibling, so it has to exist before this control is created.
      if ((Style(window) & UDS_AUTOBUDDY) != 0) state->buddy = GetWindow(window, GW_HWNDPREV);
      return 0;
    case UDM_SETRANGE32:
      state->low = static_cast<int>(wParam);
      state->high = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = state->low;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = state->high;
      return 0;
    case UDM_SETRANGE:
      // The low end travels in the high word. The SHORT cast restores the sign: 0xFFF6 becomes
      // -10.
      state->low = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
      state->high = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      return 0;
    case UDM_GETRANGE:
      return static_cast<LRESULT>(
          MAKELONG(static_cast<WORD>(state->high), static_cast<WORD>(state->low)));
    case UDM_SETPOS32:
    case UDM_SETPOS: {
      const int old = state->position;
      const long wanted = message == UDM_SETPOS32
                              ? static_cast<long>(static_cast<int>(lParam))
                              : static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      state->position = Clamp(*state, wanted);
      ShowInBuddy(window, *state);
      return old;
    }
    case UDM_GETPOS32: {
      const bool read = ReadBuddy(*state);
      // The flag reports failure: TRUE means the buddy gave no usable number and the returned
      // position is the stored one.
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = !read;
      return state->position;
    }
    case UDM_GETPOS: {
      const bool read = ReadBuddy(*state);
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(state->position), read ? 0 : 1));
    }
    case UDM_SETBUDDY: {
      const HWND old = state->buddy;
      state->buddy = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(state->buddy);
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int old = state->base;
      state->base = static_cast<int>(wParam);
      return old;
    }
    case UDM_GETBASE:
      return state->base;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(window)) return 0;
      RECT client{};
      GetClientRect(window, &client);
      // Right half or upper half increments: at a height of 20, y = 9 steps up and y = 10 steps
      // down.
      const bool increment = (Style(window) & UDS_HORZ) != 0
                                 ? GET_X_LPARAM(lParam) >= client.right / 2
                                 : GET_Y_LPARAM(lParam) < client.bottom / 2;
      // Capture and the flag are set before Step, because the state may be gone once it returns.
      SetCapture(window);
      state->pressed = true;
      Step(window, *state, increment);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!state->pressed) return 0;
      // Cleared first, since releasing the capture itself sends WM_CAPTURECHANGED.
      state->pressed = false;
      ReleaseCapture();
      const HWND parent = GetParent(window);
      if (parent != nullptr && (state = StateOf<UpDownState>(window)) != nullptr)
        SendMessageW(parent, (Style(window) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(state->position)),
                     reinterpret_cast<LPARAM>(window));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // If capture is lost before the button is released, the later WM_LBUTTONUP sends no
      // SB_ENDSCROLL.
      state->pressed = false;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
