#pragma once
// The toolkit's record of one interactive-form field, and the look-up of a field by its
// fully qualified name through the host's forms service.

#include <host/HostCalls.h>
#include <host/NavTypes.h>
#include <platform/Strings.h>

// The host field of that fully qualified name; no field (all zero) when there is none.
AFPDField GetFormFieldByName(PDDoc doc, const char* qualifiedName);

// The text of a name or of a string (a PDF text string) in the host encoding; false and
// empty for other objects.
bool CosObjectToText(CosObj obj, CString& text);
// The parent dictionary's entry when the parent is a dictionary that has it; else the
// field's own entry.
CosObj GetInheritedFieldEntry(AFPDField field, const char* key);
// The "T" of the dictionary or of its nearest ancestor (through "Parent") that has one;
// false and empty when the walk ends before one is found.
bool GetFieldPartialName(CosObj dict, CString& name);
// The atom of the "FT" name of the dictionary or of its nearest ancestor; the atom "NULL"
// when none has one.
ASAtom GetFieldTypeAtom(CosObj dict);
// The "Parent" entry of a valid field's dictionary; the null object otherwise.
CosObj GetFieldParentDict(AFPDField field);

class CFormField {
 public:
  // Empty strings, then Reset.
  CFormField();

  // Not terminal, not attached, a widget, empty strings, flags and MaxLen 0, the type
  // "Unknown", no host field.
  void Reset();
  // Reset, then fills the record from the host field (kept in HostField); false when the
  // field is not valid, its type is not a name, a terminal field has no type, or the host
  // raised.
  bool LoadFromHostField(AFPDField field);
  // Looks the field up by its fully qualified name (a second time when the first look-up
  // raised or found nothing) and loads it; false for a null name or no field.
  bool AttachByName(PDDoc doc, const char* qualifiedName);

  // 0 not attached or another type, 1 text, 2 push button, 3 check box, 4 radio button,
  // 5 choice, 6 signature.
  int GetKind() const;

  // ---- Flags: the record's flags change; when attached they are written to the host field.
  // Each answers false when the record is not attached or the host raised. ----
  bool SetReadOnly();
  bool ClearReadOnly();
  bool SetFlags(ASUns32 mask, bool on);
  // The host field's annotation flags (0 when not attached or the host raised).
  ASUns32 GetAnnotFlags() const;
  bool SetAnnotFlags(ASUns32 flags);
  // Set or clear the annotation flag 2 (hidden) or 0x200 (locked contents) in the host
  // field's flags; AnnotFlags is left as it is.
  bool SetHidden(bool on);
  bool SetLockedContents(bool on);

  // ---- Entries written as text strings; false when not attached or the host raised ----
  // The field's partial name ("T"); Name takes the text.
  bool SetName(const char* name);
  bool SetToolTip(const char* text);

  // The value of an attached terminal field that is not read-only, cut to MaxLen characters
  // when it has one; the field's keystroke and validate actions do not run. Value takes the
  // text when it was set.
  bool SetValue(const char* text);
  bool SetValueW(const CStringW& text);

  bool IsTerminal;  // the field has no child fields and holds a value
  bool IsAttached;  // the record holds a valid host field
  bool IsAnnot;     // the field dictionary is also a widget annotation
  CString Name;     // fully qualified
  ASAtom Type;      // "Tx", "Btn", "Ch", "Sig"
  CStringW Value;
  CString DefaultValue;  // "DV"
  CString ToolTip;       // "TU"
  CString MappingName;   // "TM"
  ASUns32 FieldFlags;    // "Ff": 1 read-only, 0x8000 radio, 0x10000 push button
  ASUns32 AnnotFlags;    // read only for a widget: 2 hidden, 0x200 locked contents
  ASInt32 MaxLen;        // 0: none
  AFPDField HostField;   // borrowed
};
