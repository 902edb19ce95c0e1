/*
 * Finds, creates, reads and changes the form fields of a PDF as qpdf objects, handing each field
 * around together with one of its widgets. A lookup walks /Fields by dotted name and answers that
 * pair; a read or write first passes it through Current, because a field that was its own widget
 * loses that role when a second widget joins it. Adding a widget copies the look of the field's
 * first one or makes a new field, then lists the widget in the page's /Annots. Text size, font and
 * colour go through one cycle: /DA is parsed into an Appearance, one part is changed, and the
 * string is written back. The order matters there: the font must be in the form's resources and
 * /DA in place before the value is redrawn, and the document is marked changed last.
 */
#include "script/FieldEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "cos/CosImpl.h"
#include "forms/FieldValues.h"
#include "runtime/HostImpl.h"

namespace qs::host::script {
namespace {

// Two separate sets of bits: kReadOnly to kCombo are tested against a field's /Ff, the other three
// against a widget's /F. The value 2 is in both sets, as kRequired and as kHidden, so a constant
// must stay with its own entry.
constexpr long long kReadOnly = 1, kRequired = 2;
constexpr long long kRadio = 0x8000, kPushButton = 0x10000, kCombo = 0x20000;
constexpr long long kHidden = 2, kPrint = 4, kNoView = 0x20;
// Size 0 lets the text fit the widget. NewField stores this when the form has no /DA string to
// inherit, and must then see that the resource Helv exists.
constexpr const char* kDefaultAppearance = "/Helv 0 Tf 0 g";

[[noreturn]] void Bad(const std::string& what) { Raise(kASErrBadParameter, what); }

using forms::IsWidget;
using forms::Widgets;

// A group of fields: a field with kids that have names of their own.
bool IsGroup(QPDFObjectHandle field) {
  // One named kid is enough. Kids without /T are widgets of the field itself, so a field with
  // several widgets is no group, and neither is one whose /Kids is empty or missing.
  QPDFObjectHandle kids = field.getKey("/Kids");
  if (kids.isArray())
    for (QPDFObjectHandle kid : kids.aitems())
      if (kid.isDictionary() && kid.hasKey("/T")) return true;
  return false;
}

// Looks in the dictionary, then up its /Parent chain, so a widget kid answers with what its field
// or a group above holds; null when none of them has the key.
QPDFObjectHandle Inherited(QPDFObjectHandle dict, const std::string& key) {
  return QPDFFormFieldObjectHelper(dict).getInheritableFieldValue(key);
}

// A missing /Ff, or one that is no integer, counts as no flags. The value may come from a group
// above, so storing it back on the field gives the field its own copy.
long long FieldFlags(QPDFObjectHandle field) {
  QPDFObjectHandle flags = Inherited(field, "/Ff");
  return flags.isInteger() ? flags.getIntValue() : 0;
}

// Unlike FieldFlags this reads the dictionary alone: a widget's /F is not inherited from its
// field.
long long Integer(QPDFObjectHandle dict, const char* key) {
  QPDFObjectHandle value = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
  return value.isInteger() ? value.getIntValue() : 0;
}

// Text of a value: a string, a name without its slash, an array's items joined by ",".
std::string ValueText(QPDFObjectHandle value) {
  if (value.isString()) return value.getUTF8Value();
  if (value.isName()) return value.getName().substr(1);
  // A list box with several items chosen holds an array: the strings "a" and "b" give "a,b".
  if (value.isArray()) {
    std::string out;
    for (auto& item : value.aitems()) {
      if (!out.empty()) out += ",";
      if (item.isString()) out += item.getUTF8Value();
    }
    return out;
  }
  // Null and other types read as empty text, so a field without a value looks the same as one
  // holding an empty string.
  return {};
}

// Writes at most four decimals and no exponent, which PDF numbers don't allow: 12.5 becomes
// "12.5000" and then "12.5".
std::string Number(double value) {
  // An infinity or a NaN would print as a word, which neither PDF nor JSON takes as a number.
  if (!std::isfinite(value)) value = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string out = text;
  // The text has a decimal point at this stage, so the cut can't reach the zeros of a whole
  // number: 100 goes from "100.0000" to "100." and then to "100".
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  // A tiny negative value rounds to a signed zero: -0.00001 prints as "-0.0000" and is trimmed to
  // "-0".
  return out == "-0" ? "0" : out;
}

// Whole numbers are stored as PDF integers, so 612.0 is written as 612 and 0.5 as a real. The
// bound of 1e15 keeps the cast well inside long long. A NaN or an infinity fails the first
// comparison and ends as 0 through Number.
QPDFObjectHandle PdfNumber(double value) {
  const double rounded = std::round(value);
  if (std::fabs(value - rounded) < 1e-9 && std::fabs(rounded) < 1e15)
    return QPDFObjectHandle::newInteger(static_cast<long long>(rounded));
  return QPDFObjectHandle::newReal(Number(value));
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, the bytes of a multi-byte UTF-8 character are 0x80 or more and pass through
  // unchanged; as signed chars they could be negative and be taken for control characters.
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// ---- The appearance string (/DA): font, size and text colour ----

struct Appearance {
  std::string font;      // the font's resource name, without its slash
  double size = 0;       // 0: the size fits the widget
  std::string colourOp;  // "g", "rg", "k", or empty for none
  // The operands of colourOp in their order: one for "g", three for "rg", four for "k", none when
  // the operator is empty.
  std::vector<double> colour;
  std::string rest;  // every other operation, as written
};

// The string is postfix: operands gather until an operator word takes them. A later font or colour
// replaces an earlier one. For example "/Helv 12 Tf 2 Tr 0 0 1 rg" gives font Helv, size 12,
// operator "rg" with 0, 0, 1, and "2 Tr " as the rest.
Appearance ParseAppearance(const std::string& text) {
  Appearance result;
  QPDFTokenizer tokenizer;
  auto input = std::make_shared<BufferInputSource>("appearance string", text);
  std::vector<QPDFTokenizer::Token> operands;
  auto numeric = [](const QPDFTokenizer::Token& token) {
    return token.getType() == QPDFTokenizer::tt_integer ||
           token.getType() == QPDFTokenizer::tt_real;
  };
  auto numberOf = [](const QPDFTokenizer::Token& token) {
    return std::strtod(token.getValue().c_str(), nullptr);
  };
  for (;;) {
    // The last argument lets the tokenizer hand back a bad token instead of throwing, so a damaged
    // string keeps what was read up to the damage.
    QPDFTokenizer::Token token = tokenizer.readToken(input, "appearance string", true);
    const auto type = token.getType();
    // Operands still waiting for an operator at this point are dropped: "/Helv 12" without Tf sets
    // no font.
    if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) break;
    if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) continue;
    if (type != QPDFTokenizer::tt_word) {
      operands.push_back(token);
      continue;
    }
    const std::string& op = token.getValue();
    const size_t count = operands.size();
    // True for an empty operand list as well, which is why the colour operators below also check
    // their exact count.
    bool allNumbers = std::all_of(operands.begin(), operands.end(), numeric);
    if (op == "Tf" && count == 2 && operands[0].getType() == QPDFTokenizer::tt_name &&
        numeric(operands[1])) {
      // A name token's value starts with its slash; the font is kept without it, and
      // WriteAppearance puts it back.
      result.font = operands[0].getValue().substr(1);
      result.size = numberOf(operands[1]);
    } else if (allNumbers && ((op == "g" && count == 1) || (op == "rg" && count == 3) ||
                              (op == "k" && count == 4))) {
      result.colourOp = op;
      result.colour.clear();
      for (const auto& operand : operands) result.colour.push_back(numberOf(operand));
    } else {
      // The raw text keeps strings and names spelled as they were. A Tf or colour operator with
      // the wrong operands lands here too, instead of being half understood.
      for (const auto& operand : operands) result.rest += operand.getRawValue() + " ";
      result.rest += op + " ";
    }
    // Cleared whichever branch ran, so no operand carries over to the next operator.
    operands.clear();
  }
  return result;
}

// The inverse of ParseAppearance, though the order may change: other operations come first, then
// the font, then the colour. Without a font no Tf is written and the size is lost with it, so
// whoever sets a size has to make sure of a font.
std::string WriteAppearance(const Appearance& appearance) {
  std::string out = appearance.rest;
  if (!appearance.font.empty())
    out += QPDFObjectHandle::newName("/" + appearance.font).unparse() + " " +
           Number(appearance.size) + " Tf";
  if (!appearance.colourOp.empty()) {
    // The rest already ends in a space, but "Tf" doesn't, and the colour's first number must not
    // join it.
    if (!out.empty() && out.back() != ' ') out += ' ';
    for (double c : appearance.colour) out += Number(c) + " ";
    out += appearance.colourOp;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The form's dictionary (null when the document has none).
QPDFObjectHandle Form(PDDocRec& doc) {
  // An /AcroForm that is no dictionary is answered as null too, so callers need a single
  // isDictionary test.
  QPDFObjectHandle form = pd::Root(doc).getKey("/AcroForm");
  return form.isDictionary() ? form : QPDFObjectHandle::newNull();
}

// The appearance string the widget's text is drawn with: its own, its field's, the form's.
std::string AppearanceText(const ScriptField& field) {
  // Starting at the widget covers the field as well, since the search climbs by /Parent before it
  // turns to the form. For a widget being added, /Parent must therefore be set before this is
  // called.
  QPDFObjectHandle widget = field.widget;
  QPDFObjectHandle holder = widget.isDictionary() ? widget : field.field;
  return QPDFFormFieldObjectHelper(holder).getDefaultAppearance();
}

// ---- Fonts of the form's default resources ----

struct StandardFont {
  const char* name;  // a resource name readers know, or the base font's own name
  const char* base;
};
// The fourteen standard Type 1 fonts, which can be named in a PDF without embedding a font
// program. Case matters in the short names: HeBo is bold, HeBO is bold oblique.
constexpr StandardFont kStandardFonts[] = {
    {"Helv", "Helvetica"},
    {"HeBo", "Helvetica-Bold"},
    {"HeOb", "Helvetica-Oblique"},
    {"HeBO", "Helvetica-BoldOblique"},
    {"TiRo", "Times-Roman"},
    {"TiBo", "Times-Bold"},
    {"TiIt", "Times-Italic"},
    {"TiBI", "Times-BoldItalic"},
    {"Cour", "Courier"},
    {"CoBo", "Courier-Bold"},
    {"CoOb", "Courier-Oblique"},
    {"CoBO", "Courier-BoldOblique"},
    {"Symb", "Symbol"},
    {"ZaDb", "ZapfDingbats"},
};

// Either column matches: "HeBo" and "Helvetica-Bold" both give "Helvetica-Bold". Any other name
// gives nullptr, which stops EnsureFontResource from making up a font.
const char* StandardBase(const std::string& name) {
  for (const StandardFont& font : kStandardFonts)
    if (name == font.name || name == font.base) return font.base;
  return nullptr;
}

// The font of the widget's normal appearance's resources under `key`; null when none.
QPDFObjectHandle AppearanceFont(QPDFObjectHandle widget, const std::string& key) {
  // Each level is checked for its type before the next is read, so a missing or malformed entry
  // anywhere on the way down ends as null.
  QPDFObjectHandle ap = widget.isDictionary() ? widget.getKey("/AP") : QPDFObjectHandle::newNull();
  QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
  // A button whose /N is a dictionary of states has no stream here and so offers no font.
  QPDFObjectHandle resources =
      normal.isStream() ? normal.getDict().getKey("/Resources") : QPDFObjectHandle::newNull();
  QPDFObjectHandle fonts =
      resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  QPDFObjectHandle font = fonts.isDictionary() ? fonts.getKey(key) : QPDFObjectHandle::newNull();
  return font.isDictionary() ? font : QPDFObjectHandle::newNull();
}

// Makes sure the form's default resources hold the font `name`, which the text of widgets
// is drawn with: when they lack it, the font of that name in the appearance of `widget` (the
// widget a new one copies) goes there, else a standard font of that name. A font of another
// name is left to the resources the form has.
void EnsureFontResource(PDDocRec& doc, const std::string& name,
                        QPDFObjectHandle widget = QPDFObjectHandle::newNull()) {
  QPDFObjectHandle form = Form(doc);
  if (name.empty() || !form.isDictionary()) return;
  const std::string key = QPDFObjectHandle::newName("/" + name).getName();
  QPDFObjectHandle resources = form.getKey("/DR");
  QPDFObjectHandle fonts =
      resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  // A font already under this name stays as it is, because other widgets may draw with it.
  if (fonts.isDictionary() && fonts.getKey(key).isDictionary()) return;
  QPDFObjectHandle font = AppearanceFont(widget, key);
  const char* base = StandardBase(name);
  // The widget's own font comes first, as it is the one its text was drawn with; a standard font
  // is built just when that is missing.
  if (font.isNull() && base != nullptr) {
    font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(std::string("/") + base));
    // Symbol and ZapfDingbats have a built-in encoding of their own, and WinAnsi would map codes
    // to glyphs they don't have.
    if (std::string(base) != "Symbol" && std::string(base) != "ZapfDingbats")
      font.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    font = doc.cos->qpdf->makeIndirectObject(font);
  }
  // Leaves before /DR or /Font is made, so a name that can't be resolved doesn't change the form.
  if (font.isNull()) return;
  // The handles share the underlying object: once the new dictionary is put in the form, the
  // additions made below through the same handle show up there.
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    form.replaceKey("/DR", resources);
  }
  if (!fonts.isDictionary()) {
    fonts = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
  }
  fonts.replaceKey(key, font);
}

// ---- Adding widgets ----

// The page objects' /Annots, made when missing.
QPDFObjectHandle PageAnnots(QPDFObjectHandle page) {
  // The answer shares its object with the page, so appending to it changes the page itself.
  QPDFObjectHandle annots = page.getKey("/Annots");
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.replaceKey("/Annots", annots);
  }
  return annots;
}

