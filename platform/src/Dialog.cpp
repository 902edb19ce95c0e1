/*
 * Builds dialogs from templates as ordinary windows and runs them, modal or not. Creation converts
 * dialog units to pixels, makes the window and its controls, and sends WM_INITDIALOG before
 * anything is shown. A map holds the state of each dialog until WM_NCDESTROY removes it. EndDialog
 * only records the answer and hides the window; the modal loop notices that, returns the answer,
 * and DialogBoxIndirectParamW destroys the window. Keys pass through IsDialogMessageW, which turns
 * them into focus moves and commands.
 */
#include <platform/Controls.h>
#include <platform/Dialog.h>
#include <platform/Gdi.h>
#include <platform/ImageResources.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace {

struct DialogState {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // 0: none set with DM_SETDEFID
  HWND lastFocus = nullptr;
  HFONT font = nullptr;  // made from the template's font, deleted with the dialog
  // The dialog's font scale (its dialog units' too): the desktop's, kept on the screen.
  double scaleX = 1;
  double scaleY = 1;
};

// A std::map keeps its elements in place, so a pointer to one dialog's state survives other
// dialogs coming and going. It is invalid once its own entry is erased.
std::map<HWND, DialogState>& States() {
  static std::map<HWND, DialogState> states;
  return states;
}

// Null means the window is no dialog made here, or is already gone.
DialogState* StateOf(HWND dialog) {
  auto found = States().find(dialog);
  return found == States().end() ? nullptr : &found->second;
}

qs::platform::DialogDriver& Driver() {
  static qs::platform::DialogDriver driver;
  return driver;
}

// Tells about the latest modal loop: each start of RunModalDialogLoop clears it.
bool gEndedUnanswered = false;

void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = &DefDlgProcW;
    // The extra bytes must reach past DWLP_USER, so that the message result, the dialog procedure
    // and the user's value all have room.
    windowClass.cbWndExtra = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WC_DIALOG;
    RegisterClassExW(&windowClass);
  });
}

// The template's narrow rich edit is the same model as the wide one here.
CStringW ClassName(const char* name) {
  const std::string_view text(name);
  if (text == "RichEdit20A") return RICHEDIT_CLASSW;
  return qs::platform::Utf8ToUtf16(text);
}

bool IsPicture(DWORD style) {
  // The low style bits hold a type number, not separate flags, so they are compared as a whole.
  const DWORD type = style & SS_TYPEMASK;
  return type == SS_BITMAP || type == SS_ICON;
}

