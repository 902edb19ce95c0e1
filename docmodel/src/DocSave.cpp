// The document's message list, and saving the document under a new path.
#include <docmodel/AcrobatDoc.h>

#include <cstdio>

#include <common/FileOps.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <common/StringTable.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Paths of this many characters or more are saved to a temporary file and copied.
constexpr size_t kLongPathLength = 260;

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

}  // namespace

void CAcrobatDoc::AddMessage(const CStringW& message) {
  Messages.push_back(message);
  if (MessageCallback != nullptr) MessageCallback(message, MessageClientData);
}

void CAcrobatDoc::AddMessage(const CString& message) { AddMessage(Utf8ToUtf16(message)); }

void CAcrobatDoc::AddMessage(std::uint32_t stringNumber) {
  AddMessage(LoadStringResource(stringNumber));
}

bool CAcrobatDoc::SaveAs(const CStringW& path) {
  if (HostDoc == nullptr) {
    AddMessage(CString("SaveAs() failed, input document is invalid."));
    return false;
  }
  CStringW workingPath = path;
  const bool copyAfterwards = path.size() >= kLongPathLength;
  if (copyAfterwards) {
    CString temporary;
    GetHostTempFilePath(temporary);
    if (temporary.empty()) return false;
    workingPath = Utf8ToUtf16(temporary);
  }
  ASFileSys fileSys = nullptr;
  // The file system is known only once the path name is made.
  ASPathName made = AcquireHostPathWithFileSys(workingPath, fileSys);
  PathNameOwner hostPath(made, fileSys);
  if (!hostPath) {
    AddMessage("Cannot create output path name for " + Utf16ToUtf8(workingPath));
    return false;
  }
  try {
    const PathNameOwner parent(ASFileSysAcquireParent(fileSys, hostPath.get()), fileSys);
    if (parent) ASFileSysCreateFolder(fileSys, parent.get(), true);
    // The host reports no progress of a save; the monitor is looked up all the same, so
    // that its client data is the document's.
    GetProgressMonitor();
    PDDocSave(HostDoc, SaveFlags, hostPath.get(), fileSys);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    hostPath.reset();
    AddMessage(CString("SaveAs() failed during PDDocSave call."));
    return false;
  }
  hostPath.reset();
  if (!copyAfterwards) return true;
  int error = 0;
  if (CopyFileLongPath(workingPath, path, false, error)) return true;
  char code[16];
  std::snprintf(code, sizeof code, "%d", error);
  AddMessage("Failed to copy " + Utf16ToUtf8(workingPath) + " to " + Utf16ToUtf8(path) +
             " (error code " + code + ")");
  return false;
}

bool CAcrobatDoc::SaveAs(const CString& path) { return SaveAs(Utf8ToUtf16(path)); }
