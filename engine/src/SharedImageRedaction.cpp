// The other drawings of an image the redaction replaced (SharedImageRedaction.h).
#include "SharedImageRedaction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatPage.h>
#include <host/HostError.h>

#include "RedactionCleanup.h"

// The helpers have a namespace of their own: the engine's sources are compiled in batches.
namespace {
namespace shared_images {

// ---- Plane geometry in doubles ----

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

Affine AffineOf(const ASFixedMatrix& m) {
  return {FixedToDouble(m.a), FixedToDouble(m.b), FixedToDouble(m.c),
          FixedToDouble(m.d), FixedToDouble(m.h), FixedToDouble(m.v)};
}

// `first`, then `then`.
Affine Then(const Affine& first, const Affine& then) {
  return {
      first.a * then.a + first.b * then.c,          first.a * then.b + first.b * then.d,
      first.c * then.a + first.d * then.c,          first.c * then.b + first.d * then.d,
      first.e * then.a + first.f * then.c + then.e, first.e * then.b + first.f * then.d + then.f};
}

struct Point {
  double x = 0, y = 0;
};

Point Apply(const Affine& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

bool Inverse(const Affine& m, Affine& out) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  out = {m.d / det,
         -m.b / det,
         -m.c / det,
         m.a / det,
         (m.c * m.f - m.d * m.e) / det,
         (m.b * m.e - m.a * m.f) / det};
  return true;
}

// An axis-aligned box; empty when it holds no point.
struct Box {
  double l = -std::numeric_limits<double>::infinity();
  double b = -std::numeric_limits<double>::infinity();
  double r = std::numeric_limits<double>::infinity();
  double t = std::numeric_limits<double>::infinity();

  static Box Nothing() { return {0, 0, -1, -1}; }
  bool Empty() const { return !(l <= r && b <= t); }
  Box Meet(const Box& o) const {
    return {std::max(l, o.l), std::max(b, o.b), std::min(r, o.r), std::min(t, o.t)};
  }
};

// The box around the corners of `rect` mapped by `m`.
Box MappedBox(double l, double b, double r, double t, const Affine& m) {
  const Point corners[4] = {Apply(m, l, b), Apply(m, r, b), Apply(m, r, t), Apply(m, l, t)};
  Box out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.l = std::min(out.l, p.x);
    out.r = std::max(out.r, p.x);
    out.b = std::min(out.b, p.y);
    out.t = std::max(out.t, p.y);
  }
  return out;
}

Box MappedBox(const ASFixedRect& rect, const Affine& m) {
  return MappedBox(FixedToDouble(std::min(rect.left, rect.right)),
                   FixedToDouble(std::min(rect.bottom, rect.top)),
                   FixedToDouble(std::max(rect.left, rect.right)),
                   FixedToDouble(std::max(rect.bottom, rect.top)), m);
}

// Whether the parallelogram `quad` (corners in order) and the box share more than an edge:
// separating axes, the box's two and the parallelogram's two normals.
bool Overlap(const Point (&quad)[4], const Box& box) {
  if (box.Empty()) return false;
  const Point corners[4] = {{box.l, box.b}, {box.r, box.b}, {box.r, box.t}, {box.l, box.t}};
  const auto separated = [&](double nx, double ny) {
    double qlo = std::numeric_limits<double>::infinity(), qhi = -qlo, blo = qlo, bhi = -qlo;
    for (const Point& p : quad) {
      const double s = nx * p.x + ny * p.y;
      qlo = std::min(qlo, s);
      qhi = std::max(qhi, s);
    }
    for (const Point& p : corners) {
      const double s = nx * p.x + ny * p.y;
      blo = std::min(blo, s);
      bhi = std::max(bhi, s);
    }
    const double eps = 1e-6 * (std::fabs(nx) + std::fabs(ny));
    return !(qlo < bhi - eps && blo < qhi - eps);
  };
  if (separated(1, 0) || separated(0, 1)) return false;
  for (int k = 0; k < 2; ++k) {
    const double ex = quad[k + 1].x - quad[k].x, ey = quad[k + 1].y - quad[k].y;
    if ((ex != 0 || ey != 0) && separated(-ey, ex)) return false;
  }
  return true;
}

// ---- The images and what was filled in them ----

ObjectId IdOfObject(CosObj obj) {
  return {static_cast<ASInt32>(CosObjGetID(obj)), static_cast<ASInt32>(CosObjGetGeneration(obj))};
}

// What one area filled, as a box in the image's unit square (v up), grown by two pixels.
struct Region {
  Box unit;
  size_t record;  // the index of the copy that filled it
};

// An original and what the pages draw of it: the copies, what each holds filled, the
// pages that redacted it and those that draw it unredacted where it shows.
struct ImageFamily {
  CosObj original{};
  std::vector<size_t> records;
  std::vector<Region> regions;
  // Each drawn version (the original, the copies) and which regions it holds filled.
  std::map<ObjectId, std::vector<bool>> filled;
  CosObj whole{};  // the version that holds every region filled, once there is one
  std::set<int> redactedOn;
  std::set<int> shownOn;

