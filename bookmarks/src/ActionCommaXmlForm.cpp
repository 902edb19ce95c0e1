// The comma form of a parsed element and the XML form of a host action.
//
// In the comma form every text field has "&" and "," written as references ("&#38;",
// "&#44;"); scripts and tooltips also line feed, carriage return and tab. The one-line
// reader with the separator "," reads it back.
#include <bookmarks/AcrobatAction.h>

#include <cstring>

#include <tinyxml2.h>

#include <common/Escaping.h>
#include <common/StringUtils.h>
#include <docmodel/CosXml.h>

#include "ActionInternal.h"

using namespace qs::action;

namespace {

// The "&" has to be replaced first: the references contain "&" themselves, so a comma replaced
// earlier would end up as "&#38;#44;". In this order "a,b&c" becomes "a&#44;b&#38;c". The text is
// taken by value, so the caller's string does not change.
CStringW CommaEscaped(CStringW text) {
  ReplaceCharWithEntityW(u'&', text);
  ReplaceCharWithEntityW(u',', text);
  return text;
}

// Line feeds, carriage returns and tabs are replaced after CommaEscaped has run, so the "&" of an
// inserted "&#10;" is not escaped a second time.
CStringW ScriptEscaped(const CStringW& text) {
  CStringW out;
  for (char16_t c : CommaEscaped(text)) {
    if (c == u'\n') {
      out += u"&#10;";
    } else if (c == u'\r') {
      out += u"&#13;";
    } else if (c == u'\t') {
      out += u"&#09;";
    } else {
      out += c;
    }
  }
  return out;
}

// A value other than 1 or 2 adds nothing, and the text then has no window part at all.
CStringW NewWindowSuffix(ASUns32 newWindow) {
  if (newWindow == 1) return u",NewWindowYes";
  if (newWindow == 2) return u",NewWindowNo";
  return {};
}

// Modes 0 to 4 have a fixed word. Every other value is written out in braces as fit type, left,
// right, top, bottom and zoom, which is not the field order used to fill an ASFixedRect.
CStringW ViewSuffix(const CActionParseResult& element) {
  switch (element.ViewMode) {
    case 0:
      return u",InheritZoom";
    case 1:
      return u",FitPage";
    case 2:
      return u",FitWidth";
    case 3:
      return u",FitVisible";
    case 4:
      return u",ActualSize";
    default:
      return FormatW(",{%s;%f;%f;%f;%f;%f}", AtomText(element.FitType).c_str(),
                     FixedToDouble(element.Rect.left), FixedToDouble(element.Rect.right),
                     FixedToDouble(element.Rect.top), FixedToDouble(element.Rect.bottom),
                     FixedToDouble(element.Zoom));
  }
}

// QueryDoubleAttribute leaves the value alone when the attribute is missing or is not a number, so
// the fallback stored beforehand is what comes back.
double FixedAttribute(const tinyxml2::XMLElement* element, const char* name, double fallback) {
  double value = fallback;
  element->QueryDoubleAttribute(name, &value);
  return value;
}

}  // namespace

// ---- Comma form ----

bool CActionParseResult::ToCommaText(CStringW& out) const {
  // The text is built in a local, so the caller's string keeps its old content when the kind has
  // no comma form and the result is false.
  CStringW text;
  // Page counts from zero and the text from one: Page 2 is written as "3". A negative Page selects
  // the named destination, and this string is then not used.
  const CStringW page = FormatW("%d", Page + 1);
  switch (Kind) {
    case kActionGoTo:
      text = Page >= 0 ? page + ViewSuffix(*this) : u"@" + CommaEscaped(NamedDest);
      break;
    case kActionGoToR:
      text = (Page < 0 ? u"@" + CommaEscaped(NamedDest) : page) + u",file://" + CommaEscaped(File) +
             NewWindowSuffix(NewWindow);
      if (Page >= 0) text += ViewSuffix(*this);
      break;
    case kActionLaunch:
      text = u"file://" + CommaEscaped(File) + NewWindowSuffix(NewWindow);
      break;
    case kActionURI:
      text = u"uri:" + CommaEscaped(URL);
      break;
    case kActionJavaScript:
      text = u"jscript:" + ScriptEscaped(Script);
      break;
    case kActionNamed:
      text = u"menu:" + CommaEscaped(MenuItem);
      break;
    case kActionGoToE:
      // The attachment can be a plain name or "<element" XML, as CreateGoToEmbedded accepts both,
      // so line breaks and tabs are escaped here too.
      text = (Page < 0 ? u"@" + CommaEscaped(NamedDest) : page) + u",gotoattachment:" +
             ScriptEscaped(Attachment) + NewWindowSuffix(NewWindow);
      if (Page >= 0) text += ViewSuffix(*this);
      break;
    case kActionTooltip:
      text = u"tooltip:" + ScriptEscaped(Script);
      break;
    default:
      return false;
  }
  out = text;
  return true;
}

