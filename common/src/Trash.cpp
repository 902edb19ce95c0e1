// The user's trash after the freedesktop.org trash specification: the item moves into
// "files" of $XDG_DATA_HOME/Trash, and "info" gets a .trashinfo record of its original path
// and the time of deletion, written before the item moves.
#include <fcntl.h>
#include <platform/UserFolders.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "FileSystem.h"

namespace qs::fs {
namespace {

// The path as the record's "Path" key holds it: every byte but unreserved URL characters and
// "/" escaped as %XX.
CString EscapePath(const CString& path) {
  static const char kHex[] = "0123456789ABCDEF";
  CString out;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
        b == '_' || b == '.' || b == '~' || b == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

CString DeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

CString AbsolutePath(const CString& path) {
  if (!path.empty() && path[0] == '/') return WithoutTrailingSlash(path);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return {};
  return WithoutTrailingSlash(CString(cwd) + "/" + path);
}

bool WriteAll(int fd, const CString& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

int MoveToTrash(const CString& path) {
  const CString item = AbsolutePath(path);
  if (item.empty()) return errno != 0 ? errno : ENOENT;
  if (item == "/") return EINVAL;
  if (!Exists(item)) return ENOENT;
  const CString data = qs::platform::UserDataFolder();
  if (data.empty()) return ENOENT;
  const CString files = data + "/Trash/files";
  const CString info = data + "/Trash/info";
  if (const int r = CreateFolders(files, 0700)) return r;
  if (const int r = CreateFolders(info, 0700)) return r;

  const CString name = BaseName(item);
  const CString record =
      "[Trash Info]\nPath=" + EscapePath(item) + "\nDeletionDate=" + DeletionDate() + "\n";
  for (unsigned n = 1;; ++n) {
    const CString trashName = n == 1 ? name : name + "." + std::to_string(n);
    const CString infoPath = info + "/" + trashName + ".trashinfo";
    const CString filesPath = files + "/" + trashName;
    // The record claims the name: it is created exclusively, so two deletions never share one.
    const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (Exists(filesPath)) {
      close(fd);
      unlink(infoPath.c_str());
      continue;
    }
    const bool written = WriteAll(fd, record) && fsync(fd) == 0;
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
      const int error = written ? errno : writeError;
      unlink(infoPath.c_str());
      return error;
    }
    int r = RenameNoReplace(item, filesPath);
    if (r == EXDEV) {
      // Another file system: copy into the trash, then delete the original. Once the copy is
      // whole it stays in the trash with its record, even when the original cannot go.
      r = CopyTree(item, filesPath, false);
      if (r == 0) return RemoveTree(item);
      if (r != EEXIST) RemoveTree(filesPath);
    }
    if (r == 0) return 0;
    unlink(infoPath.c_str());
    if (r != EEXIST) return r;
  }
}

}  // namespace qs::fs
