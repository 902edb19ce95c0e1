// The in-place editor of a cell (the cell's operations that open and end it are with the
// grid's editing, in GridKeys.cpp).

#include <grid/InPlaceEdit.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <grid/GridGdi.h>
#include <platform/Controls.h>

namespace {

// The editors by window, for the window procedure that routes to them.
std::unordered_map<HWND, CInPlaceEdit*>& Editors() {
  static std::unordered_map<HWND, CInPlaceEdit*> editors;
  return editors;
}

// One end of an edit at a time in the process: closing the window of an ending edit takes
// its focus away, which must not end it again.
bool g_bEnding = false;

HWND OwnerOrParent(HWND window) {
  HWND owner = GetWindow(window, GW_OWNER);
  return owner != nullptr ? owner : GetParent(window);
}

constexpr LPARAM kNoTextLimit = 0x7FFFFFFE;

bool IsPageOrArrowKey(WPARAM key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_DOWN || key == VK_UP || key == VK_RIGHT ||
         key == VK_LEFT;
}

}  // namespace

CInPlaceEdit::CInPlaceEdit(HWND parent, const RECT& rect, DWORD style, UINT id, int row, int col,
                           const CStringW& initText, UINT firstChar)
    : m_nRow(row),
      m_nColumn(col),
      m_sInitText(initText),
      m_nLastChar(0),
      m_bExitOnArrows(firstChar != VK_LBUTTON),
      m_Rect(rect) {
  const DWORD fullStyle = style | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  HWND window =
      CreateWindowExW(0, RICHEDIT_CLASSW, nullptr, fullStyle, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (window == nullptr) return;
  m_hWnd = window;
  Editors()[window] = this;
  m_pfnBaseProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));

  // A cell holds text of any length: the control's default limit would cut a long text
  // as it goes in, and stop the typing at it.
  SendMessageW(window, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(kNoTextLimit));
  SendMessageW(window, WM_SETFONT, static_cast<WPARAM>(SendMessageW(parent, WM_GETFONT, 0, 0)), 1);
  SetTextW(initText);
  SetFocus(window);

  CHARRANGE all{0, -1};
  // A typed character is typed into the editor, whatever key shares its code; the control
  // characters a key types (Return, Backspace, Tab) start the edit as their keys do.
  if ((firstChar & kTypedCharacter) != 0) {
    firstChar &= ~kTypedCharacter;
    if (firstChar >= 0x20) {
      SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
      PostMessageW(window, firstChar >= 128 ? WM_IME_CHAR : WM_CHAR, firstChar, 0);
      return;
    }
  }
  switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
    case VK_BACK: {
      // Caret after the last character: select everything, then drop the selection.
      CHARRANGE end{-1, -1};
      SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
      SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
      if (firstChar == VK_BACK) PostMessageW(window, WM_CHAR, firstChar, 0);
      break;
    }
    case VK_TAB:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
      break;
    default:
      SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
      PostMessageW(window, firstChar >= 128 ? WM_IME_CHAR : WM_CHAR, firstChar, 0);
      break;
  }
}

CInPlaceEdit::~CInPlaceEdit() {
  if (m_hWnd != nullptr) {
    HWND window = m_hWnd;
    Editors().erase(window);
    m_hWnd = nullptr;
    if (::IsWindow(window)) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnBaseProc));
      DestroyWindow(window);
    }
  }
}

CInPlaceEdit* CInPlaceEdit::FromWindow(HWND window) {
  const auto found = Editors().find(window);
  return found != Editors().end() ? found->second : nullptr;
}

LRESULT CInPlaceEdit::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CInPlaceEdit* editor = FromWindow(window);
  if (editor == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return editor->WindowProc(message, wParam, lParam);
}

LRESULT CInPlaceEdit::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pfnBaseProc != nullptr ? CallWindowProcW(m_pfnBaseProc, m_hWnd, message, wParam, lParam)
                                  : DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CInPlaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND grid = GetParent(m_hWnd);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_SYSCHAR:
      // Alt combinations do not reach menus while a cell is edited.
      return 0;
    case WM_KEYDOWN:
      if (IsPageOrArrowKey(wParam) && (m_bExitOnArrows || GetKeyState(VK_CONTROL) < 0)) {
        m_nLastChar = static_cast<UINT>(wParam);
        SetFocus(grid);  // ends the edit; this object may be gone now
        return 0;
      }
      return Default(message, wParam, lParam);
    case WM_CHAR:
    case WM_IME_CHAR: {
      if (wParam == VK_TAB || wParam == VK_RETURN) {
        m_nLastChar = static_cast<UINT>(wParam);
        SetFocus(grid);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        SetTextW(m_sInitText);
        m_nLastChar = static_cast<UINT>(wParam);
        SetFocus(grid);
        return 0;
      }
      // The text model takes composed characters as typed ones.
      const LRESULT result = Default(WM_CHAR, wParam, lParam);
      GrowToText();
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = Default(message, wParam, lParam);
      EndEdit();
      return result;
    }
    case WM_NCDESTROY: {
      HWND window = m_hWnd;
      const LRESULT result = Default(message, wParam, lParam);
      Editors().erase(window);
      m_hWnd = nullptr;
      PostNcDestroy();
      return result;
    }
    default:
      return Default(message, wParam, lParam);
  }
}

