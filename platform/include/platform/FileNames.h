#pragma once
// File names the system makes from the names it is given: the temporary file written beside
// a target, and the numbered name a new file takes when its name is already there.

#include <cstddef>

#include <platform/Export.h>
#include <platform/Strings.h>

namespace qs::platform {

// The longest file name (one path component, in bytes) the system makes.
inline constexpr std::size_t kMaxFileNameBytes = 255;  // NAME_MAX

// `name` cut to at most `bytes` bytes, at the start of a UTF-8 character (a character is
// never split); `name` itself when it fits.
QS_PLATFORM_API CString CutFileName(const CString& name, std::size_t bytes);

// The path of a temporary file beside `path`: its folder, then `before`, the file's name and
// `after` ("" and ".XXXXXX" for mkstemp, say). The file's name is cut (CutFileName) so that
// the whole name stays within kMaxFileNameBytes: a target whose name is as long as a name may
// be still has a temporary file beside it.
QS_PLATFORM_API CString TemporaryPathBeside(const CString& path, const CString& before,
                                            const CString& after);

// `path` with "_N" before its extension: "out/doc.pdf", 1 -> "out/doc_1.pdf"; a name
// without an extension (or a hidden name without another dot) takes it at its end. The name
// stays within kMaxFileNameBytes: its stem is cut to make room (CutFileName), or, when the
// extension leaves no room, the whole name is cut and "_N" ends it.
QS_PLATFORM_API CString WithCounter(const CString& path, int n);

}  // namespace qs::platform
