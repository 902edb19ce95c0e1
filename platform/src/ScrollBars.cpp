// The standard scroll bars of a window: range, page, position, the thumb the user drags,
// visibility (the WS_HSCROLL and WS_VSCROLL style bits) and disabled arrows. The view hears
// each change as SBM_SETSCROLLINFO.
#include <algorithm>

#include <platform/Window.h>
#include <platform/WindowView.h>

#include "WindowInternal.h"

using qs::platform::detail::Find;
using qs::platform::detail::ScrollBarState;
using qs::platform::detail::WindowObject;

namespace {

DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Gives null for an unknown window and for values such as SB_BOTH, so callers need only one test.
// The pointer leads into the window's own object: fetch it again after sending a message, because
// a handler may destroy the window.
ScrollBarState* Bar(HWND window, int bar) {
  WindowObject* object = Find(window);
  if (object == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &object->bars[bar];
}

// The highest position the thumb can take: the page's last unit ends at the range's end.
int TopPosition(const ScrollBarState& state) {
  // With range 0 to 99 and page 10 the result is 99 - 9 = 90. Pages 0 and 1 both give the range's
  // end. The cap keeps a huge unsigned page from turning negative in the cast.
  const int page = static_cast<int>(std::min<UINT>(state.page, 0x7FFFFFFF));
  return std::max(state.min, state.max - std::max(page - 1, 0));
}

void Tell(HWND window, int bar) {
  if (qs::platform::WindowView* view = qs::platform::CurrentWindowView())
    view->Changed(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(bar), 0);
}

// Shows or hides one bar; true when that changed.
bool SetShown(HWND window, int bar, bool show) {
  WindowObject* object = Find(window);
  if (object == nullptr) return false;
  const DWORD bit = StyleBit(bar);
  const DWORD style = show ? object->style | bit : object->style & ~bit;
  if (style == object->style) return false;
  object->style = style;
  return true;
}

// The bars `bar` names (SB_BOTH: both).
template <typename Action>
bool EachBar(int bar, Action&& action) {
  // Both actions run before their results are joined; writing the calls straight into the || would
  // skip the vertical bar whenever the horizontal one reported a change.
  if (bar == SB_BOTH) {
    const bool h = action(SB_HORZ);
    const bool v = action(SB_VERT);
    return h || v;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return false;
  return action(bar);
}

}  // namespace

// Applies range, then page, then position, since each limits the next. Returns the position after
// clamping, which can differ from the one asked for, or 0 when the window, bar or info is missing.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
  ScrollBarState* state = Bar(window, bar);
  if (state == nullptr || info == nullptr) return 0;
  if ((info->fMask & SIF_RANGE) != 0) {
    state->min = info->nMin;
    // An inverted range collapses to its minimum: 5 to 2 becomes 5 to 5, which keeps min <= max
    // for the clamps below.
    state->max = std::max(info->nMin, info->nMax);
  }
  if ((info->fMask & SIF_PAGE) != 0) state->page = info->nPage;
  // The page holds at most the whole range.
  const auto span = static_cast<long long>(state->max) - state->min + 1;
  // The span is computed in 64 bits because max - min + 1 can exceed an int. For 0 to 99 it is
  // 100, so a page of 150 is cut to 100.
  if (static_cast<long long>(state->page) > span) state->page = static_cast<UINT>(span);
  if ((info->fMask & SIF_POS) != 0) state->pos = info->nPos;
  // Runs whatever the mask says, so a smaller range or larger page also pulls the old position
  // back into bounds.
  state->pos = std::clamp(state->pos, state->min, TopPosition(*state));
  if ((info->fMask & (SIF_RANGE | SIF_PAGE)) != 0) {
    // For 0 to 99, a page of 99 still leaves something to scroll, while a page of 100 does not.
    // SIF_DISABLENOSCROLL then keeps the bar visible with dead arrows instead of hiding it.
    const bool scrolls = span > static_cast<long long>(state->page);
    if ((info->fMask & SIF_DISABLENOSCROLL) != 0) {
      SetShown(window, bar, true);
      state->disabled = scrolls ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    } else {
      SetShown(window, bar, scrolls);
    }
  }
  Tell(window, bar);
  return state->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  const ScrollBarState* state = Bar(window, bar);
  if (state == nullptr || info == nullptr) return false;
  if ((info->fMask & SIF_RANGE) != 0) {
    info->nMin = state->min;
    info->nMax = state->max;
  }
  if ((info->fMask & SIF_PAGE) != 0) info->nPage = state->page;
  if ((info->fMask & SIF_POS) != 0) info->nPos = state->pos;
  if ((info->fMask & SIF_TRACKPOS) != 0)
    info->nTrackPos = state->tracking ? state->trackPos : state->pos;
  return true;
}

int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
  const ScrollBarState* state = Bar(window, bar);
  if (state == nullptr) return 0;
  // Copied first, because the call below overwrites the same state.
  const int previous = state->pos;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  const ScrollBarState* state = Bar(window, bar);
  return state != nullptr ? state->pos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
  if (Bar(window, bar) == nullptr) return false;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return true;
}

