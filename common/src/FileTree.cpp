// Moving, copying and removing files and folders on the native file system.
#include "FileSystem.h"

#include <common/Filename.h>
#include <common/ReplacementFile.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qs::fs {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The names in a folder, without "." and "..".
int ListNames(const CString& folder, std::vector<CString>& names) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return errno;
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    const CString name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return errno;
}

CString Join(const CString& folder, const CString& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

int CopyLink(const CString& from, const CString& to, bool replace) {
  std::vector<char> target(4096);
  const ssize_t n = readlink(from.c_str(), target.data(), target.size() - 1);
  if (n < 0) return errno;
  target[static_cast<size_t>(n)] = 0;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    if (!replace) return EEXIST;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (unlink(to.c_str()) != 0) return errno;
  }
  return symlink(target.data(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

CString Parent(const CString& path) {
  const size_t slash = path.rfind('/');
  if (slash == CString::npos) return ".";
  return slash == 0 ? CString("/") : path.substr(0, slash);
}

CString BaseName(const CString& path) {
  const size_t slash = path.rfind('/');
  return slash == CString::npos ? path : path.substr(slash + 1);
}

CString WithoutTrailingSlash(const CString& path) {
  CString p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool IsFolder(const CString& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const CString& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

int CreateFolders(const CString& folder, unsigned mode) {
  const CString path = WithoutTrailingSlash(folder);
  if (path.empty() || IsFolder(path)) return 0;
  const CString parent = Parent(path);
  if (parent != path && parent != "." && parent != "/") {
    if (const int r = CreateFolders(parent, mode)) return r;
  }
  if (mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && IsFolder(path))) return 0;
  return errno;
}

int RenameNoReplace(const CString& from, const CString& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    // An empty folder made for the move claims the name; rename may replace only that.
    if (mkdir(to.c_str(), 0700) != 0) return errno;
    if (rename(from.c_str(), to.c_str()) != 0) {
      const int error = errno;
      rmdir(to.c_str());
      return error;
    }
    return 0;
  }
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  if (unlink(from.c_str()) != 0) {
    const int error = errno;
    unlink(to.c_str());
    return error;
  }
  return 0;
}

int MoveNoReplace(const CString& from, const CString& to) {
  const int r = RenameNoReplace(from, to);
  if (r != EXDEV) return r;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EXDEV;
  const int copied =
      S_ISLNK(st.st_mode) ? CopyLink(from, to, false) : CopyRegularFile(from, to, false);
  if (copied != 0) return copied;
  return unlink(from.c_str()) == 0 ? 0 : errno;
}

int MoveReplace(const CString& from, const CString& to) {
  struct stat src, dst;
  if (lstat(from.c_str(), &src) != 0) return errno;
  const bool targetExists = lstat(to.c_str(), &dst) == 0;
  if (targetExists && S_ISDIR(src.st_mode) != S_ISDIR(dst.st_mode)) {
    return S_ISDIR(src.st_mode) ? ENOTDIR : EISDIR;
  }
  if (targetExists && S_ISDIR(src.st_mode)) {
    if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return EINVAL;
    std::vector<CString> names;
    if (const int r = ListNames(from, names)) return r;
    for (const CString& name : names) {
      if (const int r = MoveReplace(Join(from, name), Join(to, name))) return r;
    }
    return rmdir(from.c_str()) == 0 ? 0 : errno;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EXDEV) return errno;
  if (const int r = CopyTree(from, to, true)) return r;
  return RemoveTree(from);
}

int CopyRegularFile(const CString& from, const CString& to, bool replace) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
    close(in);
    return error;
  }
  if (!replace && Exists(to)) {
    close(in);
    return EEXIST;
  }
  CReplacementFile out;
  if (!out.Open(to, false)) {
    const int error = errno;
    close(in);
    return error;
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    for (ssize_t done = 0; done < got && error == 0;) {
      const ssize_t put = write(out.Fd(), buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno != EINTR) error = errno;
        continue;
      }
      done += put;
    }
    if (error != 0) break;
  }
  close(in);
  if (error != 0) return error;  // the replacement is discarded
  if (out.IsReplacement()) {
    fchmod(out.Fd(), st.st_mode & 07777);
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    futimens(out.Fd(), times);
  }
  return out.Commit(replace) ? 0 : errno;
}

int CopyTree(const CString& from, const CString& to, bool replace) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return CopyLink(from, to, replace);
  if (S_ISREG(st.st_mode)) return CopyRegularFile(from, to, replace);
  if (!S_ISDIR(st.st_mode)) return ENOTSUP;
  struct stat dst;
  if (lstat(to.c_str(), &dst) == 0) {
    if (!S_ISDIR(dst.st_mode)) return ENOTDIR;
    if (!replace) return EEXIST;
    if (dst.st_dev == st.st_dev && dst.st_ino == st.st_ino) return EINVAL;
  } else if (mkdir(to.c_str(), (st.st_mode & 07777) | 0700) != 0) {
    return errno;
  }
  std::vector<CString> names;
  if (const int r = ListNames(from, names)) return r;
  for (const CString& name : names) {
    if (const int r = CopyTree(Join(from, name), Join(to, name), replace)) return r;
  }
  return 0;
}

int RemoveTree(const CString& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0 ? 0 : errno;
  std::vector<CString> names;
  if (const int r = ListNames(path, names)) return r;
  for (const CString& name : names) {
    if (const int r = RemoveTree(Join(path, name))) return r;
  }
  return rmdir(path.c_str()) == 0 ? 0 : errno;
}

template <class Str>
Str Candidate(const Str& path, unsigned counter, bool parens) {
  using Char = typename Str::value_type;
  Str ext;
  if constexpr (sizeof(Char) == 1) {
    ext = GetFileExtensionA(path);
  } else {
    ext = GetFileExtension(path);
  }
  // The point is found after the last separator, so a point in a folder name is never cut.
  Str base = path;
  if (!ext.empty()) base.resize(path.size() - ext.size() - 1);
  const std::string number = std::to_string(counter);
  Str suffix;
  suffix += parens ? Char(' ') : Char('_');
  if (parens) suffix += Char('(');
  for (char d : number) suffix += Char(d);
  if (parens) suffix += Char(')');
  Str result = base + suffix;
  if (!ext.empty()) {
    result += Char('.');
    result += ext;
  }
  return result;
}

CString UniqueCandidate(const CString& path, unsigned counter, bool parens) {
  return Candidate(path, counter, parens);
}

CStringW UniqueCandidate(const CStringW& path, unsigned counter, bool parens) {
  return Candidate(path, counter, parens);
}

}  // namespace qs::fs