  bool Lacks(const ObjectId& version) const {
    const auto found = filled.find(version);
    if (found == filled.end()) return false;
    return std::find(found->second.begin(), found->second.end(), false) != found->second.end();
  }
};

// The unit-square box of an area filled through `matrix`, grown by `padX` and `padY` and
// held in the square; empty when the area lies outside it.
Box UnitRegion(const CImageFill& fill, double padX, double padY) {
  Affine inverse;
  if (!Inverse(AffineOf(fill.second), inverse)) return Box::Nothing();
  Box box = MappedBox(fill.first, inverse);
  box = {box.l - padX, box.b - padY, box.r + padX, box.t + padY};
  return box.Meet({0, 0, 1, 1});
}

bool Inside(const Box& inner, const Box& outer, double slack) {
  return inner.l >= outer.l - slack && inner.r <= outer.r + slack && inner.b >= outer.b - slack &&
         inner.t <= outer.t + slack;
}

std::vector<ImageFamily> Families(const std::vector<CRedactedImageCopy>& copies) {
  std::vector<ImageFamily> families;
  std::map<ObjectId, size_t> byOriginal;
  for (size_t k = 0; k < copies.size(); ++k) {
    const CRedactedImageCopy& copy = copies[k];
    const auto [at, added] = byOriginal.emplace(IdOfObject(copy.Original), families.size());
    if (added) {
      families.emplace_back();
      families.back().original = copy.Original;
    }
    ImageFamily& family = families[at->second];
    family.records.push_back(k);
    family.redactedOn.insert(copy.Page);
    for (const CImageFill& fill : copy.Fills) {
      const Box unit = UnitRegion(fill, 2 * copy.PixelWidth, 2 * copy.PixelHeight);
      if (!unit.Empty()) family.regions.push_back({unit, k});
    }
  }
  for (ImageFamily& family : families) {
    const size_t n = family.regions.size();
    family.filled[IdOfObject(family.original)] = std::vector<bool>(n, false);
    for (size_t k : family.records) {
      // A copy holds what its own areas filled, and what another copy's did inside that.
      const CRedactedImageCopy& copy = copies[k];
      std::vector<bool> holds(n, false);
      for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n && !holds[i]; ++j)
          holds[i] = family.regions[j].record == k &&
                     Inside(family.regions[i].unit, family.regions[j].unit,
                            std::max(copy.PixelWidth, copy.PixelHeight));
      if (std::find(holds.begin(), holds.end(), false) == holds.end() &&
          CosObjGetType(family.whole) == CosNull)
        family.whole = copy.Copy;
      family.filled[IdOfObject(copy.Copy)] = std::move(holds);
    }
  }
  return families;
}

CString PageList(const std::set<int>& pages) {
  CString out = pages.size() == 1 ? "page " : "pages ";
  size_t k = 0;
  for (int page : pages) {
    if (k > 0) out += k + 1 == pages.size() ? " and " : ", ";
    out += std::to_string(page + 1);
    ++k;
  }
  return out;
}

// ---- One page ----

// Why a page keeps a drawing of an image that lacks what was redacted in it.
enum class KeptBecause { kShown, kPattern, kAppearance };