bool CActionParseResult::ToCommaTextA(CString& out) const {
  CStringW wide;
  if (!ToCommaText(wide)) return false;
  out = Narrow(wide);
  return true;
}

// ---- XML form ----

// The entries "S", "F", "NewWindow", "Win", "Mac", "Unix", "B", "URI", "IsMap", "N", "JS"
// as Cos-object XML, and "D" when it names a destination; an explicit destination as the
// attributes of a "destination" element (zero-based page).
bool CAcrobatAction::ToXml(CString& out) {
  out.clear();
  if (!IsValid()) return false;
  CStringArray keys{"S", "F", "NewWindow", "Win", "Mac", "Unix", "B", "URI", "IsMap", "N", "JS"};
  // The type of "D" picks the form. A name or string joins the keys and is dumped with them, while
  // an array is left to GetDestination below. With any other type the XML carries no destination.
  const CosType destType = CosObjGetType(GetEntry("D"));
  if (destType == CosName || destType == CosString) keys.push_back("D");
  CString entries;
  DumpCosObjectsToXml(PDActionGetCosObj(HostAction), keys, entries, true);
  ASInt32 page = -1;
  ASAtom fit = ASAtomNull;
  ASFixedRect rect{0, 0, 0, 0};
  ASFixed zoom = 0;
  if (destType == CosArray && GetDestination(page, fit, rect, zoom)) {
    out = FormatText(
        "<action><destination page=\"%d\" fitType=\"%s\" zoom=\"%f\" left=\"%f\" right=\"%f\" "
        "top=\"%f\" bottom=\"%f\"></destination>%s</action>",
        page, AtomText(fit).c_str(), FixedToDouble(zoom), FixedToDouble(rect.left),
        FixedToDouble(rect.right), FixedToDouble(rect.top), FixedToDouble(rect.bottom),
        entries.c_str());
  } else {
    out = "<action>" + entries + "</action>";
  }
  return !out.empty();
}

bool CAcrobatAction::CreateFromXmlElement(PDDoc doc, const tinyxml2::XMLElement* element) {
  if (element == nullptr || doc == nullptr) return false;
  // The subtype: a child "S" holding it as text, or the name of the entry keyed "S".
  CString subtype;
  // A child "S" takes precedence even when it is empty: the keyed entries are then not searched
  // and the empty subtype ends the method with false.
  if (const tinyxml2::XMLElement* s = element->FirstChildElement("S"); s != nullptr) {
    subtype = s->GetText() != nullptr ? TrimA(s->GetText()) : CString();
  } else {
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("element");
         child != nullptr; child = child->NextSiblingElement("element")) {
      const char* key = child->Attribute("key");
      const char* type = child->Attribute("type");
      const char* value = child->Attribute("value");
      if (key != nullptr && std::strcmp(key, "S") == 0 && type != nullptr &&
          std::strcmp(type, "name") == 0 && value != nullptr) {
        subtype = value;
        break;
      }
    }
  }
  if (subtype.empty()) return false;
  if (!StoreNew(doc, PDActionNew(doc, Atom(subtype.c_str())))) return true;
  // The entries are read straight into the dictionary of the new action, which is why the action
  // has to exist before the loop.
  CosObj obj = PDActionGetCosObj(HostAction);
  CXmlIdMap ids;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement("element"); child != nullptr;
       child = child->NextSiblingElement("element"))
    ReadCosDictEntryFromXml(obj, child, &ids);
  if (const tinyxml2::XMLElement* dest = element->FirstChildElement("destination");
      dest != nullptr) {
    // The page stays -1 when the attribute is missing or unreadable, and then no destination is
    // set.
    int page = -1;
    dest->QueryIntAttribute("page", &page);
    const char* fit = dest->Attribute("fitType");
    // The values must follow the field order left, top, right, bottom; the attributes are looked
    // up by name, so their order in the XML does not matter.
    const ASFixedRect rect{DoubleToFixed(FixedAttribute(dest, "left", 0)),
                           DoubleToFixed(FixedAttribute(dest, "top", 0)),
                           DoubleToFixed(FixedAttribute(dest, "right", 0)),
                           DoubleToFixed(FixedAttribute(dest, "bottom", 0))};
    if (page >= 0)
      SetDestination(page, Atom(fit != nullptr && *fit != '\0' ? fit : "XYZ"), rect,
                     DoubleToFixed(FixedAttribute(dest, "zoom", 0)));
  }
  return true;
}
