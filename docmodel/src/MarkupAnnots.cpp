// Markup annotations made by the page: highlights, cross-outs, rectangles, free text,
// notes, circles, ink, copies, and tooltip buttons.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <common/Escaping.h>
#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <common/PdfDate.h>
#include <common/TextEncoding.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/AnnotsMadeHere.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/LinkAnnot.h>
#include <docmodel/LinkProperties.h>
#include <docmodel/PageAnnots.h>
#include <docmodel/PageTextHelpers.h>
#include <host/HostError.h>

namespace {

PDColorValueRec HostColor(const CColorValue& color) {
  PDColorValueRec rec{};
  rec.space = color.space == CColorValue::kGray   ? PDDeviceGray
              : color.space == CColorValue::kCMYK ? PDDeviceCMYK
                                                  : PDDeviceRGB;
  for (int i = 0; i < 4; ++i) rec.value[i] = color.component[i];
  return rec;
}

CosObj FixedArray(CosDoc doc, const std::vector<ASFixed>& values, bool indirect = false) {
  const CosObj array = CosNewArray(doc, indirect, static_cast<ASTArraySize>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    CosArrayPut(array, static_cast<ASTArraySize>(i), CosNewFixed(doc, false, values[i]));
  return array;
}

void BoundingBox(const std::vector<ASFixedPoint>& points, ASFixedRect& box) {
  box = ASFixedRect{points[0].h, points[0].v, points[0].h, points[0].v};
  for (const ASFixedPoint& p : points) {
    box.left = std::min(box.left, p.h);
    box.right = std::max(box.right, p.h);
    box.top = std::max(box.top, p.v);
    box.bottom = std::min(box.bottom, p.v);
  }
}

}  // namespace

void SetQuadFromPoints(std::vector<ASFixed>& quad, double x1, double y1, double x2, double y2,
                       double x3, double y3, double x4, double y4) {
  quad = {ASFloatToFixed(x1), ASFloatToFixed(y1), ASFloatToFixed(x2), ASFloatToFixed(y2),
          ASFloatToFixed(x3), ASFloatToFixed(y3), ASFloatToFixed(x4), ASFloatToFixed(y4)};
}

bool CAcrobatPage::AddMarkupAnnot(ASAtom subtype, const CStringW& author, const CStringW& subject,
                                  const CStringW& contents, const CColorValue& color,
                                  double borderWidth, const ASFixedRect& rect,
                                  const std::vector<ASFixed>& quadPoints) {
  if (HostPage == nullptr) return false;
  const PDDoc doc = PDPageGetDoc(HostPage);
  const ASInt16 rotation = GetRotation();
  const ASInt32 width = static_cast<ASInt32>(borderWidth + 0.5);

  ASFixedRect normal{std::min(rect.left, rect.right), std::max(rect.top, rect.bottom),
                     std::max(rect.left, rect.right), std::min(rect.top, rect.bottom)};
  const PDAnnot annot = PDPageCreateAnnot(HostPage, subtype, &normal);
  const PDColorValueRec hostColor = HostColor(color);
  PDAnnotSetColor(annot, &hostColor);
  const CosObj dict = PDAnnotGetCosObj(annot);
  const CosDoc cosDoc = PDDocGetCosDoc(doc);

  if (!author.empty()) CosDictPut(dict, Atom("T"), MakeCosTextString(cosDoc, author));
  PDAnnotSetFlags(annot, pdAnnotPrint);
  if (!subject.empty()) CosDictPut(dict, Atom("Subj"), MakeCosTextString(cosDoc, subject));
  if (!contents.empty()) CosDictPut(dict, Atom("Contents"), MakeCosTextString(cosDoc, contents));
  if (!quadPoints.empty()) CosDictPut(dict, Atom("QuadPoints"), FixedArray(cosDoc, quadPoints));
  if (subtype == Atom("Text") || subtype == Atom("FreeText")) {
    CosDictPut(dict, Atom("Name"), CosNewName(cosDoc, false, Atom("Comment")));
    CosDictPut(dict, Atom("Rotate"), CosNewInteger(cosDoc, false, rotation));
  }
  if (subtype == Atom("Square") || subtype == Atom("Circle") || subtype == Atom("Ink") ||
      subtype == Atom("Line")) {
    const CosObj bs = CosNewDict(cosDoc, false, 2);
    CosDictPut(bs, Atom("W"), CosNewInteger(cosDoc, false, width));
    CosDictPut(bs, Atom("S"), CosNewName(cosDoc, false, Atom("S")));
    CosDictPut(dict, Atom("BS"), bs);
  }
  if (subtype == Atom("Line"))
    CosDictPut(dict, Atom("L"), FixedArray(cosDoc, {rect.left, rect.bottom, rect.right, rect.top}));
  ASTimeRec now{};
  GetCurrentTimeRec(now);
  PDAnnotSetDate(annot, &now);
  PDPageAddAnnot(HostPage, PDAnnotAddLast, annot);
  PDAnnotSetRect(annot, &rect);
  RememberAnnotMadeHere(annot);
  LastCreatedAnnot = annot;
  return true;
}

bool CAcrobatPage::AddMarkupAnnotForRect(ASAtom subtype, const CStringW& author,
                                         const CStringW& subject, const CStringW& contents,
                                         const CColorValue& color, double borderWidth,
                                         const ASFixedRect& rect, bool skipWhenEnclosed) {
  if (HostPage == nullptr) return false;
  if (skipWhenEnclosed) {
    const int count = GetAnnotCount();
    for (int i = 0; i < count; ++i) {
      const PDAnnot annot = GetAnnot(i);
      if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != subtype) continue;
      ASFixedRect box{};
      PDAnnotGetRect(annot, &box);
      if (FixedRectIsInside(rect, box)) return false;
    }
  }
  const ASFixed L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  std::vector<ASFixed> quad;
  switch (GetRotation()) {
    case 0:
    case 180:
      quad = {L, T, R, T, L, B, R, B};
      break;
    case 90:
    case 270:
      quad = {R, T, R, B, L, T, L, B};
      break;
    default:
      break;
  }
  return AddMarkupAnnot(subtype, author, subject, contents, color, borderWidth, rect, quad);
}