struct PageScan {
  CRedactingSettings& settings;
  std::vector<ImageFamily>& families;
  const std::vector<CRedactedImageCopy>& copies;
  std::map<ObjectId, size_t> familyOf;  // each version with what it lacks
  int page = 0;
  bool changed = false;
  std::set<size_t> swapped;            // the families this page now draws whole somewhere
  std::map<size_t, KeptBecause> kept;  // the families it keeps unredacted somewhere, and why

  // The ids of the versions of `family` that lack something.
  std::set<ObjectId> Lacking(size_t family) const {
    std::set<ObjectId> ids;
    for (const auto& [id, at] : familyOf)
      if (at == family) ids.insert(id);
    return ids;
  }
};

// The box in page space that the element's clip lets through (all of it when it has none).
Box ClipBox(PDEElement element, const Affine& toPage) {
  PDEClip clip = PDEElementGetClip(element);
  if (clip == nullptr) return {};
  struct Steps {
    const Affine* toPage;
    Box box;
  } steps{&toPage, {}};
  PDEClipFlattenedEnumElems(
      clip,
      [](PDEElement step, void* data) -> ASBool {
        auto& s = *static_cast<Steps*>(data);
        const int type = PDEObjectGetType(step);
        // A clip of no glyphs or of no path lets nothing through.
        if ((type == kPDEText && PDETextGetNumChars(step) == 0) ||
            (type == kPDEPath && PDEPathGetData(step, nullptr, 0) == 0)) {
          s.box = Box::Nothing();
          return false;
        }
        ASFixedRect box{};
        PDEElementGetBBox(step, &box);
        s.box = s.box.Meet(MappedBox(box, *s.toPage));
        return true;
      },
      &steps);
  return steps.box;
}

// Where the form's box (its /BBox through its matrix) lies on the page; all of it when the
// form has no box of four numbers.
Box FormBox(PDEElement form, const Affine& toPage) {
  const CosObj stream = PDEFormGetCosObj(form);
  if (CosObjGetType(stream) != CosStream) return {};
  const CosObj bbox = CosDictGet(CosStreamDict(stream), Atom("BBox"));
  if (CosObjGetType(bbox) != CosArray || CosArrayLength(bbox) != 4) return {};
  for (ASTArraySize i = 0; i < 4; ++i) {
    const CosType type = CosObjGetType(CosArrayGet(bbox, i));
    if (type != CosInteger && type != CosFixed && type != CosReal) return {};
  }
  ASFixedRect box{};
  PDEElementGetBBox(form, &box);
  return MappedBox(box, toPage);
}

CString RedactedOn(const ImageFamily& family) { return PageList(family.redactedOn); }

// The drawing of a version at `index` of `content`: replaced by the whole copy where it
// shows nothing it lacks, else noted as kept.
void ScanImage(PageScan& scan, PDEContent content, ASInt32 index, PDEElement image,
               const Affine& toPage, const Box& visible) {
  if (!PDEImageIsCosObj(image)) return;
  const ObjectId id = IdOfObject(PDEImageGetCosObj(image));
  const auto found = scan.familyOf.find(id);
  if (found == scan.familyOf.end()) return;
  const size_t at = found->second;
  ImageFamily& family = scan.families[at];
  const std::vector<bool>& filled = family.filled.at(id);
  ASFixedMatrix own{};
  PDEElementGetMatrix(image, &own);
  const Affine placed = Then(AffineOf(own), toPage);
  const Box shown = visible.Meet(ClipBox(image, toPage));
  for (size_t i = 0; i < family.regions.size(); ++i) {
    if (filled[i]) continue;
    const Box& u = family.regions[i].unit;
    const Point quad[4] = {Apply(placed, u.l, u.b), Apply(placed, u.r, u.b),
                           Apply(placed, u.r, u.t), Apply(placed, u.l, u.t)};
    if (Overlap(quad, shown)) {
      scan.kept.emplace(at, KeptBecause::kShown);
      return;
    }
  }
  PDEOwner replacement;
  if (CosObjGetType(family.whole) == CosNull) {
    // Every area of every copy filled, from what this drawing draws.
    std::vector<CImageFill> fills;
    for (size_t k : family.records)
      fills.insert(fills.end(), scan.copies[k].Fills.begin(), scan.copies[k].Fills.end());
    replacement.reset(NewFilledImage(image, fills, static_cast<ASUns8>(scan.settings.ImageFill)));
    family.whole = PDEImageGetCosObj(replacement.get());
    family.filled[IdOfObject(family.whole)] = std::vector<bool>(family.regions.size(), true);
  } else {
    replacement.reset(PDEImageCreateWithCosObj(image, family.whole));
  }
  PDEContentAddElem(content, index, replacement.get());
  PDEContentRemoveElem(content, index);
  scan.changed = true;
  scan.swapped.insert(at);
}

