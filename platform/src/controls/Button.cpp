// Buttons (push, default push, check boxes, three-state boxes, radio buttons, group boxes,
// owner-drawn) and statics.
#include <algorithm>

#include "ControlInternal.h"

namespace qs::platform::controls {

namespace {

// Runs buttons and statics as window procedures, each window with its own small state that
// TrackState creates and deletes. Mouse, Space and BM_CLICK presses end in Click, which changes
// the check of the automatic kinds and then tells the parent. Check changes travel as BM_SETCHECK
// messages, even to the button itself, so clamping, tab stop and repainting stay in one handler.
// Focus, capture and notification calls can run other code that destroys the window, so handlers
// fetch the state again before using it after such calls.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool tracking = false;  // a mouse press is under way
  bool focus = false;
  HFONT font = nullptr;
  LPARAM image = 0;
};

// The kind is a number in the low style bits, not a set of flags, so it is compared with == once
// the other bits are masked off.
DWORD TypeOf(HWND window) { return Style(window) & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button) {
  const HWND parent = GetParent(button);
  if (parent == nullptr || (Style(button) & WS_CHILD) == 0) return;
  // The walk goes round the group and ends when it is back at the button or finds no item.
  for (HWND sibling = GetNextDlgGroupItem(parent, button, false);
       sibling != nullptr && sibling != button;
       sibling = GetNextDlgGroupItem(parent, sibling, false)) {
    // Sending the message, instead of writing the sibling's state, lets its own handler also drop
    // WS_TABSTOP and repaint. Siblings of kind BS_RADIOBUTTON are left to the program.
    if (TypeOf(sibling) == BS_AUTORADIOBUTTON) SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// What a click does: the automatic kinds change their check, then BN_CLICKED.
void Click(HWND button, const ButtonState& state) {
  switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
      SendMessageW(button, BM_SETCHECK, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                   0);
      break;
    case BS_AUTO3STATE:
      // Steps through unchecked, checked and indeterminate: 0 to 1, 1 to 2, then (2 + 1) % 3 = 0
      // again.
      SendMessageW(button, BM_SETCHECK, (state.check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(button);
      break;
    default:
      break;
  }
  // Sent last, so a parent that asks for the check in its handler gets the new one. The kinds that
  // are not automatic get only this notification, and their check is left to the program.
  NotifyCommand(button, BN_CLICKED);
}

void DrawOwnerButton(HWND button, const ButtonState& state) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(button, &paint);
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_BUTTON;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(button));
  draw.itemAction = ODA_DRAWENTIRE;
  // A pushed, focused and enabled button gives ODS_SELECTED | ODS_FOCUS, 0x0001 | 0x0010 = 0x0011.
  draw.itemState = (state.pushed ? ODS_SELECTED : 0) | (state.focus ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(button) ? 0 : ODS_DISABLED);
  draw.hwndItem = button;
  draw.hDC = dc;
  GetClientRect(button, &draw.rcItem);
  // Without a device context or a parent nobody is asked to draw, but EndPaint below still closes
  // the BeginPaint.
  if (dc != nullptr && GetParent(button) != nullptr)
    SendMessageW(GetParent(button), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
  EndPaint(button, &paint);
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ButtonState* state = TrackState<ButtonState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Read once on entry: a style changed by a nested message counts only from the next message on.
  const DWORD type = TypeOf(window);
  switch (message) {
    case WM_GETDLGCODE:
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    case BM_GETCHECK:
      return IsCheckable(type) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheckable(type)) return 0;
      const UINT most =
          (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
      // A value too large is cut to the highest the kind knows: 2 becomes 1 on a check box but
      // stays 2 on a three-state box.
      state->check = std::min(static_cast<UINT>(wParam), most);
      // A checked radio button is the group's tab stop.
      if (IsRadio(type)) {
        const DWORD style = Style(window);
        SetWindowLongPtrW(window, GWL_STYLE,
                          state->check != 0 ? style | WS_TABSTOP : style & ~WS_TABSTOP);
      }
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(state->check | (state->pushed ? BST_PUSHED : 0) |
                                  (state->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
      state->pushed = wParam != 0;
      InvalidateRect(window, nullptr, false);
      return 0;
    case BM_SETSTYLE: {
      // Replaces only the kind; WS_ bits and flags such as BS_NOTIFY keep their values.
      const DWORD style =
          (Style(window) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      SetWindowLongPtrW(window, GWL_STYLE, style);
      if (lParam != 0) InvalidateRect(window, nullptr, true);
      return 0;
    }
    case BM_CLICK:
      // A press and a release at the button's corner, as a mouse makes them.
      if (!IsWindowEnabled(window)) return 0;
      // An lParam of 0 is the point (0, 0), which the release handler counts as inside even when
      // the client area is empty.
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      return state->image;
    case BM_SETIMAGE: {
      const LPARAM old = state->image;
      state->image = lParam;
      return old;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Capture comes before focus because WM_SETFOCUS tests it: otherwise a radio button clicked
      // with the mouse would be picked on the press and notify again on the release. It also
      // brings the release here when the pointer has left the button.
      SetCapture(window);
      SetFocus(window);
      // The focus change can run the parent's code, so the press is recorded only if the state
      // still exists.
      if ((state = StateOf<ButtonState>(window)) == nullptr) return 0;
      state->pushed = true;
      state->tracking = true;
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_LBUTTONUP: {
      if (!state->tracking) return 0;
      const bool wasPushed = state->pushed;
      // Both flags are cleared before ReleaseCapture, so a WM_CAPTURECHANGED it causes finds no
      // press to cancel; wasPushed keeps the answer for the test below.
      state->tracking = false;
      state->pushed = false;
      ReleaseCapture();
      RECT client{};
      GetClientRect(window, &client);
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      // The limits are at least 1, so in a 0 by 0 client area the point (0, 0) still hits and
      // BM_CLICK works on a button without a size.
      const bool inside = x >= client.left && x < std::max(client.right, LONG{1}) &&
                          y >= client.top && y < std::max(client.bottom, LONG{1});
      if ((state = StateOf<ButtonState>(window)) != nullptr && wasPushed && inside)
        Click(window, *state);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken away during a press cancels it: the later release finds tracking false and
      // makes no click.
      if (state->tracking) {
        state->tracking = false;
        state->pushed = false;
      }
      return 0;
    case WM_KEYDOWN:
      // The test for pushed ignores the repeated key-down messages of a held Space.
      if (wParam == VK_SPACE && !state->pushed) {
        state->pushed = true;
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    case WM_KEYUP:
      // A release counts only if the press is still standing; WM_KILLFOCUS drops it, so Space held
      // while the focus leaves makes no click.
      if (wParam == VK_SPACE && state->pushed) {
        state->pushed = false;
        Click(window, *state);
      }
      return 0;
    case WM_SETFOCUS:
      state->focus = true;
      if ((Style(window) & BS_NOTIFY) != 0) NotifyCommand(window, BN_SETFOCUS);
      // A radio button given the focus other than by the mouse is picked.
      if ((state = StateOf<ButtonState>(window)) != nullptr && IsRadio(type) &&
          GetCapture() != window && state->check != BST_CHECKED) {
        // A plain BS_RADIOBUTTON only notifies here, as in Click, and its check stays as it was.
        if (type == BS_AUTORADIOBUTTON) {
          SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
          UncheckGroup(window);
        }
        NotifyCommand(window, BN_CLICKED);
      }
      return 0;
    case WM_KILLFOCUS:
      state->focus = false;
      // Ends a press made with Space. A mouse press holds the capture and goes on until its
      // release.
      if (state->pushed && GetCapture() != window) state->pushed = false;
      if ((Style(window) & BS_NOTIFY) != 0) NotifyCommand(window, BN_KILLFOCUS);
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (lParam != 0) InvalidateRect(window, nullptr, true);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_ENABLE:
    case WM_SETTEXT: {
      // The default procedure goes first, so the repaint asked for below shows the new text or
      // enabled state. The background is erased too, since a shorter text would leave parts of the
      // old one.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, true);
      return result;
    }
    case WM_PAINT:
      if (type == BS_OWNERDRAW) {
        DrawOwnerButton(window, *state);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

namespace {

// One image slot serves both the icon and the image messages, so setting either replaces the
// other.
struct StaticState {
  HFONT font = nullptr;
  LPARAM image = 0;
};

}  // namespace

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StaticState* state = TrackState<StaticState>(window, message);
  if (state == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Without SS_NOTIFY clicks are swallowed and the parent hears nothing.
      if ((Style(window) & SS_NOTIFY) != 0)
        NotifyCommand(window, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      const LPARAM old = state->image;
      // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam. The old value goes back
      // to the sender, and the static deletes neither.
      state->image = message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
      InvalidateRect(window, nullptr, true);
      return old;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return state->image;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, true);
      return result;
    }
    case WM_PAINT:
      // The static's kind is also a number under a mask, so it is compared whole and not tested as
      // a bit.
      if ((Style(window) & SS_TYPEMASK) == SS_OWNERDRAW) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_STATIC;
        draw.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
        draw.itemAction = ODA_DRAWENTIRE;
        draw.hwndItem = window;
        draw.hDC = dc;
        GetClientRect(window, &draw.rcItem);
        if (dc != nullptr && GetParent(window) != nullptr)
          SendMessageW(GetParent(window), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
        EndPaint(window, &paint);
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace qs::platform::controls
