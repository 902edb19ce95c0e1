// Drawing new content: path elements built from segments, marked-content containers, and
// the graphics state set on an element.
#include <cstring>
#include <vector>

#include "content/PDEImpl.h"
#include "content/PageContent.h"
#include "pdedit/PDEState.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using namespace qs::host::content;

[[noreturn]] void Bad(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

PDEPathRec& PathOf(PDEObject object, const char* call) {
  if (object == nullptr || object->type != kPDEPath) Bad(call, "not a path");
  return static_cast<PDEPathRec&>(*object);
}

PDEContainerRec& ContainerOf(PDEObject object, const char* call) {
  if (object == nullptr || object->type != kPDEContainer) Bad(call, "not a container");
  return static_cast<PDEContainerRec&>(*object);
}

// The number of fixed values that follow a segment's type in path data (two per point).
int ValuesOf(ASInt32 type) {
  switch (type) {
    case kPDEMoveTo:
    case kPDELineTo:
      return 2;
    case kPDECurveTo:
      return 6;
    case kPDECurveToV:
    case kPDECurveToY:
    case kPDERect:
      return 4;
    case kPDEClosePath:
      return 0;
    default:
      return -1;
  }
}

// A path must begin with a move-to or a rectangle: any other first segment has no current
// point to start from, and the content written from it would be invalid.
void CheckStart(const PathData& path, const char* call) {
  if (!path.empty() && path.front().op != PathSegment::MoveTo &&
      path.front().op != PathSegment::Rect)
    Bad(call, "a path must begin with a move-to or a rectangle");
}

// Whether `content` holds `target`, at any depth of containers and groups.
bool Holds(const PDEContentRec& content, const PDEObjectRec* target) {
  for (const PDEElementRec* e : content.elems) {
    if (e == target) return true;
    const PDEContentRec* inner = e->type == kPDEForm ? nullptr : HeldContent(*e);
    if (inner != nullptr && (inner == target || Holds(*inner, target))) return true;
  }
  return false;
}

}  // namespace

