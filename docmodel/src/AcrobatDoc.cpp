// The document object: ownership, and the core wrappers over the host's document calls.
#include <docmodel/AcrobatDoc.h>

#include <cstdio>

#include <common/Filename.h>
#include <common/HostText.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostError.h>

namespace {

constexpr PDSaveFlags kDefaultSaveFlags = PDSaveFull | PDSaveLinearized | PDSaveCollectGarbage;
constexpr ASInt32 kInfoBufferSize = 1024;
constexpr ASInt32 kIdBufferSize = 256;

// The display path of a document's file through the default file system.
void DocFilePath(PDDoc doc, CString& out) {
  out.clear();
  ASFile file = PDDocGetFile(doc);
  ASPathName path = ASFileAcquirePathName(file);
  ASFileSys fileSys = ASGetDefaultFileSys();
  char* display = nullptr;
  try {
    display = ASFileSysDisplayStringFromPath(fileSys, path);
  } catch (...) {
    ASFileSysReleasePath(fileSys, path);
    throw;
  }
  if (display != nullptr) out = display;
  ASfree(display);
  ASFileSysReleasePath(fileSys, path);
}

}  // namespace

PDDoc GetActiveHostDocument() {
  AVDoc view = AVAppGetActiveDoc();
  return view != nullptr ? AVDocGetPDDoc(view) : nullptr;
}

void GetHostDocFilePath(CString& out, PDDoc doc) { DocFilePath(doc, out); }

// The host's call reports success by the status 0.
bool GetHostDocFilePathText(PDDoc doc, ASText text) {
  ASFile file = PDDocGetFile(doc);
  ASPathName path = ASFileAcquirePathName(file);
  ASFileSys fileSys = ASGetDefaultFileSys();
  const ASErrorCode status = ASFileSysDisplayASTextFromPath(fileSys, path, nullptr, text);
  ASFileSysReleasePath(fileSys, path);
  return status == 0;
}

CAcrobatDoc::CAcrobatDoc(PDDoc doc, bool keepOpen) {
  Init();
  HostDoc = doc;
  KeepOpen = keepOpen;
}

CAcrobatDoc::CAcrobatDoc(AVDoc viewDoc) {
  Init();
  HostDoc = viewDoc != nullptr ? AVDocGetPDDoc(viewDoc) : nullptr;
  KeepOpen = true;
}

CAcrobatDoc::CAcrobatDoc(bool useActive) {
  Init();
  if (useActive) {
    HostDoc = GetActiveHostDocument();
    KeepOpen = HostDoc != nullptr;
  }
}

CAcrobatDoc::~CAcrobatDoc() {
  if (!KeepOpen) Close();
}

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

// A host error while giving the document back leaves it to the host; the object is empty
// afterwards either way (the destructor calls this and must not throw).
void CAcrobatDoc::Close() {
  try {
    if (HostDoc != nullptr && Acquired) PDDocRelease(HostDoc);
    if (HostDoc != nullptr && Owned) PDDocClose(HostDoc);
  } catch (const HostError&) {
  }
  HostDoc = nullptr;
  Acquired = false;
  Owned = false;
}

int CAcrobatDoc::GetPageCount() const { return HostDoc != nullptr ? PDDocGetNumPages(HostDoc) : 0; }

bool CAcrobatDoc::AcquirePage(CAcrobatPage& page, int pageIndex) const {
  if (HostDoc == nullptr) return false;
  try {
    PDPage hostPage = PDDocAcquirePage(HostDoc, pageIndex);
    page.AttachPage(hostPage);
    return true;
  } catch (const HostError&) {
    return false;
  }
}

bool CAcrobatDoc::GetPageLabel(int pageIndex, CStringW& label) const {
  label.clear();
  if (HostDoc == nullptr) return false;
  CHostText text;
  PDDocGetLabelForPageNum(HostDoc, pageIndex, text.Handle());
  HostTextToWide(label, text.Handle());
  return !label.empty();
}

