/*
 * Reads and edits the interactive form fields of a PDF through the host's form calls and, for
 * single dictionary entries, through Cos objects. CFormField is a snapshot: AttachByName finds a
 * field, LoadFromHostField fills the members from it, and the setters write back through the
 * stored HostField. Setters return false until a load has set IsAttached. Host errors caught here
 * go to RethrowIfFatal first and become a plain false or zero only if that returns. The free
 * functions outside the unnamed namespaces have no handler, so host errors pass to their caller.
 */
#include <jobs/FormField.h>

#include <common/HostErrors.h>

#include <vector>

#include <common/HostText.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// Deeper field trees than this are taken as damaged (a field that is its own ancestor).
constexpr int kMaxFieldDepth = 64;

// The bits belong to two separate flag words of a PDF field: 1, 0x8000 and 0x10000 are bits 1, 16
// and 17 of the field flags, while 2 and 0x200 are bits 2 and 10 of the annotation flags.
constexpr ASUns32 kReadOnlyFlag = 1;
constexpr ASUns32 kRadioFlag = 0x8000;
constexpr ASUns32 kPushButtonFlag = 0x10000;
constexpr ASUns32 kHiddenAnnotFlag = 2;
constexpr ASUns32 kLockedContentsFlag = 0x200;

// Tests the type first, so a null or non-dictionary object counts as having no keys.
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
  // Reset turns the null Type into the "Unknown" atom, so a new object and a reset one are alike.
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

// Gives UTF-8: a string is decoded from PDF text by way of UTF-16, a name is taken as its atom's
// string. For other types the text is left empty, so old content does not survive a failed call.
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

// Looks one level up only: the direct parent's entry wins and the field's own is the fallback.
// LoadFromHostField asks for "FT" here after finding none on the field itself.
CosObj GetInheritedFieldEntry(AFPDField field, const char* key) {
  CosObj dict = AFPDFieldGetCosObj(field);
  if (HasKey(dict, "Parent")) {
    CosObj parent = Entry(dict, "Parent");
    if (HasKey(parent, key)) return Entry(parent, key);
  }
  return CosObjGetType(dict) == CosDict ? Entry(dict, key) : CosNewNull();
}

