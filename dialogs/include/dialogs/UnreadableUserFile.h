#pragma once
// A user's file (the dictionaries, the exemption codes) that is there but cannot be read, as
// the pages and dialogs over it say so: once, with the reason, when it is read, and before
// anything would be saved over it, asking first and keeping the damaged file beside it.

#include <platform/Strings.h>
#include <platform/Window.h>

class CUnreadableUserFile {
 public:
  // `kind` names the file in the messages ("dictionary file").
  explicit CUnreadableUserFile(const char* kind) : m_kind(kind) {}

  // Records the outcome of a read: `why` (words that follow the file's name) empty when the
  // file was read or is not there.
  void Set(const CString& path, const CString& why) {
    m_path = path;
    m_why = why;
  }
  bool IsUnreadable() const { return !m_why.empty(); }

  // Says, once for this object, that the file cannot be read and why, then `consequence`.
  void Tell(const CString& consequence);
  // Before a save over the unreadable file: asks, and on yes keeps the file beside itself
  // ("NAME.damaged-DATE") and forgets that it could not be read. True when the save may go on
  // (also when the file was read); false, with the file untouched, on no or when it could
  // not be kept (said).
  bool AgreeToReplace();

 private:
  CString m_kind;
  CString m_path;
  CString m_why;
  bool m_told = false;
};
