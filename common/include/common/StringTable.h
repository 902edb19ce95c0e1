#pragma once
// The texts the system shows to users, loaded by number from the plug-in's string table.

#include <cstdint>
#include <initializer_list>

#include <platform/Strings.h>

// The text of that number from the string table, in the ANSI code page (UTF-8); when the
// table has no such text, or an empty one, "Application Error: %d" filled with the number
// as a signed decimal.
CString LoadStringResource(std::uint32_t number);

// That text with its %d conversions filled in order with `values` (the table's formats hold
// C conversions; what is left over stays as written).
CString LoadStringFilled(std::uint32_t number, std::initializer_list<int> values);