// Text and paths that paint with a pattern whose cells draw a version: what the cells show
// of it can't be told.
void ScanPatterns(PageScan& scan, PDEElement element) {
  for (ASInt32 i = 0;; ++i) {
    const CosObj pattern = PDEElementGetPattern(element, i);
    if (CosObjGetType(pattern) == CosNull) break;
    if (CosObjGetType(pattern) != CosStream) continue;
    const CosObj resources = CosDictGet(CosStreamDict(pattern), Atom("Resources"));
    for (size_t at = 0; at < scan.families.size(); ++at) {
      std::set<ObjectId> seen;
      if (NamesAnyOf(resources, scan.Lacking(at), seen, 0))
        scan.kept.emplace(at, KeptBecause::kPattern);
    }
  }
}

void ScanContent(PageScan& scan, PDEContent content, const Affine& toPage, const Box& visible,
                 int depth) {
  if (content == nullptr) return;
  for (ASInt32 i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement element = PDEContentGetElem(content, i);
    if (element == nullptr) continue;
    switch (PDEObjectGetType(element)) {
      case kPDEImage:
        ScanImage(scan, content, i, element, toPage, visible);
        break;
      case kPDEForm: {
        if (depth >= kPDEMaxFormDepth) break;
        ASFixedMatrix own{};
        PDEElementGetMatrix(element, &own);
        const Box inside = visible.Meet(ClipBox(element, toPage)).Meet(FormBox(element, toPage));
        const PDEOwner inner(PDEFormGetContent(element));
        ScanContent(scan, inner.get(), Then(AffineOf(own), toPage), inside, depth + 1);
        break;
      }
      case kPDEContainer:
        ScanContent(scan, PDEContainerGetContent(element), toPage, visible, depth);
        break;
      case kPDEGroup:
        ScanContent(scan, PDEGroupGetContent(element), toPage, visible, depth);
        break;
      case kPDEText:
      case kPDEPath:
        ScanPatterns(scan, element);
        break;
      default:
        break;
    }
  }
}

// The page's resources, its own or those it inherits from the page tree.
CosObj PageResources(CosObj page) {
  std::set<ObjectId> seen;
  for (CosObj node = page; CosObjGetType(node) == CosDict && seen.size() < 256;
       node = CosDictGet(node, Atom("Parent"))) {
    if (CosObjIsIndirect(node) && !seen.insert(IdOfObject(node)).second) break;
    const CosObj resources = CosDictGet(node, Atom("Resources"));
    if (CosObjGetType(resources) == CosDict) return resources;
  }
  return CosObj{};
}

// Whether an appearance stream of one of the page's annotations names one of `ids`.
struct AppearanceLook {
  const std::set<ObjectId>* ids;
  std::set<ObjectId> seen;
  bool found = false;

  void Look(CosObj appearance) {
    if (!found && CosObjGetType(appearance) == CosStream)
      found = NamesAnyOf(CosDictGet(CosStreamDict(appearance), Atom("Resources")), *ids, seen, 0);
  }
};

