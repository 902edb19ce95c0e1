/*
 * Loads a user's cabinet file and can keep a damaged one under a second name. LoadUserCabinetFile
 * tells a missing file from an unreadable one, and KeepDamagedFile gives the bytes a time-stamped
 * name by a hard link, or by a copy where a link will not do. The original stays in place, and
 * taken names are passed over.
 */
#include <common/UserFiles.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <common/HostCabinet.h>

namespace {

constexpr int kMaxKeptCopies = 1000;

// Copies the file's bytes into a new file of the name, made exclusively; false with errno.
bool CopyToNewFile(const CString& from, const CString& to) {
  // O_NONBLOCK keeps the open from waiting for a writer should the name be a pipe.
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    // The caller tests errno for EEXIST, so close must not change it.
    const int saved = errno;
    close(in);
    errno = saved;
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      // A write that takes nothing counts as a failure, or the loop could run forever.
      if (put <= 0) ok = false;
      done += put > 0 ? put : 0;
    }
    if (!ok) break;
  }
  // The copy counts as kept once fsync has succeeded. A failure at this stage or before removes
  // the partial file.
  ok = ok && fsync(out) == 0;
  const int saved = errno;
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) {
    unlink(to.c_str());
    errno = saved != 0 ? saved : EIO;
  }
  return ok;
}

}  // namespace

// A null result with unreadable empty means there was no file or no path; with text in it, the
// file could not be loaded and the text says why.
ASCab LoadUserCabinetFile(const CString& path, CString& unreadable) {
  unreadable.clear();
  if (path.empty()) return nullptr;
  CString problem;
  ASCab cab = CabLoadFromFileA(path.c_str(), problem);
  if (cab == nullptr && problem != kCabinetFileMissing) unreadable = problem;
  return cab;
}

CString DamagedFileName(const CString& path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".damaged-" + stamp;
}

// Returns the name of the kept file, or an empty string with the reason in error.
CString KeepDamagedFile(const CString& path, CString& error) {
  error.clear();
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return CString();
  }
  if (!S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    return CString();
  }
  struct stat own {};
  // stat above followed a link to its target, so lstat is needed to see whether the path is itself
  // a link.
  const bool linked = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  const CString base = DamagedFileName(path, std::time(nullptr));
  // The stamp counts whole seconds, so further files kept within one second get "-2", "-3" and so
  // on.
  for (int n = 1; n <= kMaxKeptCopies; ++n) {
    const CString kept = n == 1 ? base : base + "-" + std::to_string(n);
    // A second link names the very bytes read; where the file is itself a link, or links
    // cannot be made, its bytes are copied. Neither ever replaces a name that is taken.
    if (!linked) {
      if (link(path.c_str(), kept.c_str()) == 0) return kept;
      // Any other link error falls through to the copy, which tries the same name.
      if (errno == EEXIST) continue;
    }
    if (CopyToNewFile(path, kept)) return kept;
    if (errno == EEXIST) continue;
    error = "cannot make " + kept + ": " + std::strerror(errno);
    return CString();
  }
  error = "no free name for " + base;
  return CString();
}
