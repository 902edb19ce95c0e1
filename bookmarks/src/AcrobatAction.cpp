#include <bookmarks/AcrobatAction.h>

#include <cstdlib>
#include <cstring>

#include <common/HostErrors.h>
#include <host/HostError.h>
#include <platform/Strings.h>

bool CAcrobatAction::IsValid() const { return PDActionIsValid(HostAction); }

ASAtom CAcrobatAction::GetSubtype() const { return PDActionGetSubtype(HostAction); }

PDDoc CAcrobatAction::GetDocument() {
  if (HostDoc != nullptr) return HostDoc;
  try {
    HostDoc = PDDocFromCosDoc(CosObjGetDoc(PDActionGetCosObj(HostAction)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    HostDoc = nullptr;
  }
  return HostDoc;
}

bool CAcrobatAction::GetDestinationPage(ASInt32& page) {
  page = -1;
  try {
    if (!IsValid()) return false;
    const ASAtom subtype = GetSubtype();
    if (subtype == ASAtomFromString("GoTo")) {
      PDDoc doc = GetDocument();
      if (doc == nullptr) return false;
      PDViewDest dest = PDViewDestResolve(PDActionGetDest(HostAction), doc);
      if (!PDViewDestIsValid(dest)) return false;
      PDViewDestGetAttr(dest, &page, nullptr, nullptr, nullptr);
      return true;
    }
    if (subtype == ASAtomFromString("GoToR")) {
      PDViewDestGetAttr(PDActionGetDest(HostAction), &page, nullptr, nullptr, nullptr);
      return true;
    }
    if (subtype == ASAtomFromString("JavaScript")) {
      CosObj script = CosDictGet(PDActionGetCosObj(HostAction), ASAtomFromString("JS"));
      const CosType type = CosObjGetType(script);
      const char* text = nullptr;
      if (type == CosName) {
        text = ASAtomGetString(CosNameValue(script));
      } else if (type == CosString) {
        ASTArraySize length = 0;
        text = CosStringValue(script, &length);
        const CString bytes(text, static_cast<size_t>(length));
        return ParsePageNumScript(bytes.c_str(), page);
      }
      return text != nullptr && ParsePageNumScript(text, page);
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    page = -1;
    return false;
  }
}

bool ParsePageNumScript(const char* script, ASInt32& page) {
  if (script == nullptr) return false;
  const char* found = std::strstr(script, "this.pageNum");
  if (found == nullptr) return false;
  const char* equals = std::strchr(found + std::strlen("this.pageNum"), '=');
  if (equals == nullptr) return false;
  char* end = nullptr;
  const long value = std::strtol(equals + 1, &end, 10);
  if (end == equals + 1) return false;
  page = static_cast<ASInt32>(value);
  return true;
}