void CInPlaceEdit::PostNcDestroy() { delete this; }

void CInPlaceEdit::GrowToText() {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  HWND grid = GetParent(m_hWnd);
  const CStringW text = GetTextW() + u"  ";
  HDC dc = GetDC(m_hWnd);
  if (dc == nullptr) return;
  SIZE size{};
  {
    qs::grid::DcState state(dc);
    state.SelectFont(reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
    size = qs::grid::TextExtentW(dc, text);
  }
  ReleaseDC(m_hWnd, dc);
  const int width = m_Rect.right - m_Rect.left;
  if (size.cx <= width) return;
  RECT client{};
  GetClientRect(grid, &client);
  m_Rect.right = std::min<LONG>(m_Rect.left + size.cx, client.right);
  MoveWindow(m_hWnd, m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left,
             m_Rect.bottom - m_Rect.top, 1);
}

void CInPlaceEdit::EndEdit() {
  if (g_bEnding) return;
  g_bEnding = true;
  HWND window = m_hWnd;
  EndEditRecord info{};
  info.hdr.hwndFrom = window;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
  info.hdr.code = static_cast<UINT>(kEndEditCode);
  info.item.mask = GVIF_TEXT | GVIF_PARAM;
  info.item.row = m_nRow;
  info.item.col = m_nColumn;
  info.item.strText = GetTextW();
  info.item.lParam = static_cast<LPARAM>(m_nLastChar);
  if (HWND target = OwnerOrParent(window); target != nullptr)
    SendMessageW(target, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  // Closing the window deletes this object.
  if (window != nullptr && ::IsWindow(window)) SendMessageW(window, WM_CLOSE, 0, 0);
  g_bEnding = false;
}

void CInPlaceEdit::SetTextW(const CStringW& text) {
  if (m_hWnd == nullptr) return;
  CHARRANGE kept{};
  SendMessageW(m_hWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  CHARRANGE all{0, -1};
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SETTEXTEX how{ST_SELECTION, CP_UTF16};
  SendMessageW(m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
}

void CInPlaceEdit::SetTextW(const CStringW& text, LONG start, LONG end) {
  if (m_hWnd == nullptr) return;
  CHARRANGE range{start, end};
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  SETTEXTEX how{ST_SELECTION, CP_UTF16};
  SendMessageW(m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how),
               reinterpret_cast<LPARAM>(text.c_str()));
}

namespace {
// The text of the selection as UTF-16. The buffer holds the control's own count of UTF-16
// units (not the window text length, which another code page or paragraph ends may make
// smaller), so nothing is cut.
CStringW ReadSelection(HWND window) {
  GETTEXTLENGTHEX lengthRequest{GTL_PRECISE | GTL_NUMCHARS, CP_UTF16};
  const auto units = static_cast<std::size_t>(std::max<LRESULT>(
      SendMessageW(window, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthRequest), 0),
      GetWindowTextLengthW(window)));
  std::vector<char16_t> buffer(units + 1, u'\0');
  GETTEXTEX request{};
  request.cb = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
  request.flags = GT_SELECTION | GT_RAWTEXT;
  request.codepage = CP_UTF16;
  const auto copied = static_cast<std::size_t>(
      std::max<LRESULT>(0, SendMessageW(window, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request),
                                        reinterpret_cast<LPARAM>(buffer.data()))));
  return CStringW(buffer.data(), std::min(copied, units));
}
}  // namespace

CStringW CInPlaceEdit::GetTextW() const {
  if (m_hWnd == nullptr) return {};
  CHARRANGE kept{};
  SendMessageW(m_hWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  CHARRANGE all{0, -1};
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  const CStringW text = ReadSelection(m_hWnd);
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
  return text;
}

CStringW CInPlaceEdit::GetTextW(LONG start, LONG end) const {
  if (m_hWnd == nullptr) return {};
  CHARRANGE range{start, end};
  SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return ReadSelection(m_hWnd);
}
