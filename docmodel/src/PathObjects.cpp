// Path shapes, the builders of path elements and the reading of path data.
#include <docmodel/PathObjects.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>

namespace {

constexpr ASFixed kFixedOne = 0x10000;
constexpr ASUns32 kPathStateFlags = 1000;  // the flags every path state carries
constexpr ASUns32 kDashFlags = 0x110;
constexpr ASUns32 kExtGStateFlag = 0x800;
constexpr double kOpaque = 0.9999;

// A graphic state whose colour spaces and ExtGState go back to the host on every path.
class PathState {
 public:
  PathState(ASInt32 lineWidth, const CColorValue& stroke, const CColorValue& fill) {
    InitPathGraphicState(state, PointsToFixed(lineWidth), stroke, fill);
  }
  ~PathState() { ReleasePathGraphicState(state); }
  PathState(const PathState&) = delete;
  PathState& operator=(const PathState&) = delete;

  // An ExtGState with both opacities, when the opacity is below opaque and a document is
  // given.
  void SetOpacity(CosDoc doc, double opacity) {
    // Written as a negation so that a NaN is also treated as opaque. Without a document there is
    // nowhere to create the ExtGState.
    if (!(opacity < kOpaque) || doc == nullptr) return;
    PDEExtGState ext = PDEExtGStateNew(doc);
    // Stored before the opacities are set: if one of those calls raises, the destructor finds the
    // object and releases it.
    state.extGState = ext;
    const ASFixed value = ASFloatToFixed(opacity);
    PDEExtGStateSetOpacityFill(ext, value);
    PDEExtGStateSetOpacityStroke(ext, value);
    state.wasSetFlags += kExtGStateFlag;
  }

  PDEGraphicState state{};
};

// The host call takes three points for any segment type; those a type does not use are passed as
// zero.
void AddSegment(PDEPath path, ASInt32 type, const ASFixedPoint& a, const ASFixedPoint& b = {0, 0},
                const ASFixedPoint& c = {0, 0}) {
  PDEPathAddSegment(path, type, a.h, a.v, b.h, b.v, c.h, c.v);
}

bool SamePoint(const ASFixedPoint& a, const ASFixedPoint& b) { return a.h == b.h && a.v == b.v; }

// Adds a new element after the last element of the content and releases it; nothing for
// no element.
bool AddAndRelease(PDEContent content, PDEPath path) {
  // The content holds its own reference to an added element, so this one can go. The owner also
  // releases the element when adding it raises.
  PDEOwner owner(path);
  if (path != nullptr) PDEContentAddElem(content, kPDEAfterLast, path);
  return true;
}

}  // namespace

// ---- Shapes ----

CPathObject::CPathObject() = default;
CPathObject::~CPathObject() = default;

bool CPathObject::Draw(PDEContent /*content*/) { return false; }

// Takes 16.16 fixed values, where the overload below takes points. Whole-number arguments choose
// this one, so 10 means 10/65536 of a point and 10.0 means ten points.
CPathLine::CPathLine(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2)
    : X1(x1), X2(x2), Y1(y1), Y2(y2) {}

CPathLine::CPathLine(double x1, double y1, double x2, double y2)
    : X1(ASFloatToFixed(x1)),
      X2(ASFloatToFixed(x2)),
      Y1(ASFloatToFixed(y1)),
      Y2(ASFloatToFixed(y2)) {}

bool CPathLine::Draw(PDEContent content) {
  return AddAndRelease(content,
                       CreateLinePathElement(X1, Y1, X2, Y2, LineWidth, StrokeColor, FillColor));
}

CPathRectangle::CPathRectangle() = default;

CPathRectangle::CPathRectangle(ASFixed x, ASFixed y, ASFixed width, ASFixed height)
    : X(x), Y(y), Width(width), Height(height) {}

bool CPathRectangle::Draw(PDEContent content) {
  return AddAndRelease(content, CreateRectPathElement(X, Y, Width, Height, LineWidth, Stroke, Fill,
                                                      StrokeColor, FillColor));
}

// Without points the builder returns no element; nothing is added and the result is still true.
bool CPathPolyline::Draw(PDEContent content) {
  return AddAndRelease(content, CreateDashedPolylinePathElement(
                                    Points.data(), static_cast<int>(Points.size()), LineWidth,
                                    StrokeColor, FillColor, Doc, Opacity, DashPattern, DashPhase));
}