// The entries that belong to a field rather than to its widget annotation.
bool IsFieldKey(const std::string& key) {
  // Keys not listed go with the widget when the two are split. /AA is left out on purpose:
  // SplitWidgetOff divides its actions between the two.
  static const std::set<std::string> keys = {
      "/FT", "/Parent", "/Kids", "/T",   "/TU", "/TM",     "/Ff", "/V",    "/DV", "/DA",
      "/Q",  "/DS",     "/RV",   "/Opt", "/TI", "/MaxLen", "/I",  "/Lock", "/SV",
  };
  return keys.count(key) != 0;
}

// A field that is its own widget becomes a field whose one kid is that widget, so a second
// widget can join it: the annotation's entries move to a new widget object, which takes the
// field's place in its page's /Annots. Actions of the field's value (keystroke, format,
// validate, calculate) stay with the field, the others go with the widget.
QPDFObjectHandle SplitWidgetOff(PDDocRec& doc, QPDFObjectHandle field) {
  // The field must be an indirect object, since the new widget refers to it as /Parent;
  // AddScriptField checks that first. The field keeps its object and its place in the form, so
  // handles to it stay good, while those taken as its widget need Current.
  QPDFObjectHandle widget = QPDFObjectHandle::newDictionary();
  // getKeys answers a set of its own, so removing keys from the field doesn't disturb the loop.
  for (const std::string& key : field.getKeys()) {
    if (IsFieldKey(key) || key == "/AA") continue;
    widget.replaceKey(key, field.getKey(key));
    field.removeKey(key);
  }
  QPDFObjectHandle actions = field.getKey("/AA");
  if (actions.isDictionary()) {
    QPDFObjectHandle widgetActions = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fieldActions = QPDFObjectHandle::newDictionary();
    for (const std::string& key : actions.getKeys()) {
      // With /K and /E in /AA, for example, /K stays with the field and /E goes to the widget.
      const bool ofValue = key == "/K" || key == "/F" || key == "/V" || key == "/C";
      (ofValue ? fieldActions : widgetActions).replaceKey(key, actions.getKey(key));
    }
    // Put in place first and taken out again below when nothing of the value's actions is left, so
    // no empty /AA remains.
    field.replaceKey("/AA", fieldActions);
    if (!widgetActions.getKeys().empty()) widget.replaceKey("/AA", widgetActions);
    if (fieldActions.getKeys().empty()) field.removeKey("/AA");
  }
  widget.replaceKey("/Parent", field);
  // The widget is named from both /Kids and a page's /Annots, so it has to be one indirect object
  // rather than two copies.
  widget = doc.cos->qpdf->makeIndirectObject(widget);
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  kids.appendItem(widget);
  field.replaceKey("/Kids", kids);
  // All pages are searched rather than trusting a /P entry. Replacing the item in its slot keeps
  // the order of the annotations, and with it the order they are drawn in.
  for (QPDFObjectHandle page : pd::Pages(doc)) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (int i = 0; i < annots.getArrayNItems(); ++i)
      if (annots.getArrayItem(i).isSameObjectAs(field)) annots.setArrayItem(i, widget);
  }
  return widget;
}