bool CAcrobatPage::AddMarkupAnnotForQuad(const CString& subtype, const CColorValue& color,
                                         const std::vector<ASFixed>& quadPoints) {
  if (quadPoints.size() != 8) return false;
  ASFixedRect box{quadPoints[0], quadPoints[1], quadPoints[0], quadPoints[1]};
  for (size_t i = 0; i < 8; i += 2) {
    box.left = std::min(box.left, quadPoints[i]);
    box.right = std::max(box.right, quadPoints[i]);
    box.top = std::max(box.top, quadPoints[i + 1]);
    box.bottom = std::min(box.bottom, quadPoints[i + 1]);
  }
  return AddMarkupAnnot(Atom(subtype.c_str()), CStringW(), CStringW(), CStringW(), color, 1.0, box,
                        quadPoints);
}

bool CAcrobatPage::AddMarkupAnnotAlongLine(const CString& subtype, const CColorValue& color,
                                           double x1, double y1, double x2, double y2,
                                           double halfThickness) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length < 1) return false;
  const double h = halfThickness;
  const double ex = dx * (h / 2) / length, ey = dy * (h / 2) / length;
  const CDoublePoint s{x1 - ex, y1 - ey}, e{x2 + ex, y2 + ey};
  CDoublePoint sMinus, eMinus, sPlus, ePlus;
  OffsetPointNormalToLine(s, e, s, sMinus, -h);
  OffsetPointNormalToLine(s, e, e, eMinus, -h);
  OffsetPointNormalToLine(s, e, s, sPlus, h);
  OffsetPointNormalToLine(s, e, e, ePlus, h);
  std::vector<ASFixed> quad;
  SetQuadFromPoints(quad, sMinus.x, sMinus.y, eMinus.x, eMinus.y, sPlus.x, sPlus.y, ePlus.x,
                    ePlus.y);
  return AddMarkupAnnotForQuad(subtype, color, quad);
}

bool CAcrobatPage::AddHighlightAlongPolyline(const CColorValue& color, double strokeWidth,
                                             const std::vector<ASFixedPoint>& points) {
  const size_t n = points.size();
  if (n < 2) return false;
  const double h = strokeWidth / 2;
  const auto at = [&](size_t i) {
    return CDoublePoint{ASFixedToFloat(points[i].h), ASFixedToFloat(points[i].v)};
  };
  const auto highlight = [&](size_t from, size_t to) {
    const CDoublePoint a = at(from), b = at(to);
    AddMarkupAnnotAlongLine("Highlight", color, a.x, a.y, b.x, b.y, h);
  };
  size_t s = 0;
  for (size_t i = 2; i < n; ++i) {
    for (size_t j = s + 1; j < i; ++j) {
      if (PointToSegmentDistance(at(j), at(s), at(i)) > h) {
        highlight(s, i - 1);
        s = i - 1;
        break;
      }
    }
  }
  highlight(s, n - 1);
  return true;
}