// Once the field has proved valid, a false result leaves IsAttached true and the members read so
// far in place, so callers must go by the return value to know that the load was complete.
bool CFormField::LoadFromHostField(AFPDField field) {
  Reset();
  HostField = field;
  try {
    IsAttached = AFPDFieldIsValid(field);
    if (!IsAttached) return false;
    // The call without a buffer only measures; the length leaves out the terminating zero, hence
    // the extra byte in the buffer and in the second call.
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
        // A terminal field must end up with a type. A node that only groups other fields may have
        // none and keeps "Unknown", for which GetKind gives 0.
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
      // CosObjectToText gives UTF-8 but Value is held in UTF-16, so the text is converted once
      // more.
      Value = qs::platform::Utf8ToUtf16(value);
    }
    CosObjectToText(Entry(dict, "DV"), DefaultValue);
    CosObj maxLen = Entry(dict, "MaxLen");
    // Without an integer entry MaxLen stays 0, which SetValueW takes as no limit.
    if (CosObjGetType(maxLen) == CosInteger) MaxLen = CosIntegerValue(maxLen);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// Climbs from the dictionary towards the root and stops at the first "T". If that entry is neither
// a string nor a name the result is false; ancestors above it are not tried.
bool GetFieldPartialName(CosObj dict, CString& name) {
  name.clear();
  const ASAtom tKey = ASAtomFromString("T");
  for (int depth = 0; CosObjGetType(dict) == CosDict && depth < kMaxFieldDepth; ++depth) {
    if (CosDictKnown(dict, tKey)) return CosObjectToText(CosDictGet(dict, tKey), name);
    if (!HasKey(dict, "Parent")) return false;
    dict = Entry(dict, "Parent");
  }
  return false;
}

// Unlike GetFieldPartialName, an entry of the wrong type is passed over and the climb goes on.
// When no type is found the result is the atom of the text "NULL", not ASAtomNull, so callers must
// compare with that atom.
ASAtom GetFieldTypeAtom(CosObj dict) {
  const ASAtom ftKey = ASAtomFromString("FT");
  for (int depth = 0; CosObjGetType(dict) == CosDict && depth < kMaxFieldDepth; ++depth) {
    if (CosDictKnown(dict, ftKey)) {
      CosObj type = CosDictGet(dict, ftKey);
      if (CosObjGetType(type) == CosName) return CosNameValue(type);
    }
    if (!HasKey(dict, "Parent")) break;
    dict = Entry(dict, "Parent");
  }
  return ASAtomFromString("NULL");
}

CosObj GetFieldParentDict(AFPDField field) {
  if (!AFPDFieldIsValid(field)) return CosNewNull();
  CosObj dict = AFPDFieldGetCosObj(field);
  return HasKey(dict, "Parent") ? Entry(dict, "Parent") : CosNewNull();
}

// Looks the name up a second time if the first try gave the null field or a non-fatal error. When
// both fail the object keeps its earlier contents, because Reset runs only inside
// LoadFromHostField.
bool CFormField::AttachByName(PDDoc doc, const char* qualifiedName) {
  if (qualifiedName == nullptr) return false;
  AFPDField field{0, 0};
  try {
    field = GetFormFieldByName(doc, qualifiedName);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    field = AFPDField{0, 0};
  }
  if (field == AFPDField{0, 0}) {
    try {
      field = GetFormFieldByName(doc, qualifiedName);
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      return false;
    }
    if (field == AFPDField{0, 0}) return false;
  }
  return LoadFromHostField(field);
}

// Maps the type read at load time to a number; an unattached field or a type not listed gives 0.
int CFormField::GetKind() const {
  if (!IsAttached) return 0;
  const CString type = ASAtomGetString(Type);
  if (type == "Tx") return 1;
  if (type == "Btn") {
    // The push button bit is tested before the radio bit, so flags 0x18000 give 2, 0x8000 gives 4
    // and 0 gives 3.
    if (FieldFlags & kPushButtonFlag) return 2;
    if (FieldFlags & kRadioFlag) return 4;
    return 3;
  }
  if (type == "Ch") return 5;
  if (type == "Sig") return 6;
  return 0;
}

bool CFormField::SetReadOnly() { return SetFlags(kReadOnlyFlag, true); }

bool CFormField::ClearReadOnly() { return SetFlags(kReadOnlyFlag, false); }

// Changes the stored FieldFlags first and then writes the whole word to the host. SetValueW tests
// the stored copy, so a read-only change counts there without a new load.
bool CFormField::SetFlags(ASUns32 mask, bool on) {
  if (on)
    FieldFlags |= mask;
  else
    FieldFlags &= ~mask;
  if (!IsAttached) return false;
  try {
    AFPDFieldSetFlags(HostField, 0, FieldFlags);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

ASUns32 CFormField::GetAnnotFlags() const {
  if (!IsAttached) return 0;
  try {
    return AFPDFieldGetFlags(HostField, 1);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return 0;
  }
}

bool CFormField::SetAnnotFlags(ASUns32 flags) {
  if (!IsAttached) return false;
  try {
    AFPDFieldSetFlags(HostField, 1, flags);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CFormField::SetHidden(bool on) {
  if (!IsAttached) return false;
  // Reads the current word from the host, not the stored AnnotFlags, so that the other annotation
  // bits are carried over into the write.
  const ASUns32 flags = GetAnnotFlags();
  return SetAnnotFlags(on ? flags | kHiddenAnnotFlag : flags & ~kHiddenAnnotFlag);
}

bool CFormField::SetLockedContents(bool on) {
  if (!IsAttached) return false;
  const ASUns32 flags = GetAnnotFlags();
  return SetAnnotFlags(on ? flags | kLockedContentsFlag : flags & ~kLockedContentsFlag);
}

namespace {

// Writes a text string entry of the field's dictionary.
bool PutTextEntry(AFPDField field, const char* key, const CString& text) {
  try {
    CosObj dict = AFPDFieldGetCosObj(field);
    // The string is created in the dictionary's own document, because a Cos object cannot be put
    // into a container of another document.
    CosObj value = NewCosStringFromTextW(CosObjGetDoc(dict), qs::platform::Utf8ToUtf16(text));
    CosDictPut(dict, ASAtomFromString(key), value);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The text cut to at most `count` characters (a character of two UTF-16 units is kept or
// cut whole).
CStringW CutToCharacters(const CStringW& text, ASInt32 count) {
  size_t units = 0;
  for (ASInt32 n = 0; n < count && units < text.size(); ++n) {
    // A high surrogate followed by a low one counts as one character; a lone surrogate counts as
    // one by itself. With count 2, the units 0061 D83D DE00 0062 are cut after three units.
    const bool pair = units + 1 < text.size() && text[units] >= 0xD800 && text[units] <= 0xDBFF &&
                      text[units + 1] >= 0xDC00 && text[units + 1] <= 0xDFFF;
    units += pair ? 2 : 1;
  }
  return text.substr(0, units);
}

// A PDF text string of the text: FE FF and big-endian UTF-16; empty for an empty text.
CosObj NewUtf16String(CosDoc doc, const CStringW& text) {
  CString bytes;
  if (!text.empty()) {
    bytes.reserve(2 + 2 * text.size());
    bytes += '\xFE';
    bytes += '\xFF';
    for (const char16_t unit : text) {
      bytes += static_cast<char>(unit >> 8);
      bytes += static_cast<char>(unit & 0xFF);
    }
  }
  // The length is passed explicitly because the bytes hold zeros: "A" becomes FE FF 00 41.
  return CosNewString(doc, false, bytes.data(), static_cast<ASTArraySize>(bytes.size()));
}

// Sets the value with the field's keystroke ("K") and validate ("V") actions taken out of
// its "AA" while it is set, and put back afterwards (also when setting raised).
void SetValueWithoutActions(AFPDField field, CosObj value) {
  CosObj dict = AFPDFieldGetCosObj(field);
  if (!HasKey(dict, "AA") || CosObjGetType(Entry(dict, "AA")) != CosDict) {
    AFPDFieldSetValue(field, value);
    return;
  }
  CosObj actions = Entry(dict, "AA");
  struct Held {
    ASAtom key;
    CosObj action;
    bool present;
  };
  Held held[] = {{ASAtomFromString("K"), CosNewNull(), false},
                 {ASAtomFromString("V"), CosNewNull(), false}};
  for (Held& h : held) {
    // Remembers whether the key was there, so that putting back does not add an entry the field
    // never had.
    h.present = CosDictKnown(actions, h.key);
    if (!h.present) continue;
    h.action = CosDictGet(actions, h.key);
    CosDictRemove(actions, h.key);
  }
  auto putBack = [&] {
    for (const Held& h : held)
      if (h.present) CosDictPut(actions, h.key, h.action);
  };
  try {
    AFPDFieldSetValue(field, value);
  } catch (...) {
    putBack();
    // The actions are back in place before the error travels on to the handler in SetValueW.
    throw;
  }
  putBack();
}

}  // namespace

bool CFormField::SetName(const char* name) {
  if (!IsAttached || name == nullptr) return false;
  if (!PutTextEntry(HostField, "T", name)) return false;
  // The member follows only after the dictionary was written, so a failed write leaves it as it
  // was.
  Name = name;
  return true;
}

bool CFormField::SetToolTip(const char* text) {
  if (!IsAttached || text == nullptr) return false;
  if (!PutTextEntry(HostField, "TU", text)) return false;
  ToolTip = text;
  return true;
}

bool CFormField::SetValue(const char* text) {
  if (text == nullptr) return false;
  return SetValueW(qs::platform::Utf8ToUtf16(text));
}

// Only an attached terminal field that is not read-only takes a value. An empty text is allowed
// and writes an empty string.
bool CFormField::SetValueW(const CStringW& text) {
  if (!IsAttached || !IsTerminal || HostField == AFPDField{0, 0}) return false;
  if (FieldFlags & kReadOnlyFlag) return false;
  // With MaxLen 3, "abcd" is stored as "abc"; Value later receives this cut text, not the
  // caller's.
  const CStringW value = MaxLen > 0 ? CutToCharacters(text, MaxLen) : text;
  try {
    CosObj dict = AFPDFieldGetCosObj(HostField);
    SetValueWithoutActions(HostField, NewUtf16String(CosObjGetDoc(dict), value));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  Value = value;
  return true;
}
