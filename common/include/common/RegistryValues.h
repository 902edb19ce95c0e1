#pragma once
// Registry values along a key path (platform/Registry.h keeps them). A key path is an array
// of key names below a root key, outermost first, whose last element names the value; a path
// of fewer than two elements names no value and fails without touching the registry. No
// operation creates a missing key, and each closes the keys it opened (but the one it hands
// out).

#include <cstdint>

#include <platform/Containers.h>
#include <platform/Registry.h>

// Reads a REG_DWORD value of the key (a "\"-separated path below the root); the output is 0
// unless the result is true.
bool ReadRegistryDword(HKEY root, const CString& keyName, const CString& valueName,
                       std::uint32_t& value);

// Opens every element of the path but the last, each below the one before: below
// HKEY_CURRENT_USER with read, create-subkey and set-value access, or below `root` for
// reading. The caller closes the key.
bool RegOpenCurrentUserPath(const CStringArray& path, HKEY& key);
bool RegOpenPath(HKEY root, const CStringArray& path, HKEY& key);

// Reads a REG_BINARY value into the buffer; false when it is of another type or larger
// than the buffer.
bool RegReadBinary(HKEY root, const CStringArray& path, void* buffer, std::uint32_t size);
// Reads a REG_DWORD value; the output is 0 unless the result is true.
bool RegReadDword(HKEY root, const CStringArray& path, std::uint32_t& value);
bool RegReadCurrentUserDword(const CStringArray& path, std::uint32_t& value);

bool RegWriteCurrentUserBinary(const CStringArray& path, const void* bytes, std::uint32_t length);
bool RegWriteCurrentUserDword(const CStringArray& path, std::uint32_t value);
