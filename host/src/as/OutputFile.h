#pragma once
// An output file of the host's own (a saved document, a drawn page), written whole or not at
// all.
//
// - A regular file, or a new one, is written into a hidden temporary file beside it
//   (".NAME.XXXXXX", NAME cut to keep the whole a valid name) and renamed over it at the commit,
//   with the old file's permissions (a new one's from the umask): until then the target is as it
//   was, and an output dropped without a commit leaves nothing behind.
// - What is not a regular file, a pipe (FIFO) or a device such as /dev/null, is opened and
//   written in place: it is never replaced by a regular file.
// - A symbolic link is followed to a pipe or a device (/dev/stdout is one), which is written
//   in place. A link to a regular file, or to nothing, is refused: the output never replaces
//   a file other than the one named, nor turns the link into a file (replacing a link's
//   target is the classic way to make a program overwrite a file it was never given).
// - A folder is refused.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace qs::host {

class OutputFile {
 public:
  // Opens the output at `path` (a pipe waits for its reader, as any writer does). Raises
  // kASErrFileWrite with the path and the reason.
  explicit OutputFile(std::string path);
  // Discards an output that was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `size` bytes (buffered); raises kASErrFileWrite.
  void Write(const void* data, std::size_t size);
  // Writes what is buffered, syncs a temporary file and renames it over the target. Raises
  // kASErrFileWrite, the temporary file then removed and the target as it was.
  void Commit();
  // As Commit, but a new file only: when something has taken the name meanwhile (a file, a
  // link), it stays, the temporary file is removed and the answer is false.
  bool CommitNew();
  // Closes the output and removes the temporary file; the target stays as it was.
  void Discard() noexcept;

  const std::string& Path() const { return path_; }
  // True when the output is written in place (a pipe or a device), not replaced.
  bool InPlace() const { return temporary_.empty(); }

 private:
  void Flush();
  // Closes the output for the rename: a synced temporary file gets its permissions.
  void Close();
  [[noreturn]] void Fail(const char* what, int error);

  std::string path_;
  std::string temporary_;  // empty: written in place
  std::string buffer_;
  int fd_ = -1;
  bool replaces_ = false;  // a regular file is there: its permissions go to the replacement
  mode_t mode_ = 0;
};

}  // namespace qs::host
