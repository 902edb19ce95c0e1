#pragma once
// The user's request to stop (SIGINT or SIGTERM caught by the command line), and the
// temporary files being written, so that a process ended at once leaves none behind.
//
// Everything here that a signal handler calls is async-signal-safe: the request is one
// flag, and the temporary files are kept in fixed slots of plain characters.

#include <csignal>
#include <string>

namespace qs::host {

// Sets the request (from a signal handler too). The host's cancel procedures answer it from
// then on: AVAppGetCancelProc's procedure, a batch command's cancel test and its progress
// monitor, and a document about to be put in place by PDDocSave.
void RequestInterrupt() noexcept;
bool InterruptRequested() noexcept;
// Forgets the request (a test that made one).
void ClearInterrupt() noexcept;

// Holds the path of a temporary file while it is written: RemovePendingTemporaries removes
// it. Whoever renames or removes the file drops the guard (or calls Release) right after.
class PendingTemporary {
 public:
  explicit PendingTemporary(const std::string& path) noexcept;
  ~PendingTemporary() { Release(); }
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  void Release() noexcept;

 private:
  int slot_ = -1;  // -1: none held (every slot taken, or released)
};

// Removes every temporary file held now; async-signal-safe (a handler calls it before it
// ends the process at once).
void RemovePendingTemporaries() noexcept;

}  // namespace qs::host
