#pragma once
// The plug-in's string table: the texts the system shows to users, by number. The table is
// generated from resources/strings.txt (src/StringTable.cpp, written by
// gen_string_table.py).

#include <cstdint>

// The zero-terminated UTF-16 text of the entry; null when the table has no such entry.
const char16_t* FindStringResource(std::uint32_t number);

// Numbers of the texts that the code uses without a number given elsewhere.
inline constexpr std::uint32_t kStrProcessingCanceled =
    4001;  // "Processing has been canceled by user."
inline constexpr std::uint32_t kStrPatternLimitExceeded =
    4002;  // "The pattern needs more work than the pattern engine allows; ..."
