/*
 * Finds the user's home, data, configuration and documents folders. Environment variables come
 * first, and the fallbacks are built below the home folder, which itself falls back to the
 * password database. An empty result means that no absolute path was found; the folders are not
 * checked for existence or created.
 */
#include <platform/UserFolders.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace qs::platform {
namespace {

CString AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // A relative value is treated like an unset one.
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
  // A user without an entry gives a return of 0 with `found` null, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

CString UserDataFolder() { return FolderBelowHome("XDG_DATA_HOME", "/.local/share"); }

CString UserConfigFolder() { return FolderBelowHome("XDG_CONFIG_HOME", "/.config"); }

CString UserDocumentsFolder() {
  CString path = AbsoluteVariable("XDG_DOCUMENTS_DIR");
  if (!path.empty()) return path;
  const CString home = UserHomeFolder();
  if (home.empty()) return {};
  const CString config = UserConfigFolder();
  std::ifstream dirs(config + "/user-dirs.dirs");
  CString line;
  const CString key = "XDG_DOCUMENTS_DIR=\"";
  while (!config.empty() && std::getline(dirs, line)) {
    // The size test makes sure that the final quote is not the opening one, which is the key's
    // last character.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    CString value = line.substr(key.size(), line.size() - key.size() - 1);
    // Dropping five characters keeps the slash: $HOME/Docs with home /home/u gives /home/u/Docs.
    if (value.rfind("$HOME/", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    if (!value.empty() && value[0] == '/') return value;
  }
  return home + "/Documents";
}

}  // namespace qs::platform
