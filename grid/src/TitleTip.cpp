// The title tip: a pop-up over a cell whose text is clipped, handing the user's input on to
// the grid beneath it.

#include <grid/TitleTip.h>

#include <new>

#include <grid/GridCtrl.h>
#include <grid/GridGdi.h>
#include <platform/Unicode.h>

namespace {

// Null until Create stores the owner after CreateWindowExW has returned, and null again once the
// destructor clears the slot.
CTitleTip* TipFromWindow(HWND window) {
  return reinterpret_cast<CTitleTip*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Messages sent while the window is being created or destroyed by its owner find no tip here and
// get the default handling.
LRESULT TipWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CTitleTip* tip = TipFromWindow(window);
  if (tip != nullptr && tip->GetSafeHwnd() == window)
    return tip->WindowProc(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The right and bottom edges are outside: in {0, 0, 10, 10} the point (9, 9) is inside and (10, 9)
// is not.
bool Inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Going through short keeps the sign: under capture a position left of the tip arrives as 0xFFFB
// and must become -5, not 65531.
POINT PointOf(LPARAM lParam) {
  return {static_cast<LONG>(static_cast<short>(lParam & 0xFFFF)),
          static_cast<LONG>(static_cast<short>((lParam >> 16) & 0xFFFF))};
}

LPARAM LParamOf(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

}  // namespace

// The window class is shared, so only the first tip registers it; a failed registration throws.
CTitleTip::CTitleTip() {
  WNDCLASSEXW existing{};
  if (!GetClassInfoExW(nullptr, TITLETIP_CLASSNAME, &existing)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &TipWindowProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(25));
    wc.lpszClassName = TITLETIP_CLASSNAME;
    if (RegisterClassExW(&wc) == 0) throw std::bad_alloc();
  }
}

CTitleTip::~CTitleTip() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    HWND window = m_hWnd;
    // Detach before DestroyWindow, so that the messages it sends no longer reach this object while
    // it is being destroyed.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    DestroyWindow(window);
  }
}

// With a live window this returns true and leaves the stored parent as it was. The parent is not
// passed to CreateWindowExW; it serves for mapping coordinates, the fallback font and forwarding
// input.
bool CTitleTip::Create(HWND parent) {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) return true;
  m_pParentWnd = parent;
  m_hWnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TITLETIP_CLASSNAME, nullptr,
                           WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (m_hWnd == nullptr) return false;
  SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

bool CTitleTip::IsVisible() const {
  return m_hWnd != nullptr && ::IsWindow(m_hWnd) && IsWindowVisible(m_hWnd);
}