bool CPathPolyCurve::Draw(PDEContent content) {
  return AddAndRelease(
      content, CreatePolyCurvePathElement(Points.data(), static_cast<int>(Points.size()), LineWidth,
                                          StrokeColor, FillColor, Doc, Opacity));
}

CPathContainer::CPathContainer() = default;

CPathContainer::~CPathContainer() { RemoveAll(); }

// The container owns the shape. The returned pointer is for further settings only and is valid
// until RemoveAll or the end of the container.
CPathObject* CPathContainer::Add(std::unique_ptr<CPathObject> shape) {
  Children.push_back(std::move(shape));
  return Children.back().get();
}

void CPathContainer::RemoveAll() { Children.clear(); }

// Filled and not stroked, because a stroke would spread half its width beyond the given edges.
void CPathContainer::AddModuleRect(ASFixed x, ASFixed y, ASFixed width, ASFixed height) {
  auto rect = std::make_unique<CPathRectangle>(x, y, width, height);
  rect->Fill = true;
  rect->Stroke = false;
  Add(std::move(rect));
}

// Draws the children into a content of their own and adds that to the page as one marked
// container. As a container is itself a shape, containers can be nested.
bool CPathContainer::Draw(PDEContent content) {
  CosObj dict{};
  const bool hasDict = Doc != nullptr;
  // The dictionary with the tag number needs a document to live in; without one the container
  // carries its name only.
  if (hasDict) {
    dict = CosNewDict(Doc, true, 1);
    CosDictPut(dict, ASAtomFromString("Tag"), CosNewInteger(Doc, false, TagNumber));
  }
  PDEOwner inner(PDEContentCreate());
  PDEOwner container(
      PDEContainerCreate(ASAtomFromString(TagName.c_str()), hasDict ? &dict : nullptr, true));
  for (const std::unique_ptr<CPathObject>& child : Children) child->Draw(inner.get());
  // The children are drawn before this line, so the container receives finished content before it
  // joins the page.
  PDEContainerSetContent(container.get(), inner.get());
  PDEContentAddElem(content, kPDEAfterLast, container.get());
  return true;
}

// The number of points stored with each segment type. ReadPathElements steps through the data by
// it, so a wrong count would make it read coordinates as types. Closing a path has none, and a
// rectangle has its corner and its size.
int CPathElement::GetPointCount(ASInt32 type) {
  switch (type) {
    case kPDEMoveTo:
    case kPDELineTo:
      return 1;
    case kPDECurveTo:
      return 3;
    case kPDECurveToV:
    case kPDECurveToY:
    case kPDERect:
      return 2;
    default:
      return 0;
  }
}

// ---- Graphic states ----

void InitPathGraphicState(PDEGraphicState& state, ASFixed lineWidth, const CColorValue& strokeColor,
                          const CColorValue& fillColor) {
  state = PDEGraphicState{};
  state.wasSetFlags = kPathStateFlags;
  // Made one after the other so that nothing is held when the second raises.
  PDEOwner fillSpace(fillColor.CreatePDEColorSpace());
  PDEOwner strokeSpace(strokeColor.CreatePDEColorSpace());
  // The state holds both references from here on (ReleasePathGraphicState gives them back).
  fillColor.FillPDEColorSpec(state.fillColorSpec, fillSpace.release());
  strokeColor.FillPDEColorSpec(state.strokeColorSpec, strokeSpace.release());
  state.lineWidth = lineWidth;
  // Twice the width, kept inside the fixed range.
  const std::int64_t miter =
      std::min<std::int64_t>(2 * static_cast<std::int64_t>(lineWidth), 0x7FFFFFFF);
  // A width of 3 points gives a limit of 6. A width of 0 gives 1, the least a miter limit may be.
  // The doubling is done in 64 bits, so a very large width is cut off instead of turning negative.
  state.miterLimit = static_cast<ASFixed>(std::max<std::int64_t>(miter, kFixedOne));
  state.flatness = kFixedOne;
  // 1 is the round cap and, on the next line, the round join.
  state.lineCap = 1;
  state.lineJoin = 1;
}

// Call it after InitPathGraphicState, which resets the whole state. Pattern and phase are in whole
// points; an empty pattern keeps the line solid and its caps round.
void SetGraphicStateDash(PDEGraphicState& state, const CDWordArray& dashPattern,
                         ASInt32 dashPhase) {
  if (dashPattern.empty()) return;
  state.dashPhase = PointsToFixed(dashPhase);
  ASInt32 count = 0;
  for (std::uint32_t value : dashPattern) {
    // The array in the state has a fixed size, so further entries are dropped instead of being
    // written past its end.
    if (count == kPDEMaxDashes) break;
    state.dash[count++] = PointsToFixed(static_cast<std::int32_t>(value));
  }
  state.dashCount = count;
  state.wasSetFlags += kDashFlags;
  // Round caps would reach into the gaps of the pattern by half the line width at each end; flat
  // ones keep the dashes at their given length.
  state.lineCap = 0;
}

