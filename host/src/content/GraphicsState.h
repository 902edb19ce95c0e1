#pragma once
// The graphics state of the content interpreter, with the text state that is part of it.
// Everything a drawing event needs to be drawn again is here: the writer emits an element
// from the state it carries.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "font/Font.h"
#include "runtime/ContentGeometry.h"

namespace qs::host::content {

// A named resource as the content used it: the name as written ("/F1") and the object it
// named in the resources in force there (null when the resources had no such entry).
struct Resource {
  std::string name;
  mutable QPDFObjectHandle object = QPDFObjectHandle::newNull();
  bool operator==(const Resource& r) const {
    return name == r.name && SameHandle(object, r.object);
  }
  // Two handles of one object (two nulls count as the same).
  static bool SameHandle(QPDFObjectHandle a, QPDFObjectHandle b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.isSameObjectAs(b);
  }
};

struct ColorState {
  // "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "/Pattern" or the name of a colour-space
  // resource; `device` true when it was set by g, rg or k (or their stroking forms).
  std::string space = "/DeviceGray";
  mutable QPDFObjectHandle spaceObject =
      QPDFObjectHandle::newNull();  // the resource's object for a named space
  bool device = true;
  std::vector<double> values{0.0};
  bool valuesSet = false;  // sc/scn (or g/rg/k) gave the values
  Resource pattern;        // the pattern named by scn, when any
  bool set = false;        // a colour operator set it (a form's content may inherit it otherwise)
  bool operator==(const ColorState& c) const {
    return space == c.space && Resource::SameHandle(spaceObject, c.spaceObject) &&
           device == c.device && values == c.values && valuesSet == c.valuesSet &&
           pattern == c.pattern && set == c.set;
  }
};

struct TextState {
  double charSpace = 0;  // Tc, unscaled text space units
  double wordSpace = 0;  // Tw
  double hscale = 1;     // Tz / 100
  double leading = 0;    // TL
  double size = 0;       // Tf's size
  double rise = 0;       // Ts
  int render = 0;        // Tr
  Resource font;         // Tf's font resource
  std::shared_ptr<const Font> fontObject;
};

// One path segment in the coordinates of the path's matrix: m (x y), l (x y),
// c (x1 y1 x2 y2 x3 y3), v (x2 y2 x3 y3), y (x1 y1 x3 y3), re (x y w h), h.
struct PathSegment {
  enum Op : int {
    MoveTo = 0,
    LineTo = 1,
    CurveTo = 2,
    CurveToV = 3,
    CurveToY = 4,
    Rect = 5,
    Close = 6
  };
  Op op = MoveTo;
  double p[6] = {};
  // How many of `p` the operator takes.
  int Operands() const {
    switch (op) {
      case CurveTo:
        return 6;
      case CurveToV:
      case CurveToY:
      case Rect:
        return 4;
      case Close:
        return 0;
      default:
        return 2;
    }
  }
};
using PathData = std::vector<PathSegment>;

// The characters of a text object whose render mode adds them to the clip.
struct TextClipRun;

// One step of the clipping path: a path (in the coordinates of `ctm`) or the glyphs of a
// text object. The clip of a state is the intersection along the parent chain.
struct ClipNode {
  ClipNode() = default;
  ClipNode(const ClipNode&) = default;
  ClipNode& operator=(const ClipNode&) = default;
  // The steps this one alone holds go with it one after another, not each inside the
  // release of the one after it: content may nest hundreds of thousands of clips (q ... W n,
  // nested), and releasing such a chain step inside step overflows the stack.
  ~ClipNode() {
    std::shared_ptr<const ClipNode> next = std::move(parent);
    while (next != nullptr && next.use_count() == 1) {
      // The last holder: its parent is taken before it goes, so it goes with none.
      std::shared_ptr<const ClipNode> after = std::move(next->parent);
      next = std::move(after);
    }
  }

