#pragma once
// Form fields written: their values drawn into their widgets (FieldValues.cpp).

#include <qpdf/QPDFObjectHandle.hh>

namespace qs::host::forms {

// Draws the value of the widget's text or choice field into the widget's normal appearance,
// as a value set through the forms calls is drawn; the widget's own entries (its /DA) come
// before its field's. Widgets of other fields are left as they are.
void DrawWidgetValue(QPDFObjectHandle widget);

}  // namespace qs::host::forms
