// The document object: ownership, and the core wrappers over the host's document calls.
#include <docmodel/AcrobatDoc.h>

#include <cstdio>

#include <common/Filename.h>
#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostText.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostError.h>

namespace {

// Wraps one host document handle and answers questions about it by passing them on to the host. A
// constructor takes the handle from the caller, from a view or from the active document, and
// KeepOpen then decides whether the destructor runs Close. Close gives back only what the Acquired
// and Owned flags record. Some wrappers turn a host error that RethrowIfFatal lets pass into
// false, while the others let it rise, so callers must know which kind they use.
constexpr PDSaveFlags kDefaultSaveFlags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage;
constexpr ASInt32 kInfoBufferSize = 1024;
constexpr ASInt32 kIdBufferSize = 256;

// The display path of a document's file through the default file system.
void DocFilePath(PDDoc doc, CString& out) {
  // Cleared first, so a path the host cannot display leaves an empty string and not the caller's
  // old text.
  out.clear();
  ASFile file = PDDocGetFile(doc);
  ASFileSys fileSys = ASGetDefaultFileSys();
  // The path name belongs to the file system it was acquired from, so its owner keeps both; the
  // display string is separate host memory, freed after its bytes are copied.
  const PathNameOwner path(ASFileAcquirePathName(file), fileSys);
  const HostMemory<char> display(ASFileSysDisplayStringFromPath(fileSys, path.get()));
  if (display) out = display.get();
}

}  // namespace

// Null when no view is open. The handle is borrowed from the view, so the caller must not close
// it.
PDDoc GetActiveHostDocument() {
  AVDoc view = AVAppGetActiveDoc();
  return view != nullptr ? AVDocGetPDDoc(view) : nullptr;
}

void GetHostDocFilePath(CString& out, PDDoc doc) { DocFilePath(doc, out); }

// The host's call reports success by the status 0.
bool GetHostDocFilePathText(PDDoc doc, ASText text) {
  ASFile file = PDDocGetFile(doc);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner path(ASFileAcquirePathName(file), fileSys);
  return ASFileSysDisplayASTextFromPath(fileSys, path.get(), nullptr, text) == 0;
}

CAcrobatDoc::CAcrobatDoc(PDDoc doc, bool keepOpen) {
  Init();
  HostDoc = doc;
  KeepOpen = keepOpen;
}

// The view keeps the document, so KeepOpen is set even when a null view gives a null handle.
CAcrobatDoc::CAcrobatDoc(AVDoc viewDoc) {
  Init();
  HostDoc = viewDoc != nullptr ? AVDocGetPDDoc(viewDoc) : nullptr;
  KeepOpen = true;
}

CAcrobatDoc::CAcrobatDoc(bool useActive) {
  Init();
  if (useActive) {
    HostDoc = GetActiveHostDocument();
    // Without an active document KeepOpen stays false, and the destructor's Close then finds
    // nothing to give back.
    KeepOpen = HostDoc != nullptr;
  }
}

CAcrobatDoc::~CAcrobatDoc() {
  if (KeepOpen) return;
  try {
    Close();
  } catch (const HostError&) {
    // A destructor cannot raise: what the host refused to take back stays with it.
  }
}

// Only assigns and releases nothing, so it must run before a constructor stores its handle; run on
// an object that holds a document, it would lose the reference. With Acquired and Owned false,
// Close merely forgets the handle.
void CAcrobatDoc::Init() {
  MessageCallback = nullptr;
  MessageClientData = nullptr;
  ProgressClientData = nullptr;
  HostDoc = nullptr;
  Acquired = false;
  Owned = false;
  SaveFlags = kDefaultSaveFlags;
  ProgressMonitor = nullptr;
  KeepOpen = false;
}