// Sends what a click on the button would send. The dialog need not have a control of that id; the
// window passed is then null.
void SendCommand(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int DefaultId(HWND dialog) {
  const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  // Only the high word tells whether the low word is an id. Without a default button Enter counts
  // as IDOK.
  return HIWORD(static_cast<std::uintptr_t>(answer)) == DC_HASDEFID ? LOWORD(answer) : IDOK;
}

bool IsPushButton(LRESULT code) {
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

namespace {

// The scale for dialogs created from now on. SetDialogFontScale keeps both factors at 1 or more.
struct DialogFontScale {
  double x = 1;
  double y = 1;
  int roomWidth = 0;  // 0: no limit
  int roomHeight = 0;
};
DialogFontScale& FontScale() {
  static DialogFontScale scale;
  return scale;
}

// units * base / divisor * scale, rounded half away from zero.
int ScaledUnits(int units, int base, int divisor, double scale) {
  // Two units with base 6, divisor 4 and scale 1.5 give 4.5, which becomes 5, and minus two units
  // give -5. Negative values are turned positive first because floor alone would take -4.5 + 0.5
  // to -4.
  const double pixels = static_cast<double>(units) * base * scale / divisor;
  return static_cast<int>(pixels >= 0 ? std::floor(pixels + 0.5) : -std::floor(-pixels + 0.5));
}

DialogPixelRect UnitsToPixelsAt(double scaleX, double scaleY, int x, int y, int cx, int cy) {
  // Unscaled dialogs take the common conversion, so their layout is exactly what
  // DialogUnitsToPixels gives.
  if (scaleX == 1 && scaleY == 1) return DialogUnitsToPixels(x, y, cx, cy);
  // The far edges are scaled from x + cx and y + cy rather than by adding a rounded size. Two
  // controls that touch in units therefore share the same pixel edge.
  return {ScaledUnits(x, kDialogBaseUnitX, 4, scaleX), ScaledUnits(y, kDialogBaseUnitY, 8, scaleY),
          ScaledUnits(x + cx, kDialogBaseUnitX, 4, scaleX),
          ScaledUnits(y + cy, kDialogBaseUnitY, 8, scaleY)};
}

// The scale a new dialog of that size takes: a child dialog its parent's; a window of its
// own the desktop's, made smaller (down to the templates' own) where the window would not
// fit the room on the screen.
void ScaleForDialog(HWND parent, bool child, int cx, int cy, double& x, double& y) {
  const DialogFontScale& scale = FontScale();
  x = scale.x;
  y = scale.y;
  // A child follows its parent and is not fitted to the screen; under a parent that is no dialog
  // it keeps the desktop's scale.
  if (child) {
    if (const DialogState* state = StateOf(parent)) {
      x = state->scaleX;
      y = state->scaleY;
    }
    return;
  }
  // Measures the dialog at full scale, then shrinks both directions by the tighter of the two
  // ratios. At scale 2 a width of 1200 in a room of 900 gives 0.75, hence scale 1.5.
  const DialogPixelRect size = UnitsToPixelsAt(x, y, 0, 0, cx, cy);
  double fit = 1;
  if (scale.roomWidth > 0 && size.right > scale.roomWidth)
    fit = std::min(fit, static_cast<double>(scale.roomWidth) / size.right);
  if (scale.roomHeight > 0 && size.bottom > scale.roomHeight)
    fit = std::min(fit, static_cast<double>(scale.roomHeight) / size.bottom);
  // The lower bound of 1 wins over the fit: a template too large for the room even unscaled keeps
  // its own size.
  x = std::max(1.0, x * fit);
  y = std::max(1.0, y * fit);
}

}  // namespace

// Returns the finished dialog, or null when a window could not be made or the dialog procedure
// destroyed the dialog during WM_INITDIALOG.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
  if (dialog == nullptr) return nullptr;
  RegisterDialogClass();
  // DS_CONTROL makes a child dialog even where the template does not say WS_CHILD.
  const bool child = (dialog->style & (WS_CHILD | DS_CONTROL)) != 0;
  // Visibility is held back until the end, so the user does not see the controls being made and
  // filled.
  DWORD style = dialog->style & ~WS_VISIBLE;
  // WS_POPUP and WS_CHILD exclude each other.
  if (child) style = (style & ~WS_POPUP) | WS_CHILD;
  double scaleX = 1, scaleY = 1;
  ScaleForDialog(owner, child, dialog->cx, dialog->cy, scaleX, scaleY);
  const DialogPixelRect size = UnitsToPixelsAt(scaleX, scaleY, 0, 0, dialog->cx, dialog->cy);
  int x = 0;
  int y = 0;
  RECT ownerRect{};
  // Centres over the owner: an owner from 100 to 500 and a dialog 200 wide give x = 100 + (400 -
  // 200) / 2 = 200. Otherwise the position is 0, 0.
  if (!child && (dialog->style & DS_CENTER) != 0 && owner != nullptr &&
      GetWindowRect(owner, &ownerRect)) {
    x = ownerRect.left + (ownerRect.right - ownerRect.left - size.right) / 2;
    y = ownerRect.top + (ownerRect.bottom - ownerRect.top - size.bottom) / 2;
  }
  const CStringW caption = qs::platform::Utf8ToUtf16(dialog->caption);
  HWND window = CreateWindowExW(dialog->exStyle | (child ? WS_EX_CONTROLPARENT : 0), WC_DIALOG,
                                caption.c_str(), style, x, y, size.right, size.bottom, owner,
                                nullptr, instance, nullptr);
  if (window == nullptr) return nullptr;
  // State and procedure are set only once the window exists, so messages during its creation find
  // neither and get the default handling. Both must be in place before the controls are made and
  // WM_INITDIALOG is sent.
  States()[window] = DialogState{};
  States()[window].scaleX = scaleX;
  States()[window].scaleY = scaleY;
  SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  // The template's font, at 96 dots per inch: the dialog and every control answer it to
  // WM_GETFONT, as the controls of a dialog resource do.
  HFONT font = nullptr;
  if (dialog->fontFace != nullptr && *dialog->fontFace != '\0' && dialog->fontPoints > 0) {
    // At the scale of the desktop's font, as the dialog's layout.
    const int height =
        static_cast<int>(std::floor(dialog->fontPoints * 96.0 / 72.0 * scaleY + 0.5));
    // The negative height asks for the height of the characters, not of the line. Eight points are
    // 10.67 pixels, rounded to 11 at scale 1, and 16 at scale 1.5.
    font = CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       dialog->fontFace);
    // The state takes the font over, so every way of destroying the dialog deletes it.
    States()[window].font = font;
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const DialogControlTemplate& control : dialog->controls) {
    const DialogPixelRect rect =
        UnitsToPixelsAt(scaleX, scaleY, control.x, control.y, control.cx, control.cy);
    // Only a static control's style can name a picture (SS_ICON has the value of
    // BS_AUTOCHECKBOX): every other control keeps its text.
    const bool picture =
        std::string_view(control.className) == "Static" && IsPicture(control.style);
    const CStringW text = picture ? CStringW() : qs::platform::Utf8ToUtf16(control.text);
    const CStringW className = ClassName(control.className);
    // Control ids are 16 bits wide: -1 becomes 65535. For a child window the menu argument carries
    // the id.
    const auto id = static_cast<ULONG_PTR>(static_cast<WORD>(control.id));
    HWND made =
        CreateWindowExW(control.exStyle, className.c_str(), text.c_str(), control.style | WS_CHILD,
                        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, window,
                        reinterpret_cast<HMENU>(id), instance, nullptr);
    // One failed control gives up the whole dialog. Destroying the window takes the controls
    // already made with it, and its WM_NCDESTROY releases font and state.
    if (made == nullptr) {
      DestroyWindow(window);
      return nullptr;
    }
    if (font != nullptr) SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A picture the template names is the system's picture of that number.
    if (picture && control.image != 0) {
      // When there is no such picture the control simply stays empty.
      if (HBITMAP image = qs::platform::ImageHandle(std::to_string(control.image)))
        SendMessageW(made, STM_SETIMAGE, 0, reinterpret_cast<LPARAM>(image));
    }
  }
  HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  // The procedure may destroy the dialog while it handles this message, so the window is tested
  // again before the focus is set and before it is shown.
  if (SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0 &&
      first != nullptr && IsWindow(window)) {
    SetFocus(first);
  }
  if (!IsWindow(window)) return nullptr;
  if ((dialog->style & WS_VISIBLE) != 0) ShowWindow(window, SW_SHOW);
  return window;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                                DLGPROC proc, LPARAM param) {
  HWND window = CreateDialogIndirectParamW(instance, dialog, owner, proc, param);
  if (window == nullptr) return -1;
  // An owner that was already disabled, for instance by an outer modal dialog, is left disabled
  // afterwards.
  const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  const INT_PTR result = qs::platform::RunModalDialogLoop(window);
  // The owner is enabled before the dialog is destroyed: a disabled window cannot take the
  // activation back, and it could go to another program.
  if (disableOwner) EnableWindow(owner, TRUE);
  DestroyWindow(window);
  return result;
}

