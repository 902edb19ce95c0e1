#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include <platform/FileNames.h>

#include "as/FileSysPaths.h"
#include "as/Files.h"
#include "as/Streams.h"
#include "runtime/HostImpl.h"

struct ASFileSysRec {
  const char* name;
};

namespace qs::host {
namespace {

ASFileSysRec gDefaultFileSys{"Linux"};

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

// The hidden name of the temporary files of `target` written by `pid`, before the unique part
// (mkstemp's six characters): the target's name is cut so that the whole stays a valid name.
std::string TemporaryStem(const std::string& target, pid_t pid) {
  const std::string tail = "." + std::to_string(pid) + ".";
  const std::string whole = platform::TemporaryPathBeside(
      std::filesystem::path(target).filename().string(), ".", tail + "XXXXXX");
  return whole.substr(0, whole.size() - 6);
}

// Creates a new, empty, uniquely named file in `folder`; returns its path and keeps it open.
int CreateUniqueFile(const std::string& folder, const std::string& stem, std::string& path) {
  std::string pattern = (folder.empty() ? std::string(".") : folder) + "/" + stem + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd >= 0) path = name.data();
  return fd;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

void CheckFileSys(ASFileSys fileSys) {
  if (fileSys != nullptr && fileSys != &gDefaultFileSys)
    Raise(kASErrBadParameter, "unknown file system");
}

class FileReadStream final : public ASStmRec {
 public:
  explicit FileReadStream(ASFile file) : file_(file) {}
  const ASFileRec* File() const override { return file_; }
  size_t Read(char* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = pread(file_->fd, buffer + done, count - done, offset_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Raise(kASErrFileRead, SystemError("cannot read", file_->path));
      if (n == 0) break;
      done += static_cast<size_t>(n);
      offset_ += n;
    }
    return done;
  }

 private:
  ASFile file_;
  off_t offset_ = 0;
};

// Writes from the start of the file; closing the stream cuts the file at what was written.
class FileWriteStream final : public ASStmRec {
 public:
  explicit FileWriteStream(ASFile file) : file_(file) {}
  void Write(const char* buffer, size_t count) override {
    buffer_.append(buffer, count);
    if (buffer_.size() >= kBufferSize) Flush();
  }
  void Close() override {
    Flush();
    if (ftruncate(file_->fd, offset_) != 0) Fail("cannot write");
  }

 private:
  static constexpr size_t kBufferSize = 1 << 16;

  void Flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = pwrite(file_->fd, buffer_.data() + done, buffer_.size() - done, offset_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("cannot write");
      done += static_cast<size_t>(n);
      offset_ += n;
    }
    buffer_.clear();
  }
  [[noreturn]] void Fail(const char* what) {
    file_->failed = true;
    buffer_.clear();
    Raise(kASErrFileWrite, SystemError(what, file_->path));
  }

  ASFile file_;
  std::string buffer_;
  off_t offset_ = 0;
};

}  // namespace

ASPathName NewPathName(const std::string& path) { return new ASPathNameRec{path}; }

int CreateTemporaryFor(const std::string& target, std::string& path) {
  return CreateUniqueFile(FolderOf(target), TemporaryStem(target, getpid()), path);
}

void RemoveTemporariesOf(const std::string& target, pid_t pid) {
  const std::string stem = TemporaryStem(target, pid);
  std::error_code ec;
  std::filesystem::directory_iterator entries(FolderOf(target), ec);
  if (ec) return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    // The stem and mkstemp's six characters.
    if (name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 &&
        entry.is_regular_file(ec))
      unlink(entry.path().c_str());
  }
}

int TakeNewName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
  // A file system that cannot rename without replacing: a hard link takes the name or fails
  // with EEXIST, and the temporary name goes after it.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return errno;
  // Nor links: the name is taken by a new empty file, and the whole file renamed over it.
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  if (rename(from.c_str(), to.c_str()) != 0) {
    const int error = errno;
    unlink(to.c_str());
    return error;
  }
  return 0;
}

