// The control classes' registration, what they share, and the user's actions.
#include <mutex>

#include "ControlInternal.h"

namespace qs::platform::controls {

// Registers the control classes and gives their procedures shared helpers for styles, parent
// notifications and caseless text comparison. Registration runs once per process, whichever entry
// point asks first, and reserves the extra bytes in which each control keeps its state pointer.
// The User functions at the end turn a user's action into a private message to the control and
// return the control's answer.
DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

void NotifyCommand(HWND control, WORD code) {
  const HWND parent = GetParent(control);
  if (parent == nullptr) return;
  // For id 5 and BN_KILLFOCUS (7) wParam is 0x00070005; an id is cut to its low 16 bits. The
  // parent's handler has finished when this returns and may have destroyed the control.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header, UINT code) {
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header.code = code;
  const HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  // The parent gets the address of the caller's own header, which therefore has to live only until
  // this call returns.
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  // U+00D7 is the multiplication sign, which adding 0x20 would turn into the division sign; U+03A2
  // is unassigned. U+0410 becomes U+0430.
  if ((c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) || (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) ||
      (c >= 0x0410 && c <= 0x042F))
    return static_cast<char16_t>(c + 0x20);
  // These Cyrillic capitals lie 0x50 below their small letters: U+0401 becomes U+0451.
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  // Latin Extended-A and the Cyrillic supplement pair upper and lower case letters.
  if (((c >= 0x0100 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177) ||
       (c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF)) &&
      c % 2 == 0)
    return static_cast<char16_t>(c + 1);
  return c;
}

int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const std::size_t count = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins with the other, the shorter sorts first: "ab" against "ABC" gives -1. The
  // order is that of folded code units, not of a language.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  // An empty prefix matches every text.
  return text.size() >= prefix.size() && CompareFolded(text.substr(0, prefix.size()), prefix) == 0;
}

std::u16string TextOf(LPCWSTR text) {
  // A null pointer becomes an empty string, since std::u16string must not be built from null.
  return text != nullptr ? std::u16string(text) : std::u16string();
}

void RegisterControlClasses() {
  static std::once_flag once;
  // Threads that arrive during the first registration wait for it, so none goes on with only some
  // classes registered.
  std::call_once(once, [] {
    struct Kind {
      LPCWSTR name;
      WNDPROC proc;
      UINT style;
      LPCWSTR cursor;
    };
    const Kind kinds[] = {
        {WC_BUTTONW, &ButtonProc, CS_DBLCLKS, IDC_ARROW},
        {WC_STATICW, &StaticProc, CS_DBLCLKS, IDC_ARROW},
        {WC_EDITW, &EditProc, CS_DBLCLKS, IDC_IBEAM},
        {MSFTEDIT_CLASS, &RichEditProc, CS_DBLCLKS, IDC_IBEAM},
        {RICHEDIT_CLASSW, &RichEditProc, CS_DBLCLKS, IDC_IBEAM},
        {UPDOWN_CLASSW, &UpDownProc, 0, IDC_ARROW},
        {WC_COMBOBOXW, &ComboBoxProc, CS_DBLCLKS, IDC_ARROW},
        {WC_LISTBOXW, &ListBoxProc, CS_DBLCLKS, IDC_ARROW},
        {WC_TREEVIEWW, &TreeViewProc, CS_DBLCLKS, IDC_ARROW},
        {WC_LISTVIEWW, &ListViewProc, CS_DBLCLKS, IDC_ARROW},
        {TOOLTIPS_CLASSW, &TooltipProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW},
        {WC_TABCONTROLW, &TabControlProc, CS_DBLCLKS, IDC_ARROW},
    };
    for (const Kind& kind : kinds) {
      // kStateBytes fills cbWndExtra, the room TrackState writes to at offset 0; a class without
      // it could not keep its state.
      const WNDCLASSEXW windowClass{sizeof(WNDCLASSEXW),
                                    kind.style | CS_GLOBALCLASS,
                                    kind.proc,
                                    0,
                                    kStateBytes,
                                    nullptr,
                                    nullptr,
                                    LoadCursorW(nullptr, kind.cursor),
                                    nullptr,
                                    nullptr,
                                    kind.name,
                                    nullptr};
      RegisterClassExW(&windowClass);
    }
  });
}

}  // namespace qs::platform::controls

using namespace qs::platform::controls;

// The requested set of classes is ignored, as all are registered together.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) {
  RegisterControlClasses();
  return true;
}

void InitCommonControls() { RegisterControlClasses(); }

namespace qs::platform {

BOOL UserSetText(HWND control, LPCWSTR text) {
  // Null is sent as an empty text, so the control gets a valid pointer.
  return static_cast<BOOL>(SendMessageW(control, QSM_USERTEXT, 0,
                                        reinterpret_cast<LPARAM>(text != nullptr ? text : u"")));
}

BOOL UserSelectItem(HWND control, int index) {
  // A negative index is widened to a large WPARAM, so the receiver has to cast it back to int.
  return static_cast<BOOL>(SendMessageW(control, QSM_USERSELECT, static_cast<WPARAM>(index), 0));
}

BOOL UserToggleTreeCheck(HWND tree, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(tree, QSM_USERCHECK, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL UserSelectTreeItem(HWND tree, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(tree, QSM_USERLABEL, 0, reinterpret_cast<LPARAM>(item)));
}

}  // namespace qs::platform
