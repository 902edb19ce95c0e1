// Filling form fields from maps of names to values, their read-only and hidden flags, and
// copies of fields on another page.
#include <doctoolkit/DocumentProperties.h>
#include <doctoolkit/FormFields.h>

#include <cstdio>

#include <common/HostErrors.h>
#include <docmodel/CosStrings.h>
#include <host/HostError.h>
#include <jobs/FormFieldScripts.h>
#include <platform/Unicode.h>

namespace {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

// Fills form fields from maps of names to values, locks or hides fields, and copies fields to
// another page. Both filling entry points end in FillFields, which looks each field up by name and
// sets it through AssignValue, but puts XFA check boxes and radio buttons, and push-button icons,
// aside for one batch call each after the loop. The read-only and hiding functions work on fields
// found by name or through GetFormFields. Copying is done by a script built here and run by the
// document.
constexpr int kTextKind = 1;
constexpr int kPushButtonKind = 2;
constexpr int kCheckBoxKind = 3;
constexpr int kRadioKind = 4;
constexpr ASUns32 kReadOnly = 1;

// Skipped is kept apart from Failed so that a locked field does not turn the result of FillFields
// false.
enum class Assigned { Done, Skipped, Failed };

// The value set into a field that is found: a read-only one only when unlocking, and then
// read-only again afterwards.
Assigned AssignValue(CFormField& field, const CStringW& value, bool unlockReadOnly) {
  const bool readOnly = (field.FieldFlags & kReadOnly) != 0;
  if (readOnly && !unlockReadOnly) return Assigned::Skipped;
  if (readOnly) field.ClearReadOnly();
  const bool set = field.SetValueW(value);
  // The lock is put back whether or not the value was accepted.
  if (readOnly) field.SetReadOnly();
  return set ? Assigned::Done : Assigned::Failed;
}

// The message with the name and the detail in the places of its two "%s".
CString Bracketed(const char* format, const CString& name, const CString& detail = {}) {
  // `format` must hold at least one "%s", or the first replace is given an invalid position. With
  // "Cannot assign value to field [%s]" and the name Total, the text ends in "[Total]"; the detail
  // is dropped when there is no second place for it.
  CString text = format;
  const size_t at = text.find("%s");
  text.replace(at, 2, name);
  const size_t second = text.find("%s");
  if (second != CString::npos) text.replace(second, 2, detail);
  return text;
}

// The walk shared by both forms of filling; `wide` selects the UTF-16 form's messages and
// its push-button icons.
bool FillFields(CAcrobatDoc& doc, const CMapStringToStringW& values, int& count,
                bool unlockReadOnly, bool wide, const CStringW& baseFile) {
  count = 0;
  if (!doc.IsFormDocument()) return false;
  const bool xfa = HasXfaForm(doc);
  bool result = true;
  CMapStringToStringW xfaValues, icons;
  try {
    for (const auto& [nameW, value] : values) {
      const CString name = Utf16ToUtf8(nameW);
      CFormField field;
      if (!field.AttachByName(doc.HostDoc, name.c_str())) {
        // An unknown name makes the result false, but the remaining values are still set.
        result = false;
        if (wide) {
          CString error;
          GetHostErrorString(error);
          doc.AddMessage(Bracketed("Cannot assign value to field [%s] : %s.", name, error));
        } else {
          doc.AddMessage(Bracketed("Cannot assign value to field [%s]", name));
        }
        continue;
      }
      const int kind = field.GetKind();
      // In an XFA form these two kinds bypass AssignValue and wait for SetXfaFieldValues below.
      if (xfa && (kind == kCheckBoxKind || kind == kRadioKind)) {
        xfaValues[nameW] = value;
        continue;
      }
      if (wide && !xfa && kind == kPushButtonKind) icons[nameW] = value;
      switch (AssignValue(field, value, unlockReadOnly)) {
        case Assigned::Done:
          ++count;
          break;
        case Assigned::Skipped:
          break;
        case Assigned::Failed:
          result = false;
          if (wide) doc.AddMessage(Bracketed("Failed to set value to field [%s].", name));
          break;
      }
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // The error ends the loop, yet the values and icons gathered before it are still passed on
    // below.
    result = false;
  }
  if (!xfaValues.empty()) {
    // Counted by the number gathered, not by what the call achieves.
    count += static_cast<int>(xfaValues.size());
    SetXfaFieldValues(doc.HostDoc, xfaValues);
  }
  if (!icons.empty()) {
    count += static_cast<int>(icons.size());
    // An empty base file is passed as null, not as an empty string.
    ImportButtonIcons(doc.HostDoc, icons, baseFile.empty() ? nullptr : baseFile.c_str());
  }
  return result;
}

// Empty text counts as blank. Only these six characters are blanks, so a no-break space makes the
// text non-blank.
bool IsBlank(const CStringW& text) {
  for (const char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\f' && c != u'\v')
      return false;
  return true;
}

}  // namespace

// Widens names and values to UTF-16 for the shared walk. This form imports no icons, and a value
// that a field refuses shows only in the false result, without a message.
bool SetFieldValues(CAcrobatDoc& doc, const CMapStringToString& values, int& count,
                    bool unlockReadOnly) {
  CMapStringToStringW wide;
  for (const auto& [name, value] : values) wide[Utf8ToUtf16(name)] = Utf8ToUtf16(value);
  return FillFields(doc, wide, count, unlockReadOnly, false, CStringW());
}

bool SetFieldValuesW(CAcrobatDoc& doc, const CMapStringToStringW& values, int& count,
                     bool unlockReadOnly, const CStringW& baseFile) {
  return FillFields(doc, values, count, unlockReadOnly, true, baseFile);
}

// False when GetFormFields finds no form or no fields; the outcome of each SetReadOnly is not
// reported.
bool MakeAllFieldsReadOnly(CAcrobatDoc& doc) {
  std::vector<CFormField> fields;
  if (!GetFormFields(doc, fields)) return false;
  for (CFormField& field : fields) field.SetReadOnly();
  return true;
}

bool MakeFieldsReadOnly(CAcrobatDoc& doc, const CStringArray& names, int& count) {
  count = 0;
  if (doc.HostDoc == nullptr) return false;
  for (const CString& name : names) {
    // The try block sits inside the loop so that a host error on one name, unless rethrown, does
    // not stop the others. The function still returns true, and `count` tells how many fields were
    // locked.
    try {
      CFormField field;
      if (field.AttachByName(doc.HostDoc, name.c_str()) && field.SetReadOnly()) ++count;
    } catch (const HostError& e) {
      RethrowIfFatal(e);
    }
  }
  return true;
}

bool HideEmptyTextFields(CAcrobatDoc& doc) {
  std::vector<CFormField> fields;
  if (!GetFormFields(doc, fields)) return false;
  // Only text fields are considered, so a check box or list without a value stays visible.
  for (CFormField& field : fields)
    if (field.GetKind() == kTextKind && IsBlank(field.Value)) field.SetHidden(true);
  return true;
}

bool DuplicateFieldsToPage(CAcrobatDoc& doc, const CStringArray& names, int pageIndex) {
  if (doc.HostDoc == nullptr) return false;
  try {
    // Without a form there is nothing to copy, which counts as success.
    if (!IsPDDocAcroForm(doc.HostDoc)) return true;
    if (doc.RequestFormPermission(PDPermReqOprModify) != 0) return false;
    CString script = "var f;";
    for (const CString& name : names) {
      char page[32];
      std::snprintf(page, sizeof page, "%d", pageIndex);
      // One script is built for all the names and run once. The name is escaped so that a quote in
      // it cannot end the string literal, and the null test passes over names without a field. For
      // page index 2 the call reads addField(f.name,f.type,2,f.rect): pages count from 0 in
      // Acrobat scripts, and the copy gets the name and rectangle of its source.
      script += "f=this.getField(\"" + EscapeScriptString(name) +
                "\");if(f!=null){var fn=this.addField(f.name,f.type," + page + ",f.rect); \n";
      script +=
          "fn.borderStyle=f.borderStyle; fn.display=f.display; fn.readonly=f.readonly; "
          "fn.defaultValue = f.defaultValue; fn.required=f.required;\n";
      script +=
          "fn.textSize = f.textSize; fn.textColor=f.textColor; fn.textFont=f.textFont; "
          "fn.userName = f.userName; }\n";
    }
    return doc.ExecuteScript(script.c_str());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}
