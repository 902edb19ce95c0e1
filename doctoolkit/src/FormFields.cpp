// Collecting the terminal fields of a document's interactive form.
#include <doctoolkit/FormFields.h>

#include <common/HostErrors.h>
#include <host/HostError.h>

namespace {

// Deeper field trees than this are taken as damaged (a field that is its own ancestor).
constexpr int kMaxFieldDepth = 64;

// Gathers the terminal fields of a form as CFormField records by walking the field tree depth
// first, and answers whether a form has fields or a given one. GetFormFields goes from the catalog
// through AcroForm to Fields and starts CollectFields there, which calls itself on the Kids of
// fields that are not terminal. Records are appended in tree order, and those that fail to load
// are left out.
bool CollectFields(CosObj fields, std::vector<CFormField>& out, int depth) {
  if (depth > kMaxFieldDepth) return false;
  try {
    const ASTArraySize count = CosArrayLength(fields);
    for (ASTArraySize i = 0; i < count; ++i) {
      CosObj element = CosArrayGet(fields, i);
      if (CosObjGetType(element) == CosNull) continue;
      AFPDField field = AFPDFieldFromCosObj(element);
      if (field == AFPDField{0, 0}) continue;
      if (AFPDFieldIsTerminal(field)) {
        CFormField record;
        if (record.LoadFromHostField(field)) out.push_back(record);
      } else {
        const ASAtom kidsKey = ASAtomFromString("Kids");
        if (!CosDictKnown(element, kidsKey)) continue;
        CosObj kids = CosDictGet(element, kidsKey);
        // The nested result is ignored: a branch that is too deep or raises a host error that is
        // not rethrown ends there, and its siblings are still collected.
        if (CosObjGetType(kids) == CosArray) CollectFields(kids, out, depth + 1);
      }
    }
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

// False for a missing form or an empty Fields array. True does not promise records, since entries
// may be skipped, which is why HasFormFields also tests for an empty vector.
bool GetFormFields(const CAcrobatDoc& doc, std::vector<CFormField>& fields) {
  fields.clear();
  if (doc.HostDoc == nullptr) return false;
  try {
    CosObj catalog = doc.GetCatalog();
    const ASAtom formKey = ASAtomFromString("AcroForm");
    if (CosObjGetType(catalog) != CosDict || !CosDictKnown(catalog, formKey)) return false;
    CosObj form = CosDictGet(catalog, formKey);
    const ASAtom fieldsKey = ASAtomFromString("Fields");
    if (CosObjGetType(form) != CosDict || !CosDictKnown(form, fieldsKey)) return false;
    CosObj array = CosDictGet(form, fieldsKey);
    if (CosObjGetType(array) != CosArray || CosArrayLength(array) == 0) return false;
    return CollectFields(array, fields, 0);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool HasFormFields(const CAcrobatDoc& doc) {
  if (!doc.IsFormDocument()) return false;
  std::vector<CFormField> fields;
  return GetFormFields(doc, fields) && !fields.empty();
}

bool HasFormField(const CAcrobatDoc& doc, const char* qualifiedName) {
  if (!doc.IsFormDocument()) return false;
  return GetFormFieldByName(doc.HostDoc, qualifiedName) != AFPDField{0, 0};
}

// Appends to `out` without clearing it, unlike GetFormFields, so several arrays can be gathered
// into one vector.
bool CollectFormFields(CosObj fields, std::vector<CFormField>& out) {
  return CollectFields(fields, out, 0);
}

// `fields` must point to a vector of CFormField. The result is true even for a null pointer or a
// field that fails to load, since false would end the host's enumeration.
ASBool AppendFormFieldProc(AFPDField field, void* fields) {
  if (fields == nullptr) return true;
  CFormField record;
  if (record.LoadFromHostField(field))
    static_cast<std::vector<CFormField>*>(fields)->push_back(record);
  return true;
}
