// The element tree's objects: references, copies, boxes and matrices.
#include "content/PDEImpl.h"

#include <cmath>

#include "content/TextLayout.h"
#include "runtime/HostImpl.h"

namespace qs::host::content {

namespace {

// Never returns, so the checks below can call it and fall through to a cast without a return of
// their own.
[[noreturn]] void Wrong(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

// The tags that ElementOf accepts before it casts to PDEElementRec. A new element type has to be
// listed here, or calls taking an element will refuse it.
bool IsElementType(PDEType type) {
  switch (type) {
    case kPDEText:
    case kPDEPath:
    case kPDEImage:
    case kPDEForm:
    case kPDEXObject:
    case kPDEPlace:
    case kPDEContainer:
    case kPDEShading:
    case kPDEUnknown:
    case kPDEGroup:
      return true;
    default:
      return false;
  }
}

// Calls ElementBox for each element, which calls back here for containers and groups, so nested
// content is measured to its full depth. Null content gives a default Rect.
Rect ContentBox(PDEContentRec* content) {
  Rect box;
  if (content == nullptr) return box;
  for (PDEElementRec* e : content->elems) box.Add(ElementBox(*e));
  return box;
}

}  // namespace

// The static_cast checks nothing at run time, so the null and type tests must come first.
PDEContentRec& ContentOf(PDEObject object, const char* call) {
  if (object == nullptr) Wrong(call, "no content");
  if (object->type != kPDEContent) Wrong(call, "not a content object");
  return static_cast<PDEContentRec&>(*object);
}

PDEElementRec& ElementOf(PDEObject object, const char* call) {
  if (object == nullptr) Wrong(call, "no element");
  if (!IsElementType(object->type)) Wrong(call, "not a content element");
  return static_cast<PDEElementRec&>(*object);
}

PDETextRec& TextOf(PDEObject object, const char* call) {
  if (object == nullptr) Wrong(call, "no text element");
  if (object->type != kPDEText) Wrong(call, "not a text element");
  return static_cast<PDETextRec&>(*object);
}

// Gives a plain pointer that adds no reference. Null means either a type that holds no content or
// a holder whose content is null.
PDEContentRec* HeldContent(const PDEElementRec& element) {
  switch (element.type) {
    case kPDEForm:
      return static_cast<const PDEFormRec&>(element).content;
    case kPDEContainer:
      return static_cast<const PDEContainerRec&>(element).content;
    case kPDEGroup:
      return static_cast<const PDEGroupRec&>(element).content;
    default:
      return nullptr;
  }
}

Rect GlyphBox(const PDETextRec::Run& run, const PDETextRec::Glyph& glyph) {
  // The offset is applied before the run's text matrix, so it is measured in text space and scales
  // and turns with the run.
  const Point offset = run.Offset(glyph);
  return LayoutGlyph(run.gs->text, *glyph.ch, Matrix::Translate(offset.x, offset.y).Then(run.Tm()),
                     run.gs->ctm)
      .box;
}

Rect RunBox(const PDETextRec& text, const PDETextRec::Run& run) {
  Rect box;
  for (const PDETextRec::Glyph& g : text.Glyphs(run)) box.Add(GlyphBox(run, g));
  return box;
}

// One counter for the whole process, returned by reference so that callers can change it as well
// as read it.
std::uint64_t& TextRunSteps() {
  static std::uint64_t steps = 0;
  return steps;
}

// Turns an index over the whole text into a run and a position in it: with runs of 3 and 5 glyphs,
// index 4 is glyph 1 of run 1. The result points into the text, so it must not outlive a change to
// its runs.
PlacedChar CharAt(PDETextRec& text, ASInt32 index, const char* call) {
  size_t r = 0, k = 0;
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (index < 0 || !text.runs.Find(static_cast<size_t>(index), r, k))
    Wrong(call, "character index " + std::to_string(index) + " out of range");
  return PlacedChar{&text.runs[r], &text.Glyphs(text.runs[r])[k], static_cast<int>(r), k};
}

Rect ElementBox(PDEElementRec& element) {
  Rect box;
  switch (element.type) {
    case kPDEText:
      for (const auto& run : static_cast<PDETextRec&>(element).runs)
        box.Add(RunBox(static_cast<PDETextRec&>(element), run));
      return box;
    case kPDEPath: {
      auto& path = static_cast<PDEPathRec&>(element);
      Rect local;
      for (const PathSegment& s : path.path) {
        switch (s.op) {
          case PathSegment::MoveTo:
          case PathSegment::LineTo:
            local.Add(Point{s.p[0], s.p[1]});
            break;
          case PathSegment::CurveTo:
            // Control points count too. A curve stays within the hull of its points, so the box
            // holds it but may be larger.
            for (int i = 0; i < 6; i += 2) local.Add(Point{s.p[i], s.p[i + 1]});
            break;
          case PathSegment::CurveToV:
          case PathSegment::CurveToY:
            // These forms store two points. The third is the current point, added by the segment
            // before, or the end point itself.
            for (int i = 0; i < 4; i += 2) local.Add(Point{s.p[i], s.p[i + 1]});
            break;
          case PathSegment::Rect:
            local.Add(Point{s.p[0], s.p[1]});
            local.Add(Point{s.p[0] + s.p[2], s.p[1] + s.p[3]});
            break;
          case PathSegment::Close:
            break;
        }
      }
      // A stroke reaches half the line width beyond the path.
      const std::string& p = path.paint;
      if (local.valid && (p == "S" || p == "s" || p == "B" || p == "B*" || p == "b" || p == "b*")) {
        // Widened before the matrix is applied, since line width is in user space: width 4 adds 2
        // on each side, which a matrix scaling by 3 makes 6.
        const double half = std::fabs(path.gs->lineWidth) / 2;
        local =
            Rect::Of(local.left - half, local.bottom - half, local.right + half, local.top + half);
      }
      return path.gs->ctm.Apply(local);
    }
    case kPDEImage:
      // An image is painted on the unit square, so the matrix alone places it: scaling by 200 and
      // 100 and moving by 50, 60 gives 50, 60 to 250, 160.
      return element.gs->ctm.Apply(Rect::Of(0, 0, 1, 1));
    case kPDEForm: {
      auto& form = static_cast<PDEFormRec&>(element);
      QPDFObjectHandle stream = form.xobject.object;
      QPDFObjectHandle bbox =
          stream.isStream() ? stream.getDict().getKey("/BBox") : QPDFObjectHandle::newNull();
      // A form without a four-item /BBox has an empty box; its content is not measured instead.
      if (!bbox.isArray() || bbox.getArrayNItems() != 4) return box;
      double v[4];
      for (int i = 0; i < 4; ++i)
        v[i] = bbox.getArrayItem(i).isNumber() ? bbox.getArrayItem(i).getNumericValue() : 0;
      // Form space goes through the form's own matrix first, then the graphics state's, the same
      // product ElementMatrix returns.
      return form.formMatrix.Then(form.gs->ctm).Apply(Rect::Of(v[0], v[1], v[2], v[3]));
    }
    case kPDEContainer:
      return ContentBox(static_cast<PDEContainerRec&>(element).content);
    case kPDEGroup:
      return ContentBox(static_cast<PDEGroupRec&>(element).content);
    case kPDEShading: {
      // A shading fills the clip: its box is the clip's (the last path step), else none.
      for (auto node = element.gs->clip; node; node = node->parent) {
        // Steps without a path are passed over. The first path found ends the walk, so earlier
        // steps do not narrow the box.
        if (!node->path) continue;
        Rect local;
        for (const PathSegment& s : *node->path) {
          if (s.op == PathSegment::Rect) {
            local.Add(Point{s.p[0], s.p[1]});
            local.Add(Point{s.p[0] + s.p[2], s.p[1] + s.p[3]});
          } else if (s.op != PathSegment::Close) {
            local.Add(Point{s.p[0], s.p[1]});
          }
        }
        // Uses the matrix stored with the clip step, which can differ from the shading's own.
        return node->ctm.Apply(local);
      }
      return box;
    }
    default:
      return box;
  }
}

Matrix ElementMatrix(PDEElementRec& element) {
  switch (element.type) {
    case kPDEText:
    case kPDEContainer:
    case kPDEGroup:
    case kPDEPlace:
      return Matrix{};
    case kPDEForm: {
      auto& form = static_cast<PDEFormRec&>(element);
      return form.formMatrix.Then(form.gs->ctm);
    }
    default:
      return element.gs->ctm;
  }
}

void SetElementMatrix(PDEElementRec& element, const Matrix& m) {
  switch (element.type) {
    case kPDEText: {
      // The text's matrix is the identity: setting one moves every run by it.
      auto& text = static_cast<PDETextRec&>(element);
      // The new matrix is applied after the old one, so calls add up: moving by 10 twice moves the
      // text by 20.
      for (auto& run : text.runs) run.gs.Write().ctm = run.gs->ctm.Then(m);
      text.gs.Write().ctm = text.gs->ctm.Then(m);
      text.edited = true;
      return;
    }
    // Ignored without an error: these types report the identity, and the elements they hold are
    // not moved.
    case kPDEContainer:
    case kPDEGroup:
    case kPDEPlace:
      return;
    case kPDEForm: {
      auto& form = static_cast<PDEFormRec&>(element);
      // Tested before anything is written, so a failed call leaves the form as it was.
      if (!form.formMatrix.Invertible())
        Raise(kASErrBadParameter, "PDEElementSetMatrix: the form's own matrix cannot be inverted");
      // Solves for the state matrix that makes ElementMatrix return m: if the form's matrix scales
      // by 2 and m by 6, the state's becomes a scale by 3.
      form.gs.Write().ctm = form.formMatrix.Inverse().Then(m);
      return;
    }
    default:
      element.gs.Write().ctm = m;
  }
}

}  // namespace qs::host::content

PDEContentRec::PDEContentRec(const PDEContentRec& other)
    : PDEObjectRec(other),
      resources(other.resources),
      forms(other.forms),
      cut(other.cut),
      tooDeep(other.tooDeep),
      changed(other.changed) {
  // Elements are cloned in order, so the two lists hold separate element records.
  elems.reserve(other.elems.size());
  for (PDEElementRec* e : other.elems)
    elems.push_back(qs::host::content::Ref<PDEElementRec>::Adopt(e->Clone()));
}