// Both rectangles are in the parent's client coordinates. A visible tip is left as it is, so Hide
// must come before showing another text. The text is measured first, and the window is placed,
// painted and given the capture only if the text does not fit.
void CTitleTip::Show(RECT textRect, const CStringW& text, int xOffset, const RECT* hoverRect,
                     const LOGFONT* font, COLORREF textColour, COLORREF backColour) {
  if (m_hWnd == nullptr && !Create(m_pParentWnd)) return;
  if (textRect.right <= textRect.left || textRect.bottom <= textRect.top || IsVisible()) return;
  // The hover area, kept in screen coordinates (the tip's own move to the text rectangle
  // follows).
  m_rectHover = hoverRect != nullptr ? *hoverRect : textRect;
  // Inside leaves out the far edges, so growing by one makes the given right and bottom
  // coordinates count as hovered.
  m_rectHover.right++;
  m_rectHover.bottom++;
  POINT corners[2] = {{m_rectHover.left, m_rectHover.top}, {m_rectHover.right, m_rectHover.bottom}};
  if (m_pParentWnd != nullptr) MapWindowPoints(m_pParentWnd, nullptr, corners, 2);
  m_rectHover = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  // No tip while none of this thread's windows has the focus; the hover area has already been
  // replaced by then.
  if (GetFocus() == nullptr) return;
  m_rectTitle = {-(xOffset + 1), -1, textRect.right - textRect.left - xOffset,
                 textRect.bottom - textRect.top + 1};
  POINT origin{textRect.left, textRect.top};
  if (m_pParentWnd != nullptr) ClientToScreen(m_pParentWnd, &origin);

  // Characters the narrow text cannot hold are replaced, as the tip writes narrow text.
  m_strText = u" " + text + u" ";
  // Measured in a screen context: the tip's own surface changes with its size.
  HDC measure = GetDC(nullptr);
  // Only a font created here is deleted at the end; the chosen one may belong to the parent.
  HFONT own = nullptr, chosen = nullptr;
  HGDIOBJ oldFont = nullptr;
  if (font != nullptr) {
    own = CreateFontA(font->lfHeight, font->lfWidth, 0, 0, font->lfWeight, font->lfItalic,
                      font->lfUnderline, font->lfStrikeOut, font->lfCharSet, 0, 0, 0, 0,
                      font->lfFaceName);
    chosen = own;
    oldFont = SelectObject(measure, own);
  } else if (m_pParentWnd != nullptr) {
    if (auto parentFont = reinterpret_cast<HFONT>(SendMessageW(m_pParentWnd, WM_GETFONT, 0, 0))) {
      chosen = parentFont;
      oldFont = SelectObject(measure, parentFont);
    }
  }
  const SIZE extent = qs::grid::TextExtentW(measure, m_strText);
  const int textWidth = textRect.right - textRect.left;
  // With origin.x 200, xOffset 4 and a text 100 wide, the tip runs from 204 to 308.
  m_rectDisplay = {origin.x + xOffset, origin.y, origin.x + xOffset + extent.cx + xOffset,
                   origin.y + (textRect.bottom - textRect.top)};
  // For a cell 60 wide and xOffset 4, the tip appears once the padded text is wider than 48, since
  // 4 + 49 + 4 exceeds 56.
  if (xOffset + extent.cx + xOffset > textWidth - xOffset) {
    SetWindowPos(m_hWnd, HWND_TOP, m_rectDisplay.left, m_rectDisplay.top,
                 m_rectDisplay.right - m_rectDisplay.left, m_rectDisplay.bottom - m_rectDisplay.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    m_crText = textColour;
    m_crBack = backColour;
    // The text is painted once, here; WindowProc has no paint handling of its own that could draw
    // it again.
    if (HDC dc = qs::platform::WindowSurface(m_hWnd)) {
      HGDIOBJ previous = chosen != nullptr ? SelectObject(dc, chosen) : nullptr;
      RECT clip{};
      GetClipBox(dc, &clip);
      // The tip's class background (the tooltip colour) when no colour is given: what
      // erasing the newly shown window paints before the text goes on.
      qs::grid::FillSolid(
          dc, clip,
          backColour != CLR_DEFAULT ? backColour : qs::grid::SysColor(qs::grid::COLOR_INFOBK));
      SetTextColor(dc, textColour != CLR_DEFAULT ? textColour : RGB(0, 0, 0));
      SetBkMode(dc, TRANSPARENT);
      const CString narrow = qs::platform::Utf16ToUtf8(m_strText);
      TextOutA(dc, 0, 0, narrow.c_str(), static_cast<int>(narrow.size()));
      if (previous != nullptr) SelectObject(dc, previous);
    }
    // Capture brings moves outside the tip to its WindowProc, which is how it notices the pointer
    // leaving the hover area.
    SetCapture(m_hWnd);
  }
  // The font has to be out of the context before it is deleted.
  if (oldFont != nullptr) SelectObject(measure, oldFont);
  if (own != nullptr) DeleteObject(own);
  ReleaseDC(nullptr, measure);
}

// The window is kept for the next Show. Capture is released only if the tip holds it, so another
// window's capture is left alone.
void CTitleTip::Hide() {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CTitleTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A press sent to the tip (no loop translated it first) goes to the grid the same way.
      const MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
      // False here means a mouse press with no parent to take it: the tip is already hidden and
      // the message gets the default handling.
      if (PreTranslateMessage(msg)) return 0;
      break;
    }
    default:
      break;
  }
  if (message == WM_MOUSEMOVE) {
    POINT screen = PointOf(lParam);
    ClientToScreen(m_hWnd, &screen);
    // Moves within the hover area stop here, so the grid does not see them while the tip is up.
    if (Inside(m_rectHover, screen)) return 0;
    Hide();
    if (m_pParentWnd != nullptr) {
      POINT client = screen;
      ScreenToClient(m_pParentWnd, &client);
      PostMessageW(m_pParentWnd, WM_MOUSEMOVE, wParam, LParamOf(client));
    }
    return 0;
  }
  if (message == WM_NCDESTROY) {
    // Forgetting the handle lets a later Show create a new window; the copy is still needed for
    // the default handling.
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// True means the message is used up. Keys are used up even without a parent, mouse presses only
// when one can receive them.
bool CTitleTip::PreTranslateMessage(const MSG& msg) {
  if (m_hWnd == nullptr || msg.hwnd != m_hWnd) return false;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      bool doubleClick = false;
      if (msg.message == WM_LBUTTONDOWN) {
        const DWORD now = GetTickCount();
        // Double clicks are told by time alone, 0xFFFFFFFF standing for no earlier press. If the
        // limit is 500, presses at 1000 and 1400 make one. Unsigned subtraction stays right when
        // the tick count wraps: from 0xFFFFFF00 to 0x64 is 356.
        doubleClick =
            m_dwLastLButtonDown != 0xFFFFFFFF && now - m_dwLastLButtonDown <= m_dwDblClickMsecs;
        m_dwLastLButtonDown = now;
      }
      POINT point = PointOf(msg.lParam);
      ClientToScreen(m_hWnd, &point);
      Hide();
      if (m_pParentWnd == nullptr) return false;
      ScreenToClient(m_pParentWnd, &point);
      PostMessageW(m_pParentWnd, doubleClick ? WM_LBUTTONDBLCLK : msg.message, msg.wParam,
                   LParamOf(point));
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Hide();
      if (m_pParentWnd != nullptr) PostMessageW(m_pParentWnd, msg.message, msg.wParam, msg.lParam);
      return true;
    default:
      // Once the thread has lost the focus, any other message for the tip hides it and is
      // swallowed.
      if (GetFocus() == nullptr) {
        Hide();
        return true;
      }
      return false;
  }
}

// The tip is made on first use and owned by the grid. The parent is set again at each call, so it
// follows the grid's current window handle.
CTitleTip& CGridCtrl::GetTitleTip() {
  if (m_TitleTip == nullptr) m_TitleTip = std::make_unique<CTitleTip>();
  m_TitleTip->SetParentWnd(m_hWnd);
  return *m_TitleTip;
}