  // Mutable so that a step going last can hand its parent on (see the destructor).
  mutable std::shared_ptr<const ClipNode> parent;
  std::shared_ptr<const PathData> path;
  bool evenOdd = false;
  Matrix ctm;
  std::shared_ptr<const std::vector<TextClipRun>> text;
};

// Which parameters an operator of the content set. A form's content inherits what it does
// not set from where it is drawn, so the writer writes what was set even where it equals
// the default.
enum StateParameter : unsigned {
  kSetLineWidth = 1u << 0,
  kSetLineCap = 1u << 1,
  kSetLineJoin = 1u << 2,
  kSetMiterLimit = 1u << 3,
  kSetDash = 1u << 4,
  kSetCharSpace = 1u << 5,
  kSetWordSpace = 1u << 6,
  kSetHScale = 1u << 7,
  kSetRise = 1u << 8,
  kSetRender = 1u << 9,
};

struct GraphicsState {
  unsigned set = 0;  // StateParameter bits
  Matrix ctm;
  std::shared_ptr<const ClipNode> clip;  // null: no clip
  ColorState fill;
  ColorState stroke;
  double lineWidth = 1;
  int lineCap = 0;
  int lineJoin = 0;
  double miterLimit = 10;
  mutable QPDFObjectHandle dashArray = QPDFObjectHandle::newNull();  // null: solid
  double dashPhase = 0;
  std::string intent;                // ri, empty when never set
  double flatness = -1;              // i, negative when never set
  std::vector<Resource> extGStates;  // the gs operators in force, in order
  TextState text;
};

// Applies what an ExtGState dictionary sets of the line and rendering parameters (LW, LC,
// LJ, ML, D, FL, RI) to `gs`; entries of the wrong kind are ignored. The caller handles /Font,
// which needs the fonts of the document.
void ApplyExtGStateParameters(QPDFObjectHandle dict, GraphicsState& gs);

// A graphics state shared by everything drawn with it (the elements between two state
// changes, the runs of a text split per character): copies share one state, and the first
// change through Write() gives the changed copy a state of its own. Reading never copies.
class SharedState {
 public:
  SharedState() : node_(Default()) { ++node_->refs; }
  SharedState(const GraphicsState& state)  // NOLINT: a state converts
      : node_(new Node{state}) {}
  SharedState(const SharedState& other) : node_(other.node_) { Acquire(); }
  SharedState(SharedState&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
  SharedState& operator=(const SharedState& other) {
    SharedState(other).Swap(*this);
    return *this;
  }
  SharedState& operator=(SharedState&& other) noexcept {
    SharedState(std::move(other)).Swap(*this);
    return *this;
  }
  SharedState& operator=(const GraphicsState& state) {
    SharedState(state).Swap(*this);
    return *this;
  }
  ~SharedState() { Release(); }

  const GraphicsState& operator*() const { return node_->state; }
  const GraphicsState* operator->() const { return &node_->state; }
  operator const GraphicsState&() const { return node_->state; }  // NOLINT: reads convert
  // The state to change: this copy's own from now on.
  GraphicsState& Write() {
    if (node_->refs.load(std::memory_order_acquire) != 1) SharedState(node_->state).Swap(*this);
    return node_->state;
  }
  // Whether two copies share one state (so they draw with the same).
  bool Shares(const SharedState& other) const { return node_ == other.node_; }

 private:
  // The state with its count of copies: one pointer per holder, so that a page of many
  // runs, each holding its state, stays small.
  struct Node {
    GraphicsState state;
    std::atomic<long> refs{1};
  };
  void Acquire() const {
    if (node_ != nullptr) node_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() {
    if (node_ != nullptr && node_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node_;
  }
  void Swap(SharedState& other) noexcept { std::swap(node_, other.node_); }
  // The default state, held by a reference of its own until the process exits (the copies
  // still held then keep it until they go).
  static Node* Default() {
    struct Holder {
      Node* node = new Node{};
      ~Holder() {
        if (node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete node;
      }
    };
    static const Holder holder;
    return holder.node;
  }
  Node* node_;
};

// A glyph placed by the layout routine: its character, where it sits relative to the text
// matrix the show started from (text space), and its box in the content's user space.
struct PlacedGlyph {
  // The font's record of the character (Font::Char, Font::Keep), kept alive by the font of
  // the text state the glyph is shown with.
  const FontChar* ch = nullptr;
  Point offset;       // displacement from the show's start, unscaled text space
  double adjust = 0;  // the TJ number before this glyph (thousandths of text space)
  Matrix trm;         // the text rendering matrix (glyph space of size 1 → user space)
  Rect box;           // user space
};

struct TextClipRun {
  TextState text;
  Matrix tm;  // the text matrix at the run's start
  Matrix ctm;
  std::vector<PlacedGlyph> glyphs;
};

}  // namespace qs::host::content
