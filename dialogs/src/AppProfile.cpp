/*
 * Reads and writes integers and strings as registry values under one per-user key, with a subkey
 * for each section. OpenSection gives a reader an existing key or a writer one that is made on
 * demand, and the four functions each close that key before returning. Readers fall back to the
 * caller's default when the key, the value or its expected type is missing, while writers answer
 * false.
 */
#include <dialogs/AppProfile.h>

#include <cstdint>
#include <vector>

#include <platform/Registry.h>

namespace {

CString SectionKey(const char* section) {
  return CString("Software\\Korvane\\Quillshade\\") + section;
}

// The section's key, opened for reading (null when it does not exist) or made for writing.
HKEY OpenSection(const char* section, bool write) {
  HKEY key = nullptr;
  const CString path = SectionKey(section);
  const LSTATUS status = write ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr)
                               : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

int GetAppProfileInt(const char* section, const char* entry, int defaultValue) {
  HKEY key = OpenSection(section, false);
  if (key == nullptr) return defaultValue;
  DWORD type = 0;
  std::uint32_t value = 0;
  DWORD size = sizeof value;
  // The size goes in as the buffer's capacity and comes back as the stored length, so the test
  // below can refuse a value of another type or width. A negative number survives the trip through
  // uint32: -1 is stored as 0xFFFFFFFF and read back as -1.
  const LSTATUS status =
      RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<std::uint8_t*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return defaultValue;
  return static_cast<int>(value);
}

CString GetAppProfileString(const char* section, const char* entry, const CString& defaultValue) {
  HKEY key = OpenSection(section, false);
  if (key == nullptr) return defaultValue;
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer this call only reports type and length, which sizes the vector; a failed call
  // leaves the length at 0.
  LSTATUS status = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  if (status == ERROR_SUCCESS && type == REG_SZ && size > 0)
    status = RegQueryValueExA(key, entry, nullptr, &type, bytes.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return defaultValue;
  CString text(bytes.begin(), bytes.begin() + size);
  // The stored text may carry its terminating zero.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool WriteAppProfileInt(const char* section, const char* entry, int value) {
  HKEY key = OpenSection(section, true);
  if (key == nullptr) return false;
  const auto dword = static_cast<std::uint32_t>(value);
  const LSTATUS status = RegSetValueExA(
      key, entry, 0, REG_DWORD, reinterpret_cast<const std::uint8_t*>(&dword), sizeof dword);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

bool WriteAppProfileString(const char* section, const char* entry, const CString& value) {
  HKEY key = OpenSection(section, true);
  if (key == nullptr) return false;
  // The length counts the terminating zero, as REG_SZ expects: "ab" is stored as 3 bytes. An empty
  // string is stored as 1 byte, so it reads back as empty and not as the default.
  const LSTATUS status =
      RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const std::uint8_t*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}
