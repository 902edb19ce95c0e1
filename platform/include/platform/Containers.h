#pragma once
// The platform's container types, mapped onto the standard library. Maps are ordered, so
// every iteration that shows in a stored file or a report is deterministic.

#include <cstdint>
#include <map>
#include <vector>

#include <platform/Strings.h>

using CStringArray = std::vector<CString>;
using CStringArrayW = std::vector<CStringW>;
using CDWordArray = std::vector<std::uint32_t>;
using CWordArray = std::vector<std::uint16_t>;
using CByteArray = std::vector<std::uint8_t>;
using CUIntArray = std::vector<unsigned int>;
using CMapStringToString = std::map<CString, CString>;
using CMapStringToStringW = std::map<CStringW, CStringW>;