bool CAcrobatPage::AddHighlightAnnot(const CColorValue& color, const ASFixedRect& rect,
                                     const CStringW& author, const CStringW& subject,
                                     const CStringW& contents) {
  return AddMarkupAnnotForRect(Atom("Highlight"), author, subject, contents, color, 0, rect, true);
}

bool CAcrobatPage::AddFreeTextAnnot(const CStringW& author, const CStringW& subject,
                                    const CStringW& contents, const CColorValue& color,
                                    const ASFixedRect& rect) {
  return AddMarkupAnnot(Atom("FreeText"), author, subject, contents, color, 0, rect, {});
}

bool CAcrobatPage::AddTypewriterAnnot(const CStringW& author, const CStringW& subject,
                                      const CStringW& contents, const CColorValue& color,
                                      const ASFixedRect& rect) {
  if (AddFreeTextAnnot(author, subject, contents, color, rect) &&
      PDAnnotIsValid(LastCreatedAnnot)) {
    const CosObj dict = PDAnnotGetCosObj(LastCreatedAnnot);
    CosDictPut(dict, Atom("IT"), CosNewName(CosObjGetDoc(dict), false, Atom("FreeTextTypeWriter")));
  }
  return true;
}

void CAcrobatPage::AddTextAnnot(const CStringW& author, const CStringW& subject,
                                const CStringW& contents, const CColorValue& color,
                                const ASFixedRect& rect) {
  AddMarkupAnnot(Atom("Text"), author, subject, contents, color, 0, rect, {});
}

bool CAcrobatPage::AddCircleAnnot(const CColorValue& color, double radius,
                                  const ASFixedPoint& centre, ASInt32 /*unused*/, ASFixed opacity) {
  const ASFixed r = std::max(ASFloatToFixed(radius), fixedOne);
  const ASFixedRect rect{centre.h - r, centre.v + r, centre.h + r, centre.v - r};
  if (!AddMarkupAnnot(Atom("Circle"), CStringW(), CStringW(), CStringW(), color, std::ceil(radius),
                      rect, {}))
    return false;
  if (!PDAnnotIsValid(LastCreatedAnnot)) return false;
  const CosObj dict = PDAnnotGetCosObj(LastCreatedAnnot);
  CosDictPut(dict, Atom("CA"), CosNewFixed(CosObjGetDoc(dict), false, opacity));
  return true;
}

bool CAcrobatPage::AddInkAnnot(const CColorValue& color, double width,
                               const std::vector<ASFixedPoint>& points, ASInt32 undoTag,
                               ASFixed opacity) {
  if (points.empty()) return false;
  if (points.size() == 1 && opacity == fixedOne)
    return AddCircleAnnot(color, std::max(1.0, width / 2), points[0], undoTag, opacity);
  ASFixedRect box{};
  BoundingBox(points, box);
  if (!AddMarkupAnnot(Atom("Ink"), u"Ink", CStringW(), CStringW(), color, width, box, {}))
    return false;
  if (!PDAnnotIsValid(LastCreatedAnnot)) return false;
  const CosObj dict = PDAnnotGetCosObj(LastCreatedAnnot);
  const CosDoc doc = CosObjGetDoc(dict);
  std::vector<ASFixed> coordinates;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0 && points[i].h == points[i - 1].h && points[i].v == points[i - 1].v) continue;
    coordinates.push_back(points[i].h);
    coordinates.push_back(points[i].v);
  }
  const CosObj list = CosNewArray(doc, true, 1);
  CosArrayPut(list, 0, FixedArray(doc, coordinates, true));
  CosDictPut(dict, Atom("InkList"), list);
  CosDictPut(dict, Atom("UndoTag"), CosNewInteger(doc, false, undoTag));
  CosDictPut(dict, Atom("CA"), CosNewFixed(doc, false, opacity));
  PDAnnotSetRect(LastCreatedAnnot, &box);
  return true;
}