// Runs the dialog until it has ended and returns its answer, or -1 when the window is no dialog or
// was destroyed on the way. It does not destroy the window; that is left to the caller.
INT_PTR qs::platform::RunModalDialogLoop(HWND dialog, const PreTranslateHook& hook) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr) return -1;
  state->modal = true;
  gEndedUnanswered = false;
  // The procedure may have called EndDialog in WM_INITDIALOG. The dialog is then not shown and its
  // answer is returned at once.
  if (!DialogHasEnded(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    if (GetFocus() == nullptr || !IsChild(dialog, GetFocus())) {
      HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (first != nullptr) SetFocus(first);
    }
  }
  // A copy is called, so a driver that sets another driver does not destroy the function it is
  // running in.
  const DialogDriver driver = Driver();
  if (driver && !DialogHasEnded(dialog)) driver(dialog);
  const PreTranslateHook route = [&](MSG& msg) {
    // The caller's hook sees each message before the dialog's keyboard handling and can keep it.
    if (hook && hook(msg)) return true;
    return IsWindow(dialog) && IsDialogMessageW(dialog, &msg) != 0;
  };
  // On screen the view waits for the user; headless the loop ends when nothing is left.
  WindowView* view = CurrentWindowView();
  // The plain pump also takes over when the view declines to run the dialog. It stops at an empty
  // queue instead of waiting.
  if (view == nullptr || DialogHasEnded(dialog) || !view->RunModal(dialog, route)) {
    while (IsWindow(dialog) && !DialogHasEnded(dialog)) {
      if (PumpWaitingMessages(route) == 0) break;
    }
  }
  // The state is looked up again because the messages handled above may have destroyed the dialog
  // and erased the entry behind the old pointer.
  state = StateOf(dialog);
  if (state == nullptr) return -1;
  if (!state->ended) {
    // Nobody is there to answer: the dialog is closed, as a user closing it would.
    gEndedUnanswered = true;
    state->ended = true;
    state->result = IDCANCEL;
  }
  return state->result;
}