// The state names of a widget's normal appearances other than /Off.
std::set<std::string> OnStates(QPDFObjectHandle widget) {
  // The names keep their slash: a /N with /Yes and /Off gives {"/Yes"}. When /N is a single stream
  // there are no states and the set is empty.
  std::set<std::string> states;
  QPDFObjectHandle ap = widget.getKey("/AP");
  QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle::newNull();
  if (normal.isDictionary())
    for (const std::string& key : normal.getKeys())
      if (key != "/Off") states.insert(key);
  return states;
}

// Compares width and height, not position. The slack of 0.01 absorbs the rounding of stored
// coordinates. Both arguments must be rectangles.
bool SameSize(QPDFObjectHandle a, QPDFObjectHandle b) {
  const auto ra = QPDFObjectHandle::Rectangle(a.getArrayAsRectangle());
  const auto rb = QPDFObjectHandle::Rectangle(b.getArrayAsRectangle());
  return std::fabs((ra.urx - ra.llx) - (rb.urx - rb.llx)) < 0.01 &&
         std::fabs((ra.ury - ra.lly) - (rb.ury - rb.lly)) < 0.01;
}

// The new widget looks like the field's first one: its flags, border, colours, captions and
// text appearance string. A button shares the first widget's appearances and shows the
// field's state; a text or choice field gets an appearance of its own, the first widget's
// copied when the sizes agree (so what it draws around the value stays), and its value
// drawn into it.
void CopyWidgetLook(QPDFObjectHandle from, QPDFObjectHandle to, QPDFObjectHandle field,
                    const std::string& kind) {
  for (const char* key : {"/F", "/MK", "/BS", "/Border", "/DA", "/H"}) {
    QPDFObjectHandle value = from.getKey(key);
    // An entry the first widget lacks leaves what the new one has, such as the print flag
    // AddScriptField gave it.
    if (value.isNull()) continue;
    // Dictionaries such as /MK and /BS are copied one level deep, so changing an entry in one
    // widget's copy leaves the other widget alone.
    to.replaceKey(key, value.isDictionary() ? value.shallowCopy() : value);
  }
  QPDFObjectHandle ap = from.getKey("/AP");
  if (!ap.isDictionary()) return;
  if (kind == "text" || kind == "combobox" || kind == "listbox") {
    QPDFObjectHandle normal = ap.getKey("/N");
    if (normal.isStream() && from.getKey("/Rect").isRectangle() &&
        SameSize(from.getKey("/Rect"), to.getKey("/Rect"))) {
      QPDFObjectHandle copied = QPDFObjectHandle::newDictionary();
      // A copy of the stream, not a reference: the value is drawn into it, and a shared stream
      // would be redrawn for the first widget as well.
      copied.replaceKey("/N", normal.copyStream());
      to.replaceKey("/AP", copied);
    }
    // When the sizes differ the new widget leaves here without an /AP, as the old box would not
    // fit its rectangle.
    return;
  }
  // The dictionary is new but the streams in it stay shared, which works for buttons because
  // nothing is drawn into them per widget here.
  to.replaceKey("/AP", ap.shallowCopy());
  if (kind == "checkbox" || kind == "radiobutton") {
    // The state the field's value names (some writers store it as a string).
    const std::string text = ValueText(Inherited(field, "/V"));
    // The value "Yes" gives "/Yes" and an empty value "/Off". A state the appearances don't know
    // also falls back to /Off below, so /AS doesn't name an appearance that isn't there.
    const std::string state = "/" + (text.empty() ? std::string("Off") : text);
    to.replaceKey("/AS", QPDFObjectHandle::newName(OnStates(to).count(state) ? state : "/Off"));
  } else if (from.hasKey("/AS")) {
    to.replaceKey("/AS", from.getKey("/AS"));
  }
}

