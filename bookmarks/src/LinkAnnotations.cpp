// Link annotations made and dressed by the toolkit, their comma form, and the stored form
// of their look.
#include <bookmarks/LinkAnnotations.h>

#include <bookmarks/AcrobatAction.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <common/PdfDate.h>
#include <common/StringUtils.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

// The share of a new link's rectangle an existing link must cover for the checked create
// to leave the place alone.
constexpr double kCoveredRatio = 0.95;

// A space other than gray or CMYK becomes device RGB. All four components are copied whatever the
// space.
PDColorValueRec HostColor(const CColorValue& color) {
  PDColorValueRec rec{};
  rec.space = color.space == CColorValue::kGray   ? PDDeviceGray
              : color.space == CColorValue::kCMYK ? PDDeviceCMYK
                                                  : PDDeviceRGB;
  for (int i = 0; i < 4; ++i) rec.value[i] = color.component[i];
  return rec;
}

// The name value of a dictionary entry; null atom when the entry is no name.
ASAtom NameEntry(CosObj dict, const char* key) {
  if (CosObjGetType(dict) != CosDict || !CosDictKnown(dict, Atom(key))) return ASAtomNull;
  const CosObj value = CosDictGet(dict, Atom(key));
  return CosObjGetType(value) == CosName ? CosNameValue(value) : ASAtomNull;
}

// The letter of a name among the letters given; `fallback` for any other name or none.
int LetterOf(ASAtom name, const char* letters, int fallback) {
  if (name == ASAtomNull) return fallback;
  const char* text = ASAtomGetString(name);
  // Only one-letter names can match: "D" passes this line, while an empty name or "Dash" gives the
  // fallback.
  if (text == nullptr || text[0] == '\0' || text[1] != '\0') return fallback;
  for (const char* l = letters; *l != '\0'; ++l)
    if (*l == text[0]) return *l;
  return fallback;
}

CStringW TrimW(const CStringW& text) {
  const auto blank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
  };
  size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// A decimal field; a text that is no number reads as 0.
double NumberField(const CStringW& field) {
  return std::strtod(qs::platform::Utf16ToUtf8(TrimW(field)).c_str(), nullptr);
}
// Reads the leading base-10 digits with their sign: "3.7" gives 3, "x" gives 0.
long IntegerField(const CStringW& field) {
  return std::strtol(qs::platform::Utf16ToUtf8(TrimW(field)).c_str(), nullptr, 10);
}

}  // namespace

// ---- Creating and acting ----

