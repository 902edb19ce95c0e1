/*
 * An owner-drawn combo box that offers named colours, each item holding its COLORREF as item data.
 * SubclassDlgItem must come first, since it binds the control and fills the list; ShowColour then
 * selects a value's colour and WriteColour stores the choice. Painting and selection changes
 * arrive through the parent dialog, which passes its messages to Reflect or ReflectToAny. Picking
 * the custom entry opens the system colour dialog and recolours that item.
 */
#include <dialogs/ColourPickerCB.h>

#include <array>
#include <vector>

#include <platform/CommonDialogs.h>
#include <platform/Unicode.h>

const NamedColour g_NamedColours[kNamedColourCount] = {
    {RGB(0, 0, 0), "Black"},    {RGB(255, 255, 255), "White"},  {RGB(127, 127, 127), "Grey"},
    {RGB(255, 0, 0), "Red"},    {RGB(255, 127, 0), "Orange"},   {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Green"},  {RGB(0, 128, 0), "Dark Green"}, {RGB(0, 255, 45), "Lime"},
    {RGB(0, 255, 255), "Cyan"}, {RGB(0, 0, 255), "Blue"},       {RGB(255, 0, 255), "Magenta"},
};

namespace {

// The colour dialog's sixteen custom colours, kept for the process as the system keeps them
// for the dialog's owner.
std::array<COLORREF, 16>& CustomColours() {
  // Built once, all white, and returned by reference, so that the colour dialog writes its changes
  // back here and the next picker sees them.
  static std::array<COLORREF, 16> colours = [] {
    std::array<COLORREF, 16> all{};
    all.fill(RGB(255, 255, 255));
    return all;
  }();
  return colours;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// A one-pixel frame just inside the rectangle, painted with the brush.
void FrameWith(HDC dc, const RECT& r, HBRUSH brush) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The right and bottom edges of a RECT lie outside it, hence the - 1: for a box from 0 to 10 the
  // bottom strip covers row 9.
  const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                        {r.left, r.bottom - 1, r.right, r.bottom},
                        {r.left, r.top, r.left + 1, r.bottom},
                        {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) FillRect(dc, &side, brush);
}

// The focus rectangle: a dotted frame just inside the rectangle.
void FocusFrame(HDC dc, const RECT& r, COLORREF colour) {
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, colour);
    SetPixel(dc, x, r.bottom - 1, colour);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, colour);
    SetPixel(dc, r.right - 1, y, colour);
  }
}

CString ItemText(HWND combo, int index) {
  // The length leaves out the terminating zero, so the buffer gets one unit more and is cut back
  // after the read. A negative answer means there is no such item.
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return CString();
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return qs::platform::Utf16ToUtf8(text);
}

}  // namespace

bool CColourPickerCB::SubclassDlgItem(int id, HWND dialog) {
  HWND combo = GetDlgItem(dialog, id);
  if (combo == nullptr) return false;
  // The handle is set before PreSubclassWindow, which sends messages to it. The control's window
  // procedure stays in place; the id is kept because WM_MEASUREITEM names its control by id only.
  m_hWnd = combo;
  m_id = id;
  PreSubclassWindow();
  return true;
}

void CColourPickerCB::PreSubclassWindow() {
  int textHeight = 13;
  if (HDC dc = GetDC(m_hWnd)) {
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    if (GetTextExtentPoint32A(dc, "Ag", 2, &size) && size.cy > 0) textHeight = size.cy;
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
  }
  // Index -1 sets the height of the closed selection field, index 0 that of the list items. The
  // text height comes from the control's own font, or stays 13 when it cannot be measured.
  SendMessageW(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), textHeight + 2 * kBorderHeight);
  SendMessageW(m_hWnd, CB_SETITEMHEIGHT, 0, textHeight);
  FillColours();
}

void CColourPickerCB::FillColours() {
  for (const NamedColour& named : g_NamedColours) AddColour(named.name, named.colour);
  AddColour(kCustomColourName, RGB(255, 255, 255));
  SendMessageW(m_hWnd, CB_SETCURSEL, 0, 0);
}