namespace impl {

using namespace qs::host::content;

// A new path element: no segments, painted with nothing ("n"), the default graphics state
// and the identity matrix.
PDEPath PDEPathCreate() {
  auto* path = new PDEPathRec;
  path->paint = "n";
  path->edited = true;
  return path;
}

// The paint operator as PDEPathGetPaintOp gives it: 1 stroke, 2 fill, 4 even-odd fill, and
// 8 when the path is closed before it is stroked (the value a read "s", "b" or "b*" gives).
void PDEPathSetPaintOp(PDEPath path, ASInt32 op) {
  PDEPathRec& p = PathOf(path, "PDEPathSetPaintOp");
  const char* paint = nullptr;
  switch (op) {
    case kPDEInvisible:
      paint = "n";
      break;
    case kPDEStroke:
      paint = "S";
      break;
    case kPDEFill:
      paint = "f";
      break;
    case kPDEStroke | kPDEFill:
      paint = "B";
      break;
    case kPDEEoFill:
      paint = "f*";
      break;
    case kPDEStroke | kPDEEoFill:
      paint = "B*";
      break;
    case 8 | kPDEStroke:
      paint = "s";
      break;
    case 8 | kPDEStroke | kPDEFill:
      paint = "b";
      break;
    case 8 | kPDEStroke | kPDEEoFill:
      paint = "b*";
      break;
    default:
      Bad("PDEPathSetPaintOp", "paint operator " + std::to_string(op) + " is not one of 0 to 5");
  }
  p.paint = paint;
  p.edited = true;
}

// Replaces the path's segments with packed path data (PDEPathGetData's form): each segment
// its type, then its points as fixed pairs; `dataSize` in bytes. Damaged data (an unknown
// type, a segment cut short, a size that is no whole number of values) raises and leaves
// the path as it was.
void PDEPathSetData(PDEPath path, const ASFixed* data, ASInt32 dataSize) {
  PDEPathRec& p = PathOf(path, "PDEPathSetData");
  if (dataSize < 0 || dataSize % static_cast<ASInt32>(sizeof(ASFixed)) != 0)
    Bad("PDEPathSetData",
        "the data size " + std::to_string(dataSize) + " is not a whole number of values");
  if (data == nullptr && dataSize > 0) Bad("PDEPathSetData", "no data");
  const size_t count = static_cast<size_t>(dataSize) / sizeof(ASFixed);
  PathData segments;
  for (size_t i = 0; i < count;) {
    const ASInt32 type = data[i++];
    const int n = ValuesOf(type);
    if (n < 0) Bad("PDEPathSetData", "unknown segment type " + std::to_string(type));
    if (count - i < static_cast<size_t>(n)) Bad("PDEPathSetData", "the last segment is cut short");
    PathSegment s;
    s.op = static_cast<PathSegment::Op>(type);
    for (int k = 0; k < n; ++k) s.p[k] = FromFixed(data[i++]);
    segments.push_back(s);
  }
  CheckStart(segments, "PDEPathSetData");
  p.path = std::move(segments);
  p.edited = true;
}

// Appends one segment; the coordinates its type does not use are ignored.
void PDEPathAddSegment(PDEPath path, ASInt32 segType, ASFixed x1, ASFixed y1, ASFixed x2,
                       ASFixed y2, ASFixed x3, ASFixed y3) {
  PDEPathRec& p = PathOf(path, "PDEPathAddSegment");
  const int n = ValuesOf(segType);
  if (n < 0) Bad("PDEPathAddSegment", "unknown segment type " + std::to_string(segType));
  const ASFixed values[6] = {x1, y1, x2, y2, x3, y3};
  PathSegment s;
  s.op = static_cast<PathSegment::Op>(segType);
  for (int k = 0; k < n; ++k) s.p[k] = FromFixed(values[k]);
  if (p.path.empty()) CheckStart(PathData{s}, "PDEPathAddSegment");
  p.path.push_back(s);
  p.edited = true;
}

// Sets what the record holds on an element that draws with a graphics state: paths,
// images, forms, shadings and other XObjects, and every run of a text. Nothing changes
// when the record is refused.
void PDEElementSetGState(PDEElement element, const PDEGraphicState* state, ASUns32 stateSize) {
  static const char* const call = "PDEElementSetGState";
  PDEElementRec& e = ElementOf(element, call);
  switch (e.type) {
    case kPDEPath:
    case kPDEImage:
    case kPDEForm:
    case kPDEShading:
    case kPDEXObject:
    case kPDEText:
      break;
    default:
      Bad(call, "the element has no graphics state of its own");
  }
  // Applied to a copy first: a record refused half-way leaves the element as it was (the
  // runs then take the same record, which cannot fail any more).
  GraphicsState gs = e.gs;
  ApplyGStateRecord(state, stateSize, gs, call);
  if (e.type == kPDEText)
    for (PDETextRec::Run& run : static_cast<PDETextRec&>(e).runs)
      ApplyGStateRecord(state, stateSize, run.gs.Write(), call);
  e.gs = gs;
  e.edited = true;
}

// A marked-content container with an empty content. With a property dictionary it is
// written "BDC" with the dictionary inline (isInline) or named in the /Properties
// resources; without one, "BMC".
PDEContainer PDEContainerCreate(ASAtom tag, const CosObj* dict, ASBool isInline) {
  static const char* const call = "PDEContainerCreate";
  if (tag == ASAtomNull) Bad(call, "no tag");
  const std::string name = ASAtomGetString(tag);
  if (name.empty()) Bad(call, "an empty tag");
  QPDFObjectHandle properties = QPDFObjectHandle::newNull();
  CosDocRec* doc = nullptr;
  if (dict != nullptr && *dict != CosObj{0, 0}) {
    properties = cos::Expect(*dict, CosDict, call);
    doc = &cos::DocOf(*dict, call);
  }
  auto* container = new PDEContainerRec;
  // The tag as a content stream writes it (a character outside the regular ones escaped).
  container->marked.tag = QPDFObjectHandle::newName("/" + name).unparse();
  if (properties.isDictionary()) {
    container->marked.op = "BDC";
    if (isInline) {
      container->marked.inlineProperties = properties;
    } else {
      container->marked.properties = Resource{"/MC0", properties};
    }
    container->doc = DocContent::Of(*doc);
  } else {
    container->marked.op = "BMC";
  }
  container->content = MakeRef<PDEContentRec>();
  container->edited = true;
  return container;
}

// The container takes a reference to `content` and gives back its reference to the old
// one. A content that holds the container itself is refused: it would draw itself forever.
void PDEContainerSetContent(PDEContainer container, PDEContent content) {
  static const char* const call = "PDEContainerSetContent";
  PDEContainerRec& c = ContainerOf(container, call);
  PDEContentRec& inner = ContentOf(content, call);
  if (Holds(inner, &c)) Bad(call, "the content holds the container itself");
  c.content = Ref<PDEContentRec>::Share(&inner);
  c.edited = true;
}

// The container's property dictionary becomes `dict`: written inline, or as a /Properties
// resource when not `isInline`; none (a null dictionary) makes it a BMC. The old dictionary
// (shared with other content, when it is a resource) stays as it was.
void PDEContainerSetDict(PDEContainer container, const CosObj* dict, ASBool isInline) {
  static const char* const call = "PDEContainerSetDict";
  PDEContainerRec& c = ContainerOf(container, call);
  if (dict == nullptr || *dict == CosObj{0, 0}) {
    c.marked.op = "BMC";
    c.marked.inlineProperties = QPDFObjectHandle::newNull();
    c.marked.properties = Resource{};
  } else {
    QPDFObjectHandle properties = cos::Expect(*dict, CosDict, call);
    CosDocRec& doc = cos::DocOf(*dict, call);
    c.marked.op = "BDC";
    if (isInline) {
      c.marked.inlineProperties = properties;
      c.marked.properties = Resource{};
    } else {
      c.marked.inlineProperties = QPDFObjectHandle::newNull();
      c.marked.properties = Resource{"/MC0", properties};
    }
    if (c.doc.expired()) c.doc = DocContent::Of(doc);
  }
  c.edited = true;
}

}  // namespace impl
}  // namespace qs::host
