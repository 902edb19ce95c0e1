// Renaming the fields of a form.
#include <doctoolkit/FormFieldRenames.h>

#include <functional>
#include <vector>

#include <common/HostErrors.h>
#include <common/RegularExpression.h>
#include <doctoolkit/FormFields.h>
#include <host/HostError.h>
#include <jobs/FormField.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Renames form fields by prefix and suffix, by a map of old to new names, or by a search, and can
// list the search's outcome without touching the form. Each entry point hands a small function to
// ForEachField, which gathers the fields and runs it on them. The search variants share NewName,
// which works in UTF-16, so field names are converted from UTF-8 and back around it.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

CStringW Trimmed(const CStringW& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Runs `each` on every field of the document's form in collection order; false without a
// form or fields, or when the host raised.
bool ForEachField(CAcrobatDoc& doc, const std::function<void(CFormField&)>& each) {
  if (doc.HostDoc == nullptr) return false;
  try {
    if (!IsPDDocAcroForm(doc.HostDoc)) return false;
    // The fields are gathered before the first one is changed, so renaming does not disturb the
    // walk. A host error midway returns false, but fields already renamed stay so.
    std::vector<CFormField> fields;
    if (!GetFormFields(doc, fields)) return false;
    for (CFormField& field : fields) each(field);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// The new name of a field by the search (when compiled) or unchanged, in prefix and suffix,
// trimmed; false when a compiled search replaced nothing and `onlyReplaced`.
bool NewName(const CRegularExpression& search, const CStringW& replacement, const CStringW& name,
             const CStringW& prefix, const CStringW& suffix, bool onlyReplaced, CStringW& out) {
  CStringW base = name;
  // With "Text" replaced by "Item" and the prefix "A_", "Text1" becomes "A_Item1". An uncompiled
  // search leaves the base name alone, so only prefix and suffix apply.
  if (search.IsCompiled()) {
    CStringW replaced;
    if (search.ReplaceAllW(replacement, name, replaced))
      base = replaced;
    else if (onlyReplaced)
      return false;
  }
  out = Trimmed(prefix + base + suffix);
  return true;
}

}  // namespace

// True means that the fields were walked; whether SetName accepted a name is not reported.
bool RenameFormFields(CAcrobatDoc& doc, const CString& prefix, const CString& suffix) {
  return ForEachField(
      doc, [&](CFormField& field) { field.SetName((prefix + field.Name + suffix).c_str()); });
}

bool RenameFormFieldsReadOnly(CAcrobatDoc& doc, const CString& prefix, const CString& suffix) {
  return ForEachField(doc, [&](CFormField& field) {
    field.SetName((prefix + field.Name + suffix).c_str());
    // Flag 1 is the read-only bit of a field's flags.
    field.SetFlags(1, true);
  });
}

// The walk goes over the fields, not the map, so an entry that matches no field is passed over
// silently. Empty or unchanged new names are skipped, and `count` holds only the renames that
// SetName accepted.
bool RenameFormFieldsByMap(CAcrobatDoc& doc, const CMapStringToString& names, int& count) {
  count = 0;
  return ForEachField(doc, [&](CFormField& field) {
    const auto found = names.find(field.Name);
    if (found == names.end() || found->second.empty() || found->second == field.Name) return;
    if (field.SetName(found->second.c_str())) ++count;
  });
}

bool RenameFormFieldsByPattern(CAcrobatDoc& doc, const CStringW& search,
                               const CStringW& replacement, bool isPattern, bool matchCase,
                               const CStringW& prefix, const CStringW& suffix, int& count) {
  count = 0;
  CRegularExpression expression;
  // A search that does not compile returns here, before any field is touched and with `count` at
  // 0.
  if (!expression.CompileSearchTextW(search, isPattern, matchCase, false)) return false;
  return ForEachField(doc, [&](CFormField& field) {
    const CStringW name = Utf8ToUtf16(field.Name);
    CStringW renamed;
    if (!NewName(expression, replacement, name, prefix, suffix, true, renamed)) return;
    if (renamed != name && field.SetName(Utf16ToUtf8(renamed).c_str())) ++count;
  });
}

bool PreviewFormFieldRenames(CAcrobatDoc& doc, const CStringW& search, const CStringW& replacement,
                             bool isPattern, bool matchCase, const CStringW& prefix,
                             const CStringW& suffix, CMapStringToString& names) {
  names.clear();
  CRegularExpression expression;
  // An empty search is allowed and stays uncompiled: the preview then shows prefix and suffix
  // alone.
  if (!search.empty() && !expression.CompileSearchTextW(search, isPattern, matchCase, false))
    return false;
  return ForEachField(doc, [&](CFormField& field) {
    const CStringW name = Utf8ToUtf16(field.Name);
    CStringW renamed;
    // Passing false here keeps fields the search does not match in the preview, with prefix and
    // suffix added; RenameFormFieldsByPattern passes true and leaves them out.
    NewName(expression, replacement, name, prefix, suffix, false, renamed);
    // Keyed by the current name, the form of map that RenameFormFieldsByMap takes.
    if (renamed != name) names[field.Name] = Utf16ToUtf8(renamed);
  });
}
