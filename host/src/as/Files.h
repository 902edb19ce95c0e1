#pragma once
// The host's default file system: path names, open files and file streams.
//
// A file opened for writing without reading (mode write, with or without create) is written
// into a temporary file beside the target and renamed over it when it is closed without
// error, so a failed or abandoned write never leaves a half-written target: a write that
// failed, or a close while a host error is being handled or unwound, discards the
// temporary file and leaves the target as it was. A file opened for reading and writing is
// changed in place.
//
// The temporary file of a target is hidden beside it and named after it and the process
// writing it (".NAME.PID.XXXXXX", NAME cut so that the whole stays within the longest name a
// file may have), so that the parent of a worker process that died while
// writing can find what the worker left (RemoveTemporariesOf).

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include <host/HostTypes.h>

#include "runtime/Interrupt.h"

struct ASPathNameRec {
  std::string path;  // a native path
};

struct ASFileRec {
  int fd = -1;
  std::string path;      // the target
  std::string tempPath;  // where writes go until the file is closed; empty for in-place files
  ASUns16 mode = 0;
  bool failed = false;  // a write failed: closing discards the temporary file
  std::unique_ptr<qs::host::PendingTemporary> pending;  // holds tempPath while written
};

namespace qs::host {

// A host path name from a native path; the caller releases it (ASFileSysReleasePath).
ASPathName NewPathName(const std::string& path);

// Makes the temporary file of `target` (empty, readable and writable by the owner only) and
// answers its descriptor and path; a negative descriptor, with errno set, when it cannot.
int CreateTemporaryFor(const std::string& target, std::string& path);

// Gives the file `from` the name `to` only when nothing has that name, atomically: a rename
// that replaces nothing (renameat2's RENAME_NOREPLACE), or a hard link and the old name's
// removal where the file system cannot, or a new empty file made under the name and
// replaced where it cannot link either. 0, or the system's error number (EEXIST: the name
// was taken; `from` stays).
int TakeNewName(const std::string& from, const std::string& to);

// Removes the temporary files that the process `pid` left for `target`.
void RemoveTemporariesOf(const std::string& target, pid_t pid);

// Settings, templates, dictionaries and password files are read whole into memory: they
// must be regular files (a password may come through a pipe) of at most this many bytes.
inline constexpr size_t kWholeFileLimit = size_t{64} << 20;

// Why a file of the status `info` cannot be read whole ("is a folder", "is not a regular
// file", "is larger than 64 MB"); empty when it can. Pipes pass where `pipeAllowed`.
std::string WholeFileProblem(const struct stat& info, bool pipeAllowed = false);

}  // namespace qs::host
