#pragma once
// Host batch commands: an owner that destroys a command, and the inputs a command is
// given for one document.

#include <host/HostCalls.h>
#include <platform/Strings.h>

#include <docmodel/AcrobatDoc.h>

// Destroys the host command it holds (AVCommandDestroy raises nothing).
class CommandOwner {
 public:
  explicit CommandOwner(AVCommand cmd) : m_cmd(cmd) {}
  ~CommandOwner() {
    if (m_cmd != nullptr) AVCommandDestroy(m_cmd);
  }
  CommandOwner(const CommandOwner&) = delete;
  CommandOwner& operator=(const CommandOwner&) = delete;
  AVCommand get() const { return m_cmd; }

 private:
  AVCommand m_cmd;
};

// Gives the command the document and its file: "BaseFileName" and "OrigExtension" (narrow
// strings of the path's file name without its extension, and that extension),
// "BaseFileNameASText" and "PDDoc". The host's status of taking them; 4 when it raised.
CAcrobatDoc::CommandStatus SetCommandFileInputs(AVCommand cmd, PDDoc doc, const CString& path);