// The object is empty before the host is asked, so that an error while giving the document
// back (which reaches the caller) cannot leave it holding a document it no longer owns.
void CAcrobatDoc::Close() {
  // The flags are read into the two owners before they are cleared below; a second Close finds
  // both false and gives nothing back.
  DocumentReferenceOwner reference(Acquired ? HostDoc : nullptr);
  DocumentOwner owned(Owned ? HostDoc : nullptr);
  HostDoc = nullptr;
  Acquired = false;
  Owned = false;
  // Reset by hand to fix the order: the reference goes first, then the document. Left to the end
  // of the scope, the owners would go in reverse order of declaration, the document first.
  reference.reset();
  owned.reset();
}

int CAcrobatDoc::GetPageCount() const { return HostDoc != nullptr ? PDDocGetNumPages(HostDoc) : 0; }

bool CAcrobatDoc::AcquirePage(CAcrobatPage& page, int pageIndex) const {
  if (HostDoc == nullptr) return false;
  try {
    // Page numbers start at 0. If the host refuses the page, the error leaves before AttachPage,
    // so the caller's page object is unchanged.
    PDPage hostPage = PDDocAcquirePage(HostDoc, pageIndex);
    page.AttachPage(hostPage);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatDoc::GetPageLabel(int pageIndex, CStringW& label) const {
  label.clear();
  if (HostDoc == nullptr) return false;
  CHostText text;
  PDDocGetLabelForPageNum(HostDoc, pageIndex, text.Handle());
  HostTextToWide(label, text.Handle());
  // False also when the host gives an empty label.
  return !label.empty();
}

bool CAcrobatDoc::HasPageLabel(int pageIndex) const {
  // Both ends start at -1 and both must have changed for the page to count as labelled.
  ASInt32 first = -1, last = -1;
  PDDocGetPageLabel(HostDoc, pageIndex, &first, &last);
  return first != -1 && last != -1;
}

void CAcrobatDoc::GetFilePath(CString& path) const { DocFilePath(HostDoc, path); }

void CAcrobatDoc::GetFilePathW(CStringW& path) const {
  path.clear();
  ASFile file = PDDocGetFile(HostDoc);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const PathNameOwner hostPath(ASFileAcquirePathName(file), fileSys);
  const HostTextOwner text(ASTextNew());
  ASFileSysDisplayASTextFromPath(fileSys, hostPath.get(), nullptr, text.get());
  HostTextToWide(path, text.get());
}

void CAcrobatDoc::GetFileName(CString& name, bool withExtension) const {
  CString path;
  GetFilePath(path);
  name = withExtension ? GetFileNameA(path) : GetFileBaseNameA(path);
}

void CAcrobatDoc::GetDocumentName(CString& name) const {
  // A name set on the object wins over the file's path.
  if (!Name.empty()) {
    name = Name;
  } else {
    GetFilePath(name);
  }
}

bool CAcrobatDoc::GetInfoString(const char* key, CString& value) const {
  value.clear();
  if (HostDoc == nullptr) return false;
  char buffer[kInfoBufferSize];
  // An entry the host writes nothing for then reads as empty, which gives false just as a missing
  // document does.
  buffer[0] = '\0';
  try {
    PDDocGetInfo(HostDoc, key, buffer, kInfoBufferSize);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // Guarantees a terminator for the copy below: at most 1023 bytes of a value are kept.
  buffer[kInfoBufferSize - 1] = '\0';
  if (buffer[0] == '\0') return false;
  value = buffer;
  return true;
}

bool CAcrobatDoc::SetInfoString(const char* key, const CString& value) const {
  if (HostDoc == nullptr) return false;
  try {
    PDDocSetInfo(HostDoc, key, value.data(), static_cast<ASInt32>(value.size()));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

ASInt32 CAcrobatDoc::RequestPermission(PDPermReqObj object, PDPermReqOpr operation) const {
  // Without a document the host is not asked and the answer is -1; the typed requests below
  // inherit this.
  if (HostDoc == nullptr) return -1;
  return PDDocPermRequest(HostDoc, object, operation, nullptr);
}

ASInt32 CAcrobatDoc::RequestDocPermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjDoc, operation);
}
ASInt32 CAcrobatDoc::RequestPagePermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjPage, operation);
}
ASInt32 CAcrobatDoc::RequestLinkPermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjLink, operation);
}
ASInt32 CAcrobatDoc::RequestBookmarkPermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjBookmark, operation);
}
ASInt32 CAcrobatDoc::RequestAnnotPermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjAnnot, operation);
}
ASInt32 CAcrobatDoc::RequestFormPermission(PDPermReqOpr operation) const {
  return RequestPermission(PDPermReqObjForm, operation);
}