// Clears each field after the release, so a second call on the same state does nothing.
void ReleasePathGraphicState(PDEGraphicState& state) {
  for (PDEObject* object :
       {&state.fillColorSpec.space, &state.strokeColorSpec.space, &state.extGState}) {
    if (*object != nullptr) PDERelease(*object);
    *object = nullptr;
  }
}

// ---- Builders ----

PDEPath CreateRectPathElement(ASFixed x, ASFixed y, ASFixed width, ASFixed height,
                              ASInt32 lineWidth, bool stroke, bool fill,
                              const CColorValue& strokeColor, const CColorValue& fillColor) {
  PDEOwner path(PDEPathCreate());
  PathState gs(lineWidth, strokeColor, fillColor);
  PDEPathSetPaintOp(path.get(), (stroke ? kPDEStroke : 0) | (fill ? kPDEFill : 0));
  // A rectangle segment takes its corner and then width and height, not the opposite corner.
  AddSegment(path.get(), kPDERect, {x, y}, {width, height});
  PDEElementSetGState(path.get(), &gs.state, sizeof(PDEGraphicState));
  return path.release();
}

PDEPath CreateLinePathElement(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, ASInt32 lineWidth,
                              const CColorValue& strokeColor, const CColorValue& fillColor) {
  return CreateDashedLinePathElement(x1, y1, x2, y2, lineWidth, strokeColor, fillColor,
                                     CDWordArray(), 0);
}

PDEPath CreateDashedLinePathElement(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2,
                                    ASInt32 lineWidth, const CColorValue& strokeColor,
                                    const CColorValue& fillColor, const CDWordArray& dashPattern,
                                    ASInt32 dashPhase) {
  PDEOwner path(PDEPathCreate());
  PathState gs(lineWidth, strokeColor, fillColor);
  SetGraphicStateDash(gs.state, dashPattern, dashPhase);
  PDEPathSetPaintOp(path.get(), kPDEStroke);
  AddSegment(path.get(), kPDEMoveTo, {x1, y1});
  AddSegment(path.get(), kPDELineTo, {x2, y2});
  PDEElementSetGState(path.get(), &gs.state, sizeof(PDEGraphicState));
  return path.release();
}

PDEPath CreateCurvePathElement(ASFixed x0, ASFixed y0, ASFixed x1, ASFixed y1, ASFixed x2,
                               ASFixed y2, ASFixed x3, ASFixed y3, ASInt32 lineWidth,
                               const CColorValue& strokeColor, const CColorValue& fillColor) {
  PDEOwner path(PDEPathCreate());
  PathState gs(lineWidth, strokeColor, fillColor);
  PDEPathSetPaintOp(path.get(), kPDEStroke);
  AddSegment(path.get(), kPDEMoveTo, {x0, y0});
  AddSegment(path.get(), kPDECurveTo, {x1, y1}, {x2, y2}, {x3, y3});
  PDEElementSetGState(path.get(), &gs.state, sizeof(PDEGraphicState));
  return path.release();
}

PDEPath CreatePolylinePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                  const CColorValue& strokeColor, const CColorValue& fillColor,
                                  CosDoc doc, double opacity) {
  return CreateDashedPolylinePathElement(points, count, lineWidth, strokeColor, fillColor, doc,
                                         opacity, CDWordArray(), 0);
}

PDEPath CreateDashedPolylinePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                        const CColorValue& strokeColor,
                                        const CColorValue& fillColor, CosDoc doc, double opacity,
                                        const CDWordArray& dashPattern, ASInt32 dashPhase) {
  if (count < 1 || points == nullptr) return nullptr;
  PDEOwner path(PDEPathCreate());
  PathState gs(lineWidth, strokeColor, fillColor);
  gs.SetOpacity(doc, opacity);
  SetGraphicStateDash(gs.state, dashPattern, dashPhase);
  PDEPathSetPaintOp(path.get(), kPDEStroke);
  AddSegment(path.get(), kPDEMoveTo, points[0]);
  if (count < 2) {
    // One point becomes a line of no length, which the round cap paints as a dot.
    AddSegment(path.get(), kPDELineTo, points[0]);
  } else {
    for (int i = 1; i < count; ++i) {
      // Drops a point equal to the one before it, which would only add a segment of no length.
      if (!SamePoint(points[i], points[i - 1])) AddSegment(path.get(), kPDELineTo, points[i]);
    }
  }
  PDEElementSetGState(path.get(), &gs.state, sizeof(PDEGraphicState));
  return path.release();
}

