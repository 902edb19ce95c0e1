// Text extraction from the element tree.
#include "content/TextExtractor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "as/PDFDocEncoding.h"
#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "content/TextLayout.h"
#include "cos/CosValues.h"
#include "runtime/HostImpl.h"

namespace qs::host::content {
namespace {

// The texts a marked-content sequence's properties (given inline or named in the resources)
// give for what it draws, decoded and joined by blanks: its replacement text (/ActualText),
// which readers copy in its place, then its expansion (/E) and its alternate description
// (/Alt), which screen readers speak; empty when it has none. Without `actualText` the
// replacement text is left out (inside another one, it is part of that one).
std::u16string ReplacementText(const MarkedEvent& marked, bool actualText = true) {
  QPDFObjectHandle dict =
      marked.inlineProperties.isDictionary() ? marked.inlineProperties : marked.properties.object;
  std::u16string text;
  if (!dict.isDictionary()) return text;
  for (const char* key : {"/ActualText", "/E", "/Alt"}) {
    if (!actualText && std::string_view(key) == "/ActualText") continue;
    QPDFObjectHandle value = dict.getKey(key);
    if (!value.isString()) continue;
    if (!text.empty()) text += u' ';
    text += PDTextToUnicode(value.getStringValue());
  }
  return text;
}

// The four corners of a path that is one rectangle, or one parallelogram drawn as a closed
// line of four sides (its own matrix not yet applied): `re` alone, or m l l l with an optional
// l back to the start and h. False for any other path.
bool OneParallelogram(const PathData& path, Point corner[4]) {
  size_t n = path.size();
  while (n > 0 && path[n - 1].op == PathSegment::Close) --n;
  if (n == 1 && path[0].op == PathSegment::Rect) {
    const double* p = path[0].p;
    corner[0] = {p[0], p[1]};
    corner[1] = {p[0] + p[2], p[1]};
    corner[2] = {p[0] + p[2], p[1] + p[3]};
    corner[3] = {p[0], p[1] + p[3]};
    return true;
  }
  if (n < 4 || n > 5 || path[0].op != PathSegment::MoveTo) return false;
  for (size_t i = 1; i < n; ++i)
    if (path[i].op != PathSegment::LineTo) return false;
  for (size_t i = 0; i < 4; ++i) corner[i] = {path[i].p[0], path[i].p[1]};
  const auto near = [](Point a, Point b) {
    return std::fabs(a.x - b.x) <= 1e-6 * (1 + std::fabs(a.x)) &&
           std::fabs(a.y - b.y) <= 1e-6 * (1 + std::fabs(a.y));
  };
  if (n == 5 && !near(Point{path[4].p[0], path[4].p[1]}, corner[0])) return false;
  // Opposite sides equal: the diagonals halve each other.
  return near(Point{corner[0].x + corner[2].x, corner[0].y + corner[2].y},
              Point{corner[1].x + corner[3].x, corner[1].y + corner[3].y});
}

// What a clip leaves open, as far as its edges can be told: its upright rectangles (sides
// along the axes of the space the walk started in) intersected into one box, and the
// innermost kMaxTurnedClips of the others.
constexpr size_t kMaxTurnedClips = 4;
struct ClipShape {
  bool upright = false;
  double left = 0, bottom = 0, right = 0, top = 0;  // right < left or top < bottom: nothing
  std::vector<ClipRect> turned;                     // innermost first

