// The copy of a document that a linearized save is written from (pd/WriteCopy.h).
#include "pd/WriteCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <qpdf/QPDFWriter.hh>

#include "as/Files.h"
#include "runtime/HostImpl.h"

namespace qs::host::pd {
namespace {

// An unnamed file open for reading and writing: made beside `target` and removed from its
// folder at once, so that it goes when it is closed, whatever happens to the process.
FILE* UnnamedFileFor(const std::string& target) {
  std::string path;
  const int fd = CreateTemporaryFor(target, path);
  if (fd >= 0) {
    unlink(path.c_str());
    if (FILE* file = fdopen(fd, "w+b")) return file;
    close(fd);
  }
  // The target's folder takes no new files (a device's target, say): the system's folder.
  if (FILE* file = std::tmpfile()) return file;
  Raise(kASErrFileWrite,
        "cannot make a temporary file to write \"" + target + "\": " + std::strerror(errno));
}

}  // namespace

std::unique_ptr<QPDF> CopyForWriting(QPDF& qpdf, const std::string& target) {
  FILE* file = UnnamedFileFor(target);
  try {
    QPDFWriter writer(qpdf, "copy", file, false);
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.setPreserveEncryption(false);
    writer.write();
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    const int error = errno;
    std::fclose(file);
    Raise(kASErrFileWrite,
          "cannot write a copy of the document for \"" + target + "\": " + std::strerror(error));
  }
  auto copy = std::make_unique<QPDF>();
  copy->setSuppressWarnings(true);
  copy->processFile(("the copy written for \"" + target + "\"").c_str(), file, true);
  return copy;
}

}  // namespace qs::host::pd
