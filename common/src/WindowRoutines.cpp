/*
 * Small window helpers for dialogs: numbers in window text, balloon tooltips, fonts sized from a
 * window's own font, and a control rebuilt with a client edge. No state is kept between calls. The
 * bold and normal font makers run through one shared routine, which adds the requested height to
 * the one read from the window and hands the new font out through the caller's handle; nothing
 * here deletes it. When a step fails, the makers answer null or false and destroy any window they
 * had already created.
 */
#include <common/WindowRoutines.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include <platform/Unicode.h>

namespace {

std::string WindowTextUtf8(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One unit is added for the terminator that GetWindowTextW writes; the resize below drops it
  // again, going by the count really copied.
  std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
  const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return qs::platform::Utf16ToUtf8(text);
}

bool CreateDialogFont(HWND window, HFONT& font, int height, const CString& faceName, int weight) {
  if (font != nullptr) return false;
  // Both heights carry the sign of lfHeight, so growth is negative: -12 plus -4 asks for -16. A
  // sum of 0 is refused because CreateFontA would take it as its default height.
  const int sum = height + GetWindowFontHeight(window);
  if (sum == 0) return false;
  font = CreateFontA(sum, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, faceName.c_str());
  return font != nullptr;
}

}  // namespace

void SetWindowTextInt(HWND window, int value) {
  SetWindowTextA(window, std::to_string(value).c_str());
}

int GetControlIntInRange(HWND window, int low, int high, int defaultValue) {
  const std::string text = WindowTextUtf8(window);
  // The leading number as atoi reads it, held to the range of int.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // The value is still 64 bits wide here, so 4294967298 becomes INT_MAX instead of wrapping to 2.
  // Text without a number reads as 0, which is returned when 0 lies in the range.
  if (value < INT_MIN) value = INT_MIN;
  if (value > INT_MAX) value = INT_MAX;
  return value < low || value > high ? defaultValue : static_cast<int>(value);
}

HWND AddToolTip(int controlId, HWND dialog, const char* text) {
  if (controlId == 0 || dialog == nullptr || text == nullptr) return nullptr;
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                             nullptr, nullptr, nullptr);
  HWND control = GetDlgItem(dialog, controlId);
  if (tip == nullptr || control == nullptr) {
    if (tip != nullptr) DestroyWindow(tip);
    return nullptr;
  }
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that window's
  // mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<LPSTR>(text);
  if (SendMessageW(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)) == 0) {
    DestroyWindow(tip);
    return nullptr;
  }
  return tip;
}

int GetToolbarIconSize() { return GetSystemMetrics(SM_CXSCREEN) < 1900 ? 16 : 32; }

int GetWindowFontHeight(HWND window) {
  if (window == nullptr) return 0;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTA described{};
  if (font == nullptr || GetObject(font, sizeof described, &described) == 0) return 0;
  return described.lfHeight;
}

bool CreateBoldFont(HWND window, HFONT& font, int height, const CString& faceName) {
  return CreateDialogFont(window, font, height, faceName, FW_BOLD);
}

bool CreateNormalFont(HWND window, HFONT& font, int height, const CString& faceName) {
  return CreateDialogFont(window, font, height, faceName, FW_NORMAL);
}

bool RecreateControlWithEdge(HWND& control, HWND parent, int newId) {
  char16_t className[256] = {};
  if (GetClassNameW(control, className, 255) == 0) return false;
  RECT client{};
  GetClientRect(control, &client);
  // The client rectangle starts at 0,0 of the control; a child is placed in its parent's
  // coordinates.
  MapWindowPoints(control, parent, reinterpret_cast<POINT*>(&client), 2);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
  HWND fresh = CreateWindowExW(
      exStyle | WS_EX_CLIENTEDGE, className, u"", style | WS_CHILD | WS_VISIBLE, client.left,
      client.top, client.right - client.left, client.bottom - client.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(newId)), nullptr, nullptr);
  if (fresh == nullptr) return false;
  ShowWindow(fresh, SW_SHOW);
  // The old control goes only once its successor exists, so a failure leaves the caller's handle
  // valid.
  DestroyWindow(control);
  control = fresh;
  return true;
}