  void Add(const ClipRect& r) {
    const auto zero = [&r](double v) {
      const double scale = std::max(
          {std::fabs(r.side1.x), std::fabs(r.side1.y), std::fabs(r.side2.x), std::fabs(r.side2.y)});
      return std::fabs(v) <= 1e-9 * scale;
    };
    if ((zero(r.side1.y) && zero(r.side2.x)) || (zero(r.side1.x) && zero(r.side2.y))) {
      const Point far{r.corner.x + r.side1.x + r.side2.x, r.corner.y + r.side1.y + r.side2.y};
      const Rect box = Rect::Of(r.corner.x, r.corner.y, far.x, far.y);
      if (!upright) {
        upright = true;
        left = box.left, bottom = box.bottom, right = box.right, top = box.top;
      } else {
        left = std::max(left, box.left), bottom = std::max(bottom, box.bottom);
        right = std::min(right, box.right), top = std::min(top, box.top);
      }
      return;
    }
    // Drawn outermost first: the innermost stay.
    turned.insert(turned.begin(), r);
    if (turned.size() > kMaxTurnedClips) turned.pop_back();
  }
  bool Any() const { return upright || !turned.empty(); }
  ClipArea Area() const {
    ClipArea area;
    if (upright) {
      // A box that leaves nothing open is a point's.
      const double w = std::max(right - left, 0.0), h = std::max(top - bottom, 0.0);
      area.rects.push_back(ClipRect{Point{left, bottom}, Point{w, 0}, Point{0, h}});
    }
    area.rects.insert(area.rects.end(), turned.begin(), turned.end());
    return area;
  }
};

// A step of a clipping path that is a rectangle, added to `shape` in the space `toStart` maps
// the content's user space to.
void AddClipStep(const ClipNode& node, const Matrix& toStart, ClipShape& shape) {
  Point corner[4];
  if (node.path == nullptr || !OneParallelogram(*node.path, corner)) return;
  const Matrix m = node.ctm.Then(toStart);
  const Point a = m.Apply(corner[0]), b = m.Apply(corner[1]), d = m.Apply(corner[3]);
  shape.Add(ClipRect{a, Point{b.x - a.x, b.y - a.y}, Point{d.x - a.x, d.y - a.y}});
}

// A form's or a cell's box (/BBox), added to `shape` in the space `toStart` maps its space to.
void AddBoxStep(QPDFObjectHandle bbox, const Matrix& toStart, ClipShape& shape) {
  if (!bbox.isArray() || bbox.getArrayNItems() != 4) return;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = bbox.getArrayItem(i);
    if (!item.isNumber()) return;
    v[i] = item.getNumericValue();
  }
  const Point a = toStart.Apply(Point{v[0], v[1]}), b = toStart.Apply(Point{v[2], v[1]});
  const Point d = toStart.Apply(Point{v[0], v[3]});
  shape.Add(ClipRect{a, Point{b.x - a.x, b.y - a.y}, Point{d.x - a.x, d.y - a.y}});
}

class Walk {
 public:
  explicit Walk(ExtractedTextSink& out) : out_(out) {}

  // Each font's count of characters without a Unicode value becomes a warning, so that
  // text read as U+FFFD is never taken for text read right.
  void WarnUnmapped() {
    for (const auto& [font, count] : unmapped_) {
      std::string name = "(unknown)";
      if (font != nullptr) {
        QPDFObjectHandle dict = font->Dict();
        name = dict.isIndirect() ? dict.getObjGen().unparse(' ') + " R" : "direct";
        if (!font->BaseFont().empty()) name += " (" + font->BaseFont() + ")";
      }
      out_.Warning(std::to_string(count) + " characters of font " + name +
                   " have no known Unicode value; they read U+FFFD");
    }
  }

  void Content(PDEContentRec& content, const Matrix& toStart) {
    for (PDEElementRec* e : content.elems) {
      if (e->type == kPDEText) {
        auto& text = static_cast<PDETextRec&>(*e);
        Text(text, toStart);
        std::vector<QPDFObjGen> painted;  // each pattern once for the element
        for (const PDETextRec::Run& run : text.runs) Painted(*e, *run.gs, toStart, painted);
      } else if (e->type == kPDEPath) {
        std::vector<QPDFObjGen> painted;
        if (static_cast<PDEPathRec&>(*e).paint != "n") Painted(*e, *e->gs, toStart, painted);
      } else if (e->type == kPDEForm) {
        Form(static_cast<PDEFormRec&>(*e), toStart);
      } else if (e->type == kPDEContainer) {
        Container(static_cast<PDEContainerRec&>(*e), toStart);
      } else if (PDEContentRec* inner = HeldContent(*e)) {
        Content(*inner, toStart);
      }
    }
  }

