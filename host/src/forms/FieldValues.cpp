// Form fields written: their flags and their values. A value set is shown at once: the
// widgets of a text or choice field get appearances drawn from it, those of a check box or
// radio button the state it names, so a reader (or a flattening) that draws the normal
// appearances shows the new value without asking for new appearances.
#include <set>
#include <string>
#include <vector>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <platform/Unicode.h>
#include "as/PDFDocEncoding.h"
#include "cos/BoundedSink.h"
#include "forms/FieldValues.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace forms {

bool IsWidget(QPDFObjectHandle dict) {
  QPDFObjectHandle subtype = dict.getKey("/Subtype");
  return subtype.isName() && subtype.getName() == "/Widget";
}

std::vector<QPDFObjectHandle> Widgets(QPDFObjectHandle field) {
  std::vector<QPDFObjectHandle> widgets;
  if (IsWidget(field)) widgets.push_back(field);
  QPDFObjectHandle kids = field.getKey("/Kids");
  if (kids.isArray())
    for (QPDFObjectHandle kid : kids.aitems())
      if (kid.isDictionary() && !kid.hasKey("/T") && IsWidget(kid)) widgets.push_back(kid);
  return widgets;
}

}  // namespace forms

namespace {

using forms::IsWidget;
using forms::Widgets;

QPDFObjectHandle FieldDict(AFPDField field, const char* call) {
  return cos::Expect(pd::ToCos(field), CosDict, call);
}

// The entry of the field or of its nearest ancestor that has it (null when none does).
QPDFObjectHandle Inherited(QPDFObjectHandle field, const char* key) {
  std::set<QPDFObjGen> seen;
  for (int depth = 0; field.isDictionary() && depth < 64; ++depth) {
    if (field.hasKey(key)) return field.getKey(key);
    if (field.isIndirect() && !seen.insert(field.getObjGen()).second) break;
    field = field.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

// True when the content stream holds the marked-content start "/Tx BMC" that the drawn
// value replaces.
bool HasValueMark(QPDFObjectHandle stream) {
  const std::string data = cos::DecodeBounded(stream, cos::kContentStreamLimit);
  QPDFTokenizer tokenizer;
  auto input = std::make_shared<BufferInputSource>("appearance", data);
  bool lastWasTx = false;
  for (;;) {
    QPDFTokenizer::Token token = tokenizer.readToken(input, "appearance", true);
    if (token.getType() == QPDFTokenizer::tt_eof || token.getType() == QPDFTokenizer::tt_bad)
      return false;
    if (token.getType() == QPDFTokenizer::tt_word && token.getValue() == "BMC" && lastWasTx)
      return true;
    lastWasTx = token.getType() == QPDFTokenizer::tt_name && token.getValue() == "/Tx";
  }
}

// Draws the value of a text or choice field into each widget's normal appearance. An
// appearance with the value's marked-content section keeps what it draws around it; one
// without it (drawn by a tool that marks no value) is drawn anew, as is a missing one.
void DrawValue(QPDFFormFieldObjectHelper& field, const std::vector<QPDFObjectHandle>& widgets) {
  for (QPDFObjectHandle widget : widgets) {
    QPDFAnnotationObjectHelper helper(widget);
    QPDFObjectHandle normal = helper.getAppearanceStream("/N");
    if (!normal.isStream() || !HasValueMark(normal)) {
      QPDFObjectHandle ap = widget.getKey("/AP");
      if (ap.isDictionary()) ap.removeKey("/N");
      if (ap.isDictionary() && ap.getKeys().empty()) widget.removeKey("/AP");
    }
    field.generateAppearance(helper);
    // qpdf draws the value through a token filter that runs only when the stream is
    // written; the drawn data is made the stream's own, so every reader of the stream (the
    // content model, a flattening, a copy) sees the value.
    QPDFObjectHandle appearance = helper.getAppearanceStream("/N");
    if (appearance.isStream())
      appearance.replaceStreamData(cos::DecodeBounded(appearance, cos::kContentStreamLimit),
                                   QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
}

// The state names of a widget's normal appearances other than /Off.
std::set<std::string> OnStates(QPDFObjectHandle widget) {
  std::set<std::string> states;
  QPDFObjectHandle ap = widget.getKey("/AP");
  QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
  if (normal.isDictionary())
    for (const std::string& key : normal.getKeys())
      if (key != "/Off") states.insert(key);
  return states;
}

// A check box or radio button: the value as a name, and each widget on when it has the
// state of that name, off otherwise. A check box given any state name that its widget lacks
// (other than /Off) turns on with the widget's own on state, as readers take "Yes", "On"
// and "1" alike.
void SetButtonState(QPDFObjectHandle field, const std::vector<QPDFObjectHandle>& widgets,
                    const std::string& state, bool radio) {
  std::string value = state;
  if (!radio && state != "/Off") {
    for (QPDFObjectHandle widget : widgets) {
      const std::set<std::string> on = OnStates(widget);
      if (!on.empty() && !on.count(state)) value = *on.begin();
      if (!on.empty()) break;
    }
  }
  field.replaceKey("/V", QPDFObjectHandle::newName(value));
  for (QPDFObjectHandle widget : widgets) {
    const std::set<std::string> on = OnStates(widget);
    widget.replaceKey("/AS", QPDFObjectHandle::newName(on.count(value) ? value : "/Off"));
  }
}

// The text of a string (a PDF text string) or of a name.
std::string ValueText(QPDFObjectHandle value) {
  if (value.isName()) return value.getName().substr(1);
  if (value.isString()) return platform::Utf16ToUtf8(PDTextToUnicode(value.getStringValue()));
  return {};
}

}  // namespace

namespace impl {

void AFPDFieldSetFlags(AFPDField field, ASInt16 flagType, ASUns32 flags) {
  const char* call = "AFPDFieldSetFlags";
  QPDFObjectHandle dict = FieldDict(field, call);
  if (flagType != 0 && flagType != 1) cos::BadParameter(call, "flag type 0 or 1");
  CosDocRec& doc = cos::DocOf(pd::ToCos(field), call);
  const QPDFObjectHandle number = QPDFObjectHandle::newInteger(static_cast<long long>(flags));
  if (flagType == 0) {
    dict.replaceKey("/Ff", number);
  } else {
    for (QPDFObjectHandle widget : Widgets(dict)) widget.replaceKey("/F", number);
  }
  cos::MarkChanged(doc);
}

void AFPDFieldSetValue(AFPDField field, CosObj value) {
  const char* call = "AFPDFieldSetValue";
  QPDFObjectHandle dict = FieldDict(field, call);
  CosDocRec& doc = cos::DocOf(pd::ToCos(field), call);
  QPDFObjectHandle v = cos::ValueFor(doc, value, call);
  QPDFObjectHandle type = Inherited(dict, "/FT");
  const std::string kind = type.isName() ? type.getName() : std::string();
  QPDFObjectHandle flagsEntry = Inherited(dict, "/Ff");
  const long long flags = flagsEntry.isInteger() ? flagsEntry.getIntValue() : 0;
  const std::vector<QPDFObjectHandle> widgets = Widgets(dict);
  if (kind == "/Btn" && (flags & 0x10000) == 0) {
    if (!v.isName() && !v.isString()) cos::BadParameter(call, "a button's value is a name");
    const std::string text = ValueText(v);
    SetButtonState(dict, widgets, "/" + (text.empty() ? std::string("Off") : text),
                   (flags & 0x8000) != 0);
  } else if (v.isNull()) {
    dict.removeKey("/V");
  } else {
    dict.replaceKey("/V", v);
  }
  if ((kind == "/Tx" || kind == "/Ch") && !widgets.empty()) {
    QPDFFormFieldObjectHelper helper(dict);
    DrawValue(helper, widgets);
  }
  cos::MarkChanged(doc);
}

}  // namespace impl

namespace forms {

void DrawWidgetValue(QPDFObjectHandle widget) {
  QPDFObjectHandle type = Inherited(widget, "/FT");
  if (!type.isName() || (type.getName() != "/Tx" && type.getName() != "/Ch")) return;
  // The widget read as a field: what it lacks (value, type, flags) comes from its parent.
  QPDFFormFieldObjectHelper helper(widget);
  DrawValue(helper, {widget});
}

}  // namespace forms
}  // namespace qs::host