BOOL GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
  const ScrollBarState* state = Bar(window, bar);
  if (state == nullptr) return false;
  if (minimum != nullptr) *minimum = state->min;
  if (maximum != nullptr) *maximum = state->max;
  return true;
}

// The result says only that the window exists, not that a bar changed; the view is told just about
// bars whose style bit flipped.
BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (Find(window) == nullptr) return false;
  EachBar(bar, [&](int one) {
    if (SetShown(window, one, show != 0)) Tell(window, one);
    return true;
  });
  return true;
}

// True only if the arrows of at least one named bar changed. Bar cannot give null inside the
// action, as the window was found and EachBar passes on only SB_HORZ or SB_VERT.
BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (Find(window) == nullptr) return false;
  return EachBar(static_cast<int>(bar), [&](int one) {
    ScrollBarState* state = Bar(window, one);
    const UINT disabled = arrows & ESB_DISABLE_BOTH;
    if (state->disabled == disabled) return false;
    state->disabled = disabled;
    Tell(window, one);
    return true;
  });
}

namespace qs::platform {

// Records the drag without moving the bar's position; that changes only if a handler of the
// message sets it.
BOOL UserTrackScrollBar(HWND window, int bar, int position) {
  ScrollBarState* state = Bar(window, bar);
  if (state == nullptr) return false;
  state->tracking = true;
  state->trackPos = std::clamp(position, state->min, TopPosition(*state));
  // The message carries just 16 bits of the position: 70000 arrives as 4464. A handler gets the
  // full value from GetScrollInfo with SIF_TRACKPOS.
  const WORD low = static_cast<WORD>(state->trackPos & 0xFFFF);
  SendMessageW(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, low), 0);
  return true;
}

BOOL UserEndScrollTrack(HWND window, int bar) {
  ScrollBarState* state = Bar(window, bar);
  if (state == nullptr || !state->tracking) return false;
  const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  const WORD low = static_cast<WORD>(state->trackPos & 0xFFFF);
  // Sent while tracking is still set, so that the handler can read the final thumb position
  // through SIF_TRACKPOS. Tracking ends before SB_ENDSCROLL goes out.
  SendMessageW(window, message, MAKEWPARAM(SB_THUMBPOSITION, low), 0);
  // The window may be gone after any message.
  if (ScrollBarState* still = Bar(window, bar)) still->tracking = false;
  if (Find(window) != nullptr) SendMessageW(window, message, SB_ENDSCROLL, 0);
  return true;
}

bool ScrollBarShown(HWND window, int bar) {
  const WindowObject* object = Find(window);
  return object != nullptr && (bar == SB_HORZ || bar == SB_VERT) &&
         (object->style & StyleBit(bar)) != 0;
}

UINT ScrollBarDisabledArrows(HWND window, int bar) {
  const ScrollBarState* state = Bar(window, bar);
  return state != nullptr ? state->disabled : ESB_DISABLE_BOTH;
}

}  // namespace qs::platform
