// Putting a document into the document object: opening a file, creating a new document,
// attaching a host document or a view document, and taking a reference.
#include <docmodel/AcrobatDoc.h>

#include <common/FileOps.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostPaths.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

// The current document is closed before the path is tested, so even a failed open gives it up.
bool CAcrobatDoc::Open(const CStringW& path) {
  Close();
  Owned = false;
  KeepOpen = false;
  if (!FileExists(path)) return false;
  ASFileSys fileSys = ASGetDefaultFileSys();
  try {
    // The owner releases the host path on return and on a host error alike, since OpenHostPath
    // only borrows it.
    const PathNameOwner hostPath(AcquireHostPath(path), fileSys);
    return hostPath && OpenHostPath(hostPath.get());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatDoc::Open(const CString& path) { return Open(qs::platform::Utf8ToUtf16(path)); }

// The path stays the caller's.
bool CAcrobatDoc::OpenHostPath(ASPathName path) {
  Close();
  Owned = false;
  try {
    PDDoc doc = PDDocOpen(path, ASGetDefaultFileSys(), nullptr, true);
    HostDoc = doc;
    Owned = doc != nullptr;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    HostDoc = nullptr;
    Owned = false;
  }
  KeepOpen = false;
  return Owned;
}

bool CAcrobatDoc::CreateNew() {
  Close();
  try {
    HostDoc = PDDocCreate();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    HostDoc = nullptr;
  }
  Owned = HostDoc != nullptr;
  return Owned;
}

// With keepOpen true the document stays the responsibility of whoever passed it in, so Owned is
// simply the inverse.
bool CAcrobatDoc::Attach(PDDoc doc, bool keepOpen) {
  Close();
  KeepOpen = keepOpen;
  HostDoc = doc;
  Owned = !keepOpen;
  return true;
}

bool CAcrobatDoc::AttachViewDocument(AVDoc viewDoc) {
  Close();
  Init();
  HostDoc = viewDoc != nullptr ? AVDocGetPDDoc(viewDoc) : nullptr;
  KeepOpen = true;
  return HostDoc != nullptr;
}

// Takes at most one host reference, and Acquired remembers it. An owned document needs none: the
// call then returns true with Acquired still false, so a later ReleaseReference does nothing.
bool CAcrobatDoc::AcquireReference() {
  if (Acquired) return true;
  if (HostDoc == nullptr) return false;
  if (Owned) return true;
  PDDocAcquire(HostDoc);
  Acquired = true;
  return true;
}

void CAcrobatDoc::ReleaseReference() {
  if (!Acquired || HostDoc == nullptr) return;
  // Cleared before the host call, so that an error raised by the release cannot lead to a second
  // release of the same reference.
  Acquired = false;
  PDDocRelease(HostDoc);
}
