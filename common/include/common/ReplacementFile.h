#pragma once
// A file written beside its target and renamed over it when committed, so that the target is
// never half-written: until the commit it keeps its old content, and a discarded replacement
// leaves no trace. A target that exists and is not a regular file (a device, a pipe) is
// written directly. Paths are native (UTF-8) paths.

#include <platform/Strings.h>

class CReplacementFile {
 public:
  CReplacementFile() = default;
  ~CReplacementFile() { Discard(); }
  CReplacementFile(const CReplacementFile&) = delete;
  CReplacementFile& operator=(const CReplacementFile&) = delete;

  // Opens the replacement of `target`. With `keepContent` it starts with the target's content
  // and is positioned at its end. A replaced file keeps its permissions and owner; a symbolic
  // link is followed and stays. Without `followLinks` (for names made from what a document
  // or a folder holds) a link at the target is refused with ELOOP, whatever it leads to.
  // False with errno set when it cannot be opened.
  bool Open(const CString& target, bool keepContent, bool followLinks = true);
  // Takes an already open descriptor (a file opened for reading); closing only closes it.
  void Attach(int fd);

  bool IsOpen() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  // True when the descriptor is a replacement beside the target (not the target itself).
  bool IsReplacement() const { return !m_tempPath.empty(); }

  // Syncs, closes and renames the replacement over the target. Without `replace` an existing
  // target is kept and the commit fails with EEXIST. False with errno set when any step
  // fails; the target is then unchanged and the replacement removed. Nothing open: true.
  bool Commit(bool replace = true);
  // Closes, and removes the replacement.
  void Discard();

 private:
  int m_fd = -1;
  CString m_tempPath;  // empty: the descriptor is the target itself
  CString m_targetPath;
};
