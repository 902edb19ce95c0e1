/*
 * Reads and writes registry values, mostly named by a path array: the last element is the value's
 * name, those before it are keys, each below the one before. The read and write helpers open the
 * key, make one call and close it. RegOpenPath and RegOpenCurrentUserPath hand the open key to the
 * caller, who must close it. Keys that do not exist make a call fail; they are not created.
 */
#include <common/RegistryValues.h>

namespace {

constexpr REGSAM kCurrentUserAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// With {"Software", "Demo", "Size"} it opens Software, then Demo below it, and leaves "Size" to
// the caller. A shorter path than two is refused, so `key` is never `root` itself and can be
// closed after success.
bool OpenPath(HKEY root, const CStringArray& path, REGSAM access, HKEY& key) {
  key = nullptr;
  if (path.size() < 2) return false;
  HKEY current = root;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    HKEY next = nullptr;
    const LSTATUS status = RegOpenKeyExA(current, path[i].c_str(), 0, access, &next);
    // Closed before the status is tested, so a failed step leaks no handle; the child stays usable
    // without its parent.
    if (current != root) RegCloseKey(current);
    if (status != ERROR_SUCCESS) return false;
    current = next;
  }
  key = current;
  return true;
}

// Reads the value the path names, of the type, into exactly `size` bytes or fewer.
bool ReadValue(HKEY root, const CStringArray& path, REGSAM access, DWORD wantedType, void* buffer,
               std::uint32_t size, bool exactSize) {
  HKEY key = nullptr;
  if (!OpenPath(root, path, access, key)) return false;
  // `got` goes in as the room in the buffer and comes back as the stored size; a longer value
  // fails with ERROR_MORE_DATA.
  DWORD type = REG_NONE, got = size;
  const LSTATUS status = RegQueryValueExA(key, path.back().c_str(), nullptr, &type,
                                          static_cast<std::uint8_t*>(buffer), &got);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == wantedType && (!exactSize || got == size);
}

bool WriteValue(const CStringArray& path, DWORD type, const void* bytes, std::uint32_t length) {
  HKEY key = nullptr;
  if (!OpenPath(HKEY_CURRENT_USER, path, kCurrentUserAccess, key)) return false;
  const LSTATUS status = RegSetValueExA(key, path.back().c_str(), 0, type,
                                        static_cast<const std::uint8_t*>(bytes), length);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

bool ReadRegistryDword(HKEY root, const CString& keyName, const CString& valueName,
                       std::uint32_t& value) {
  value = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE, size = sizeof value;
  std::uint32_t read = 0;
  const LSTATUS status = RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                          reinterpret_cast<std::uint8_t*>(&read), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return false;
  value = read;
  return true;
}

bool RegOpenCurrentUserPath(const CStringArray& path, HKEY& key) {
  return OpenPath(HKEY_CURRENT_USER, path, kCurrentUserAccess, key);
}

bool RegOpenPath(HKEY root, const CStringArray& path, HKEY& key) {
  return OpenPath(root, path, KEY_READ, key);
}

bool RegReadBinary(HKEY root, const CStringArray& path, void* buffer, std::uint32_t size) {
  // A shorter value also succeeds, and its length is not reported.
  return ReadValue(root, path, KEY_READ, REG_BINARY, buffer, size, false);
}

bool RegReadDword(HKEY root, const CStringArray& path, std::uint32_t& value) {
  // A value of another type may already have filled the buffer when the type test fails, hence the
  // local.
  std::uint32_t read = 0;
  const bool ok = ReadValue(root, path, KEY_READ, REG_DWORD, &read, sizeof read, true);
  value = ok ? read : 0;
  return ok;
}

bool RegReadCurrentUserDword(const CStringArray& path, std::uint32_t& value) {
  std::uint32_t read = 0;
  const bool ok =
      ReadValue(HKEY_CURRENT_USER, path, kCurrentUserAccess, REG_DWORD, &read, sizeof read, true);
  value = ok ? read : 0;
  return ok;
}

bool RegWriteCurrentUserBinary(const CStringArray& path, const void* bytes, std::uint32_t length) {
  return WriteValue(path, REG_BINARY, bytes, length);
}

bool RegWriteCurrentUserDword(const CStringArray& path, std::uint32_t value) {
  // Lowest byte first, as REG_DWORD is stored: 0x12345678 becomes 78 56 34 12.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return WriteValue(path, REG_DWORD, bytes, 4);
}