int CColourPickerCB::AddColour(const CString& name, COLORREF colour) {
  const CStringW wide = qs::platform::Utf8ToUtf16(name);
  const LRESULT index =
      SendMessageW(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  if (index >= 0)
    SendMessageW(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(colour));
  return static_cast<int>(index);
}

// Selects the first item that holds the colour, and adds an entry for it when none does, so that a
// colour outside the named ones can still be shown. CB_SETCURSEL sends no CBN_SELCHANGE, so
// selecting from code does not open the colour dialog.
void CColourPickerCB::SelectColour(COLORREF colour) {
  const int count = static_cast<int>(SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (static_cast<COLORREF>(SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        colour) {
      SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
  const int added = AddColour(kCurrentColourName, colour);
  if (added >= 0) SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(added), 0);
}

COLORREF CColourPickerCB::GetColour() const {
  const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
  if (selected < 0) return RGB(0, 0, 0);
  return static_cast<COLORREF>(
      SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}

void CColourPickerCB::ShowColour(const CColorValue& colour) {
  m_shown = colour.ToCOLORREF();
  SelectColour(m_shown);
}

// Writes only when the selected colour differs from the one ShowColour recorded. An untouched
// picker thus leaves the value exactly as it was, without passing it through a COLORREF.
void CColourPickerCB::WriteColour(CColorValue& colour) const {
  const COLORREF picked = GetColour();
  if (picked != m_shown) colour.SetFromCOLORREF(picked);
}

void CColourPickerCB::MeasureItem(MEASUREITEMSTRUCT* measure) const {
  measure->itemHeight = static_cast<UINT>(kMenuBarHeight + 4);
}

void CColourPickerCB::DrawItem(const DRAWITEMSTRUCT* draw) const {
  HDC dc = draw->hDC;
  const RECT& r = draw->rcItem;
  const int width = r.right - r.left;
  COLORREF text = kWindowTextColour;
  if ((draw->itemState & ODS_SELECTED) != 0) {
    Fill(dc, r, kHighlightColour);
    // Inverts the text colour for the selected row; the mask clears the top byte, which holds no
    // colour. Black, 0x000000, would become 0xFFFFFF.
    text = ~kWindowTextColour & 0x00FFFFFF;
  } else {
    Fill(dc, r, kWindowColour);
  }
  if ((draw->itemState & ODS_FOCUS) != 0) FocusFrame(dc, r, text);
  // Item -1 means there is no item to draw, as when nothing is selected; the background and focus
  // frame are already painted by then.
  if (draw->itemID == static_cast<UINT>(-1)) return;

  const CString name = ItemText(draw->hwndItem, static_cast<int>(draw->itemID));
  COLORREF swatch = static_cast<COLORREF>(draw->itemData);
  // Comes after the selection colours, so a disabled control shows its swatch and text in the
  // inactive colour even on a selected row.
  if ((draw->itemState & ODS_DISABLED) != 0) {
    swatch = kInactiveCaptionTextColour;
    text = kInactiveCaptionTextColour;
  }
  HGDIOBJ font = draw->hwndItem != nullptr
                     ? reinterpret_cast<HGDIOBJ>(SendMessageW(draw->hwndItem, WM_GETFONT, 0, 0))
                     : nullptr;
  HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, text);
  // The name starts just past the first quarter of the row, which is left for the swatch: in a row
  // 200 wide, 52 from its left edge.
  TextOutA(dc, r.left + width / 4 + 2, r.top + 2, name.c_str(), static_cast<int>(name.size()));
  // The device context belongs to the sender of the message, so its text colour, background mode
  // and font are put back.
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  if (oldFont != nullptr) SelectObject(dc, oldFont);

  RECT box{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  box.right = width / 4;
  Fill(dc, box, swatch);
  FrameWith(dc, box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void CColourPickerCB::OnSelChange() {
  const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
  // The custom entry is recognised by its text, so its place in the list does not matter. If the
  // colour dialog is cancelled, the entry stays selected with the colour it had.
  if (selected < 0 || ItemText(m_hWnd, static_cast<int>(selected)) != kCustomColourName) return;
  CHOOSECOLORW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetParent(m_hWnd);
  request.lpCustColors = CustomColours().data();
  request.Flags = 0;
  if (!ChooseColorW(&request)) return;
  SendMessageW(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(selected),
               static_cast<LPARAM>(request.rgbResult));
  // Changing item data does not repaint the control, so the closed field would go on showing the
  // old swatch. No erase is needed because DrawItem fills the whole row.
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Answers TRUE, with the result set, only for messages meant for this picker; on FALSE the result
// is untouched and the dialog goes on handling the message. Until SubclassDlgItem has bound a
// control, everything is refused.
BOOL CColourPickerCB::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (m_hWnd == nullptr) return FALSE;
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (measure == nullptr || static_cast<int>(measure->CtlID) != m_id ||
          measure->CtlType != ODT_COMBOBOX)
        return FALSE;
      MeasureItem(measure);
      *result = TRUE;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (draw == nullptr || draw->hwndItem != m_hWnd) return FALSE;
      DrawItem(draw);
      *result = TRUE;
      return TRUE;
    }
    case WM_COMMAND:
      // For a control's notification lParam is its window and the high word of wParam the code.
      // Other notifications, such as focus changes, are left to the dialog.
      if (reinterpret_cast<HWND>(lParam) != m_hWnd || HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
      OnSelChange();
      *result = 0;
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CColourPickerCB::ReflectToAny(std::initializer_list<CColourPickerCB*> pickers, UINT message,
                                   WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Stops at the first picker that takes the message, so a dialog with several can forward
  // everything in one call.
  for (CColourPickerCB* picker : pickers) {
    if (picker->Reflect(message, wParam, lParam, result)) return TRUE;
  }
  return FALSE;
}