CosObj CAcrobatDoc::GetCatalog() const {
  // A Cos null object, not an error, so callers can test the type before they look inside.
  if (HostDoc == nullptr) return CosNewNull();
  return CosDocGetRoot(PDDocGetCosDoc(HostDoc));
}

PDBookmark CAcrobatDoc::GetRootBookmark() const { return PDDocGetBookmarkRoot(HostDoc); }

bool CAcrobatDoc::HasBookmarks() const {
  PDBookmark root = GetRootBookmark();
  // Validity is tested first, so the host is not asked for the children of an invalid root.
  return PDBookmarkIsValid(root) && PDBookmarkHasChildren(root);
}

bool CAcrobatDoc::HasUsageRights() const {
  CosObj catalog = GetCatalog();
  // Also the exit for a missing document, whose catalog is a Cos null.
  if (CosObjGetType(catalog) != CosDict) return false;
  const ASAtom permsKey = ASAtomFromString("Perms");
  if (!CosDictKnown(catalog, permsKey)) return false;
  CosObj perms = CosDictGet(catalog, permsKey);
  if (CosObjGetType(perms) != CosDict) return false;
  // Either entry is enough; only its presence is tested and its value is not read.
  return CosDictKnown(perms, ASAtomFromString("UR")) ||
         CosDictKnown(perms, ASAtomFromString("UR3"));
}

bool CAcrobatDoc::IsFormDocument() const {
  if (HostDoc == nullptr) return false;
  try {
    return IsPDDocAcroForm(HostDoc);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Two hexadecimal digits a byte, so that different identifiers never share a text.
bool CAcrobatDoc::GetDocumentIdHex(CString& idHex) const {
  idHex.clear();
  if (HostDoc == nullptr) return false;
  ASUns8 buffer[kIdBufferSize] = {};
  ASInt32 count = PDDocGetID(HostDoc, 0, buffer, kIdBufferSize);
  // The host may report an identifier longer than the buffer; the loop must stop at the 256 bytes
  // held, 512 digits. A count of 0 leaves the text empty and still gives true.
  if (count > kIdBufferSize) count = kIdBufferSize;
  for (ASInt32 i = 0; i < count; ++i) {
    char digits[3];
    // The padding zero keeps bytes apart: 01 23 gives "0123" and 12 03 gives "1203", where
    // unpadded digits would give "123" for both.
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(buffer[i]));
    idHex += digits;
  }
  return true;
}

// The permission set of the standard security handler, asked of the host, which knows
// whether the document uses that handler at all.
bool CAcrobatDoc::GetSecurityPermissions(ASUns32& permissions) const {
  permissions = 0;
  if (HostDoc == nullptr) return false;
  // The host fills a local, so a refused request leaves the caller's permissions at 0.
  ASUns32 value = 0;
  if (!PDDocGetSecurityPermissions(HostDoc, &value)) return false;
  permissions = value;
  return true;
}

ASProgressMonitor CAcrobatDoc::GetProgressMonitor() {
  // A monitor set on the object is used with the ProgressClientData already stored. Otherwise the
  // host's monitor is returned and its client data overwrites that field, so read the field after
  // this call.
  if (ProgressMonitor != nullptr) return ProgressMonitor;
  return AVAppGetDocProgressMonitor(&ProgressClientData);
}
