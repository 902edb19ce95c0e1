#include <common/FileSpec.h>

#include <vector>

#include <common/HostPaths.h>
#include <platform/Unicode.h>

namespace {

bool IsType(CosObj obj, CosType type) { return CosObjGetType(obj) == type; }

CStringW StringText(CosObj string) {
  ASTArraySize length = 0;
  const char* bytes = CosStringValue(string, &length);
  return PDTextToWide(bytes, length);
}

// The entry of a file-specification dictionary that holds its path, or the null object.
CosObj PathEntry(CosObj dict) {
  for (const char* key : {"UF", "F", "Unix", "DOS"}) {
    const CosObj entry = CosDictGet(dict, ASAtomFromString(key));
    if (IsType(entry, CosString)) return entry;
  }
  return CosNewNull();
}

bool NamesUrl(CosObj dict) {
  const CosObj fileSystem = CosDictGet(dict, ASAtomFromString("FS"));
  return IsType(fileSystem, CosName) && CString(ASAtomGetString(CosNameValue(fileSystem))) == "URL";
}

// The text of a Cos name or string; false for other objects and empty strings.
bool CosText(CosObj obj, CStringW& text, bool controlsToBlanks) {
  text.clear();
  const CosType type = CosObjGetType(obj);
  if (type == CosName) {
    text = qs::platform::Utf8ToUtf16(ASAtomGetString(CosNameValue(obj)));
  } else if (type == CosString) {
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(obj, &length);
    if (length == 0) return false;
    text = PDTextToWide(bytes, length);
  } else {
    return false;
  }
  if (controlsToBlanks) {
    for (char16_t& unit : text)
      if (unit < 0x20) unit = u' ';
  }
  return true;
}

// The document file's path name, or null for a document without a file.
ASPathName AcquireDocPath(PDDoc doc) {
  ASFile file = PDDocGetFile(doc);
  return file != nullptr ? ASFileAcquirePathName(file) : nullptr;
}

}  // namespace

HostFileSpec FileSpecFromCos(CosObj obj) { return obj; }

bool IsFileSpecValid(HostFileSpec spec) {
  const CosType type = CosObjGetType(spec);
  if (type == CosString) return true;
  if (type != CosDict) return false;
  return !NamesUrl(spec) && !IsType(PathEntry(spec), CosNull);
}

bool GetFileSpecDIPath(HostFileSpec spec, CString& text) {
  text.clear();
  if (!IsFileSpecValid(spec)) return false;
  const CosObj path = IsType(spec, CosString) ? spec : PathEntry(spec);
  text = qs::platform::Utf16ToUtf8(StringText(path));
  return true;
}

ASPathName AcquireFileSpecPath(HostFileSpec spec, ASPathName relativeTo) {
  if (!IsFileSpecValid(spec)) return nullptr;
  CString diPath;
  if (!GetFileSpecDIPath(spec, diPath) || diPath.empty()) return nullptr;
  return ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPath"), diPath.c_str(),
                                 relativeTo);
}

ASPathName AcquireFileSpecPathForDoc(HostFileSpec spec, PDDoc doc) {
  const PathNameOwner docPath(AcquireDocPath(doc));
  return AcquireFileSpecPath(spec, docPath.get());
}

bool CanResolveFileSpec(HostFileSpec spec, PDDoc doc) {
  if (!IsFileSpecValid(spec)) return false;
  const PathNameOwner resolved(AcquireFileSpecPathForDoc(spec, doc));
  if (!resolved) return false;
  ASFileSysItemPropsRec props{};
  props.size = sizeof props;
  return ASFileSysGetItemProps(ASGetDefaultFileSys(), resolved.get(), &props) == 0 && props.isThere;
}

bool GetFileSpecFileName(HostFileSpec spec, CStringW& name, PDDoc doc) {
  const PathNameOwner path(AcquireFileSpecPathForDoc(spec, doc));
  if (!path) return false;
  return GetHostPathNameText(path.get(), name);
}

bool GetFileSpecFileNameText(HostFileSpec spec, CHostText& text, PDDoc doc) {
  const PathNameOwner path(AcquireFileSpecPathForDoc(spec, doc));
  if (!path) return false;
  CStringW name;
  GetHostPathNameText(path.get(), name);
  text.CopyFrom(name);
  return true;
}

ASBool CollectCosStringsProc(CosObj obj, CosObj /*value*/, void* clientData) {
  auto* texts = static_cast<CStringArrayW*>(clientData);
  if (texts == nullptr) return true;
  CStringW text;
  if (CosText(obj, text, true)) texts->push_back(text);
  return true;
}

ASBool CollectCosObjectsProc(CosObj obj, CosObj /*value*/, void* clientData) {
  auto* objects = static_cast<std::vector<CosObj>*>(clientData);
  if (objects != nullptr) objects->push_back(obj);
  return true;
}