// The box starts at 0,0, so the content is drawn in the widget's own coordinates with its lower
// left corner as origin, wherever the widget sits on the page.
QPDFObjectHandle FormStream(PDDocRec& doc, const std::string& content, double width,
                            double height) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(doc.cos->qpdf.get(), content);
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  QPDFObjectHandle box = QPDFObjectHandle::newArray();
  for (double v : {0.0, 0.0, width, height}) box.appendItem(PdfNumber(v));
  dict.replaceKey("/BBox", box);
  return stream;
}

// The appearances of a new button without a widget to copy: a frame; a check box or radio
// button also an "on" state (/Yes) with a cross in the frame. A signature field has none.
void DrawNewButton(PDDocRec& doc, QPDFObjectHandle widget, const std::string& kind, double width,
                   double height) {
  if (kind == "signature") return;
  const std::string frame = "q 0 G 1 w 0.5 0.5 " + Number(std::max(width - 1, 0.0)) + " " +
                            Number(std::max(height - 1, 0.0)) + " re S Q\n";
  QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
  if (kind == "button") {
    ap.replaceKey("/N", FormStream(doc, frame, width, height));
  } else {
    // A fifth of the shorter side is left free around the cross: in a 20 by 20 box the strokes run
    // from 4,4 to 16,16 and from 4,16 to 16,4.
    const double inset = std::min(width, height) * 0.2;
    const std::string cross = "q 0 G 1.5 w " + Number(inset) + " " + Number(inset) + " m " +
                              Number(width - inset) + " " + Number(height - inset) + " l " +
                              Number(inset) + " " + Number(height - inset) + " m " +
                              Number(width - inset) + " " + Number(inset) + " l S Q\n";
    QPDFObjectHandle states = QPDFObjectHandle::newDictionary();
    states.replaceKey("/Yes", FormStream(doc, frame + cross, width, height));
    states.replaceKey("/Off", FormStream(doc, frame, width, height));
    ap.replaceKey("/N", states);
    // The button starts switched off; a value of "Yes" selects the other state when a later widget
    // copies this one.
    widget.replaceKey("/AS", QPDFObjectHandle::newName("/Off"));
  }
  widget.replaceKey("/AP", ap);
}

