#pragma once
// Conversions between UTF-16 and a Windows code page number, as stored files and callers name
// them. The ANSI, OEM and thread code pages and 65001 are UTF-8 here; other numbers go to
// the ICU converter of that code page (1252 is "windows-1252", 437 "ibm-437", ...).

#include <cstdint>
#include <string_view>

#include <platform/Strings.h>

inline constexpr std::uint32_t kCodePageAnsi = 0;  // the ANSI code page (CP_ACP)
inline constexpr std::uint32_t kCodePageUtf8 = 65001;

// True when the code page number stands for UTF-8 here.
bool IsUtf8CodePage(std::uint32_t codePage);

// Bytes in the code page to UTF-16. Bytes the code page does not define become U+FFFD; an
// unknown code page gives an empty text.
CStringW CodePageToWide(std::string_view bytes, std::uint32_t codePage);

// UTF-16 to bytes in the code page. A character the code page cannot hold (in UTF-8: a lone
// surrogate) becomes `defaultChar`, or the code page's own substitute when it is 0 ("?"; in
// UTF-8 U+FFFD), and sets *usedDefault. An unknown code page gives an empty text and sets
// *usedDefault when the text was not empty.
CString WideToCodePage(std::u16string_view text, std::uint32_t codePage, char defaultChar = 0,
                       bool* usedDefault = nullptr);
