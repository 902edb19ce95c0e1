// The host's path types, item properties, parent folders, folder creation and the texts of
// path names. One file system serves every path type (see host/FileSysTypes.h).
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include <platform/Unicode.h>
#include "as/FileSysPaths.h"
#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

namespace fs = std::filesystem;

// Implements the path side of the one file system the host offers: it converts path texts, finds
// parent folders, reads item properties and creates folders. A null file system means the default
// one, and this test accepts just those two. The calls report bad arguments in two ways: some
// raise, through CheckFileSys and CheckedPath, and those that return an ASErrorCode give
// kASErrBadParameter instead. Parent folders and relative paths are worked out from the text of
// the path alone, without looking at the disk.
bool IsOurFileSys(ASFileSys fileSys) {
  return fileSys == nullptr || fileSys == impl::ASGetDefaultFileSys();
}

void CheckFileSys(ASFileSys fileSys, const char* call) {
  if (!IsOurFileSys(fileSys))
    Raise(kASErrBadParameter, std::string(call) + ": unknown file system");
}

// The reference points into the path name itself, so it is good only as long as `path` is. An
// empty path passes; a caller that cannot use one must test for it.
const std::string& CheckedPath(ASPathName path, const char* call) {
  if (path == nullptr) Raise(kASErrBadParameter, std::string(call) + ": no path");
  return path->path;
}

// The path without its trailing "/" (the root stays "/").
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder a path name lies in: empty for a bare name and for the root.
std::string ParentOf(const std::string& path) {
  // "/a/b/" gives "/a", "/a" gives "/" and "a" gives an empty string. The trailing slash has to go
  // first, or "/a/b/" would give "/a/b", the folder itself.
  const std::string trimmed = WithoutTrailingSlash(path);
  const size_t slash = trimmed.find_last_of('/');
  if (slash == std::string::npos || trimmed == "/") return {};
  return slash == 0 ? std::string("/") : trimmed.substr(0, slash);
}

void SetText(ASText text, const std::string& utf8) {
  const std::u16string units = platform::Utf8ToUtf16(utf8);
  impl::ASTextSetUnicode(text, units.c_str(), kUTF16HostEndian);
}

// Fills in local time. The C library counts years from 1900 and months from 0, so tm_year 125 and
// tm_mon 0 become 2025 and 1; `day` is the weekday, with Sunday as 0. Milliseconds are cut, not
// rounded.
void FillTime(ASTimeRec& record, std::int64_t seconds, std::int64_t nanoseconds) {
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  record.year = static_cast<ASInt16>(local.tm_year + 1900);
  record.month = static_cast<ASInt16>(local.tm_mon + 1);
  record.date = static_cast<ASInt16>(local.tm_mday);
  record.hour = static_cast<ASInt16>(local.tm_hour);
  record.minute = static_cast<ASInt16>(local.tm_min);
  record.second = static_cast<ASInt16>(local.tm_sec);
  record.millisecond = static_cast<ASInt16>(nanoseconds / 1000000);
  record.day = static_cast<ASInt16>(local.tm_wday);
  record.gmtOffset = static_cast<ASInt16>(local.tm_gmtoff / 3600);
}

// ENOTDIR means that a name in the middle of the path is not a folder, so the item cannot exist
// either. Other failures, such as a denied search, do not show that it is missing.
ASErrorCode ErrorOf(int error) {
  return error == ENOENT || error == ENOTDIR ? kASErrFileNotFound : kASErrFileOpen;
}

}  // namespace

std::string PathFromText(ASConstText text) {
  if (text == nullptr) Raise(kASErrBadParameter, "no path text");
  return platform::Utf16ToUtf8(impl::ASTextGetUnicode(text));
}

std::string PathFromDIPath(const std::string& diPath, ASPathName relativeTo) {
  fs::path path(diPath);
  if (path.is_relative() && relativeTo != nullptr) {
    // The base is the folder of `relativeTo`, not the path itself: "../img/a.png" taken from
    // "/docs/x/y.pdf" becomes "/docs/img/a.png". If `relativeTo` is a bare name it has no folder,
    // and the path stays relative.
    const std::string folder = ParentOf(relativeTo->path);
    if (!folder.empty()) path = fs::path(folder) / path;
  }
  return path.lexically_normal().string();
}