// Together with KindType this is the reverse of FieldKindName: the kinds that share a type are
// told apart by these bits. 0 means the kind needs none, and NewField then writes no /Ff.
long long KindFlags(const std::string& kind) {
  if (kind == "button") return kPushButton;
  if (kind == "radiobutton") return kRadio;
  if (kind == "combobox") return kCombo;
  return 0;
}

// Whatever isn't named here counts as a button type, so the kind must have passed IsFieldKindName
// before.
const char* KindType(const std::string& kind) {
  if (kind == "text") return "/Tx";
  if (kind == "combobox" || kind == "listbox") return "/Ch";
  if (kind == "signature") return "/Sig";
  return "/Btn";
}

// The form's dictionary, made (with an empty /Fields) when the document has none.
QPDFObjectHandle FormToWrite(PDDocRec& doc) {
  QPDFObjectHandle root = pd::Root(doc);
  QPDFObjectHandle form = Form(doc);
  if (!form.isDictionary()) {
    form = doc.cos->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/AcroForm", form);
    cos::MarkEdited(*doc.cos, root, "/AcroForm");
  }
  // An existing form whose /Fields is missing or no array gets an empty one, so callers can append
  // without a test.
  if (!form.getKey("/Fields").isArray()) form.replaceKey("/Fields", QPDFObjectHandle::newArray());
  return form;
}

// "a.b" gives "a" and "b", and a name without a dot gives itself. Empty parts are refused, so
// "a..b", ".a" and "a." all raise an error.
std::vector<std::string> PartialNames(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  for (const std::string& part : parts)
    if (part.empty()) Bad("addField: \"" + name + "\" is no field name");
  return parts;
}

// A new field of the kind: its groups found or made, then a field that is its own widget.
QPDFObjectHandle NewField(PDDocRec& doc, const std::string& name, const std::string& kind) {
  // The name is split first because that can fail, and at this point the form hasn't been touched.
  const std::vector<std::string> parts = PartialNames(name);
  QPDFObjectHandle form = FormToWrite(doc);
  QPDFObjectHandle container = form.getKey("/Fields");
  QPDFObjectHandle parent = QPDFObjectHandle::newNull();
  QPDF& qpdf = *doc.cos->qpdf;
  // Walks every part but the last: for "a.b.c" it finds or makes "a", then "b" inside it.
  // `container` is the array searched at this level and `parent` the group that owns it, null at
  // the top.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    QPDFObjectHandle group = QPDFObjectHandle::newNull();
    for (QPDFObjectHandle item : container.aitems()) {
      QPDFObjectHandle t = item.isDictionary() ? item.getKey("/T") : QPDFObjectHandle::newNull();
      if (t.isString() && t.getUTF8Value() == parts[i]) group = item;
    }
    if (group.isNull()) {
      // Indirect, because its kids refer back to it by /Parent.
      group = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      group.replaceKey("/T", QPDFObjectHandle::newUnicodeString(parts[i]));
      group.replaceKey("/Kids", QPDFObjectHandle::newArray());
      if (!parent.isNull()) group.replaceKey("/Parent", parent);
      container.appendItem(group);
    } else if (!IsGroup(group) && (IsWidget(group) || group.hasKey("/FT"))) {
      // A group with no kids yet fails IsGroup but may still take fields. What is refused is a
      // field proper, which has a widget or a type and no named kids.
      Bad("addField: the field \"" + parts[i] + "\" holds no fields");
    }
    if (!group.getKey("/Kids").isArray()) group.replaceKey("/Kids", QPDFObjectHandle::newArray());
    parent = group;
    container = group.getKey("/Kids");
  }
  QPDFObjectHandle field = qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  field.replaceKey("/FT", QPDFObjectHandle::newName(KindType(kind)));
  field.replaceKey("/T", QPDFObjectHandle::newUnicodeString(parts.back()));
  if (KindFlags(kind) != 0) field.replaceKey("/Ff", QPDFObjectHandle::newInteger(KindFlags(kind)));
  if (!parent.isNull()) field.replaceKey("/Parent", parent);
  if (kind == "text" || kind == "combobox" || kind == "listbox") {
    // With a /DA string in the form the new field inherits it and needs none of its own.
    QPDFObjectHandle formAppearance = form.getKey("/DA");
    if (!formAppearance.isString()) {
      field.replaceKey("/DA", QPDFObjectHandle::newString(kDefaultAppearance));
      EnsureFontResource(doc, "Helv");
    }
  }
  container.appendItem(field);
  return field;
}

// The field under `kids` whose fully qualified name (its partial names from the top joined
// with ".") is `wanted`, searched depth first in the form's order; `prefix` is the name of
// the level above. A kid without a name of its own (a widget) has its parent's name.
QPDFObjectHandle FindNamed(QPDFObjectHandle kids, const std::string& prefix,
                           const std::string& wanted, std::set<QPDFObjGen>& seen, int depth = 0) {
  // The depth limit, with the set of objects already seen, ends the search in a damaged file whose
  // /Kids lead back to themselves.
  if (!kids.isArray() || depth > 64) return QPDFObjectHandle::newNull();
  for (QPDFObjectHandle field : kids.aitems()) {
    if (field.isIndirect() && !seen.insert(field.getObjGen()).second) continue;
    QPDFObjectHandle t = field.isDictionary() ? field.getKey("/T") : QPDFObjectHandle::newNull();
    // A kid without a name is a widget of the field above, which has been compared already.
    if (!t.isString()) continue;
    const std::string partial = t.getUTF8Value();
    const std::string name = prefix.empty() ? partial : prefix + "." + partial;
    if (name == wanted) return field;
    // Goes down just where the wanted name continues with a dot: looking for "a.b.c" enters "a"
    // and then "a.b", but not "ab" or "a.bc".
    if (wanted.compare(0, name.size() + 1, name + ".") == 0) {
      QPDFObjectHandle inner = FindNamed(field.getKey("/Kids"), name, wanted, seen, depth + 1);
      // A branch without the field doesn't end the search; a later sibling of the same name may
      // hold it.
      if (!inner.isNull()) return inner;
    }
  }
  return QPDFObjectHandle::newNull();
}

