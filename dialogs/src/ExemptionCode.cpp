/*
 * Keeps a tree of codes with descriptions and stores it in nested host cabinets. An entry writes
 * its own values and then each child into a sub-cabinet of its own, with SaveToCab and
 * SaveToSubCab calling each other down the tree; loading goes the same way back. The path of the
 * codes file is a single value shared by the whole process.
 */
#include <dialogs/ExemptionCode.h>

#include <string>

#include <common/HostCabinet.h>
#include <platform/Unicode.h>

namespace {

CString ReadText(ASConstCab cab, const char* key, const char16_t* defaultValue) {
  CStringW text;
  CabGetText(text, key, cab, defaultValue);
  return qs::platform::Utf16ToUtf8(text);
}

// Created on first use, so it is ready even for callers that run during static initialization. It
// is empty until SetExemptionCodesFile is called.
CString& CodesFile() {
  static CString path;
  return path;
}

}  // namespace

CString ExemptionGroupKey(int index) { return "Group" + std::to_string(index); }
CString ExemptionChildKey(int index) { return "Node" + std::to_string(index); }

void SetExemptionCodesFile(const CString& path) { CodesFile() = path; }
const CString& GetExemptionCodesFile() { return CodesFile(); }

CExemptionCode::CExemptionCode() : Code("No code"), Desc("No description") {}

CExemptionCode::CExemptionCode(const CString& code, const CString& desc) : Code(code), Desc(desc) {}

void CExemptionCode::Clear() {
  Code.clear();
  Desc.clear();
  Children.clear();
}

void CExemptionCode::SaveToCab(ASCab cab) const {
  CabPutText("Code", cab, qs::platform::Utf8ToUtf16(Code));
  CabPutText("Desc", cab, qs::platform::Utf8ToUtf16(Desc));
  // LoadFromCab relies on this count to know which keys to try: three children are stored as
  // Node0, Node1 and Node2.
  ASCabPutInt(cab, "NumChildren", static_cast<ASInt32>(Children.size()));
  ASCabPutBool(cab, "Show", Show);
  for (std::size_t i = 0; i < Children.size(); ++i)
    Children[i].SaveToSubCab(cab, ExemptionChildKey(static_cast<int>(i)).c_str());
}

// The old content is dropped first, so a null cabinet returns false and leaves no code,
// description or children. Missing values get the defaults given below.
bool CExemptionCode::LoadFromCab(ASConstCab cab) {
  Clear();
  if (cab == nullptr) return false;
  Code = ReadText(cab, "Code", u"Default");
  Desc = ReadText(cab, "Desc", u"Description");
  Show = ASCabGetBool(cab, "Show", true) != 0;
  const ASInt32 count = ASCabGetInt(cab, "NumChildren", 0);
  for (ASInt32 i = 0; i < count; ++i) {
    const CString key = ExemptionChildKey(i);
    // A count larger than the children stored reads the ones there are.
    if (ASCabGetType(cab, key.c_str()) != kASValueCabinet) continue;
    CExemptionCode child;
    if (child.LoadFromSubCab(cab, key.c_str())) Children.push_back(std::move(child));
  }
  return true;
}

bool CExemptionCode::SaveToSubCab(ASCab parent, const char* key) const {
  if (parent == nullptr) return false;
  ASCab cab = ASCabNew();
  try {
    SaveToCab(cab);
    ASCabPutCab(parent, key, cab);  // the parent owns it from here
  } catch (...) {
    // Reached before the parent has taken the cabinet over, so it must be freed here.
    ASCabDestroy(cab);
    throw;
  }
  return true;
}

bool CExemptionCode::LoadFromSubCab(ASConstCab parent, const char* key) {
  // Unlike a null passed to LoadFromCab, a refusal here leaves the entry unchanged.
  if (parent == nullptr || ASCabGetType(parent, key) != kASValueCabinet) return false;
  return LoadFromCab(ASCabGetCab(parent, key));
}