PDEPath CreatePolyCurvePathElement(const ASFixedPoint* points, int count, ASInt32 lineWidth,
                                   const CColorValue& strokeColor, const CColorValue& fillColor,
                                   CosDoc doc, double opacity) {
  if (count < 1 || points == nullptr) return nullptr;
  PDEOwner path(PDEPathCreate());
  PathState gs(lineWidth, strokeColor, fillColor);
  gs.SetOpacity(doc, opacity);
  PDEPathSetPaintOp(path.get(), kPDEStroke);
  if (count < 2) {
    AddSegment(path.get(), kPDEMoveTo, points[0]);
    AddSegment(path.get(), kPDELineTo, points[0]);
  } else {
    // Thins the points: one is kept only if it lies more than 1 point from the last kept one in x
    // or y. After (0,0), the point (0.5,0.8) is dropped and (1.5,0) is kept.
    std::vector<ASFixedPoint> kept{points[0]};
    for (int i = 1; i < count - 1; ++i) {
      const ASFixedPoint& last = kept.back();
      if (std::fabs(FixedToDouble(points[i].h) - FixedToDouble(last.h)) > 1.0 ||
          std::fabs(FixedToDouble(points[i].v) - FixedToDouble(last.v)) > 1.0)
        kept.push_back(points[i]);
    }
    // The last point goes in without the distance test, so the curve ends where it should. `kept`
    // therefore has at least two entries, which the indexes below rely on.
    kept.push_back(points[count - 1]);
    const size_t k = kept.size();
    AddSegment(path.get(), kPDEMoveTo, kept[0]);
    AddSegment(path.get(), kPDECurveToV, kept[0], kept[1]);
    // The condition keeps `i + 2` at or below `k - 1`, so no index leaves the list. With two kept
    // points the loop does not run, and the curve consists of its first and last segments.
    for (size_t i = 0; i + 1 < k - 1; i += 3)
      AddSegment(path.get(), kPDECurveTo, kept[i], kept[i + 1], kept[i + 2]);
    AddSegment(path.get(), kPDECurveToY, kept[k - 2], kept[k - 1]);
  }
  PDEElementSetGState(path.get(), &gs.state, sizeof(PDEGraphicState));
  return path.release();
}

// ---- Reading back ----

bool ReadPathElements(PDEPath path, std::vector<CPathElement>& out) {
  out.clear();
  // Without a buffer this only asks for the size in bytes; an empty path is a valid result with no
  // segments.
  const ASInt32 length = PDEPathGetData(path, nullptr, 0);
  if (length <= 0) return true;
  // Room for one more segment than the data holds, zeroed.
  std::vector<ASFixed> data(static_cast<size_t>(length) / sizeof(ASFixed) + 7, 0);
  PDEPathGetData(path, data.data(), length);
  ASFixedMatrix matrix{};
  PDEElementGetMatrix(path, &matrix);
  // The matrix without its translation, for sizes. With a scale of 2 and a shift of (5,5), a
  // rectangle at (10,20) sized (100,50) becomes (25,45) sized (200,100).
  ASFixedMatrix linear = matrix;
  linear.h = 0;
  linear.v = 0;

  const size_t values = static_cast<size_t>(length) / sizeof(ASFixed);
  size_t at = 0;
  while (at < values) {
    const ASInt32 type = data[at];
    // After an unknown type the length of the segment is not known, so reading stops. The segments
    // read so far are kept.
    if (type < kPDEMoveTo || type > kPDEClosePath) break;
    const int n = CPathElement::GetPointCount(type);
    if (at + 1 + 2 * static_cast<size_t>(n) > values) break;  // a segment cut short
    CPathElement segment;
    segment.Type = type;
    for (int p = 0; p < n; ++p) {
      const ASFixedPoint point{data[at + 1 + 2 * p], data[at + 2 + 2 * p]};
      // A rectangle's second pair is its width and height: a distance, not a position.
      const ASFixedMatrix& m = (type == kPDERect && p == 1) ? linear : matrix;
      ASFixedMatrixTransform(&segment.Points[p], &m, &point);
    }
    out.push_back(segment);
    // One value for the type and two for each point: 3 for a line, 5 for a rectangle, 7 for a full
    // curve.
    at += 1 + 2 * static_cast<size_t>(n);
  }
  return true;
}