// The field as it is now: a field object taken while its field was its own widget reads the
// widget that field became when a second widget joined it.
ScriptField Current(const ScriptField& taken) {
  ScriptField field = taken;
  // A taken widget that no longer passes IsWidget has lost its annotation entries to
  // SplitWidgetOff. The field's own handle is still right, so its first widget is looked up
  // afresh. A field taken without a widget stays without one.
  if (field.widget.isDictionary() && !IsWidget(field.widget) && !IsGroup(field.field)) {
    const std::vector<QPDFObjectHandle> widgets = Widgets(field.field);
    field.widget = widgets.empty() ? QPDFObjectHandle::newNull() : widgets.front();
  }
  return field;
}

}  // namespace

// Type and flags may both come from a group above. The push button bit is tested before the radio
// bit, so a field with both reads as "button". A field with no type, or an unknown one, reads as
// "".
std::string FieldKindName(QPDFObjectHandle field) {
  QPDFFormFieldObjectHelper helper(field);
  const std::string type = helper.getInheritableFieldValueAsName("/FT");
  if (type == "/Tx") return "text";
  if (type == "/Ch") return (helper.getFlags() & kCombo) != 0 ? "combobox" : "listbox";
  if (type == "/Sig") return "signature";
  if (type == "/Btn") {
    const long long flags = FieldFlags(field);
    return (flags & kPushButton) != 0 ? "button"
           : (flags & kRadio) != 0    ? "radiobutton"
                                      : "checkbox";
  }
  return "";
}

// The same names FieldKindName answers, apart from the empty one; AddScriptField compares the two
// as text, so they must stay in step.
bool IsFieldKindName(const std::string& kind) {
  for (const char* known :
       {"text", "button", "checkbox", "radiobutton", "combobox", "listbox", "signature"})
    if (kind == known) return true;
  return false;
}

ScriptField FindScriptField(PDDocRec& doc, const std::string& name) {
  QPDFObjectHandle form = Form(doc);
  if (!form.isDictionary() || name.empty()) return {};
  std::set<QPDFObjGen> seen;
  QPDFObjectHandle found = FindNamed(form.getKey("/Fields"), std::string(), name, seen);
  if (found.isNull()) return {};
  // A group has no widget of its own, and those of its members are not offered in its place.
  const std::vector<QPDFObjectHandle> widgets =
      IsGroup(found) ? std::vector<QPDFObjectHandle>() : Widgets(found);
  return {found, widgets.empty() ? QPDFObjectHandle::newNull() : widgets.front()};
}

ScriptField AddScriptField(PDDocRec& doc, const std::string& name, const std::string& kind,
                           int pageIndex, const double rect[4]) {
  // The page, kind and empty name are checked before anything is built, so a refusal here leaves
  // the document as it was.
  const std::vector<QPDFObjectHandle>& pages = pd::Pages(doc);
  if (pageIndex < 0 || pageIndex >= static_cast<int>(pages.size()))
    Bad("addField: page " + std::to_string(pageIndex) + " is not in the document");
  if (!IsFieldKindName(kind)) Bad("addField: \"" + kind + "\" is no field type");
  if (name.empty()) Bad("addField: a field needs a name");
  QPDFObjectHandle page = pages[static_cast<size_t>(pageIndex)];
  // The rectangle may be given by any two opposite corners: 150,720,50,700 becomes left 50, bottom
  // 700, right 150, top 720.
  const double left = std::min(rect[0], rect[2]), right = std::max(rect[0], rect[2]);
  const double bottom = std::min(rect[1], rect[3]), top = std::max(rect[1], rect[3]);

  // Built as a direct dictionary first. It becomes an object of its own when it joins an existing
  // field, while for a new field its entries are merged into the field.
  QPDFObjectHandle widget = QPDFObjectHandle::newDictionary();
  widget.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  widget.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
  QPDFObjectHandle box = QPDFObjectHandle::newArray();
  for (double v : {left, bottom, right, top}) box.appendItem(PdfNumber(v));
  widget.replaceKey("/Rect", box);
  widget.replaceKey("/F", QPDFObjectHandle::newInteger(kPrint));

  ScriptField existing = FindScriptField(doc, name);
  QPDFObjectHandle field;
  QPDFObjectHandle source = QPDFObjectHandle::newNull();  // the widget the new one copies
  if (!existing.field.isNull()) {
    field = existing.field;
    if (IsGroup(field)) Bad("addField: \"" + name + "\" is a group of fields");
    const std::string had = FieldKindName(field);
    if (had != kind)
      Bad("addField: the field \"" + name + "\" is a " + (had.empty() ? "field" : had) +
          " field, not a " + kind + " field");
    // The widget's /Parent needs a reference to the field, and a direct dictionary has none. This
    // has to come before the split, which sets the same link.
    if (!field.isIndirect()) Bad("addField: the field \"" + name + "\" is no object of its own");
    QPDFObjectHandle first = existing.widget;
    // A field and widget in one object can't take a second widget. After the split `first` is the
    // new widget object, which now holds the look to copy.
    if (first.isDictionary() && first.isSameObjectAs(field)) first = SplitWidgetOff(doc, field);
    if (first.isDictionary()) CopyWidgetLook(first, widget, field, kind);
    source = first;
    widget.replaceKey("/Parent", field);
    widget.replaceKey("/P", page);
    widget = doc.cos->qpdf->makeIndirectObject(widget);
    // A field that had no widget may have no /Kids yet.
    if (!field.getKey("/Kids").isArray()) field.replaceKey("/Kids", QPDFObjectHandle::newArray());
    field.getKey("/Kids").appendItem(widget);
  } else {
    field = NewField(doc, name, kind);
    // The annotation's keys and the field's don't overlap, so this doesn't overwrite what NewField
    // set.
    for (const std::string& key : widget.getKeys()) field.replaceKey(key, widget.getKey(key));
    field.replaceKey("/P", page);
    // Both names now stand for one object, so drawing on the widget below changes the field's
    // dictionary.
    widget = field;
    if (kind != "text" && kind != "combobox" && kind != "listbox")
      DrawNewButton(doc, widget, kind, right - left, top - bottom);
  }
  PageAnnots(page).appendItem(widget);
  // Has to wait until the widget is linked to its field, as the font may be inherited, and has to
  // come before the value is drawn with that font. `source` lets the font be taken from the first
  // widget's appearance; it is null for a new field.
  if (kind == "text" || kind == "combobox" || kind == "listbox")
    EnsureFontResource(doc, ParseAppearance(AppearanceText({field, widget})).font, source);
  forms::DrawWidgetValue(widget);
  cos::MarkChanged(*doc.cos);
  return {field, widget};
}