bool qs::platform::DialogHasEnded(HWND dialog) {
  const DialogState* state = StateOf(dialog);
  // A window without state counts as ended, so a loop over a destroyed dialog stops.
  return state == nullptr || state->ended;
}

bool qs::platform::DialogIsModal(HWND dialog) {
  const DialogState* state = StateOf(dialog);
  return state != nullptr && state->modal;
}

bool qs::platform::DialogEndedUnanswered() { return gEndedUnanswered; }

void qs::platform::SetDialogDriver(DialogDriver driver) { Driver() = std::move(driver); }

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr) return FALSE;
  // Only a mark: the window lives on, hidden, and its controls can still be read until its maker
  // destroys it. A second call before the loop returns replaces the result.
  state->ended = true;
  state->result = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

// TRUE means the message has been dealt with, by a key action here or by dispatching it, and the
// caller must not dispatch it again. FALSE leaves a message for another window to the caller.
BOOL IsDialogMessageW(HWND dialog, MSG* msg) {
  if (msg == nullptr || dialog == nullptr) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control that gets the key is asked which keys it wants for itself. Those leave the
    // switch and are dispatched as usual.
    const LRESULT code =
        SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    switch (static_cast<int>(msg->wParam)) {
      case VK_TAB:
        if (wantsAll || (code & DLGC_WANTTAB) != 0) break;
        if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0)) {
          SetFocus(next);
          // Controls with a text selection get all their text selected on arrival by Tab.
          if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
            SendMessageW(next, EM_SETSEL, 0, -1);
        }
        return TRUE;
      case VK_RETURN: {
        if (wantsAll) break;
        // A focused push button answers Enter itself, ahead of the dialog's default button.
        const int id =
            IsPushButton(code) && msg->hwnd != dialog ? GetDlgCtrlID(msg->hwnd) : DefaultId(dialog);
        HWND button = GetDlgItem(dialog, id);
        // Enter on a disabled button is swallowed. An id without a control still sends its
        // command, so a dialog lacking an OK button gets IDOK.
        if (button == nullptr || IsWindowEnabled(button)) SendCommand(dialog, id);
        return TRUE;
      }
      case VK_ESCAPE:
        if (wantsAll) break;
        SendCommand(dialog, IDCANCEL);
        return TRUE;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (wantsAll || (code & DLGC_WANTARROWS) != 0) break;
        const bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, previous);
        // In a group of one the next item is the control itself, and nothing happens.
        if (next != nullptr && next != msg->hwnd) {
          SetFocus(next);
          // Arrow keys choose a radio button as well as focusing it, so it is clicked too.
          if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0)
            SendMessageW(next, BM_CLICK, 0, 0);
        }
        return TRUE;
      }
      default:
        break;
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Offers each message to the dialog procedure first and handles it here only when that returns 0.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (proc != nullptr) {
    // Cleared for each message, so a procedure that sets no result answers 0 and not the value of
    // an earlier message.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    // The procedure's answer to WM_INITDIALOG is the answer: FALSE says it set the focus
    // itself, and the dialog leaves the focus where it put it.
    if (message == WM_INITDIALOG) return handled;
    if (handled != 0) {
      // For this message the comparison result is the procedure's return value itself, not the
      // stored message result.
      if (message == WM_COMPAREITEM) return handled;
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
  }
  // Looked up only after the procedure has run, since that may have destroyed the dialog.
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    // An id set with DM_SETDEFID comes first, then the first child that calls itself a default
    // button. The final 0 lacks DC_HASDEFID, which DefaultId reads as none.
    case DM_GETDEFID:
      if (state != nullptr && state->defaultId != 0)
        return MAKELRESULT(static_cast<WORD>(state->defaultId), DC_HASDEFID);
      for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
           child = GetWindow(child, GW_HWNDNEXT)) {
        if ((SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
          return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(child)), DC_HASDEFID);
      }
      return 0;
    case DM_SETDEFID:
      if (state != nullptr) state->defaultId = static_cast<int>(wParam);
      return TRUE;
    case WM_CLOSE:
      // Closing is only a request: the procedure gets a cancel command and decides whether to end
      // the dialog.
      SendCommand(dialog, IDCANCEL);
      return 0;
    case WM_KILLFOCUS:
      break;
    // The dialog does not keep the focus itself but passes it to its first tab stop.
    case WM_SETFOCUS: {
      HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (first != nullptr) SetFocus(first);
      return 0;
    }
    // The last message of a window, so nothing can need the font or the state later. The pointer
    // from StateOf is invalid after the erase.
    case WM_NCDESTROY:
      if (state != nullptr && state->font != nullptr) DeleteObject(state->font);
      States().erase(dialog);
      break;
    default:
      break;
  }
  return DefWindowProcW(dialog, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (rect == nullptr) return FALSE;
  const DialogPixelRect pixels = qs::platform::ScaledDialogUnitsToPixels(
      dialog, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  *rect = RECT{pixels.left, pixels.top, pixels.right, pixels.bottom};
  return TRUE;
}

// Affects dialogs created later; existing ones keep the scale in their state. Factors below 1
// become 1, and a negative room becomes 0, which means no limit.
void qs::platform::SetDialogFontScale(double horizontal, double vertical, int roomWidth,
                                      int roomHeight) {
  // A scale that is no number (NaN) counts as 1 too.
  FontScale() = DialogFontScale{horizontal > 1 ? horizontal : 1, vertical > 1 ? vertical : 1,
                                std::max(0, roomWidth), std::max(0, roomHeight)};
}
double qs::platform::DialogFontScaleX() { return FontScale().x; }
double qs::platform::DialogFontScaleY() { return FontScale().y; }

// Leaves x and y untouched when the window is no dialog.
bool qs::platform::DialogFontScaleOf(HWND dialog, double& x, double& y) {
  const DialogState* state = StateOf(dialog);
  if (state == nullptr) return false;
  x = state->scaleX;
  y = state->scaleY;
  return true;
}

DialogPixelRect qs::platform::ScaledDialogUnitsToPixels(HWND dialog, int x, int y, int cx, int cy) {
  double scaleX = 0, scaleY = 0;
  // A window without dialog state is measured at the scale set for the desktop.
  if (!DialogFontScaleOf(dialog, scaleX, scaleY)) {
    scaleX = FontScale().x;
    scaleY = FontScale().y;
  }
  return UnitsToPixelsAt(scaleX, scaleY, x, y, cx, cy);
}
