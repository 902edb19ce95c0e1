/*
 * Finds the user's folders, the folder of the binary holding this code, and the user and machine
 * names. The three user folders come from the platform layer and pass through Answer, which
 * creates them when absent, so true means the folder exists. The other functions report failure
 * with an empty string.
 */
#include <common/SystemFolders.h>

#include <platform/Modules.h>
#include <platform/UserFolders.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Makes the folder and those above it; true when it is a folder now.
bool MakeFolders(const CString& folder) {
  // Starting at 1 keeps an empty part from reaching mkdir: "/a/b" makes "/a", then "/a/b".
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const CString part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // EEXIST is also the answer for a plain file, so stat decides.
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Answer(const CString& path, CString& folder) {
  folder.clear();
  if (path.empty() || path[0] != '/' || !MakeFolders(path)) return false;
  folder = path;
  return true;
}

}  // namespace

bool GetAppDataFolder(CString& folder) { return Answer(qs::platform::UserConfigFolder(), folder); }

bool GetLocalAppDataFolder(CString& folder) {
  return Answer(qs::platform::UserDataFolder(), folder);
}

bool GetDocumentsFolder(CString& folder) {
  return Answer(qs::platform::UserDocumentsFolder(), folder);
}

CString GetModuleFolder() {
  const CString path = qs::platform::BinaryPathOf(reinterpret_cast<const void*>(&GetModuleFolder));
  const size_t slash = path.rfind('/');
  // The slash stays: "/opt/x/lib.so" gives "/opt/x/".
  return slash == CString::npos ? CString() : path.substr(0, slash + 1);
}

CString GetCurrentUserName() {
  // The entry is as long as it is: the buffer grows until it holds it.
  std::vector<char> buffer(256);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_name == nullptr) return {};
    // The name points into the buffer, so it is copied into the result before the buffer goes.
    return found->pw_name;
  }
}

CString GetLocalComputerName() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return names.nodename;
}
