#pragma once
// Small text helpers shared by the exemption-code dialogs.

#include <platform/Unicode.h>
#include <platform/Window.h>

namespace qs::dialogs {

// The text without the white space around it.
inline CString TrimBlanks(const CString& text) {
  const char* blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == CString::npos) return CString();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A window's text, UTF-8.
inline CString WindowTextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  CStringW text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return qs::platform::Utf16ToUtf8(text);
}

inline void SetWindowTextOf(HWND window, const CString& text) {
  SetWindowTextW(window, qs::platform::Utf8ToUtf16(text).c_str());
}

}  // namespace qs::dialogs
