#pragma once
// New names for the fields of a form: a prefix and a suffix around every name (also making
// every field read-only), names from a map, names from a pattern and its replacement, and a
// preview of the pattern's names that changes nothing.
//
// Each renaming writes the field's partial name ("T") and answers false when the document
// has no form or no fields, or when the host raised (names changed before stay changed).

#include <docmodel/AcrobatDoc.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// Every field named prefix + its name + suffix.
bool RenameFormFields(CAcrobatDoc& doc, const CString& prefix, const CString& suffix);
// The same, and every field becomes read-only.
bool RenameFormFieldsReadOnly(CAcrobatDoc& doc, const CString& prefix, const CString& suffix);
// Each field whose name the map holds with a new name that is not empty and differs (case
// counted) takes that name; count = the fields renamed.
bool RenameFormFieldsByMap(CAcrobatDoc& doc, const CMapStringToString& names, int& count);
// Each field whose name the search (a pattern, or a text to find as it is) replaces takes
// prefix + the replaced name + suffix, trimmed, when that differs from its name; count = the
// fields renamed. False also when the search does not compile.
bool RenameFormFieldsByPattern(CAcrobatDoc& doc, const CStringW& search,
                               const CStringW& replacement, bool isPattern, bool matchCase,
                               const CStringW& prefix, const CStringW& suffix, int& count);
// Old name → new name of every field whose new name (prefix + the name, replaced when a
// search is given and it replaces something, + suffix, trimmed) differs from its name.
// Nothing in the document changes. False when the search does not compile, without a form
// or fields, or when the host raised.
bool PreviewFormFieldRenames(CAcrobatDoc& doc, const CStringW& search, const CStringW& replacement,
                             bool isPattern, bool matchCase, const CStringW& prefix,
                             const CStringW& suffix, CMapStringToString& names);