bool CAcrobatPage::CopyAnnotWithOffset(PDAnnot source, ASFixed dx, ASFixed dy) {
  if (HostPage == nullptr || !PDAnnotIsValid(source)) return false;
  const ASAtom subtype = PDAnnotGetSubtype(source);
  ASFixedRect rect{};
  PDAnnotGetRect(source, &rect);
  FixedRectOffset(rect, dx, dy);
  const PDAnnot copy = PDPageCreateAnnot(HostPage, subtype, &rect);
  PDAnnotSetFlags(copy, PDAnnotGetFlags(source));
  PDColorValueRec color{};
  if (PDAnnotGetColor(source, &color)) PDAnnotSetColor(copy, &color);
  ASTimeRec date{};
  if (PDAnnotGetDate(source, &date)) PDAnnotSetDate(copy, &date);
  if (subtype == Atom("Text")) {
    const ASInt32 size = PDTextAnnotGetContents(source, nullptr, 0);
    std::string buffer(static_cast<size_t>(size) + 2, '\0');
    const ASInt32 n = PDTextAnnotGetContents(source, buffer.data(), size + 2);
    PDTextAnnotSetContents(copy, buffer.data(), n);
  } else if (subtype == Atom("Link")) {
    const PDAction action = PDLinkAnnotGetAction(source);
    if (PDActionIsValid(action)) {
      const CosObj obj = PDActionGetCosObj(action);
      const PDAction copied = PDActionFromCosObj(CosObjCopy(obj, CosObjGetDoc(obj), false));
      if (PDActionIsValid(copied)) PDLinkAnnotSetAction(copy, copied);
    }
    PDLinkAnnotBorder border{};
    PDLinkAnnotGetBorder(source, &border);
    PDLinkAnnotSetBorder(copy, &border);
  }
  return AddAnnot(copy);
}

bool CAcrobatPage::AddTooltipButton(const ASFixedRect& rect, const CStringW& tooltip,
                                    const CLinkProperties& look, bool skipWhenCovered) {
  try {
    if (skipWhenCovered && HasAnnotOverRect(rect)) return false;
    const ASInt32 width = look.BorderWidth;
    ASFixedRect grown = rect;
    const ASFixed by = PointsToFixed(width) + fixedOne;
    FixedRectInflate(grown, by, by, by, by);
    const PDAnnot widget = PDPageCreateAnnot(HostPage, Atom("Widget"), &grown);
    if (!PDAnnotIsValid(widget)) return true;
    CLinkAnnot link;
    link.Attach(widget);

    const CosDoc doc = GetCosDoc();
    const CosObj root = CosDocGetRoot(doc);
    if (!CosDictKnown(root, Atom("AcroForm")))
      CosDictPut(root, Atom("AcroForm"), CosNewDict(doc, true, 100));
    const CosObj form = CosDictGet(root, Atom("AcroForm"));
    if (!CosDictKnown(form, Atom("Fields")))
      CosDictPut(form, Atom("Fields"), CosNewArray(doc, true, 1000));
    const CosObj fields = CosDictGet(form, Atom("Fields"));
    const ASInt32 count = CosArrayLength(fields);

    const CosObj dict = PDAnnotGetCosObj(widget);
    const CosObj mk = CosNewDict(doc, false, 4);
    CStringW text = tooltip;
    DecodeNumericEntitiesW(text);
    CosDictPut(mk, Atom("CA"), MakeCosTextString(doc, text));
    CosDictPut(mk, Atom("TP"), CosNewInteger(doc, false, 1));
    CosDictPut(dict, Atom("MK"), mk);
    CosDictPut(dict, Atom("FT"), CosNewName(doc, false, Atom("Btn")));
    char name[32];
    std::snprintf(name, sizeof name, "Tooltip%d", static_cast<int>(count + 1));
    CosDictPut(dict, Atom("T"), NewCosStringFromCString(doc, name));
    CosDictPut(dict, Atom("F"), CosNewInteger(doc, false, 4));
    CosDictPut(dict, Atom("Ff"), CosNewInteger(doc, false, 0x10000));
    CosDictPut(dict, Atom("DA"), NewCosStringFromCString(doc, "/HeBo 12 Tf 0 g"));
    CosDictPut(dict, Atom("H"), CosNewName(doc, false, Atom("N")));
    CosDictPut(mk, Atom("BC"),
               FixedArray(doc, {look.Color.component[0], look.Color.component[1],
                                look.Color.component[2]}));
    CosDictPut(dict, Atom("KRVN"), CosNewInteger(doc, false, 1));

    link.SetBorderStyle(look.BorderStyle, width);
    if (width > 0) {
      CString content;
      look.Color.BuildLinkAppearanceContent(grown, look.BorderStyle == 'U', width, content);
      const CosObj ap = CosNewDict(doc, false, 1);
      CosDictPut(ap, Atom("N"), NewAppearanceFormXObject(doc, content, grown));
      CosDictPut(dict, Atom("AP"), ap);
    }
    PDPageAddAnnot(HostPage, PDAnnotAddLast, widget);
    PDAnnotSetRect(widget, &grown);
    CosArrayInsert(fields, CosArrayLength(fields), dict);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatPage::AddTooltip(const ASFixedRect& rect, const CStringW& tooltip) {
  CLinkProperties look;
  look.SetDefaults();
  return AddTooltipButton(rect, tooltip, look, true);
}