bool Create(CLinkAnnot& link, PDPage page, const ASFixedRect& rect, bool check) {
  if (check && PageHasLinkOverRect(page, rect, false, kCoveredRatio)) return false;
  PDAnnot annot{0, 0};
  try {
    annot = PDPageCreateAnnot(page, Atom("Link"), &rect);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  try {
    ASTimeRec now{};
    GetCurrentTimeRec(now);
    PDAnnotSetDate(annot, &now);
    PDPageAddAnnot(page, PDAnnotAddLast, annot);
    PDAnnotSetRect(annot, &rect);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  // The caller's link is filled in only now that the host calls have succeeded; on the false
  // returns above it still holds what it held before.
  link.Annot = annot;
  link.Attached = true;
  return true;
}

bool SetAction(const CLinkAnnot& link, PDAction action) {
  if (!link.IsValid()) return false;
  try {
    PDLinkAnnotSetAction(link.Annot, action);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool RemoveAction(const CLinkAnnot& link) {
  if (!link.IsValid()) return false;
  try {
    PDLinkAnnotRemoveAction(link.Annot);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Returns true even when the host hands back an invalid action, so callers have to test the result
// with PDActionIsValid, as ToString does. The action is cleared first, so a failure leaves no old
// one in it.
bool GetAction(const CLinkAnnot& link, PDAction& action) {
  action = PDAction{0, 0};
  if (!link.IsValid()) return false;
  try {
    action = PDLinkAnnotGetAction(link.Annot);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    action = PDAction{0, 0};
    return false;
  }
  return true;
}

PDDoc GetDocument(const CLinkAnnot& link) {
  try {
    if (!link.IsValid()) return nullptr;
    return PDDocFromCosDoc(CosObjGetDoc(PDAnnotGetCosObj(link.Annot)));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return nullptr;
  }
}

bool SetTitle(const CLinkAnnot& link, const CString& title) {
  if (!link.IsValid()) return false;
  PDAnnotSetTitle(link.Annot, title.data(), static_cast<ASInt32>(title.size()));
  return true;
}

// ---- The look ----

bool SetHighlightMode(const CLinkAnnot& link, int mode) {
  if (!link.IsValid()) return false;
  // Any mode but I, O and P is stored as N, so 'X' reads back as 'N' from GetHighlightMode.
  const char* name = mode == 'I' ? "I" : mode == 'O' ? "O" : mode == 'P' ? "P" : "N";
  const CosObj dict = PDAnnotGetCosObj(link.Annot);
  CosDictPut(dict, Atom("H"), CosNewName(CosObjGetDoc(dict), false, Atom(name)));
  return true;
}

bool ApplyAppearance(CLinkAnnot& link, const CLinkProperties& properties) {
  if (!link.IsValid()) return false;
  PDAnnotSetFlags(link.Annot, static_cast<PDAnnotFlags>(properties.Flags));
  const PDColorValueRec color = HostColor(properties.Color);
  PDAnnotSetColor(link.Annot, &color);
  SetHighlightMode(link, properties.HighlightMode);
  link.SetBorderStyle(properties.BorderStyle, properties.BorderWidth);
  return true;
}

// The text colour belongs to the page's content, not to the annotation, so it needs the page. That
// page must be the one holding the link, because the link's rectangle selects the text to
// recolour.
bool ApplyProperties(CLinkAnnot& link, CAcrobatPage& page, const CLinkProperties& properties) {
  if (!ApplyAppearance(link, properties)) return false;
  if (properties.ChangeTextColor) {
    ASFixedRect rect{};
    PDAnnotGetRect(link.Annot, &rect);
    page.SetTextColorInRect(rect, properties.TextColor);
  }
  return true;
}

bool ApplyPropertiesOnPage(CLinkAnnot& link, PDPage page, const CLinkProperties& properties) {
  CAcrobatPage borrowed;
  borrowed.AttachPageUnowned(page);
  const bool applied = ApplyProperties(link, borrowed, properties);
  // Writes a recoloured content back; the page itself stays the caller's.
  borrowed.Close();
  return applied;
}

int GetHighlightMode(const CLinkAnnot& link) {
  if (!link.IsValid()) return 'I';
  // A missing, longer or unknown H entry reads as I, the default PDF gives for link highlighting.
  return LetterOf(NameEntry(PDAnnotGetCosObj(link.Annot), "H"), "NIOP", 'I');
}

int GetBorderStyle(const CLinkAnnot& link) {
  if (!link.IsValid()) return 'S';
  const CosObj dict = PDAnnotGetCosObj(link.Annot);
  if (!CosDictKnown(dict, Atom("BS"))) return 'S';
  return LetterOf(NameEntry(CosDictGet(dict, Atom("BS")), "S"), "SDBIU", 'S');
}

bool GetProperties(const CLinkAnnot& link, CLinkProperties& properties) {
  // Nothing below reads a text colour, so TextColor and ChangeTextColor keep these defaults, and
  // ToString writes them out as such.
  properties.SetDefaults();
  if (!link.IsValid()) return false;
  properties.Flags = static_cast<ASInt32>(PDAnnotGetFlags(link.Annot));
  PDColorValueRec color{};
  if (PDAnnotGetColor(link.Annot, &color)) {
    properties.Color.space = static_cast<ASInt16>(color.space);
    for (int i = 0; i < 4; ++i) properties.Color.component[i] = color.value[i];
  } else {
    properties.Color.SetFromCOLORREF(0);
  }
  properties.HighlightMode = GetHighlightMode(link);
  PDLinkAnnotBorder border{};
  PDLinkAnnotGetBorder(link.Annot, &border);
  properties.BorderWidth = border.width;
  properties.BorderStyle = GetBorderStyle(link);
  return true;
}

// ---- Comma form ----

bool ToString(const CLinkAnnot& link, CStringW& out) {
  out.clear();
  if (!link.IsValid()) return false;
  CLinkProperties properties;
  if (!GetProperties(link, properties)) return false;
  ASFixedRect rect{};
  PDAnnotGetRect(link.Annot, &rect);
  char buffer[512];
  // Eleven fields, with the rectangle as left, right, top, bottom. CreateFromString reads the same
  // order one place later, since its text starts with a page number: the highlight is field 0 here
  // and field 1 there. Text meant to be read back needs that number put in front.
  std::snprintf(buffer, sizeof buffer, "%c,%c,%d,%d,%d,%f,%f,%f,%f,%d,%d",
                static_cast<char>(properties.HighlightMode),
                static_cast<char>(properties.BorderStyle), properties.BorderWidth, properties.Flags,
                static_cast<int>(properties.Color.ToCOLORREF()), ASFixedToFloat(rect.left),
                ASFixedToFloat(rect.right), ASFixedToFloat(rect.top), ASFixedToFloat(rect.bottom),
                static_cast<int>(properties.TextColor.ToCOLORREF()),
                properties.ChangeTextColor ? 1 : 0);
  out = qs::platform::Utf8ToUtf16(buffer);
  PDAction action{0, 0};
  CStringW field;
  // GetAction also succeeds for a link without an action, hence the validity test. Without action
  // text the line ends after the eleventh field.
  if (GetAction(link, action) && PDActionIsValid(action) &&
      LinkActionFieldText(action, GetDocument(link), field)) {
    out += u",";
    out += field;
  }
  return true;
}

bool CreateFromString(PDDoc doc, int firstPage, const CStringW& text, CLinkAnnot& link,
                      int& pageIndex) {
  // Stays -1 for the early refusals. Once the page number has proved good it is filled in, and
  // remains so even if making the link then fails.
  pageIndex = -1;
  if (firstPage < 0 || doc == nullptr) return false;
  const CStringW trimmed = TrimW(text);
  if (trimmed.empty()) return false;
  CStringArrayW fields;
  TokenizeToArrayW(trimmed, u",", fields);
  if (fields.size() < 10) return false;
  const long number = IntegerField(fields[0]);
  // The text counts pages from 1, within a part that starts at the zero-based firstPage: number 3
  // with firstPage 10 gives index 12. An unreadable number has become 0 and is refused below.
  const long index = number + firstPage - 1;
  if (number <= 0 || index >= PDDocGetNumPages(doc)) return false;
  pageIndex = static_cast<int>(index);

  CLinkProperties properties;
  properties.SetDefaults();
  // A blank letter field keeps the default, and of a longer text just the first character counts.
  // The numeric fields differ: a blank one reads as 0 and replaces the default.
  const CStringW highlight = TrimW(fields[1]), style = TrimW(fields[2]);
  if (!highlight.empty()) properties.HighlightMode = highlight[0];
  if (!style.empty()) properties.BorderStyle = style[0];
  properties.BorderWidth = static_cast<ASInt32>(IntegerField(fields[3]));
  properties.Flags = static_cast<ASInt32>(IntegerField(fields[4]));
  properties.Color.SetFromCOLORREF(static_cast<COLORREF>(IntegerField(fields[5])));
  // ASFixedRect lists left, top, right, bottom, while the text has left, right, top, bottom, hence
  // the crossed indexes 8 and 7. For "72,200,700,680" the top is 700 and the right edge 200.
  const ASFixedRect rect{
      ASFloatToFixed(NumberField(fields[6])), ASFloatToFixed(NumberField(fields[8])),
      ASFloatToFixed(NumberField(fields[7])), ASFloatToFixed(NumberField(fields[9]))};
  // The text colour and its switch count only as a pair; with 10 or 11 fields both stay at their
  // defaults.
  if (fields.size() >= 12) {
    properties.TextColor.SetFromCOLORREF(static_cast<COLORREF>(IntegerField(fields[10])));
    properties.ChangeTextColor = IntegerField(fields[11]) != 0;
  }

  bool created = false;
  try {
    PageOwner page(PDDocAcquirePage(doc, pageIndex));
    created = Create(link, page.get(), rect, false);
    if (created) ApplyPropertiesOnPage(link, page.get(), properties);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  if (!created) return false;
  // Action text may hold commas itself and was split with the rest, so the pieces from field 12 on
  // are joined again: "x", "y", "z" become "x,y,z".
  if (fields.size() > 12) {
    CStringW field;
    for (size_t i = 12; i < fields.size(); ++i) {
      if (fields[i].empty()) continue;
      if (!field.empty()) field += u",";
      field += fields[i];
    }
    // The result is not checked: a link whose action text makes no action still counts as created.
    if (!field.empty()) SetActionFromFieldText(link, doc, field);
  }
  return true;
}

bool LinkActionFieldText(PDAction action, PDDoc doc, CStringW& text) {
  text.clear();
  CAcrobatAction held(action, doc);
  // This comma must stay the one SetActionFromFieldText parses with.
  return held.ToStringW(text, true, false, u',');
}

bool SetActionFromFieldText(CLinkAnnot& link, PDDoc doc, const CStringW& text) {
  CAcrobatAction made;
  if (!made.CreateFromText(doc, text, u',')) return false;
  return SetAction(link, made.HostAction);
}

// ---- Stored form ----

bool SaveToCabinet(const CLinkProperties& properties, ASCab cab) {
  if (cab == nullptr) return false;
  try {
    // The key strings and value types have to match those in LoadFromCabinet, or a saved value is
    // not found again.
    ASCabPutInt(cab, "HighlightMode", properties.HighlightMode);
    ASCabPutInt(cab, "BorderStyle", properties.BorderStyle);
    ASCabPutInt(cab, "BorderWidth", properties.BorderWidth);
    if (!properties.Color.SaveToCabinet("Color", cab)) return false;
    ASCabPutInt(cab, "Flags", properties.Flags);
    if (!properties.TextColor.SaveToCabinet("TextColor", cab)) return false;
    ASCabPutBool(cab, "ChangeTextColor", properties.ChangeTextColor);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

bool SaveToSubCabinet(const CLinkProperties& properties, const char* key, ASCab parent) {
  if (parent == nullptr || key == nullptr) return false;
  try {
    CabinetOwner cab(ASCabNew());
    if (!SaveToCabinet(properties, cab.get())) return false;
    ASCabPutCab(parent, key, cab.get());  // the parent takes the cabinet over
    // Released only after the put has succeeded: until then the owner must still destroy the
    // cabinet if the put throws.
    cab.release();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// Loads into a copy and assigns it at the end, so a host error halfway leaves the caller's look
// unchanged. Missing entries read as highlight I, solid border, width 0, no flags and no
// recolouring.
bool LoadFromCabinet(CLinkProperties& properties, ASConstCab cab) {
  if (cab == nullptr) return false;
  CLinkProperties loaded = properties;
  try {
    loaded.HighlightMode = ASCabGetInt(cab, "HighlightMode", 'I');
    loaded.BorderStyle = ASCabGetInt(cab, "BorderStyle", 'S');
    loaded.BorderWidth = ASCabGetInt(cab, "BorderWidth", 0);
    loaded.Color.LoadFromCabinet("Color", cab);
    loaded.Flags = ASCabGetInt(cab, "Flags", 0);
    loaded.TextColor.LoadFromCabinet("TextColor", cab);
    loaded.ChangeTextColor = ASCabGetBool(cab, "ChangeTextColor", false) != 0;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  properties = loaded;
  return true;
}

bool LoadFromSubCabinet(CLinkProperties& properties, const char* key, ASConstCab parent) {
  if (parent == nullptr || key == nullptr) return false;
  try {
    if (ASCabGetType(parent, key) != kASValueCabinet) return false;
    return LoadFromCabinet(properties, ASCabGetCab(parent, key));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// ---- Plane geometry ----

double PointDistance(const CDoublePoint& a, const CDoublePoint& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Returns 0 when the segments do not meet, 1 with the point in `out`, and 2 when they run along
// one line within the tolerance, overlapping or not. Parallel segments lying apart give 0 through
// the side test. Touching at an end counts as meeting. `out` is written only for 1.
int IntersectSegments(const CDoublePoint& a1, const CDoublePoint& a2, const CDoublePoint& b1,
                      const CDoublePoint& b2, CDoublePoint& out) {
  constexpr double kTolerance = 1e-12;
  // Whether the line through p1 and p2 leaves q1 and q2 strictly on one side.
  const auto oneSide = [](const CDoublePoint& p1, const CDoublePoint& p2, const CDoublePoint& q1,
                          const CDoublePoint& q2) {
    const double dy = p2.y - p1.y, dx = p1.x - p2.x;
    const double c = p1.x * dy + p1.y * dx;
    const double s1 = q1.x * dy + q1.y * dx - c;
    const double s2 = q2.x * dy + q2.y * dx - c;
    return std::fabs(s1) > kTolerance && std::fabs(s2) > kTolerance && ((s1 < 0) == (s2 < 0));
  };
  if (oneSide(a1, a2, b1, b2) || oneSide(b1, b2, a1, a2)) return 0;
  const double dyA = a2.y - a1.y, dxA = a1.x - a2.x, cA = a1.x * dyA + a1.y * dxA;
  const double dyB = b2.y - b1.y, dxB = b1.x - b2.x, cB = b1.x * dyB + b1.y * dxB;
  // Both lines have the form x * dy + y * dx = c, with dx taken backwards, and are solved by
  // Cramer's rule. For (0,0)-(2,2) and (0,2)-(2,0), cA is 0, cB is -4 and det is -8, so x and y
  // are both -8 / -8 = 1.
  const double det = dxB * dyA - dyB * dxA;
  if (std::fabs(det) < kTolerance) return 2;
  out.x = (cA * dxB - cB * dxA) / det;
  out.y = (cB * dyA - cA * dyB) / det;
  return 1;
}