 private:
  // A sequence with a replacement text stands for everything it draws, nested sequences
  // and forms included; the texts of sequences nested in it join its own. One that draws
  // no glyphs is a figure that its texts describe.
  void Container(PDEContainerRec& container, const Matrix& toStart) {
    PDEContentRec* inner = HeldContent(container);
    if (inner == nullptr) return;
    std::u16string text = ReplacementText(container.marked, !replacedByActualText_);
    if (replacement_ != nullptr) {
      if (!text.empty()) *replacement_ += u' ' + text;
      Content(*inner, toStart);
      return;
    }
    if (text.empty()) {
      Content(*inner, toStart);
      return;
    }
    ReplacementSpan span;
    span.text = std::move(text);
    span.first = chars_;
    replacement_ = &span.text;
    replacedByActualText_ = ReplacementText(container.marked, false) != span.text;
    Content(*inner, toStart);
    replacement_ = nullptr;
    replacedByActualText_ = false;
    span.end = chars_;
    if (span.end > span.first) {
      out_.Replacement(std::move(span));
      return;
    }
    // A figure: its texts describe what it draws, where it draws it.
    const Rect box = ElementBox(container);
    if (box.valid) out_.Figure({std::move(span.text), toStart.Apply(box), span.first});
  }

  void Text(PDETextRec& text, const Matrix& toStart) {
    int index = 0;
    for (size_t r = 0; r < text.runs.size(); ++r) {
      const PDETextRec::Run& run = text.runs[r];
      const Matrix ctm = run.gs->ctm.Then(toStart);
      // Text space to the start space, for displacements (a glyph's offset only translates).
      const Matrix textToStart = run.Tm().Then(ctm);
      const auto glyphs = text.Glyphs(run);
      const int clip = ClipIndex(run.gs->clip.get());
      // A form drawn many times is read as often: the page's characters stay within the
      // budget however its content repeats them.
      if (chars_ + glyphs.size() > kMaxPageGlyphs) RaiseTooMuchText();
      for (size_t g = 0; g < glyphs.size(); ++g, ++index) {
        const PDETextRec::Glyph& glyph = glyphs[g];
        const Point offset = run.Offset(glyph);
        const GlyphLayout layout = LayoutGlyph(
            run.gs->text, *glyph.ch, Matrix::Translate(offset.x, offset.y).Then(run.Tm()), ctm);
        ExtractedChar ch;
        ch.text = glyph.ch->text;
        ch.box = layout.box;
        ch.trm = layout.trm;
        ch.glyphBox = layout.glyph;
        ch.advance = textToStart.ApplyVector(layout.advance);
        ch.estimated = glyph.ch->estimated;
        ch.render = run.gs->text.render;
        ch.element = &text;
        ch.run = static_cast<int>(r);
        ch.glyph = static_cast<int>(g);
        ch.index = index;
        ch.toStart = toStart;
        ch.clip = clip;
        if (ch.text.empty()) {
          // A code mapped to no character is no unknown one.
          ch.noCharacter = glyph.ch->noCharacter;
          ch.drawsNothing = glyph.ch->drawsNothing;
          if (!ch.noCharacter) CountUnmapped(run.gs->text.fontObject.get());
        }
        ++chars_;
        out_.Char(std::move(ch));
      }
    }
  }

  // What paints with a tiling pattern shows the text of the pattern's cell where it
  // paints: that text is read at each place a cell meets the painted box (at most
  // kMaxCells places, one at least), in the space the walk started in.
  static constexpr int kMaxCells = 64;

  void Painted(PDEElementRec& element, const GraphicsState& gs, const Matrix& toStart,
               std::vector<QPDFObjGen>& painted) {
    for (const ColorState* color : {&gs.fill, &gs.stroke}) {
      if (color->pattern.name.empty() || !color->pattern.object.isStream()) continue;
      QPDFObjectHandle pattern = color->pattern.object;
      const QPDFObjGen og = pattern.getObjGen();
      if (std::find(painted.begin(), painted.end(), og) != painted.end()) continue;
      painted.push_back(og);
      QPDFObjectHandle type = pattern.getDict().getKey("/PatternType");
      if (type.isInteger() && type.getIntValue() == 1)
        Cells(element, gs, pattern, color->pattern.name, toStart);
    }
  }

