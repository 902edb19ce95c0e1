#include <platform/UserFolders.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qs::platform {
namespace {

CString AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  CString path(value);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

CString FolderBelowHome(const char* variable, const char* below) {
  CString path = AbsoluteVariable(variable);
  if (!path.empty()) return path;
  const CString home = UserHomeFolder();
  return home.empty() ? CString() : home + below;
}

}  // namespace

CString UserHomeFolder() {
  CString home = AbsoluteVariable("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

CString UserDataFolder() { return FolderBelowHome("XDG_DATA_HOME", "/.local/share"); }

CString UserConfigFolder() { return FolderBelowHome("XDG_CONFIG_HOME", "/.config"); }

}  // namespace qs::platform