// Answers JSON text for every property, so strings come quoted while numbers, booleans and arrays
// don't.
std::string ReadFieldProperty(const ScriptField& taken, FieldProperty property) {
  const ScriptField field = Current(taken);
  QPDFObjectHandle widget = field.widget;
  const bool hasWidget = widget.isDictionary();
  switch (property) {
    case FieldProperty::Name:
      return JsonString(QPDFFormFieldObjectHelper(field.field).getFullyQualifiedName());
    case FieldProperty::Type:
      return JsonString(FieldKindName(field.field));
    case FieldProperty::Value:
      return JsonString(ValueText(Inherited(field.field, "/V")));
    case FieldProperty::DefaultValue:
      return JsonString(ValueText(Inherited(field.field, "/DV")));
    case FieldProperty::Rect: {
      // Stays all zeros for a field without a widget or with a malformed /Rect.
      QPDFObjectHandle::Rectangle r(0, 0, 0, 0);
      if (hasWidget && widget.getKey("/Rect").isRectangle())
        r = widget.getKey("/Rect").getArrayAsRectangle();
      const double left = std::min(r.llx, r.urx), right = std::max(r.llx, r.urx);
      const double bottom = std::min(r.lly, r.ury), top = std::max(r.lly, r.ury);
      // The order is left, top, right, bottom, not that of a PDF rectangle: /Rect 50 700 150 720
      // reads as [50,720,150,700].
      return "[" + Number(left) + "," + Number(top) + "," + Number(right) + "," + Number(bottom) +
             "]";
    }
    case FieldProperty::BorderStyle: {
      QPDFObjectHandle bs = hasWidget ? widget.getKey("/BS") : QPDFObjectHandle::newNull();
      QPDFObjectHandle style = bs.isDictionary() ? bs.getKey("/S") : QPDFObjectHandle::newNull();
      // A missing style and an unknown one both read as solid.
      const std::string s = style.isName() ? style.getName() : "/S";
      return JsonString(s == "/D"   ? "dashed"
                        : s == "/B" ? "beveled"
                        : s == "/I" ? "inset"
                        : s == "/U" ? "underline"
                                    : "solid");
    }
    case FieldProperty::Display: {
      // Hidden outweighs the other bits, and no-view is tested before print: /F of 4 reads 0, 2 or
      // 6 reads 1, 0 reads 2, and 36 (4 + 32) reads 3. Without a widget the field counts as
      // visible and printed.
      const long long flags = hasWidget ? Integer(widget, "/F") : kPrint;
      return (flags & kHidden) != 0   ? "1"
             : (flags & kNoView) != 0 ? "3"
             : (flags & kPrint) == 0  ? "2"
                                      : "0";
    }
    case FieldProperty::ReadOnly:
      return (FieldFlags(field.field) & kReadOnly) != 0 ? "true" : "false";
    case FieldProperty::Required:
      return (FieldFlags(field.field) & kRequired) != 0 ? "true" : "false";
    case FieldProperty::TextSize:
      // 0 when the text fits the widget, and also when the string sets no font at all.
      return Number(ParseAppearance(AppearanceText(field)).size);
    case FieldProperty::TextFont:
      return JsonString(ParseAppearance(AppearanceText(field)).font);
    case FieldProperty::TextColor: {
      const Appearance appearance = ParseAppearance(AppearanceText(field));
      const std::string& op = appearance.colourOp;
      // Blue text reads as ["RGB",0,0,1], and a string without a colour as ["T"].
      std::string out = "[" + JsonString(op == "g"    ? "G"
                                         : op == "rg" ? "RGB"
                                         : op == "k"  ? "CMYK"
                                                      : "T");
      for (double c : appearance.colour) out += "," + Number(c);
      return out + "]";
    }
    case FieldProperty::UserName: {
      // Read from the field alone; a /TU of a group above is not taken over.
      QPDFObjectHandle dict = field.field;
      QPDFObjectHandle tu = dict.getKey("/TU");
      return JsonString(tu.isString() ? tu.getUTF8Value() : std::string());
    }
  }
  return "null";
}