namespace impl {

ASFileSys ASGetDefaultUnicodeFileSys() { return ASGetDefaultFileSys(); }

ASFileSys ASFileSysGetFileSysByPathName(ASAtom pathType, const void* pathSpec) {
  const std::string type = ASAtomGetString(pathType);
  // `pathSpec` is just tested for null, not read, so an answer here does not mean that the path is
  // valid or exists.
  if (pathSpec == nullptr) return nullptr;
  if (type == "Cstring" || type == "ASTextPath" || type == "DIPath") return ASGetDefaultFileSys();
  return nullptr;
}

ASErrorCode ASFileSysGetItemProps(ASFileSys fileSys, ASPathName path, ASFileSysItemProps props) {
  // The caller must set props->size before the call. A record smaller than this one is refused,
  // because the memset below would write past its end.
  if (!IsOurFileSys(fileSys) || path == nullptr || props == nullptr ||
      props->size < sizeof(ASFileSysItemPropsRec))
    return kASErrBadParameter;
  // Saved because the memset clears the size along with the rest. The zeroed record means that
  // after a failed statx `isThere` is false and no date is marked as known.
  const ASSize_t size = props->size;
  std::memset(static_cast<void*>(props), 0, sizeof(ASFileSysItemPropsRec));
  props->size = size;

  struct statx info {};
  // With no flags, statx follows symbolic links, so the properties are those of the target. A
  // relative path starts at the current folder.
  if (statx(AT_FDCWD, path->path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    return ErrorOf(errno);
  props->isThere = true;
  if (S_ISDIR(info.stx_mode)) {
    props->type = kASFileSysFolder;
  } else if (S_ISREG(info.stx_mode)) {
    props->type = kASFileSysFile;
    props->fileSize = info.stx_size;
  } else {
    props->type = kASFileSysOther;
  }
  // filename() of a path that ends in "/" is empty, so without the trimming "/a/.git/" would not
  // count as hidden.
  const std::string name = fs::path(WithoutTrailingSlash(path->path)).filename().string();
  props->isHidden = !name.empty() && name[0] == '.' && name != "." && name != "..";
  // Looks at the write bits of owner, group and others: mode 0444 is read-only, 0644 is not. It
  // does not ask whether this process may write.
  props->isReadOnly = (info.stx_mode & 0222) == 0;
  if ((info.stx_mask & STATX_MTIME) != 0) {
    props->modDateKnown = true;
    FillTime(props->modDate, info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  }
  // Not every file system records a creation time, so the returned mask decides. Without the bit
  // the flag stays false and the date stays zero.
  if ((info.stx_mask & STATX_BTIME) != 0) {
    props->creationDateKnown = true;
    FillTime(props->creationDate, info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
  }
  return 0;
}

ASPathName ASFileSysAcquireParent(ASFileSys fileSys, ASPathName path) {
  CheckFileSys(fileSys, "ASFileSysAcquireParent");
  const std::string parent = ParentOf(CheckedPath(path, "ASFileSysAcquireParent"));
  // Null is the normal answer for a bare name and for the root, not an error.
  return parent.empty() ? nullptr : NewPathName(parent);
}

void ASFileSysCreateFolder(ASFileSys fileSys, ASPathName path, ASBool createAncestors) {
  CheckFileSys(fileSys, "ASFileSysCreateFolder");
  const std::string& folder = CheckedPath(path, "ASFileSysCreateFolder");
  if (folder.empty()) Raise(kASErrBadParameter, "ASFileSysCreateFolder: empty path");
  std::error_code error;
  if (createAncestors) {
    fs::create_directories(folder, error);
  } else if (!fs::create_directory(folder, error) && !error && !fs::is_directory(folder)) {
    // A folder that already exists is no failure, with or without `createAncestors`. This covers
    // something else standing in its place that create_directory did not itself report as an
    // error.
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) {
    const ASErrorCode code =
        error == std::errc::no_such_file_or_directory ? kASErrFileNotFound : kASErrFileWrite;
    // The "not found" code typically means that the parent folder is missing and `createAncestors`
    // was not set; other failures count as write errors.
    Raise(code, "cannot create the folder \"" + folder + "\": " + error.message());
  }
}

ASErrorCode ASFileSysGetPathAsASText(ASFileSys fileSys, ASPathName path, ASText text) {
  if (!IsOurFileSys(fileSys) || path == nullptr || text == nullptr) return kASErrBadParameter;
  SetText(text, path->path);
  return 0;
}

ASErrorCode ASFileSysDisplayASTextFromPath(ASFileSys fileSys, ASPathName path,
                                           ASPathName relativeTo, ASText text) {
  if (!IsOurFileSys(fileSys) || path == nullptr || text == nullptr) return kASErrBadParameter;
  std::string shown = path->path;
  if (relativeTo != nullptr) {
    const std::string folder = ParentOf(relativeTo->path);
    // Shown from the folder of `relativeTo`: "/docs/img/a.png" against "/docs/x/y.pdf" gives
    // "../img/a.png". The result is empty when there is no such form, for instance when one path
    // is absolute and the other relative, and then the full path is shown.
    const fs::path relative =
        fs::path(path->path).lexically_relative(folder.empty() ? "." : folder);
    if (!relative.empty()) shown = relative.string();
  }
  SetText(text, shown);
  return 0;
}

ASPathName ASFileAcquirePathName(ASFile file) {
  if (file == nullptr) Raise(kASErrBadParameter, "ASFileAcquirePathName: no file");
  return NewPathName(file->path);
}

}  // namespace impl
}  // namespace qs::host
