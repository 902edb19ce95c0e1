// Redaction marks: the mark styles of the settings, the test that recognises a mark, the
// refusal of a mark inside an existing redaction area, and the making of marks (or, while
// the pattern pass redacts directly, of areas).
#include <engine/RedactingMarks.h>

#include <strings.h>

#include <algorithm>
#include <cmath>

#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <platform/Unicode.h>

namespace {

constexpr const char* kMarkSubtypes[] = {"Highlight", "StrikeOut", "Underline", "Square"};

bool TypeIs(const CString& type, const char* name) { return strcasecmp(type.c_str(), name) == 0; }

}  // namespace

bool IsRedactingMarkupAnnot(PDAnnot annot) {
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  return std::any_of(std::begin(kMarkSubtypes), std::end(kMarkSubtypes),
                     [&](const char* name) { return subtype == ASAtomFromString(name); });
}

ASAtom GetSquareAtom() { return ASAtomFromString("Square"); }

bool IsInsideExistingRedactingArea(const CRedactingSettings& settings, PDPage page,
                                   const ASFixedRect& rect) {
  const ASFixedRect wanted = NormalizedRect(rect);
  std::vector<ASFixedRect> areas;
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDAnnot annot = PDPageGetAnnot(page, i);
    if (!PDAnnotIsValid(annot) || !settings.IsSelectedRedactingAnnot(annot)) continue;
    if (!CollectRedactingAreas(settings, annot, areas)) continue;
    if (settings.DoNotAllowRedactingWithoutExemptionCode && GetRedactingAnnotCode(annot).empty())
      continue;
    for (const ASFixedRect& area : areas)
      if (FixedRectIsInside(wanted, NormalizedRect(area))) return true;
  }
  return false;
}

std::vector<ASFixedRect> MergeLineRects(const std::vector<ASFixedRect>& rects) {
  std::vector<ASFixedRect> lines;
  if (rects.empty()) return lines;
  ASFixedRect current = rects.front();
  for (size_t i = 1; i < rects.size(); ++i) {
    const ASFixedRect& r = rects[i];
    const double a = std::fabs(ASFixedToFloat(r.left) - ASFixedToFloat(current.right));
    const double b = std::fabs(ASFixedToFloat(current.left) - ASFixedToFloat(r.right));
    const double c = std::fabs(ASFixedToFloat(current.bottom) - ASFixedToFloat(r.bottom));
    const double d = std::fabs(ASFixedToFloat(current.top) - ASFixedToFloat(r.top));
    if (c < 2 && d < 2 && (a < 10 || b < 10)) {
      ASFixedRect joined{};
      FixedRectUnion(current, r, joined);
      current = joined;
    } else {
      lines.push_back(current);
      current = r;
    }
  }
  lines.push_back(current);
  return lines;
}

bool CRedactingSettings::IsAnnotTypeHighlight() const {
  return TypeIs(AnnotationType, "Highlight");
}
bool CRedactingSettings::IsAnnotTypeStrikeOut() const {
  return TypeIs(AnnotationType, "StrikeOut");
}
bool CRedactingSettings::IsAnnotTypeUnderline() const {
  return TypeIs(AnnotationType, "Underline");
}
bool CRedactingSettings::IsAnnotTypeSquare() const { return TypeIs(AnnotationType, "Square"); }
void CRedactingSettings::SetAnnotTypeHighlight() { AnnotationType = "Highlight"; }
void CRedactingSettings::SetAnnotTypeStrikeOut() { AnnotationType = "StrikeOut"; }
void CRedactingSettings::SetAnnotTypeUnderline() { AnnotationType = "Underline"; }
void CRedactingSettings::SetAnnotTypeSquare() { AnnotationType = "Square"; }

bool CRedactingSettings::AddMarkupAnnot(PDPage page, ASAtom subtype, const CStringW& code,
                                        const ASFixedRect& rect) {
  if (PerformDirectRedacting && DirectRedactingActive == 1) {
    CDirectRedactingArea area;
    area.Page = PDPageGetNumber(page);
    area.Rect = rect;
    area.Code = code;
    DirectRedactingAreas.push_back(area);
    return true;
  }
  // The refusal asks what the redaction pass would redact, not what an annotation's Rect
  // happens to enclose: a highlight's Rect may hold quadrilaterals elsewhere, and a mark of
  // a subtype that is not redacted covers nothing.
  if (DoNotAllowOverlappingAnnotations && IsInsideExistingRedactingArea(*this, page, rect))
    return false;
  CAcrobatPage wrapper;
  wrapper.AttachPageUnowned(page);
  const bool made = wrapper.AddMarkupAnnotForRect(
      subtype, qs::platform::Utf8ToUtf16(Author), qs::platform::Utf8ToUtf16(AnnotationSubject),
      code, Color, static_cast<double>(BorderWidth), rect, false);
  if (made) Log.AnnotationsAdded += 2;
  return made;
}

bool CRedactingSettings::AddMarkupToPages(PDDoc doc, int startPage, ASAtom subtype,
                                          const CStringW& code, const ASFixedRect& rect,
                                          bool toLastPage) {
  const int lastPage = toLastPage ? PDDocGetNumPages(doc) - 1 : startPage;
  bool result = false;
  for (int i = startPage; i <= lastPage; ++i) {
    const PageOwner page(PDDocAcquirePage(doc, i));
    result = AddMarkupAnnot(page.get(), subtype, code, rect);
  }
  return result;
}
