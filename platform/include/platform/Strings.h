#pragma once
// The string types of the system: narrow text is UTF-8 in std::string, wide text is
// UTF-16 in std::u16string (wchar_t is 32 bits on Linux, so it is not used for text).

#include <string>
#include <string_view>

using CString = std::string;
using CStringW = std::u16string;
