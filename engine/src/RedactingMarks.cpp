// Redaction marks: the mark styles of the settings, the test that recognises a mark, the
// refusal of a mark inside an existing redaction area, and the making of marks (or, while
// the pattern pass redacts directly, of areas).
#include <engine/RedactingMarks.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

constexpr const char* kMarkSubtypes[] = {"Highlight", "StrikeOut", "Underline", "Square"};

bool TypeIs(const CString& type, const char* name) { return strcasecmp(type.c_str(), name) == 0; }

// True when the quadrilateral's reading direction runs nearer up or down the page than
// across it. The direction is from its bottom-left to its bottom-right corner; a glyph
// without width gives it by its height instead (bottom to top, a quarter turn ahead of it).
bool RunsUpOrDown(const ASFixedQuad& quad) {
  double dx = ASFixedToFloat(quad.br.h) - ASFixedToFloat(quad.bl.h);
  double dy = ASFixedToFloat(quad.br.v) - ASFixedToFloat(quad.bl.v);
  if (dx == 0 && dy == 0) {
    dx = ASFixedToFloat(quad.tl.v) - ASFixedToFloat(quad.bl.v);
    dy = ASFixedToFloat(quad.bl.h) - ASFixedToFloat(quad.tl.h);
  }
  return std::fabs(dy) > std::fabs(dx);
}

// The rectangle as seen along a line that runs up or down the page: x and y exchanged.
ASFixedRect Transposed(const ASFixedRect& r) {
  return ASFixedRect{r.bottom, r.right, r.top, r.left};
}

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
    if (MarksFigureDescription(annot)) continue;
    if (!CollectRedactingAreas(settings, annot, areas)) continue;
    if (settings.DoNotAllowRedactingWithoutExemptionCode && GetRedactingAnnotCode(annot).empty())
      continue;
    for (const ASFixedRect& area : areas)
      if (FixedRectIsInside(wanted, NormalizedRect(area))) return true;
  }
  return false;
}

// One page's areas as IsInsideExistingRedactingArea builds them, from its first `read`
// annotations, with the rules they were read by.
struct CMarkRefusalScope::PageAreas {
  ASInt32 read = 0;
  CosObj last{};  // the last annotation read
  unsigned rules = 0;
  std::vector<ASFixedRect> rects;  // normalised
  CRectGrid grid;
};

namespace {

// The settings that decide which annotations' areas count.
unsigned RefusalRules(const CRedactingSettings& settings) {
  return (settings.RedactHighlight ? 1u : 0u) | (settings.RedactCrossout ? 2u : 0u) |
         (settings.RedactUnderline ? 4u : 0u) | (settings.RedactRectangle ? 8u : 0u) |
         (settings.DoNotAllowRedactingWithoutExemptionCode ? 16u : 0u);
}

}  // namespace

CMarkRefusalScope::CMarkRefusalScope(CRedactingSettings& settings)
    : m_settings(settings), m_outer(settings.MarkRefusal) {
  settings.MarkRefusal = this;
}

CMarkRefusalScope::~CMarkRefusalScope() { m_settings.MarkRefusal = m_outer; }

bool CMarkRefusalScope::IsInsideExistingRedactingArea(PDPage page, const ASFixedRect& rect) {
  std::unique_ptr<PageAreas>* found = nullptr;
  try {
    const std::pair<PDDoc, ASInt32> key{PDPageGetDoc(page), PDPageGetNumber(page)};
    found = &m_areas;
    if (key != m_page) m_areas.reset();
    m_page = key;
    std::unique_ptr<PageAreas>& slot = *found;
    const ASInt32 count = PDPageGetNumAnnots(page);
    const unsigned rules = RefusalRules(m_settings);
    // Annotations are only added at the end while the pass runs; anything else starts over.
    if (!slot || slot->rules != rules || count < slot->read ||
        (slot->read > 0 && PDAnnotGetCosObj(PDPageGetAnnot(page, slot->read - 1)) != slot->last)) {
      slot = std::make_unique<PageAreas>();
      slot->rules = rules;
    }
    std::vector<ASFixedRect> areas;
    for (ASInt32 i = slot->read; i < count; ++i) {
      const PDAnnot annot = PDPageGetAnnot(page, i);
      if (PDAnnotIsValid(annot) && m_settings.IsSelectedRedactingAnnot(annot) &&
          !MarksFigureDescription(annot) && CollectRedactingAreas(m_settings, annot, areas) &&
          !(m_settings.DoNotAllowRedactingWithoutExemptionCode &&
            GetRedactingAnnotCode(annot).empty())) {
        for (const ASFixedRect& area : areas) {
          slot->rects.push_back(NormalizedRect(area));
          slot->grid.Add(slot->rects.back());
        }
      }
      slot->read = i + 1;
      slot->last = PDAnnotGetCosObj(annot);
    }
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    if (found != nullptr) found->reset();
    return ::IsInsideExistingRedactingArea(m_settings, page, rect);
  }
  const PageAreas& areas = **found;
  const ASFixedRect wanted = NormalizedRect(rect);
  std::vector<std::uint32_t> candidates;
  areas.grid.Candidates(wanted, candidates);
  for (const std::uint32_t i : candidates)
    if (FixedRectIsInside(wanted, areas.rects[i])) return true;
  return false;
}

