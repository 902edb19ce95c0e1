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
