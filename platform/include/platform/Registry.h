#pragma once
// The registry, as the user's profile keeps it here: each root key is a text file, the
// current user's under the user's config folder ($XDG_CONFIG_HOME/qsplatform/registry.txt),
// the machine's under the first folder of $XDG_CONFIG_DIRS (/etc/xdg by default), which is
// only read. Key paths are separated by "\"; key and value names compare without regard to
// ASCII case. Every change is written at once, whole, into a file beside the store that is
// renamed over it; a store that cannot be read (not the format below) is refused by every
// call, and never overwritten.
//
// The file: the line "qsplatform registry 1", then per key a line "[path]" and its values,
// one a line: "name"=dword:0000002a (REG_DWORD), "name"="text" (REG_SZ; \\ and \" escaped),
// "name"=hex:01,ff (REG_BINARY) or "name"=hex(N):.. (any other type N), "" naming the
// default value. Keys and values are written in the order of their lower-cased names.

#include <cstdint>

#include <platform/Export.h>
#include <platform/Messages.h>

using HKEY = struct HKEY__*;
using REGSAM = DWORD;
using LSTATUS = std::int32_t;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_BADDB = 1009;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_QWORD = 11;

// Opens an existing key below `parent` (an empty or null path: the parent itself) with the
// access asked for; ERROR_FILE_NOT_FOUND when a key of the path does not exist.
QS_PLATFORM_API LSTATUS RegOpenKeyExA(HKEY parent, const char* subKey, DWORD options, REGSAM access,
                                      HKEY* result);
// Opens the key, creating it and the keys above it when missing (*disposition: 1 created, 2
// opened). The class and security arguments are not used.
QS_PLATFORM_API LSTATUS RegCreateKeyExA(HKEY parent, const char* subKey, DWORD reserved,
                                        char* keyClass, DWORD options, REGSAM access,
                                        const void* security, HKEY* result, DWORD* disposition);
QS_PLATFORM_API LSTATUS RegCloseKey(HKEY key);
// Reads a value: its type, and its bytes into `data` when given (*size: the buffer's size on
// the way in, the value's on the way out; ERROR_MORE_DATA when it does not fit). Needs
// KEY_QUERY_VALUE.
QS_PLATFORM_API LSTATUS RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                         std::uint8_t* data, DWORD* size);
// Writes a value (needs KEY_SET_VALUE; the machine's store is not written).
QS_PLATFORM_API LSTATUS RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type,
                                       const std::uint8_t* data, DWORD size);
QS_PLATFORM_API LSTATUS RegDeleteValueA(HKEY key, const char* name);