void SplitDescribedQuads(const CPageTextMatch& match, std::vector<ASFixedQuad>& drawn,
                         std::vector<ASFixedQuad>& described) {
  drawn.clear();
  described.clear();
  // The quadrilaterals are those of the kept characters that are not inserted, in order.
  size_t q = 0;
  for (const CWordCharIndex& entry : match.Characters) {
    if (entry.IsInserted() || q >= match.Quads.size()) continue;
    const ASFixedQuad& quad = match.Quads[q++];
    if ((PDWordGetAttr(entry.Word) & pdWordDescribesFigure) == 0) {
      drawn.push_back(quad);
      continue;
    }
    // Every character of a description lies over its whole figure: one quadrilateral stands
    // for them all.
    ASFixedRect box{}, last{};
    FixedQuadToRect(quad, box);
    if (!described.empty()) FixedQuadToRect(described.back(), last);
    if (described.empty() || box.left != last.left || box.top != last.top ||
        box.right != last.right || box.bottom != last.bottom)
      described.push_back(quad);
  }
  for (; q < match.Quads.size(); ++q) drawn.push_back(match.Quads[q]);
}

std::vector<ASFixedRect> MergeLineQuads(const std::vector<ASFixedQuad>& quads) {
  std::vector<ASFixedRect> lines;
  if (quads.empty()) return lines;
  ASFixedRect current{};
  FixedQuadToRect(quads.front(), current);
  bool upOrDown = RunsUpOrDown(quads.front());
  for (size_t i = 1; i < quads.size(); ++i) {
    ASFixedRect r{};
    FixedQuadToRect(quads[i], r);
    // Along and across the current line, whichever way it runs on the page.
    const ASFixedRect line = upOrDown ? Transposed(current) : current;
    const ASFixedRect next = upOrDown ? Transposed(r) : r;
    const double a = std::fabs(ASFixedToFloat(next.left) - ASFixedToFloat(line.right));
    const double b = std::fabs(ASFixedToFloat(line.left) - ASFixedToFloat(next.right));
    const double c = std::fabs(ASFixedToFloat(line.bottom) - ASFixedToFloat(next.bottom));
    const double d = std::fabs(ASFixedToFloat(line.top) - ASFixedToFloat(next.top));
    if (c < 2 && d < 2 && (a < 10 || b < 10)) {
      ASFixedRect joined{};
      FixedRectUnion(current, r, joined);
      current = joined;
    } else {
      lines.push_back(current);
      current = r;
      upOrDown = RunsUpOrDown(quads[i]);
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
                                        const ASFixedRect& rect, bool describesFigure) {
  if (PerformDirectRedacting && DirectRedactingActive == 1) {
    CDirectRedactingArea area;
    area.Page = PDPageGetNumber(page);
    area.Rect = rect;
    area.Code = code;
    area.DescribesFigure = describesFigure;
    DirectRedactingAreas.push_back(area);
    return true;
  }
  // The refusal asks what the redaction pass would redact, not what an annotation's Rect
  // happens to enclose: a highlight's Rect may hold quadrilaterals elsewhere, and a mark of
  // a subtype that is not redacted covers nothing.
  if (DoNotAllowOverlappingAnnotations &&
      (MarkRefusal != nullptr ? MarkRefusal->IsInsideExistingRedactingArea(page, rect)
                              : IsInsideExistingRedactingArea(*this, page, rect)))
    return false;
  CAcrobatPage wrapper;
  wrapper.AttachPageUnowned(page);
  const bool made = wrapper.AddMarkupAnnotForRect(
      subtype, qs::platform::Utf8ToUtf16(Author), qs::platform::Utf8ToUtf16(AnnotationSubject),
      code, Color, static_cast<double>(BorderWidth), rect, false);
  if (made && describesFigure)
    CosDictPut(PDAnnotGetCosObj(wrapper.LastCreatedAnnot),
               ASAtomFromString(kFigureDescriptionMarkKey),
               CosNewBoolean(PDDocGetCosDoc(PDPageGetDoc(page)), false, true));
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