bool AnnotationsName(CosObj page, const std::set<ObjectId>& ids) {
  const CosObj annots = CosDictGet(page, Atom("Annots"));
  if (CosObjGetType(annots) != CosArray || ids.empty()) return false;
  AppearanceLook look{&ids, {}};
  for (ASTArraySize k = 0, n = CosArrayLength(annots); k < n && !look.found; ++k) {
    const CosObj ap = CosDictGet(CosArrayGet(annots, k), Atom("AP"));
    if (CosObjGetType(ap) != CosDict) continue;
    for (const char* kind : {"N", "R", "D"}) {
      const CosObj entry = CosDictGet(ap, Atom(kind));
      look.Look(entry);
      // An appearance for each state.
      if (CosObjGetType(entry) == CosDict)
        CosObjEnum(
            entry,
            [](CosObj, CosObj value, void* data) -> ASBool {
              auto& l = *static_cast<AppearanceLook*>(data);
              l.Look(value);
              return !l.found;
            },
            &look);
    }
  }
  return look.found;
}

}  // namespace shared_images
}  // namespace

bool RedactOtherDrawingsOfImages(CRedactingSettings& settings, CAcrobatDoc& document,
                                 const std::vector<CRedactedImageCopy>& copies) {
  using namespace shared_images;
  if (copies.empty()) return true;
  std::vector<ImageFamily> families = Families(copies);
  bool result = true;
  const Affine identity;
  for (int i = 0, count = document.GetPageCount(); i < count; ++i) {
    PageScan scan{settings, families, copies, {}, i, false, {}, {}};
    // The versions that lack something some drawing could be given.
    std::set<ObjectId> lacking;
    for (size_t at = 0; at < families.size(); ++at)
      for (const auto& [id, filled] : families[at].filled)
        if (families[at].Lacks(id)) {
          scan.familyOf.emplace(id, at);
          lacking.insert(id);
        }
    if (lacking.empty()) break;
    CAcrobatPage page;
    try {
      if (!document.AcquirePage(page, i)) ASRaise(kASErrUnsupported);
      const CosObj dict = PDPageGetCosObj(page.HostPage);
      std::set<ObjectId> seen;
      if (!NamesAnyOf(PageResources(dict), lacking, seen, 0)) {
        if (AnnotationsName(dict, lacking))
          for (size_t at = 0; at < families.size(); ++at)
            if (AnnotationsName(dict, scan.Lacking(at)))
              scan.kept.emplace(at, KeptBecause::kAppearance);
      } else {
        if (!page.AcquireContent()) ASRaise(kASErrUnsupported);
        ASFixedRect crop{};
        page.GetCropBox(crop);
        ScanContent(scan, page.Content, identity, MappedBox(crop, identity), 0);
        for (size_t at = 0; at < families.size(); ++at)
          if (AnnotationsName(dict, scan.Lacking(at)))
            scan.kept.emplace(at, KeptBecause::kAppearance);
        if (scan.changed) {
          page.ContentChanged = true;
          page.CommitContent();
        } else {
          page.ReleaseContent();
        }
      }
    } catch (const HostError& e) {
      RethrowIfFatal(e);
      settings.LogFailure("Page " + std::to_string(i + 1) +
                          ": it may draw an image the redaction replaced elsewhere, and it "
                          "could not be given the redacted copy (" +
                          HostErrorText(e) + ").");
      result = false;
      continue;
    }
    const CString lead = "Page " + std::to_string(i + 1) + ": ";
    for (size_t at : scan.swapped)
      settings.LogLine(lead + "draws the redacted copy of an image redacted on " +
                       RedactedOn(families[at]) + " (nothing redacted in it shows here).");
    for (const auto& [at, why] : scan.kept) {
      families[at].shownOn.insert(i);
      const CString image = "an image redacted on " + RedactedOn(families[at]);
      settings.LogLine(
          lead +
          (why == KeptBecause::kShown ? "what was redacted of an image on " +
                                            RedactedOn(families[at]) + " shows here without a mark"
           : why == KeptBecause::kPattern
               ? "the cells of a pattern draw " + image + ", and what they show can't be told"
               : "an annotation's appearance draws " + image +
                     ", and what it shows can't be told") +
          "; the image stays as it is on this page.");
    }
  }
  for (const ImageFamily& family : families) {
    if (family.shownOn.empty()) continue;
    settings.LogWarning("what was redacted of an image on " + RedactedOn(family) +
                        " shows without a mark on " + PageList(family.shownOn) +
                        ": there it stays unredacted, and the file keeps it");
  }
  return result;
}
