// Saving a document with parameters (a PDF version, a progress monitor, a cancel test) and
// copying it to another file. Both write through PDDocSave's path: the whole file goes to a
// temporary file beside the target and replaces the target only once it is complete.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "as/Files.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"
#include "runtime/Interrupt.h"

namespace qs::host {
namespace {

// Runs the monitor's begin and end around a write; both are optional.
class MonitorScope {
 public:
  MonitorScope(ASProgressMonitor monitor, void* data) : m_monitor(monitor), m_data(data) {
    if (m_monitor != nullptr && m_monitor->beginOperation != nullptr)
      m_monitor->beginOperation(m_data);
  }
  ~MonitorScope() {
    if (m_monitor != nullptr && m_monitor->endOperation != nullptr) m_monitor->endOperation(m_data);
  }
  MonitorScope(const MonitorScope&) = delete;
  MonitorScope& operator=(const MonitorScope&) = delete;

 private:
  ASProgressMonitor m_monitor;
  void* m_data;
};

void CheckCancelBeforeWrite(ASCancelProc proc, void* data, const char* call) {
  if (proc != nullptr && proc(data))
    Raise(kASErrCancelled, std::string(call) + ": cancelled before the file was written");
}

// Copies the file at `from` over `to` through a temporary file beside `to`, renamed over it
// once every byte was written and flushed.
void CopyFileWhole(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Raise(kASErrFileOpen, "cannot open \"" + from + "\": " + std::strerror(errno));
  std::string temporary;
  const int out = CreateTemporaryFor(to, temporary);
  if (out < 0) {
    const int error = errno;
    close(in);
    Raise(kASErrFileWrite, "cannot write \"" + to + "\": " + std::strerror(error));
  }
  PendingTemporary pending(temporary);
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
      const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno != EINTR) error = errno;
        continue;
      }
      done += put;
    }
    if (error != 0) break;
  }
  close(in);
  if (error == 0 && fsync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0) {
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  }
  if (error != 0) {
    unlink(temporary.c_str());
    Raise(kASErrFileWrite, "cannot write \"" + to + "\": " + std::strerror(error));
  }
}

}  // namespace

namespace impl {

// A version other than the document's becomes its version (PDDocSetVersion); the same one
// is written as it is, so that qpdf does not choose another.
void PDDocSaveWithParams(PDDoc doc, PDDocSaveParams params) {
  PDDocRec& d = pd::Doc(doc, "PDDocSaveWithParams");
  if (params == nullptr || params->size < sizeof(PDDocSaveParamsRec))
    cos::BadParameter("PDDocSaveWithParams", "no parameters, or too small a record");
  if (params->major != 0) {
    ASInt16 major = 0;
    ASInt16 minor = 0;
    PDDocGetVersion(doc, &major, &minor);
    if (major != params->major || minor != params->minor) {
      PDDocSetVersion(doc, params->major, params->minor);
    } else if (d.version.empty()) {
      d.version = std::to_string(major) + "." + std::to_string(minor);
    }
  }
  CheckCancelBeforeWrite(params->cancelProc, params->cancelProcClientData, "PDDocSaveWithParams");
  const MonitorScope monitor(params->mon, params->monClientData);
  PDDocSave(doc, params->saveFlags, params->newPath, params->fileSys);
}

// With `saveChanges` the document is written as it is now (a copy: it keeps its own file
// and its changes); without, the file it was opened from or last saved to is copied.
void PDDocCopyToFile(PDDoc doc, PDDocCopyParams params) {
  PDDocRec& d = pd::Doc(doc, "PDDocCopyToFile");
  if (params == nullptr || params->size < sizeof(PDDocCopyParamsRec))
    cos::BadParameter("PDDocCopyToFile", "no parameters, or too small a record");
  if (params->newPath == nullptr || params->newPath->path.empty())
    cos::BadParameter("PDDocCopyToFile", "no path to copy to");
  if (params->fileSys != nullptr && params->fileSys != ASGetDefaultFileSys())
    cos::BadParameter("PDDocCopyToFile", "unknown file system");
  CheckCancelBeforeWrite(params->cancelProc, params->cancelProcClientData, "PDDocCopyToFile");
  const MonitorScope monitor(params->progMon, params->progMonClientData);
  if (params->saveChanges) {
    PDDocSave(doc, PDSaveFull | PDSaveCopy, params->newPath, params->fileSys);
    return;
  }
  if (d.path.empty()) cos::BadParameter("PDDocCopyToFile", "the document has no file yet");
  if (d.path == params->newPath->path) return;
  CopyFileWhole(d.path, params->newPath->path);
}

}  // namespace impl
}  // namespace qs::host