// Gives the points after the path's matrix and the stroke colour. A rectangle contributes two
// entries, its corner and its size, so the second is not a position.
bool GetPathPointsAndColor(PDEPath path, std::vector<ASFixedPoint>& points, CColorValue& color) {
  points.clear();
  std::vector<CPathElement> segments;
  ReadPathElements(path, segments);
  for (const CPathElement& segment : segments) {
    for (int p = 0; p < CPathElement::GetPointCount(segment.Type); ++p)
      points.push_back(segment.Points[p]);
  }
  PDEGraphicState state{};
  PDEElementGetGState(path, &state, sizeof(PDEGraphicState));
  color.SetFromPDEColorSpec(state.strokeColorSpec);
  return !points.empty();
}

// ---- Page drawing ----

bool CAcrobatPage::FillBackground(const CColorValue& color) {
  if (HostPage == nullptr) return false;
  AcquireContent();
  ASFixedRect crop{};
  GetCropBox(crop);
  PDEOwner rect(CreateRectPathElement(crop.left, crop.bottom, crop.right - crop.left,
                                      crop.top - crop.bottom, 1, false, true, color, color));
  // Placed before the first element, so that all existing content is painted over it.
  PDEContentAddElem(Content, kPDEBeforeFirst, rect.get());
  CommitContent();
  return true;
}

bool CAcrobatPage::DrawPath(CPathObject& shape) {
  if (HostPage == nullptr) return false;
  AcquireContent();
  shape.Draw(Content);
  CommitContent();
  return true;
}

namespace {

// Sets up the shape, puts it in a tagged container and draws that. The settings come before the
// move, since `shape` is empty afterwards.
bool DrawInContainer(CAcrobatPage& page, const CString& name, ASInt32 tag,
                     std::unique_ptr<CPathObject> shape, const CColorValue& color, double lineWidth,
                     ASFixed opacity) {
  if (page.HostPage == nullptr) return false;
  CPathContainer container;
  container.TagName = name;
  container.TagNumber = tag;
  container.Doc = page.GetCosDoc();
  shape->Fill = true;
  shape->Stroke = true;
  // Rounds to whole points: 1.4 gives 1 and 1.5 gives 2, while anything below 0.5 gives 0, the
  // thinnest line a device can draw.
  shape->LineWidth = static_cast<ASInt32>(lineWidth + 0.5);
  shape->StrokeColor = color;
  shape->FillColor = color;
  shape->Opacity = FixedToDouble(opacity);
  // The builders make the opacity state only when a document is given; without this the opacity
  // would have no effect.
  shape->Doc = container.Doc;
  container.Add(std::move(shape));
  return page.DrawPath(container);
}

}  // namespace

bool CAcrobatPage::DrawPolyline(const CString& containerName, const CColorValue& color,
                                double lineWidth, const std::vector<ASFixedPoint>& points,
                                ASInt32 tag, ASFixed opacity) {
  return DrawDashedPolyline(containerName, color, lineWidth, points, tag, opacity, CDWordArray(),
                            0);
}

bool CAcrobatPage::DrawDashedPolyline(const CString& containerName, const CColorValue& color,
                                      double lineWidth, const std::vector<ASFixedPoint>& points,
                                      ASInt32 tag, ASFixed opacity, const CDWordArray& dashPattern,
                                      ASInt32 dashPhase) {
  // Holds a copy of the points and the pattern, so the caller's vectors are not referred to by the
  // shape.
  auto polyline = std::make_unique<CPathPolyline>();
  polyline->Points = points;
  polyline->DashPattern = dashPattern;
  polyline->DashPhase = dashPhase;
  return DrawInContainer(*this, containerName, tag, std::move(polyline), color, lineWidth, opacity);
}

bool CAcrobatPage::DrawPolyCurve(const CString& containerName, const CColorValue& color,
                                 double lineWidth, const std::vector<ASFixedPoint>& points,
                                 ASInt32 tag, ASFixed opacity) {
  auto curve = std::make_unique<CPathPolyCurve>();
  curve->Points = points;
  return DrawInContainer(*this, containerName, tag, std::move(curve), color, lineWidth, opacity);
}
