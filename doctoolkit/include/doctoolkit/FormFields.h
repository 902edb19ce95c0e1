#pragma once
// The document toolkit's form-field operations on a document: collecting the terminal fields
// of its interactive form and the tests built on the collection and on the look-up by name.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <jobs/FormField.h>
#include <platform/Containers.h>

// Empties the list, then appends one record per terminal field of the form's field tree;
// false without a document, without an "AcroForm" dictionary with a non-empty "Fields"
// array, or when the host raised.
bool GetFormFields(const CAcrobatDoc& doc, std::vector<CFormField>& fields);
// The host reports an interactive form and at least one field is collected.
bool HasFormFields(const CAcrobatDoc& doc);
// The host reports an interactive form and it has a field of that fully qualified name.
bool HasFormField(const CAcrobatDoc& doc, const char* qualifiedName);
// Appends the terminal fields under a Cos array of fields (kids of non-terminal fields
// walked in order); false when the host raised (what was appended before stays).
bool CollectFormFields(CosObj fields, std::vector<CFormField>& out);
// A field enumeration's procedure: appends the field to the array (a null array is passed
// over); always true, to go on.
ASBool AppendFormFieldProc(AFPDField field, void* fields);

// ---- Filling fields: count = the values set, plus those handed to a script ----
// Each (name, value) in map order: a field not found adds "Cannot assign value to field
// [name]" to the document's messages and makes the result false; the check boxes and radio
// buttons of an XFA form go to one XFA script; a read-only field is passed over unless
// `unlockReadOnly`, which sets its value and makes it read-only again. False also when the
// document has no form, a value could not be set, or the host raised.
bool SetFieldValues(CAcrobatDoc& doc, const CMapStringToString& values, int& count,
                    bool unlockReadOnly);
// The same with UTF-16 names and values; a push button's value (outside XFA forms) is also
// the path of an icon file imported into it, relative paths taken from the folder of
// `baseFile`.
bool SetFieldValuesW(CAcrobatDoc& doc, const CMapStringToStringW& values, int& count,
                     bool unlockReadOnly, const CStringW& baseFile);

// ---- Flags ----
// Every field read-only; true when the fields were collected.
bool MakeAllFieldsReadOnly(CAcrobatDoc& doc);
// The fields of those names read-only (a name not found is passed over); false only without
// a document.
bool MakeFieldsReadOnly(CAcrobatDoc& doc, const CStringArray& names, int& count);
// Every text field whose value is empty or blank is hidden; true when the fields were
// collected.
bool HideEmptyTextFields(CAcrobatDoc& doc);

// A copy of each named field on the page (zero-based), made by one document script; the
// names reach it escaped. True without a form; false when the form may not be changed, the
// script failed or the host raised.
bool DuplicateFieldsToPage(CAcrobatDoc& doc, const CStringArray& names, int pageIndex);
