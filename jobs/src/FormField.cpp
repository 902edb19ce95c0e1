#include <jobs/FormField.h>

#include <common/HostErrors.h>

#include <vector>

#include <common/HostText.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

bool HasKey(CosObj dict, const char* key) {
  return CosObjGetType(dict) == CosDict && CosDictKnown(dict, ASAtomFromString(key));
}

CosObj Entry(CosObj dict, const char* key) { return CosDictGet(dict, ASAtomFromString(key)); }

}  // namespace

AFPDField GetFormFieldByName(PDDoc doc, const char* qualifiedName) {
  return AFPDDocGetPDFieldFromName(doc, qualifiedName);
}

CFormField::CFormField()
    : IsTerminal(false),
      IsAttached(false),
      IsAnnot(true),
      Type(ASAtomNull),
      FieldFlags(0),
      AnnotFlags(0),
      MaxLen(0),
      HostField{0, 0} {
  Reset();
}

void CFormField::Reset() {
  IsTerminal = false;
  IsAttached = false;
  IsAnnot = true;
  Name.clear();
  Value.clear();
  DefaultValue.clear();
  ToolTip.clear();
  MappingName.clear();
  FieldFlags = 0;
  AnnotFlags = 0;
  MaxLen = 0;
  Type = ASAtomFromString("Unknown");
  HostField = AFPDField{0, 0};
}

bool CosObjectToText(CosObj obj, CString& text) {
  text.clear();
  switch (CosObjGetType(obj)) {
    case CosName:
      text = ASAtomGetString(CosNameValue(obj));
      return true;
    case CosString: {
      ASTArraySize length = 0;
      const char* bytes = CosStringValue(obj, &length);
      text = qs::platform::Utf16ToUtf8(PDTextToWide(bytes, length));
      return true;
    }
    default:
      return false;
  }
}

CosObj GetInheritedFieldEntry(AFPDField field, const char* key) {
  CosObj dict = AFPDFieldGetCosObj(field);
  if (HasKey(dict, "Parent")) {
    CosObj parent = Entry(dict, "Parent");
    if (HasKey(parent, key)) return Entry(parent, key);
  }
  return CosObjGetType(dict) == CosDict ? Entry(dict, key) : CosNewNull();
}

bool CFormField::LoadFromHostField(AFPDField field) {
  Reset();
  HostField = field;
  try {
    IsAttached = AFPDFieldIsValid(field);
    if (!IsAttached) return false;
    const ASInt32 length = AFPDFieldGetName(field, nullptr, 0);
    if (length > 0) {
      std::vector<char> name(static_cast<size_t>(length) + 1, '\0');
      AFPDFieldGetName(field, name.data(), length + 1);
      Name = name.data();
    }
    IsTerminal = AFPDFieldIsTerminal(field);
    IsAnnot = AFPDFieldIsAnnot(field);
    FieldFlags = AFPDFieldGetFlags(field, 0);
    if (IsAnnot) AnnotFlags = AFPDFieldGetFlags(field, 1);
    CosObj dict = AFPDFieldGetCosObj(field);
    if (HasKey(dict, "FT")) {
      CosObj type = Entry(dict, "FT");
      if (CosObjGetType(type) != CosName) return false;
      Type = CosNameValue(type);
    } else {
      CosObj type = GetInheritedFieldEntry(field, "FT");
      if (CosObjGetType(type) == CosName) {
        Type = CosNameValue(type);
      } else if (IsTerminal) {
        return false;
      }
    }
    CosObjectToText(Entry(dict, "TU"), ToolTip);
    CosObjectToText(Entry(dict, "TM"), MappingName);
    if (IsTerminal) {
      CString value;
      CosObjectToText(AFPDFieldGetValue(field), value);
      Value = qs::platform::Utf8ToUtf16(value);
    }
    CosObjectToText(Entry(dict, "DV"), DefaultValue);
    CosObj maxLen = Entry(dict, "MaxLen");
    if (CosObjGetType(maxLen) == CosInteger) MaxLen = CosIntegerValue(maxLen);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
