// The host's forms service: whether a document has an interactive form, and its fields by
// their fully qualified names.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

// The field's partial name (/T) as text; empty when it has none.
std::string PartialName(QPDFObjectHandle field) {
  QPDFObjectHandle name = field.getKey("/T");
  return name.isString() ? name.getUTF8Value() : std::string();
}

// The field under `kids` whose fully qualified name is `wanted`, searched depth first;
// `prefix` is the name of the parent level (empty at the top).
QPDFObjectHandle FindField(QPDFObjectHandle kids, const std::string& prefix,
                           const std::string& wanted, std::set<QPDFObjGen>& seen, int depth) {
  if (!kids.isArray() || depth > 64) return QPDFObjectHandle::newNull();
  for (int i = 0; i < kids.getArrayNItems(); ++i) {
    QPDFObjectHandle field = kids.getArrayItem(i);
    if (!field.isDictionary()) continue;
    if (field.isIndirect() && !seen.insert(field.getObjGen()).second) continue;
    const std::string partial = PartialName(field);
    // A kid without a name (a widget of its parent) has its parent's name.
    const std::string name = partial.empty()  ? prefix
                             : prefix.empty() ? partial
                                              : prefix + "." + partial;
    if (!partial.empty() && name == wanted) return field;
    if (wanted.compare(0, name.size(), name) == 0 || name.empty()) {
      QPDFObjectHandle found = FindField(field.getKey("/Kids"), name, wanted, seen, depth + 1);
      if (!found.isNull()) return found;
    }
  }
  return QPDFObjectHandle::newNull();
}

// The field dictionary behind a field value; raises unless it names a dictionary.
QPDFObjectHandle FieldDict(AFPDField field, const char* call) {
  return cos::Expect(pd::ToCos(field), CosDict, call);
}

// The entry of the field or of its nearest ancestor that has it (null when none does).
QPDFObjectHandle Inherited(QPDFObjectHandle field, const char* key) {
  std::set<QPDFObjGen> seen;
  for (int depth = 0; field.isDictionary() && depth < 64; ++depth) {
    if (field.hasKey(key)) return field.getKey(key);
    if (field.isIndirect() && !seen.insert(field.getObjGen()).second) break;
    field = field.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace

namespace impl {

ASBool IsPDDocAcroForm(PDDoc doc) { return PDDocHasAcroForm(doc); }

// The field (a dictionary with a partial name) whose fully qualified name, its partial
// names from the top joined with ".", equals the name; no field when there is none.
AFPDField AFPDDocGetPDFieldFromName(PDDoc doc, const char* name) {
  const char* call = "AFPDDocGetPDFieldFromName";
  PDDocRec& d = pd::Doc(doc, call);
  if (name == nullptr || *name == '\0') return AFPDField{0, 0};
  QPDFObjectHandle form = pd::Root(d).getKey("/AcroForm");
  if (!form.isDictionary()) return AFPDField{0, 0};
  std::set<QPDFObjGen> seen;
  QPDFObjectHandle field = FindField(form.getKey("/Fields"), std::string(), name, seen, 0);
  if (field.isNull()) return AFPDField{0, 0};
  return pd::FromCos<AFPDField>(cos::Wrap(*d.cos, field));
}

AFPDField AFPDFieldFromCosObj(CosObj obj) {
  if (CosObjGetType(obj) != CosDict) return AFPDField{0, 0};
  return pd::FromCos<AFPDField>(obj);
}

ASBool AFPDFieldIsValid(AFPDField field) { return CosObjGetType(pd::ToCos(field)) == CosDict; }

CosObj AFPDFieldGetCosObj(AFPDField field) { return pd::ToCos(field); }

// The partial names from the top field down, joined with "."; without a buffer its length,
// with one as many bytes as fit before a terminating zero byte, and their number.
ASInt32 AFPDFieldGetName(AFPDField field, char* buffer, ASInt32 bufferSize) {
  QPDFObjectHandle dict = FieldDict(field, "AFPDFieldGetName");
  std::string name;
  std::set<QPDFObjGen> seen;
  for (int depth = 0; dict.isDictionary() && depth < 64; ++depth) {
    if (dict.isIndirect() && !seen.insert(dict.getObjGen()).second) break;
    const std::string partial = PartialName(dict);
    if (!partial.empty()) name = name.empty() ? partial : partial + "." + name;
    dict = dict.getKey("/Parent");
  }
  if (buffer == nullptr) return static_cast<ASInt32>(name.size());
  if (bufferSize <= 0) return 0;
  const size_t n = std::min(name.size(), static_cast<size_t>(bufferSize) - 1);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

// A field without child fields: no /Kids, or kids that are only its widgets (no /T).
ASBool AFPDFieldIsTerminal(AFPDField field) {
  QPDFObjectHandle kids = FieldDict(field, "AFPDFieldIsTerminal").getKey("/Kids");
  if (!kids.isArray()) return true;
  for (int i = 0; i < kids.getArrayNItems(); ++i) {
    QPDFObjectHandle kid = kids.getArrayItem(i);
    if (kid.isDictionary() && kid.hasKey("/T")) return false;
  }
  return true;
}

// The field dictionary is also a widget annotation.
ASBool AFPDFieldIsAnnot(AFPDField field) {
  QPDFObjectHandle subtype = FieldDict(field, "AFPDFieldIsAnnot").getKey("/Subtype");
  return subtype.isName() && subtype.getName() == "/Widget";
}

ASUns32 AFPDFieldGetFlags(AFPDField field, ASInt16 flagType) {
  QPDFObjectHandle dict = FieldDict(field, "AFPDFieldGetFlags");
  if (flagType != 0 && flagType != 1) cos::BadParameter("AFPDFieldGetFlags", "flag type 0 or 1");
  // A field that is no widget itself shows the annotation flags of its first widget.
  if (flagType == 1 && !AFPDFieldIsAnnot(field)) {
    QPDFObjectHandle kids = dict.getKey("/Kids");
    if (kids.isArray())
      for (QPDFObjectHandle kid : kids.aitems())
        if (kid.isDictionary() && !kid.hasKey("/T")) {
          dict = kid;
          break;
        }
  }
  QPDFObjectHandle flags = flagType == 0 ? Inherited(dict, "/Ff") : dict.getKey("/F");
  return flags.isInteger() ? static_cast<ASUns32>(flags.getIntValue()) : 0;
}

CosObj AFPDFieldGetValue(AFPDField field) {
  QPDFObjectHandle value = Inherited(FieldDict(field, "AFPDFieldGetValue"), "/V");
  if (value.isNull()) return CosObj{0, 0};
  return cos::Wrap(cos::DocOf(pd::ToCos(field), "AFPDFieldGetValue"), value);
}

}  // namespace impl
}  // namespace qs::host