  // The cell's content, read once per pattern; null when it shows no text (nor any form,
  // which might). A cell that can't be read raises, as a form does: the text it may show
  // is never taken for no text.
  PDEContentRec* CellContent(PDEElementRec& element, QPDFObjectHandle pattern,
                             const std::string& name) {
    const QPDFObjGen og = pattern.getObjGen();
    if (auto found = cells_.find(og); found != cells_.end()) return found->second;
    PDEContentRec* cell = nullptr;
    if (auto doc = element.doc.lock()) {
      Ref<PDEContentRec> parsed =
          doc->Parse(StreamBytes(pattern, "the cell of pattern " + name + " " + og.unparse(' ')),
                     pattern.getDict().getKey("/Resources"));
      if (ShowsText(*parsed)) {
        cell = parsed.get();
        out_.Cell(std::move(parsed));
      }
    }
    cells_.emplace(og, cell);
    return cell;
  }

  static bool ShowsText(const PDEContentRec& content) {
    for (const PDEElementRec* e : content.elems) {
      if (e->type == kPDEText || e->type == kPDEForm) return true;
      if (e->type == kPDEContainer || e->type == kPDEGroup)
        if (const PDEContentRec* inner = HeldContent(*e))
          if (ShowsText(*inner)) return true;
    }
    return false;
  }

  void Cells(PDEElementRec& element, const GraphicsState& gs, QPDFObjectHandle pattern,
             const std::string& name, const Matrix& toStart) {
    const QPDFObjGen og = pattern.getObjGen();
    if (active_.count(og) != 0) return;
    if (active_.size() >= static_cast<size_t>(ContentInterpreter::kMaxFormDepth)) {
      out_.TooDeep(true);
      return;
    }
    const std::vector<Matrix> places = CellPlacements(element, pattern, toStart, kMaxCells);
    if (places.empty()) return;
    PDEContentRec* cell = CellContent(element, pattern, name);
    if (cell == nullptr) return;
    active_.insert(og);
    // The cell's text is clipped to the cell's box, and by the clip of what paints.
    const Around saved = Enter();
    const ClipShape outer = ShapeOf(gs.clip.get());
    for (const Matrix& place : places) {
      around_ = outer;
      AddBoxStep(pattern.getDict().getKey("/BBox"), place, around_);
      place_ = ++places_;
      toStart_ = place;
      out_.EnterForm(name, true);
      Content(*cell, place);
      out_.LeaveForm();
    }
    Leave(saved);
    active_.erase(og);
  }

  // What the clip `node` leaves open at the place being walked (whose content `toStart_`
  // maps to the start space), with the clip around that place: worked out once for each
  // step of a clipping path, from the step before it.
  const ClipShape& ShapeOf(const ClipNode* node) {
    if (node == nullptr) return around_;
    std::vector<const ClipNode*>& chain = chain_;  // the steps not worked out yet, innermost first
    chain.clear();
    const ClipShape* shape = &around_;
    for (const ClipNode* n = node; n != nullptr; n = n->parent.get()) {
      if (auto found = shapes_.find({n, place_}); found != shapes_.end()) {
        shape = &found->second;
        break;
      }
      chain.push_back(n);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      ClipShape next = *shape;
      AddClipStep(**it, toStart_, next);
      shape = &shapes_.emplace(std::make_pair(*it, place_), std::move(next)).first->second;
    }
    return *shape;
  }

