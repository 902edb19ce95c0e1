#pragma once
// The host's default file system: path names, open files and file streams.
//
// A file opened for writing without reading (mode write, with or without create) is written
// into a temporary file beside the target and renamed over it when it is closed without
// error, so a failed or abandoned write never leaves a half-written target: a write that
// failed, or a close while a host error is being handled or unwound, discards the
// temporary file and leaves the target as it was. A file opened for reading and writing is
// changed in place.

#include <string>

#include <host/HostTypes.h>

struct ASPathNameRec {
  std::string path;  // a native path
};

struct ASFileRec {
  int fd = -1;
  std::string path;      // the target
  std::string tempPath;  // where writes go until the file is closed; empty for in-place files
  ASUns16 mode = 0;
  bool failed = false;  // a write failed: closing discards the temporary file
};

namespace qs::host {

// A host path name from a native path; the caller releases it (ASFileSysReleasePath).
ASPathName NewPathName(const std::string& path);

}  // namespace qs::host
