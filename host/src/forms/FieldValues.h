#pragma once
// Form fields written: their values drawn into their widgets (FieldValues.cpp).

#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace qs::host::forms {

// Draws the value of the widget's text or choice field into the widget's normal appearance,
// as a value set through the forms calls is drawn; the widget's own entries (its /DA) come
// before its field's. Widgets of other fields are left as they are.
void DrawWidgetValue(QPDFObjectHandle widget);

// Whether the dictionary is a widget annotation.
bool IsWidget(QPDFObjectHandle dict);
// The widgets of a terminal field: the field itself when it is one, and its kids that are
// widgets without names of their own.
std::vector<QPDFObjectHandle> Widgets(QPDFObjectHandle field);

}  // namespace qs::host::forms
