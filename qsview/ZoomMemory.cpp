/*
 * Keeps zooms as string values under one per-user registry key, each named by its document's path;
 * when the registry fails, Recall gives an empty string and Keep stores nothing.
 */
#include "ZoomMemory.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include <platform/Registry.h>

namespace qs::view {
namespace {

constexpr const char* kZoomKey = "Software\\Quillshade\\qsview\\Zoom";

// Relative and absolute spellings share one name: in /home/a, "../b/x.pdf" becomes
// "/home/b/x.pdf". Symbolic links are not resolved.
std::string KeyName(const std::string& document) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(document, error);
  return error ? document : absolute.lexically_normal().string();
}

}  // namespace

std::string ZoomMemory::Recall(const std::string& document) {
  if (document.empty()) return {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kZoomKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char text[32] = {};
  // The byte held back stays zero, ending text stored without a terminator; a value over 31 bytes
  // fails the query and counts as none.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExA(key, KeyName(document).c_str(), nullptr, &type,
                                          reinterpret_cast<std::uint8_t*>(text), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return {};
  return std::string(text);
}

void ZoomMemory::Keep(const std::string& document, const std::string& zoom) {
  if (document.empty()) return;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kZoomKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The size includes the terminating null, as REG_SZ data should.
  RegSetValueExA(key, KeyName(document).c_str(), 0, REG_SZ,
                 reinterpret_cast<const std::uint8_t*>(zoom.c_str()),
                 static_cast<DWORD>(zoom.size() + 1));
  RegCloseKey(key);
}

}  // namespace qs::view
