#pragma once
// The form side of the scripts' field objects: finding a field by its name, adding a widget
// (to a field of that name, or as a new field) and reading and writing the properties a
// script sees (FieldEditing.cpp). Script/FieldScript.cpp gives them to scripts.

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "pd/PDImpl.h"

namespace qs::host::script {

// A field as a script sees it: the field (a terminal field, or a group of fields) and the
// widget whose entries the widget properties read and write: the field's first widget, or
// the one addField added; null for a group and for a field without widgets.
struct ScriptField {
  QPDFObjectHandle field = QPDFObjectHandle::newNull();
  QPDFObjectHandle widget = QPDFObjectHandle::newNull();
};

enum class FieldProperty {
  Name,
  Type,
  Value,
  Rect,
  BorderStyle,
  Display,
  ReadOnly,
  Required,
  DefaultValue,
  TextSize,
  TextColor,
  TextFont,
  UserName,
};

// The field whose fully qualified name is `name` (a terminal field first, else a group of
// that name); a null field when there is none.
ScriptField FindScriptField(PDDocRec& doc, const std::string& name);

// The script's name of a field's type: "text", "button", "checkbox", "radiobutton",
// "combobox", "listbox", "signature"; "" for a field of no known type.
std::string FieldKindName(QPDFObjectHandle field);
bool IsFieldKindName(const std::string& kind);

// Adds a widget of a field named `name` on the page (0-based) at the rectangle (two corners
// in default user space, in any order). A terminal field of that name of the same kind gets
// the widget as a new kid, sharing the field's value and drawn like its first widget; else
// a new field of the kind is made in the form (with the groups its dotted name names, and
// the form itself when the document has none). Raises kASErrBadParameter for a page outside
// the document, a name that is empty or names a group of fields, and a field of that name
// of another kind.
ScriptField AddScriptField(PDDocRec& doc, const std::string& name, const std::string& kind,
                           int page, const double rect[4]);

// The property's value as JSON text: a string, a number, a boolean, or an array (rect:
// [left, top, right, bottom]; textColor: ["G", g], ["RGB", r, g, b], ["CMYK", c, m, y, k] or
// ["T"] when the field's appearance string sets no colour).
std::string ReadFieldProperty(const ScriptField& field, FieldProperty property);

// A value a script assigns; which members count depends on the property.
struct PropertyInput {
  std::string text;   // borderStyle, defaultValue, textFont, userName; textColor's space
  double number = 0;  // display, textSize
  bool flag = false;  // readonly, required
  double colour[4] = {};
  int colourCount = 0;
};

// Writes the property (not name, type, value or rect) to the field or its widget and draws
// the widget again when its text changed look. Raises kASErrBadParameter for a value the
// property can't take and for a property that can't be written.
void WriteFieldProperty(PDDocRec& doc, const ScriptField& field, FieldProperty property,
                        const PropertyInput& input);

}  // namespace qs::host::script