std::string WholeFileProblem(const struct stat& info, bool pipeAllowed) {
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (pipeAllowed && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return {};
  if (!S_ISREG(info.st_mode))
    return pipeAllowed ? "is not a regular file or a pipe" : "is not a regular file";
  if (static_cast<unsigned long long>(info.st_size) > kWholeFileLimit)
    return "is larger than " + std::to_string(kWholeFileLimit >> 20) + " MB";
  return {};
}

namespace impl {

ASFileSys ASGetDefaultFileSys() { return &gDefaultFileSys; }

// The fourth argument is read only by "DIPath": the path name a relative path is taken from.
ASPathName ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathType, const void* pathSpec,
                                   const void* relativeTo) {
  CheckFileSys(fileSys);
  const std::string type = ASAtomGetString(pathType);
  if (type != "Cstring" && type != "ASTextPath" && type != "DIPath")
    Raise(kASErrUnsupported, "path type \"" + type + "\" is not supported");
  if (pathSpec == nullptr) Raise(kASErrBadParameter, "no path");
  if (type == "Cstring") return NewPathName(static_cast<const char*>(pathSpec));
  if (type == "ASTextPath") return NewPathName(PathFromText(static_cast<ASConstText>(pathSpec)));
  const std::string diPath = static_cast<const char*>(pathSpec);
  if (diPath.empty()) Raise(kASErrBadParameter, "empty device-independent path");
  auto* base = static_cast<ASPathName>(const_cast<void*>(relativeTo));
  return NewPathName(PathFromDIPath(diPath, base));
}

void ASFileSysReleasePath(ASFileSys /*fileSys*/, ASPathName path) { delete path; }

char* ASFileSysDisplayStringFromPath(ASFileSys fileSys, ASPathName path) {
  CheckFileSys(fileSys);
  if (path == nullptr) Raise(kASErrBadParameter, "no path");
  char* text = static_cast<char*>(ASmalloc(path->path.size() + 1));
  if (text == nullptr) Raise(kASErrNoMemory);
  std::memcpy(text, path->path.c_str(), path->path.size() + 1);
  return text;
}

ASErrorCode ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASUns16 mode, ASFile* file) {
  if (file == nullptr) return kASErrBadParameter;
  *file = nullptr;
  if ((fileSys != nullptr && fileSys != &gDefaultFileSys) || path == nullptr ||
      (mode & (kASFileModeRead | kASFileModeWrite)) == 0)
    return kASErrBadParameter;

  auto opened = std::make_unique<ASFileRec>();
  opened->path = path->path;
  opened->mode = mode;
  const bool read = mode & kASFileModeRead, write = mode & kASFileModeWrite;
  const bool create = mode & kASFileModeCreate;

  struct stat info {};
  const bool exists = stat(path->path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return kASErrFileOpen;
  if (!exists && !create) return errno == ENOENT ? kASErrFileNotFound : kASErrFileOpen;

  if (write && !read && (!exists || S_ISREG(info.st_mode))) {
    // Written beside the target and renamed over it at close.
    opened->fd = CreateTemporaryFor(path->path, opened->tempPath);
    if (opened->fd < 0) return errno == ENOENT ? kASErrFileNotFound : kASErrFileOpen;
    opened->pending = std::make_unique<PendingTemporary>(opened->tempPath);
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(opened->fd, exists ? (info.st_mode & 07777) : (0666 & ~mask));
  } else {
    // Read-write files, and writes to what is not a regular file (a device), go in place.
    // A read opens without waiting (a pipe with no writer would hold the caller at its open
    // for good) and then reads as usual; readers of whole files refuse what is not regular.
    const int access = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    const int flags = access | (create ? O_CREAT : 0) | O_CLOEXEC | (write ? 0 : O_NONBLOCK);
    opened->fd = open(path->path.c_str(), flags, 0666);
    if (opened->fd < 0) return errno == ENOENT ? kASErrFileNotFound : kASErrFileOpen;
    if (!write) {
      const int status = fcntl(opened->fd, F_GETFL);
      if (status != -1) fcntl(opened->fd, F_SETFL, status & ~O_NONBLOCK);
    }
  }
  *file = opened.release();
  return 0;
}

ASErrorCode ASFileClose(ASFile file) {
  if (file == nullptr) return kASErrBadParameter;
  std::unique_ptr<ASFileRec> owned(file);
  ASErrorCode result = 0;
  // A file closed while an error is being handled or unwound was abandoned half-way.
  if (std::uncaught_exceptions() > 0 || std::current_exception()) owned->failed = true;
  if (close(owned->fd) != 0) owned->failed = true;
  if (!owned->tempPath.empty()) {
    if (owned->failed || rename(owned->tempPath.c_str(), owned->path.c_str()) != 0) {
      unlink(owned->tempPath.c_str());
      result = kASErrFileWrite;
    }
    owned->pending.reset();
  } else if (owned->failed) {
    result = kASErrFileWrite;
  }
  return result;
}

ASErrorCode ASFileSysRemoveFile(ASFileSys fileSys, ASPathName path) {
  if ((fileSys != nullptr && fileSys != &gDefaultFileSys) || path == nullptr)
    return kASErrBadParameter;
  if (unlink(path->path.c_str()) == 0) return 0;
  return errno == ENOENT ? kASErrFileNotFound : kASErrFileWrite;
}

// A new, empty file with a unique name beside `sibling`, or in the temporary folder.
ASPathName ASFileSysGetTempPathName(ASFileSys fileSys, ASPathName sibling) {
  CheckFileSys(fileSys);
  std::string folder;
  if (sibling != nullptr) {
    folder = FolderOf(sibling->path);
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  }
  std::string path;
  const int fd = CreateUniqueFile(folder, "qs-", path);
  if (fd < 0) Raise(kASErrFileOpen, SystemError("cannot create a temporary file in", folder));
  close(fd);
  return NewPathName(path);
}

ASStm ASFileStmRdOpen(ASFile file, ASUns32 /*bufferSize*/) {
  if (file == nullptr) Raise(kASErrBadParameter, "ASFileStmRdOpen: no file");
  if ((file->mode & kASFileModeRead) == 0) Raise(kASErrBadParameter, "file not open for reading");
  return new FileReadStream(file);
}

ASStm ASFileStmWrOpen(ASFile file, ASUns32 /*bufferSize*/) {
  if (file == nullptr) Raise(kASErrBadParameter, "ASFileStmWrOpen: no file");
  if ((file->mode & kASFileModeWrite) == 0) Raise(kASErrBadParameter, "file not open for writing");
  return new FileWriteStream(file);
}

}  // namespace impl
}  // namespace qs::host
