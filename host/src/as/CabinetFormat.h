#pragma once
// The cabinet file format: a versioned, line-based text form of a cabinet (described in
// docs/cabinet-format.md). The stream calls ASCabWriteToStream and ASCabReadFromStream
// are built on these two functions.

#include <string>
#include <string_view>

#include <host/HostTypes.h>

namespace qs::host {

// The magic word and the version of the first line.
inline constexpr std::string_view kCabinetMagic = "QSCAB";
inline constexpr int kCabinetFormatVersion = 1;

// The whole file text of a cabinet. Raises kASErrBadParameter when the cabinet nests
// deeper than a file may (kMaxCabinetDepth).
std::string FormatCabinet(ASConstCab cab);

// A new cabinet from a file text, owned by the caller. Raises kASErrBadCabinet, with a
// detail naming the line and the problem, when the text is not a well-formed cabinet file
// of a known version; nothing of a half-read cabinet is left behind.
ASCab ParseCabinet(std::string_view text);

}  // namespace qs::host
