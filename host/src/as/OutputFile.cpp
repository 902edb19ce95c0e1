/*
 * Gathers output in memory and sends it in blocks to one descriptor: the target itself for a pipe
 * or a device, otherwise a temporary file beside it. The constructor makes that choice, and
 * whether temporary_ is empty carries it through the later steps. Commit and CommitNew both go
 * through Close, which flushes and gives up the descriptor, so an output is committed once and
 * takes no writes afterwards. A failed write, sync, close or rename discards the output before the
 * error is raised.
 */
#include "as/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <platform/FileNames.h>

#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

[[noreturn]] void Refuse(const std::string& why) { Raise(kASErrFileWrite, why); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string LinkText(const std::string& link) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::read_symlink(link, ec);
  return ec ? std::string("?") : target.string();
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) Refuse("no output file named");
  struct stat info {};
  // lstat describes a link itself, so links can be told apart here. The stat below then overwrites
  // info with the status of what the link leads to, and the later folder and device checks judge
  // that.
  const bool exists = lstat(path_.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) Fail("cannot write", errno);
  if (exists && S_ISLNK(info.st_mode)) {
    const std::string target = LinkText(path_);
    if (stat(path_.c_str(), &info) != 0) {
      Refuse(Quoted(path_) + " is a symbolic link to " + Quoted(target) + ", which " +
             (errno == ENOENT ? std::string("does not exist") : std::strerror(errno)) +
             "; a link is not written through to a new file");
    }
    if (S_ISREG(info.st_mode))
      Refuse(Quoted(path_) + " is a symbolic link to the file " + Quoted(target) +
             "; a link is not replaced, nor the file it names (give that file itself)");
  }
  if (exists && S_ISDIR(info.st_mode)) Refuse(Quoted(path_) + " is a folder");

  if (exists && !S_ISREG(info.st_mode)) {
    // A pipe or a device is written in place: there is nothing to replace.
    fd_ = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) Fail("cannot write", errno);
    return;
  }
  replaces_ = exists;
  mode_ = info.st_mode & 07777;
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = platform::TemporaryPathBeside(
      (folder / std::filesystem::path(path_).filename()).string(), ".", ".XXXXXX");
  // mkostemp fills in the six X characters in place. The name reaches temporary_ only after
  // success, so a failure here leaves Discard nothing to unlink.
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot write", errno);
  temporary_ = std::move(pattern);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) Refuse("cannot write " + Quoted(path_) + ": the output is closed");
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // A write may take only part of the buffer: of 70000 bytes it may accept 65536, and the next
    // turn sends the remaining 4464.
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write", n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Close() {
  if (fd_ < 0) Refuse("cannot write " + Quoted(path_) + ": the output is closed");
  Flush();
  if (!temporary_.empty()) {
    if (fsync(fd_) != 0) Fail("cannot write", errno);
    mode_t mode = mode_;
    if (!replaces_) {
      // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives
      // a new file 0644 in place of the owner-only mode from mkostemp.
      mode = umask(0);
      umask(mode);
      mode = 0666 & ~mode;
    }
    fchmod(fd_, mode);
  }
  // fd_ is cleared before the close, so that Discard cannot close the same number again if this
  // fails.
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) {
    const int error = errno;
    Discard();
    Refuse("cannot write " + Quoted(path_) + ": " + std::strerror(error));
  }
}

void OutputFile::Commit() {
  Close();
  if (!temporary_.empty() && rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    Refuse("cannot replace " + Quoted(path_) + ": " + std::strerror(error));
  }
  // With the name forgotten, the destructor has nothing to unlink.
  temporary_.clear();
}

bool OutputFile::CommitNew() {
  Close();
  if (temporary_.empty()) return true;  // a pipe or a device, written in place
  if (const int error = TakeNewName(temporary_, path_); error != 0) {
    Discard();
    if (error == EEXIST) return false;
    Refuse("cannot write " + Quoted(path_) + ": " + std::strerror(error));
  }
  temporary_.clear();
  return true;
}

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

// The error number comes by value because the close and unlink in Discard may change errno.
void OutputFile::Fail(const char* what, int error) {
  Discard();
  Refuse(std::string(what) + " " + Quoted(path_) + ": " + std::strerror(error));
}

}  // namespace qs::host
