#include <common/FileOps.h>

#include <common/Filename.h>
#include <fcntl.h>
#include <platform/Unicode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "FileSystem.h"

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

constexpr size_t kShortFormThreshold = 259;

template <class Str>
bool StartsWith(const Str& text, const Str& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

template <class Str>
Str LongForm(const Str& path, const Str& prefix, const Str& unc) {
  if (StartsWith(path, prefix)) return path;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return prefix + unc + path.substr(1);
  return prefix + path;
}

template <class Str>
Str FolderLongForm(const Str& folder, const Str& prefix, const Str& unc) {
  size_t b = 0, e = folder.size();
  auto space = [](auto c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (b < e && space(folder[b])) ++b;
  while (e > b && space(folder[e - 1])) --e;
  Str trimmed = folder.substr(b, e - b);
  if (trimmed.empty()) throw std::invalid_argument("empty folder path");
  if (trimmed.back() != '\\' && trimmed.back() != '/') {
    if constexpr (sizeof(typename Str::value_type) == 1) {
      trimmed += PreferredSeparatorA(trimmed);
    } else {
      trimmed += PreferredSeparator(trimmed);
    }
  }
  return LongForm(trimmed, prefix, unc);
}

// The shell-style operation on native paths; 0 or an errno value.
int RunShellOperation(unsigned operation, const CString& source, const CString* target, bool undo,
                      bool renameOnCollision) {
  if (source.empty()) return ENOENT;
  const CString from = qs::fs::WithoutTrailingSlash(NativePathA(source));
  struct stat src;
  if (lstat(from.c_str(), &src) != 0) return errno;

  if (operation == kShellDelete) return undo ? qs::fs::MoveToTrash(from) : qs::fs::RemoveTree(from);
  if (operation != kShellMove && operation != kShellCopy && operation != kShellRename)
    return EINVAL;
  if (target == nullptr || target->empty()) return ENOENT;
  CString to = qs::fs::WithoutTrailingSlash(NativePathA(*target));

  if (operation == kShellRename) {
    if (to.find('/') == CString::npos) to = qs::fs::Parent(from) + "/" + to;
  } else {
    if (qs::fs::IsFolder(to)) to += "/" + qs::fs::BaseName(from);
    if (S_ISDIR(src.st_mode)) {
      // A folder is never copied or moved into itself.
      std::error_code ec1, ec2;
      const auto real = std::filesystem::weakly_canonical(from.c_str(), ec1).string() + "/";
      const auto realTarget = std::filesystem::weakly_canonical(to.c_str(), ec2).string() + "/";
      if (!ec1 && !ec2 && StartsWith(realTarget, real)) return EINVAL;
    }
    if (const int r = qs::fs::CreateFolders(qs::fs::Parent(to))) return r;
  }

  struct stat dst;
  const bool collision = lstat(to.c_str(), &dst) == 0;
  if (collision && renameOnCollision) {
    for (unsigned n = 1;; ++n) {
      const CString candidate = qs::fs::UniqueCandidate(to, n, true);
      const int r = operation == kShellCopy ? qs::fs::CopyTree(from, candidate, false)
                                            : qs::fs::MoveNoReplace(from, candidate);
      if (r != EEXIST && r != ENOTDIR) return r;
    }
  }
  if (collision && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return EINVAL;
  switch (operation) {
    case kShellCopy:
      return qs::fs::CopyTree(from, to, true);
    case kShellMove:
      return qs::fs::MoveReplace(from, to);
    default:
      return qs::fs::MoveNoReplace(from, to);
  }
}

int SyncFolder(const CString& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int r = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return r;
}

}  // namespace

CString NativePath(const CStringW& path) { return NativePathA(Utf16ToUtf8(path)); }

CString NativePathA(const CString& path) {
  if (StartsWith(path, CString("\\\\?\\UNC\\"))) return "\\\\" + path.substr(8);
  if (StartsWith(path, CString("\\\\?\\"))) return path.substr(4);
  return path;
}

bool MakeLongPath(const CStringW& path, CStringW& longPath) {
  longPath = LongForm(path, CStringW(u"\\\\?\\"), CStringW(u"UNC"));
  return true;
}

bool MakeLongPathA(const CString& path, CStringW& longPath) {
  return MakeLongPath(Utf8ToUtf16(path), longPath);
}

void MakeFolderLongPath(const CStringW& folder, CStringW& longPath) {
  longPath = FolderLongForm(folder, CStringW(u"\\\\?\\"), CStringW(u"UNC"));
}

void MakeFolderLongPathA(const CString& folder, CString& longPath) {
  longPath = FolderLongForm(folder, CString("\\\\?\\"), CString("UNC"));
}

bool GetShortPath(const CStringW& path, CStringW& shortPath) {
  CStringW longPath;
  MakeLongPath(path, longPath);
  shortPath = longPath.substr(4);
  if (StartsWith(shortPath, CStringW(u"UNC\\"))) shortPath = u"\\\\" + shortPath.substr(4);
  return !shortPath.empty();
}

bool HasFileAttributes(const CStringW& path) { return qs::fs::Exists(NativePath(path)); }
bool FileExists(const CStringW& path) { return HasFileAttributes(path); }
bool FileExistsA(const CString& path) { return qs::fs::Exists(NativePathA(path)); }

bool RemoveFile(const CStringW& path) { return unlink(NativePath(path).c_str()) == 0; }
bool RemoveFileA(const CString& path) { return unlink(NativePathA(path).c_str()) == 0; }

bool ShellDelete(const CStringW& path) {
  CStringW item = path;
  if (item.size() > kShortFormThreshold) {
    CStringW shortPath;
    GetShortPath(item, shortPath);
    item = shortPath;
  }
  return ShellFileOperation(kShellDelete, item.c_str(), nullptr);
}

bool ShellDeleteA(const CString& path) { return ShellDelete(Utf8ToUtf16(path)); }

bool ShellFileOperationA(unsigned operation, const char* source, const char* target) {
  if (source == nullptr || target == nullptr) return false;
  const CString to(target);
  return RunShellOperation(operation, source, &to, true, false) == 0;
}

bool ShellFileOperationExA(unsigned operation, const char* source, const char* target,
                           bool renameOnCollision, int& result) {
  result = 0;
  if (source == nullptr || target == nullptr) return false;
  const CString to(target);
  result = RunShellOperation(operation, source, &to, true, renameOnCollision);
  return result == 0;
}

bool ShellFileOperationNoUndoA(unsigned operation, const char* source, const char* target) {
  if (source == nullptr) return false;
  const CString to = target != nullptr ? CString(target) : CString();
  return RunShellOperation(operation, source, target != nullptr ? &to : nullptr, false, false) == 0;
}

bool ShellFileOperation(unsigned operation, const char16_t* source, const char16_t* target) {
  if (source == nullptr) return false;
  const CString to = target != nullptr ? Utf16ToUtf8(target) : CString();
  return RunShellOperation(operation, Utf16ToUtf8(source), target != nullptr ? &to : nullptr, false,
                           false) == 0;
}

bool ShellCopyA(const char* source, const char* target) {
  return ShellFileOperationA(kShellCopy, source, target);
}

bool ShellMoveA(const char* source, const char* target) {
  return ShellFileOperationA(kShellMove, source, target);
}

bool ShellRename(const char16_t* source, const char16_t* target) {
  const CStringW from = source != nullptr ? CStringW(source) : CStringW();
  const CStringW to = target != nullptr ? CStringW(target) : CStringW();
  return ShellFileOperation(kShellRename, from.c_str(), to.c_str());
}

bool CopyFileLongPath(const CStringW& source, const CStringW& target, bool unused, int& error) {
  return CopyFileLongPathA(Utf16ToUtf8(source), Utf16ToUtf8(target), unused, error);
}

bool CopyFileLongPathA(const CString& source, const CString& target, bool, int& error) {
  error = qs::fs::CopyRegularFile(NativePathA(source), NativePathA(target), true);
  return error == 0;
}

bool MoveFileLongPath(const CStringW& source, const CStringW& target, int& error) {
  return MoveFileLongPathA(Utf16ToUtf8(source), Utf16ToUtf8(target), error);
}

bool MoveFileLongPathA(const CString& source, const CString& target, int& error) {
  const int r = qs::fs::MoveNoReplace(NativePathA(source), NativePathA(target));
  if (r != 0) error = r;
  return r == 0;
}

bool MoveFileReplaceLongPath(const CStringW& source, const CStringW& target, int& error) {
  const CString from = NativePath(source);
  const CString to = NativePath(target);
  int r = rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (r == EXDEV) {
    // Another file system: a synced copy replaces the target, then the source goes.
    struct stat st;
    r = lstat(from.c_str(), &st) != 0 ? errno
        : S_ISDIR(st.st_mode)         ? EXDEV
                                      : qs::fs::CopyRegularFile(from, to, true);
    if (r == 0 && unlink(from.c_str()) != 0) r = errno;
  } else if (r == 0) {
    SyncFolder(qs::fs::Parent(to));  // the rename itself reaches the disk
  }
  if (r != 0) error = r;
  return r == 0;
}

bool IsFileReadable(const CStringW& path) { return CanOpenForReading(path); }

bool CanOpenForReading(const CStringW& path) {
  const int fd = open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return ok;
}

bool CreateEmptyFileA(const char* path) {
  if (path == nullptr) return false;
  const int fd = open(NativePathA(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool CreateEmptyFile(const char16_t* path) {
  if (path == nullptr) return false;
  return CreateEmptyFileA(Utf16ToUtf8(path).c_str());
}

bool MakeFileReadOnlyA(const CString& path) {
  const CString native = NativePathA(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return false;
  return chmod(native.c_str(), st.st_mode & 07777 & ~0222) == 0;
}