  // The index of the clip area that characters drawn under `node` show in, at the place
  // being walked; the area is given to the sink the first time. -1 when no step of it, nor
  // of the clip around the place, is a rectangle.
  int ClipIndex(const ClipNode* node) {
    if (node == lastClip_ && place_ == lastPlace_) return lastIndex_;
    lastClip_ = node, lastPlace_ = place_;
    const auto key = std::make_pair(node, place_);
    if (auto found = clipIndex_.find(key); found != clipIndex_.end())
      return lastIndex_ = found->second;
    const ClipShape& shape = ShapeOf(node);
    int index = -1;
    if (shape.Any()) {
      index = clips_++;
      out_.Clip(shape.Area());
    }
    clipIndex_.emplace(key, index);
    return lastIndex_ = index;
  }

  // The clip around content being entered (a form, a cell), the place it is drawn at and
  // the matrix to the start space there: saved on entry, given back on leaving.
  struct Around {
    ClipShape shape;
    int place = 0;
    Matrix toStart;
  };
  Around Enter() const { return Around{around_, place_, toStart_}; }
  void Leave(const Around& saved) {
    around_ = saved.shape;
    place_ = saved.place;
    toStart_ = saved.toStart;
  }

  void CountUnmapped(const Font* font) {
    for (auto& [known, count] : unmapped_) {
      if (known == font) {
        ++count;
        return;
      }
    }
    unmapped_.emplace_back(font, 1);
  }

  // A form's content draws in the form's space: its /Matrix, then the CTM at the Do.
  void Form(PDEFormRec& form, const Matrix& toStart) {
    QPDFObjectHandle stream = form.xobject.object;
    const QPDFObjGen og = stream.isStream() ? stream.getObjGen() : QPDFObjGen();
    const bool loop = og.isIndirect() && active_.count(og) != 0;
    if (loop || active_.size() >= static_cast<size_t>(ContentInterpreter::kMaxFormDepth)) {
      out_.Warning("form " + form.xobject.name +
                   (loop ? " is drawn inside itself (a loop)"
                         : " nests deeper than " +
                               std::to_string(ContentInterpreter::kMaxFormDepth) + " forms") +
                   "; not entered");
      if (!loop) out_.TooDeep(false);
      return;
    }
    PDEContentRec* inner = InnerContent(form);
    if (inner == nullptr) return;
    if (inner->tooDeep) out_.TooDeep(false);
    active_.insert(og);
    // Its text is clipped to its box, and by the clip it is drawn under.
    const Matrix formToStart = form.formMatrix.Then(form.gs->ctm).Then(toStart);
    const Around saved = Enter();
    around_ = ShapeOf(form.gs->clip.get());
    if (stream.isStream()) AddBoxStep(stream.getDict().getKey("/BBox"), formToStart, around_);
    place_ = ++places_;
    toStart_ = formToStart;
    out_.EnterForm(form.xobject.name, false);
    Content(*inner, formToStart);
    out_.LeaveForm();
    Leave(saved);
    active_.erase(og);
  }

  ExtractedTextSink& out_;
  size_t chars_ = 0;                            // the characters given so far
  std::multiset<QPDFObjGen> active_;            // the forms and patterns being read
  std::map<QPDFObjGen, PDEContentRec*> cells_;  // the patterns' cells read so far
  // The clip rectangles around the content being walked (of the forms and cells it is in),
  // and which place it is drawn at: 0 for the page's own content, a number of its own for
  // each form or cell entered, so that content drawn at two places has two clip areas.
  ClipShape around_;
  int place_ = 0;
  int places_ = 0;
  Matrix toStart_;  // the place's: from its content's user space to the start space
  // What each step of a clipping path leaves open at a place, and the steps being worked out.
  std::map<std::pair<const ClipNode*, int>, ClipShape> shapes_;
  std::vector<const ClipNode*> chain_;
  std::map<std::pair<const ClipNode*, int>, int> clipIndex_;  // the areas given so far
  int clips_ = 0;
  const ClipNode* lastClip_ = nullptr;  // the last one asked for (runs of one clip follow)
  int lastPlace_ = -1;
  int lastIndex_ = -1;
  std::u16string* replacement_ = nullptr;  // the text of the replacement span being read
  bool replacedByActualText_ = false;      // that span has an /ActualText

