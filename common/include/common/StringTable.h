#pragma once
// The texts the system shows to users, loaded by number from the plug-in's string table.

#include <cstdint>

#include <platform/Strings.h>

// The text of that number from the string table, in the ANSI code page (UTF-8); when the
// table has no such text, or an empty one, "Application Error: %d" filled with the number
// as a signed decimal.
CString LoadStringResource(std::uint32_t number);
