#pragma once
// The document toolkit's form-field operations on a document: collecting the terminal fields
// of its interactive form and the tests built on the collection and on the look-up by name.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <jobs/FormField.h>

// Empties the list, then appends one record per terminal field of the form's field tree;
// false without a document, without an "AcroForm" dictionary with a non-empty "Fields"
// array, or when the host raised.
bool GetFormFields(const CAcrobatDoc& doc, std::vector<CFormField>& fields);
// The host reports an interactive form and at least one field is collected.
bool HasFormFields(const CAcrobatDoc& doc);
// The host reports an interactive form and it has a field of that fully qualified name.
bool HasFormField(const CAcrobatDoc& doc, const char* qualifiedName);