void WriteFieldProperty(PDDocRec& doc, const ScriptField& taken, FieldProperty property,
                        const PropertyInput& input) {
  const ScriptField field = Current(taken);
  QPDFObjectHandle dict = field.field;
  QPDFObjectHandle widget = field.widget;
  const bool hasWidget = widget.isDictionary();
  auto setFieldFlag = [&](long long bit) {
    // Starts from the inherited flags, because a /Ff of the field's own hides the one above. With
    // 0x8000 on the parent, setting read-only stores 0x8001; starting from 0 would turn the radio
    // button into a check box.
    long long flags = FieldFlags(dict);
    flags = input.flag ? (flags | bit) : (flags & ~bit);
    dict.replaceKey("/Ff", QPDFObjectHandle::newInteger(flags));
  };
  // For properties stored in the widget annotation, which a group or a field without widgets has
  // nowhere to keep.
  auto needWidget = [&](const char* what) {
    if (!hasWidget) Bad(std::string(what) + ": the field has no widget");
  };
  bool redraw = false;
  switch (property) {
    case FieldProperty::Name:
    case FieldProperty::Type:
    case FieldProperty::Value:
    case FieldProperty::Rect:
      Bad("this property of a field can't be set here");
    case FieldProperty::BorderStyle: {
      needWidget("borderStyle");
      static const struct {
        const char* text;
        const char* name;
      } styles[] = {{"solid", "/S"},
                    {"dashed", "/D"},
                    {"beveled", "/B"},
                    {"inset", "/I"},
                    {"underline", "/U"}};
      const char* name = nullptr;
      for (const auto& style : styles)
        if (input.text == style.text) name = style.name;
      // Raised before /BS is touched, so an unknown style changes nothing.
      if (name == nullptr) Bad("borderStyle: \"" + input.text + "\" is no border style");
      QPDFObjectHandle bs = widget.getKey("/BS");
      // A border style object may be shared with other widgets: this widget gets its own.
      bs = bs.isDictionary() ? bs.shallowCopy() : QPDFObjectHandle::newDictionary();
      bs.replaceKey("/S", QPDFObjectHandle::newName(name));
      widget.replaceKey("/BS", bs);
      break;
    }
    case FieldProperty::Display: {
      needWidget("display");
      const int display = static_cast<int>(input.number);
      // Comparing with the cast value refuses fractions: 1.5 casts to 1, and the two differ.
      if (input.number != display || display < 0 || display > 3)
        Bad("display: " + Number(input.number) + " is none of 0 to 3");
      // Clears the three bits this property governs and keeps the others. Display 2 sets none of
      // them again: shown on screen but not printed.
      long long flags = Integer(widget, "/F") & ~(kHidden | kPrint | kNoView);
      if (display == 0) flags |= kPrint;
      if (display == 1) flags |= kHidden;
      if (display == 3) flags |= kPrint | kNoView;
      widget.replaceKey("/F", QPDFObjectHandle::newInteger(flags));
      break;
    }
    case FieldProperty::ReadOnly:
      setFieldFlag(kReadOnly);
      break;
    case FieldProperty::Required:
      setFieldFlag(kRequired);
      break;
    case FieldProperty::DefaultValue: {
      const std::string kind = FieldKindName(dict);
      // Empty text removes the entry, so a default of a group above applies again. Check boxes and
      // radio buttons name a state and so store a name; the other kinds store a text string.
      if (input.text.empty())
        dict.removeKey("/DV");
      else if (kind == "checkbox" || kind == "radiobutton")
        dict.replaceKey("/DV", QPDFObjectHandle::newName("/" + input.text));
      else
        dict.replaceKey("/DV", QPDFObjectHandle::newUnicodeString(input.text));
      break;
    }
    case FieldProperty::UserName:
      if (input.text.empty())
        dict.removeKey("/TU");
      else
        dict.replaceKey("/TU", QPDFObjectHandle::newUnicodeString(input.text));
      break;
    case FieldProperty::TextSize:
    case FieldProperty::TextFont:
    case FieldProperty::TextColor: {
      // Stored on the widget when there is one, so the field's other widgets keep their look. The
      // parts not being set come from the inherited string and are written along with it.
      QPDFObjectHandle holder = hasWidget ? widget : dict;
      Appearance appearance = ParseAppearance(AppearanceText(field));
      if (property == FieldProperty::TextSize) {
        if (!std::isfinite(input.number) || input.number < 0)
          Bad("textSize: " + Number(input.number) + " is no text size");
        appearance.size = input.number;
        // Without a font WriteAppearance would leave the size out.
        if (appearance.font.empty()) appearance.font = "Helv";
      } else if (property == FieldProperty::TextFont) {
        // "" is what a field without a font reads: it leaves the font as it is.
        if (input.text.size() > 127 || input.text.find('\0') != std::string::npos)
          Bad("textFont: \"" + input.text + "\" is no font name");
        if (!input.text.empty()) appearance.font = input.text;
      } else {
        static const struct {
          const char* space;
          const char* op;
          int count;
        } spaces[] = {{"T", "", 0}, {"G", "g", 1}, {"RGB", "rg", 3}, {"CMYK", "k", 4}};
        bool known = false;
        // The number of components must match the space: "T" with none clears the colour, while
        // "RGB" with two values is refused.
        for (const auto& space : spaces)
          if (input.text == space.space && input.colourCount == space.count) {
            known = true;
            appearance.colourOp = space.op;
          }
        if (!known) Bad("textColor: no colour array");
        appearance.colour.assign(input.colour, input.colour + input.colourCount);
        // Components outside 0 to 1 move to the nearer end, so 1.5 becomes 1; a NaN or an infinity
        // becomes 0.
        for (double& c : appearance.colour) c = std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0;
      }
      // Runs after the checks above, so a refused value adds no font. The widget's present
      // appearance is the first place the font is looked for.
      EnsureFontResource(doc, appearance.font, widget);
      holder.replaceKey("/DA", QPDFObjectHandle::newString(WriteAppearance(appearance)));
      redraw = hasWidget;
      break;
    }
  }
  // Drawn after the switch, when the new /DA is in place. Just the text properties ask for it; the
  // others leave the appearance as it is.
  if (redraw) forms::DrawWidgetValue(widget);
  // Not reached when a check above raised an error, so a refused value doesn't mark the document
  // as changed.
  cos::MarkChanged(*doc.cos);
}

}  // namespace qs::host::script
