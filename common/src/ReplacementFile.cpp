/*
 * Writes new content to a temporary file beside the target and then renames it into place, so that
 * a reader of the path finds either the old content or the complete new one. Open prepares the
 * file and puts its descriptor in m_fd; Commit syncs, closes and renames, while Discard closes and
 * deletes. An empty m_tempPath marks a descriptor that is written directly, as with a device or
 * one given to Attach, and Commit then just closes it. Failures come back as false with the reason
 * in errno.
 */
#include <common/ReplacementFile.h>

#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Copies the rest of `from` into `to`; false with errno set on failure.
bool CopyContent(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than it was given, so the loop goes on from `done` until the
    // whole block is out.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

// A symbolic link is followed, so that the link stays and its target is replaced.
CString ResolveLinks(const CString& target) {
  struct stat st;
  // lstat describes the link itself, where stat would describe its target. A path that is missing
  // or is no link comes back unchanged.
  if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
  char resolved[PATH_MAX];
  if (realpath(target.c_str(), resolved) == nullptr) return target;
  return resolved;
}

CString RandomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  CString suffix;
  // sizeof counts the terminating NUL, so the - 1 keeps the index within the 36 characters.
  for (int i = 0; i < 8; ++i) suffix += kChars[generator() % (sizeof kChars - 1)];
  return suffix;
}

}  // namespace

bool CReplacementFile::Open(const CString& target, bool keepContent, bool followLinks) {
  Discard();
  if (target.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat link;
  if (!followLinks && lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    errno = ELOOP;
    return false;
  }
  const CString path = followLinks ? ResolveLinks(target) : target;
  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe cannot be replaced: it is written directly.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (keepContent ? O_APPEND : 0));
    if (fd < 0) return false;
    m_fd = fd;
    m_targetPath = path;
    return true;
  }

  const size_t slash = path.rfind('/');
  // The temporary file shares the target's folder because rename cannot cross file systems.
  // "/a/b.txt" splits into "/a/" and "b.txt" and gives a name like "/a/.b.txt.~k3x9q0ab"; a bare
  // name leaves the folder empty, which means the current one.
  const CString folder = slash == CString::npos ? CString() : path.substr(0, slash + 1);
  const CString name = slash == CString::npos ? path : path.substr(slash + 1);
  int fd = -1;
  CString temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "." + name + ".~" + RandomSuffix();
    // O_EXCL refuses a name that is already taken. That error alone is worth another suffix; a
    // different one would come back each time.
    fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  if (exists) {
    // The replacement keeps the file's permissions and owner; a change of owner is allowed
    // to fail (only the owner's own files can be replaced by an ordinary user anyway).
    fchmod(fd, st.st_mode & 07777);
    if (st.st_uid != geteuid() || st.st_gid != getegid()) {
      [[maybe_unused]] const int ignored = fchown(fd, st.st_uid, st.st_gid);
    }
    if (keepContent) {
      const int old = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (old < 0 || !CopyContent(old, fd)) {
        // close and unlink may overwrite errno, so the reason is kept across the cleanup.
        const int error = errno;
        if (old >= 0) close(old);
        close(fd);
        unlink(temp.c_str());
        errno = error;
        return false;
      }
      close(old);
    }
  }
  // The members are set only after the last step that can fail, so a failed Open leaves the object
  // empty.
  m_fd = fd;
  m_tempPath = temp;
  m_targetPath = path;
  return true;
}

void CReplacementFile::Attach(int fd) {
  Discard();
  m_fd = fd;
}

bool CReplacementFile::Commit(bool replace) {
  if (m_fd < 0) return true;
  const int fd = m_fd;
  m_fd = -1;
  int error = 0;
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (!m_tempPath.empty() && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (!m_tempPath.empty()) {
    if (error == 0) {
      if (replace) {
        if (rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) error = errno;
      } else {
        // RenameNoReplace returns the error number itself, with 0 for success, unlike rename.
        error = qs::fs::RenameNoReplace(m_tempPath, m_targetPath);
      }
    }
    if (error != 0) unlink(m_tempPath.c_str());
  }
  m_tempPath.clear();
  m_targetPath.clear();
  errno = error;
  return error == 0;
}

void CReplacementFile::Discard() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
  m_tempPath.clear();
  m_targetPath.clear();
}