  // Characters whose Unicode value no font says, by font in the order first met.
  std::vector<std::pair<const Font*, int>> unmapped_;
};

}  // namespace

std::vector<Matrix> CellPlacements(PDEElementRec& element, QPDFObjectHandle pattern,
                                   const Matrix& toStart, int max) {
  std::vector<Matrix> places;
  if (!pattern.isStream()) return places;
  QPDFObjectHandle dict = pattern.getDict();
  Matrix matrix;
  cos::MatrixFromArray(dict.getKey("/Matrix"), matrix);
  const Matrix toPage = matrix.Then(toStart);
  const Rect box = ElementBox(element);
  QPDFObjectHandle bbox = dict.getKey("/BBox");
  if (!box.valid || !toPage.Invertible() || !bbox.isArray() || bbox.getArrayNItems() < 4)
    return places;
  double b[4] = {};
  for (int k = 0; k < 4; ++k) {
    QPDFObjectHandle v = bbox.getArrayItem(k);
    if (!v.isNumber()) return places;
    b[k] = v.getNumericValue();
  }
  const Rect cellBox = Rect::Of(b[0], b[1], b[2], b[3]);
  // The painted box in pattern space, and the cells that meet it.
  const Rect painted = toPage.Inverse().Apply(toStart.Apply(box));
  const auto steps = [](QPDFObjectHandle v) {
    const double step = v.isNumber() ? std::fabs(v.getNumericValue()) : 0;
    return step > 1e-6 ? step : 0.0;
  };
  const double xs = steps(dict.getKey("/XStep")), ys = steps(dict.getKey("/YStep"));
  const auto range = [](double lo, double hi, double cellLo, double cellHi, double step) {
    if (step == 0) return std::make_pair(0.0, 0.0);
    const double first = std::floor((lo - cellHi) / step) + 1;
    const double last = std::ceil((hi - cellLo) / step) - 1;
    return last < first ? std::make_pair(first, first) : std::make_pair(first, last);
  };
  const auto [i0, i1] = range(painted.left, painted.right, cellBox.left, cellBox.right, xs);
  const auto [j0, j1] = range(painted.bottom, painted.top, cellBox.bottom, cellBox.top, ys);
  for (double j = j0; j <= j1 && static_cast<int>(places.size()) < max; ++j)
    for (double i = i0; i <= i1 && static_cast<int>(places.size()) < max; ++i)
      places.push_back(Matrix::Translate(i * xs, j * ys).Then(toPage));
  return places;
}

size_t CountChars(const PDEContentRec& content) {
  size_t n = 0;
  for (const PDEElementRec* e : content.elems) {
    if (e->type == kPDEText) {
      for (const PDETextRec::Run& run : static_cast<const PDETextRec*>(e)->runs) n += run.Count();
    } else if (e->type == kPDEContainer || e->type == kPDEGroup) {
      if (const PDEContentRec* inner = HeldContent(*e)) n += CountChars(*inner);
    }
  }
  return n;
}

void ExtractText(PDEContentRec& content, ExtractedTextSink& sink) {
  Walk walk(sink);
  walk.Content(content, Matrix{});
  walk.WarnUnmapped();
}

ExtractedText ExtractText(PDEContentRec& content) {
  struct Keep final : ExtractedTextSink {
    ExtractedText out;
    void Char(ExtractedChar&& ch) override { out.chars.push_back(std::move(ch)); }
    void Replacement(ReplacementSpan&& span) override {
      out.replacements.push_back(std::move(span));
    }
    void Figure(DescribedFigure&& figure) override { out.figures.push_back(std::move(figure)); }
    void Clip(ClipArea&& area) override { out.clips.push_back(std::move(area)); }
    void Warning(std::string&& warning) override { out.warnings.push_back(std::move(warning)); }
    void Cell(Ref<PDEContentRec>&& cell) override { out.cells.push_back(std::move(cell)); }
  } keep;
  keep.out.chars.reserve(std::min(CountChars(content), kMaxPageGlyphs));
  ExtractText(content, keep);
  return std::move(keep.out);
}

}  // namespace qs::host::content