bool CAcrobatDoc::HasPageLabel(int pageIndex) const {
  ASInt32 first = -1, last = -1;
  PDDocGetPageLabel(HostDoc, pageIndex, &first, &last);
  return first != -1 && last != -1;
}

void CAcrobatDoc::GetFilePath(CString& path) const { DocFilePath(HostDoc, path); }

void CAcrobatDoc::GetFilePathW(CStringW& path) const {
  path.clear();
  ASFile file = PDDocGetFile(HostDoc);
  ASPathName hostPath = ASFileAcquirePathName(file);
  ASFileSys fileSys = ASGetDefaultFileSys();
  ASText text = nullptr;
  try {
    text = ASTextNew();
    ASFileSysDisplayASTextFromPath(fileSys, hostPath, nullptr, text);
    HostTextToWide(path, text);
  } catch (...) {
    if (text != nullptr) ASTextDestroy(text);
    ASFileSysReleasePath(fileSys, hostPath);
    throw;
  }
  ASTextDestroy(text);
  ASFileSysReleasePath(fileSys, hostPath);
}

void CAcrobatDoc::GetFileName(CString& name, bool withExtension) const {
  CString path;
  GetFilePath(path);
  name = withExtension ? GetFileNameA(path) : GetFileBaseNameA(path);
}

void CAcrobatDoc::GetDocumentName(CString& name) const {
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
  buffer[0] = '\0';
  try {
    PDDocGetInfo(HostDoc, key, buffer, kInfoBufferSize);
  } catch (const HostError&) {
    return false;
  }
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
  } catch (const HostError&) {
    return false;
  }
}

ASInt32 CAcrobatDoc::RequestPermission(PDPermReqObj object, PDPermReqOpr operation) const {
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
  if (HostDoc == nullptr) return CosNewNull();
  return CosDocGetRoot(PDDocGetCosDoc(HostDoc));
}

PDBookmark CAcrobatDoc::GetRootBookmark() const { return PDDocGetBookmarkRoot(HostDoc); }

bool CAcrobatDoc::HasBookmarks() const {
  PDBookmark root = GetRootBookmark();
  return PDBookmarkIsValid(root) && PDBookmarkHasChildren(root);
}

bool CAcrobatDoc::HasUsageRights() const {
  CosObj catalog = GetCatalog();
  if (CosObjGetType(catalog) != CosDict) return false;
  const ASAtom permsKey = ASAtomFromString("Perms");
  if (!CosDictKnown(catalog, permsKey)) return false;
  CosObj perms = CosDictGet(catalog, permsKey);
  if (CosObjGetType(perms) != CosDict) return false;
  return CosDictKnown(perms, ASAtomFromString("UR")) || CosDictKnown(perms, ASAtomFromString("UR3"));
}

bool CAcrobatDoc::IsFormDocument() const {
  if (HostDoc == nullptr) return false;
  try {
    return IsPDDocAcroForm(HostDoc);
  } catch (const HostError&) {
    return false;
  }
}

// Two hexadecimal digits a byte, so that different identifiers never share a text.
bool CAcrobatDoc::GetDocumentIdHex(CString& idHex) const {
  idHex.clear();
  if (HostDoc == nullptr) return false;
  ASUns8 buffer[kIdBufferSize] = {};
  ASInt32 count = PDDocGetID(HostDoc, 0, buffer, kIdBufferSize);
  if (count > kIdBufferSize) count = kIdBufferSize;
  for (ASInt32 i = 0; i < count; ++i) {
    char digits[3];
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
  ASUns32 value = 0;
  if (!PDDocGetSecurityPermissions(HostDoc, &value)) return false;
  permissions = value;
  return true;
}

ASProgressMonitor CAcrobatDoc::GetProgressMonitor() {
  if (ProgressMonitor != nullptr) return ProgressMonitor;
  return AVAppGetDocProgressMonitor(&ProgressClientData);
}
