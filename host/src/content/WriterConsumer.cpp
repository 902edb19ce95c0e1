// The writer consumer.
#include "content/WriterConsumer.h"

#include <algorithm>
#include <charconv>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string_view>

#include "content/NumberFormat.h"
#include "content/TextLayout.h"
#include "cos/StreamData.h"

namespace qs::host::content {
namespace {

// Positions keep six decimals (a millionth of a point); TJ numbers four (a ten-thousandth
// of a thousandth of text space).
constexpr int kDecimals = 6;
constexpr int kAdjustDecimals = 4;
// How far (unscaled text space) a glyph may lie across its line, or along it from where
// the glyph before it ended, and still count as on the line or right after that glyph.
constexpr double kOnLine = 1e-9;

bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.isIndirect() && b.isIndirect()) return a.getObjGen() == b.getObjGen();
  return a.isSameObjectAs(b);
}

bool SameDash(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (a.isNull() || b.isNull())
    return a.isNull() == b.isNull() || (a.isArray() && a.getArrayNItems() == 0) ||
           (b.isArray() && b.getArrayNItems() == 0);
  return a.unparse() == b.unparse();
}

// Whether two text states place and draw glyphs alike (the leading aside, which only T*
// and the like use and which is never written).
bool SameText(const TextState& a, const TextState& b) {
  return a.charSpace == b.charSpace && a.wordSpace == b.wordSpace && a.hscale == b.hscale &&
         a.size == b.size && a.rise == b.rise && a.render == b.render && a.font == b.font &&
         a.fontObject == b.fontObject;
}

// Whether two states differ in what the writer's outer levels hold (the clip and the
// ExtGStates, the CTM), which a text object cannot change.
bool LevelsDiffer(const GraphicsState& a, const GraphicsState& b) {
  return a.clip != b.clip || !(a.extGStates == b.extGStates) || a.ctm != b.ctm;
}

// Whether two graphics states draw alike: the writer, having written what one needs, has
// nothing to write for the other.
bool SameDrawing(const GraphicsState& a, const GraphicsState& b) {
  return a.set == b.set && a.ctm == b.ctm && a.clip == b.clip && a.extGStates == b.extGStates &&
         a.fill == b.fill && a.stroke == b.stroke && a.lineWidth == b.lineWidth &&
         a.lineCap == b.lineCap && a.lineJoin == b.lineJoin && a.miterLimit == b.miterLimit &&
         SameDash(a.dashArray, b.dashArray) && a.dashPhase == b.dashPhase && a.intent == b.intent &&
         a.flatness == b.flatness && SameText(a.text, b.text);
}

// A name as content writes it: the bytes that are not regular characters of a name as #xx
// escapes, and a stray "#" (read as a zero byte, as qpdf reads it) as the "#" it was, with a
// hex digit after it escaped so that the two do not read as an escape. A name's bytes
// written raw could end the name early and change what the operator reads.
std::string WrittenName(const std::string& name) {
  static constexpr std::string_view kDelimiters = "#()<>[]{}/%";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "/";
  bool afterStray = false;
  for (size_t i = name.empty() || name[0] != '/' ? 0 : 1; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0) {
      out += '#';
      afterStray = true;
      continue;
    }
    const bool regular =
        c > 0x20 && c < 0x7F && kDelimiters.find(static_cast<char>(c)) == std::string_view::npos;
    if (regular && !(afterStray && std::isxdigit(c))) {
      out += static_cast<char>(c);
    } else {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    afterStray = false;
  }
  return out;
}

// Whether an object can be written into a content stream as it is: nothing inside it is
// an indirect object (the object itself may be one; its value is written).
bool WritableInline(QPDFObjectHandle value, int depth = 0) {
  if (depth > 32) return false;
  if (value.isArray()) {
    for (QPDFObjectHandle item : value.aitems())
      if (item.isIndirect() || !WritableInline(item, depth + 1)) return false;
  } else if (value.isDictionary()) {
    for (auto& [key, item] : value.ditems())
      if (item.isIndirect() || !WritableInline(item, depth + 1)) return false;
  } else if (value.isStream()) {
    return false;
  }
  return true;
}

bool IsDeviceSpace(const std::string& name) {
  return name == "/DeviceGray" || name == "/DeviceRGB" || name == "/DeviceCMYK" ||
         name == "/Pattern" || name == "/G" || name == "/RGB" || name == "/CMYK" || name == "/I" ||
         name == "/Indexed";
}

void AppendCodeBytes(std::string& out, const FontChar& ch) {
  for (int k = ch.length - 1; k >= 0; --k)
    out.push_back(static_cast<char>((ch.code >> (8 * k)) & 0xFF));
}

// Whether the code of `next`, written right after the code of `ch` in one string, would be
// read as part of it: `ch` was cut short (a one-byte string in a font of two-byte codes), so
// it must end its string as it did.
bool JoinsNextCode(const Font* font, const FontChar& ch, const FontChar& next) {
  if (font == nullptr || font->GetKind() != Font::Kind::Type0) return false;
  std::string bytes;
  AppendCodeBytes(bytes, ch);
  AppendCodeBytes(bytes, next);
  return font->NextChar(bytes, 0).length != ch.length;
}

void AppendPdfString(std::string& out, std::string_view bytes) {
  out += '(';
  for (unsigned char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      const char esc[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                           static_cast<char>('0' + ((c >> 3) & 7)),
                           static_cast<char>('0' + (c & 7))};
      out.append(esc, sizeof esc);
    }
  }
  out += ')';
}

}  // namespace

std::string PdfString(const std::string& bytes) {
  std::string out;
  AppendPdfString(out, bytes);
  return out;
}

WriterConsumer::WriterConsumer() : resources_(QPDFObjectHandle::newDictionary()) {}

void WriterConsumer::Num(double value) {
  AppendNumber(out_, value, kDecimals);
  out_ += ' ';
}

void WriterConsumer::Op(const char* op) {
  ++ops_;
  out_ += op;
  out_ += '\n';
  if (out_.size() >= kChunk) PieceFull();
}

void WriterConsumer::PieceFull() {
  if (deflater_) {
    deflater_->write(reinterpret_cast<const unsigned char*>(out_.data()), out_.size());
    out_.clear();
    return;
  }
  chunks_.push_back(std::move(out_));
  out_ = std::string();
  out_.reserve(kChunk + kChunk / 4);
}

void WriterConsumer::DeflateAsWritten() {
  deflatedSink_ = std::make_unique<Pl_String>("written content", nullptr, deflated_);
  deflater_ =
      std::make_unique<Pl_Flate>("written content", deflatedSink_.get(), Pl_Flate::a_deflate);
  out_.reserve(kChunk + kChunk / 4);
}

std::string WriterConsumer::TakeDeflated() {
  if (!deflater_) throw std::logic_error("TakeDeflated without DeflateAsWritten");
  if (!out_.empty()) PieceFull();
  deflater_->finish();
  deflater_.reset();
  deflatedSink_.reset();
  out_ = std::string();
  // Content that draws nothing (a form whose every glyph was removed) is still Flate data.
  return cos::CompleteFlateData(std::move(deflated_));
}

std::string WriterConsumer::Bytes() const {
  std::string all;
  size_t size = out_.size();
  for (const std::string& chunk : chunks_) size += chunk.size();
  all.reserve(size);
  for (const std::string& chunk : chunks_) all += chunk;
  return all += out_;
}

std::vector<std::string> WriterConsumer::TakeChunks() {
  out_.shrink_to_fit();
  if (!out_.empty()) chunks_.push_back(std::move(out_));
  out_ = std::string();
  return std::move(chunks_);
}

void WriterConsumer::Operand(QPDFObjectHandle value) {
  out_ += value.unparse();
  out_ += ' ';
}

std::string WriterConsumer::Name(const char* category, const Resource& resource) {
  auto& names = names_[category];
  // A resource without a name of its own (a font set through a graphics state) is "/R".
  const std::string base = resource.name.empty() ? "/R" : resource.name;
  std::string name = base;
  for (int n = 1;; ++n) {
    const auto found = names.find(name);
    if (found == names.end()) break;
    if (SameObject(found->second, resource.object)) return WrittenName(name);
    name = base + "_" + std::to_string(n);
  }
  names[name] = resource.object;
  if (!resource.object.isNull()) {
    QPDFObjectHandle group = resources_.getKey(category);
    if (!group.isDictionary()) {
      group = QPDFObjectHandle::newDictionary();
      resources_.replaceKey(category, group);
    }
    group.replaceKey(name, resource.object);
  }
  return WrittenName(name);
}

// ---- Levels ----

void WriterConsumer::LeaveText() {
  CloseLine();
  line_.resumable = false;
  textEnded_ = false;
  if (!inText_) return;
  Op("ET");
  inText_ = false;
}

void WriterConsumer::CloseTo(size_t level) {
  LeaveText();
  while (saved_.size() > level) {
    cur_ = saved_.back();
    saved_.pop_back();
    Op("Q");
  }
  if (ctmLevel_ > saved_.size()) ctmLevel_ = 0;
  if (clipLevel_ > saved_.size()) clipLevel_ = 0;
  fontSet_ = fontSet_ && cur_.text.fontObject != nullptr;
}

void WriterConsumer::Prepare(const GraphicsState& state, unsigned use) {
  CloseLine();
  const bool clipChanges = state.clip != cur_.clip || !(state.extGStates == cur_.extGStates);
  if (clipChanges) {
    CloseTo(0);
    if (state.clip || !state.extGStates.empty()) OpenClipLevel(state);
  }
  if (state.ctm != cur_.ctm) {
    CloseTo(clipLevel_);
    if (state.ctm != cur_.ctm) {
      saved_.push_back(cur_);
      Op("q");
      ctmLevel_ = saved_.size();
      const Matrix& m = state.ctm.Then(cur_.ctm.Inverse());
      Num(m.a), Num(m.b), Num(m.c), Num(m.d), Num(m.e), Num(m.f);
      Op("cm");
      cur_.ctm = state.ctm;
    }
  }
  SetParameters(state, use);
}

void WriterConsumer::OpenClipLevel(const GraphicsState& state) {
  saved_.push_back(cur_);
  Op("q");
  clipLevel_ = saved_.size();
  std::vector<const ClipNode*> chain;
  for (auto node = state.clip; node; node = node->parent) chain.push_back(node.get());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) WriteClip(**it);
  cur_.clip = state.clip;
  for (const Resource& gs : state.extGStates) {
    out_ += Name("/ExtGState", gs) + " ";
    Op("gs");
    if (gs.object.isDictionary()) ApplyExtGState(gs.object);
  }
  cur_.extGStates = state.extGStates;
}

void WriterConsumer::WriteClip(const ClipNode& node) {
  if (node.text) {
    WriteClipText(*node.text, node.ctm);
    return;
  }
  const Matrix& m = node.ctm;
  const auto point = [&](double x, double y) {
    const Point p = m.Apply(Point{x, y});
    Num(p.x);
    Num(p.y);
  };
  bool any = false;
  for (const PathSegment& s : *node.path) {
    any = true;
    switch (s.op) {
      case PathSegment::MoveTo:
        point(s.p[0], s.p[1]);
        Op("m");
        break;
      case PathSegment::LineTo:
        point(s.p[0], s.p[1]);
        Op("l");
        break;
      case PathSegment::CurveTo:
        point(s.p[0], s.p[1]);
        point(s.p[2], s.p[3]);
        point(s.p[4], s.p[5]);
        Op("c");
        break;
      case PathSegment::CurveToV:
        point(s.p[0], s.p[1]);
        point(s.p[2], s.p[3]);
        Op("v");
        break;
      case PathSegment::CurveToY:
        point(s.p[0], s.p[1]);
        point(s.p[2], s.p[3]);
        Op("y");
        break;
      case PathSegment::Rect:
        // A rectangle mapped through the matrix may be turned: written as its four corners.
        point(s.p[0], s.p[1]);
        Op("m");
        point(s.p[0] + s.p[2], s.p[1]);
        Op("l");
        point(s.p[0] + s.p[2], s.p[1] + s.p[3]);
        Op("l");
        point(s.p[0], s.p[1] + s.p[3]);
        Op("l");
        Op("h");
        break;
      case PathSegment::Close:
        Op("h");
        break;
    }
  }
  // An empty clipping path leaves nothing visible.
  if (!any) Op("0 0 0 0 re");
  Op(node.evenOdd ? "W* n" : "W n");
}

void WriterConsumer::WriteClipText(const std::vector<TextClipRun>& runs, const Matrix& /*ctm*/) {
  // A text clip whose glyphs were all removed clips everything away, as it did where the
  // glyphs were not. Written as text without glyphs, renderers would leave the clip alone.
  if (std::all_of(runs.begin(), runs.end(),
                  [](const TextClipRun& run) { return run.glyphs.empty(); })) {
    Op("0 0 0 0 re");
    Op("W n");
    return;
  }
  Op("BT");
  for (const TextClipRun& run : runs) {
    TextState ts = run.text;
    ts.render = 7;
    if (!line_.open || !SameText(line_.ts, ts)) {
      CloseLine();
      SetTextState(ts, kSetRender, true);
    }
    WriteRun(ts, run.tm.Then(run.ctm), run.glyphs, true);
  }
  CloseLine();
  Op("ET");
}

// ---- Parameters ----

void WriterConsumer::ApplyExtGState(QPDFObjectHandle dict) {
  ApplyExtGStateParameters(dict, cur_);
  // A font set through the ExtGState is not one the writer can name: Tf is written again.
  if (dict.hasKey("/Font")) fontSet_ = false;
}

void WriterConsumer::SetColor(const ColorState& color, bool stroke) {
  ColorState& current = stroke ? cur_.stroke : cur_.fill;
  if (current == color) return;
  if (color.device) {
    for (double v : color.values) Num(v);
    const size_t n = color.values.size();
    Op(n == 1 ? (stroke ? "G" : "g") : n == 3 ? (stroke ? "RG" : "rg") : (stroke ? "K" : "k"));
  } else {
    if (current.space != color.space || !SameObject(current.spaceObject, color.spaceObject) ||
        current.device) {
      const std::string name = IsDeviceSpace(color.space)
                                   ? color.space
                                   : Name("/ColorSpace", Resource{color.space, color.spaceObject});
      out_ += name + " ";
      Op(stroke ? "CS" : "cs");
    }
    if (color.valuesSet) {
      for (double v : color.values) Num(v);
      if (!color.pattern.name.empty()) out_ += Name("/Pattern", color.pattern) + " ";
      Op(stroke ? "SCN" : "scn");
    }
  }
  current = color;
}

void WriterConsumer::SetTextState(const TextState& ts, unsigned set, bool withFont) {
  TextState& c = cur_.text;
  const auto needs = [&](bool differs, unsigned bit) {
    const bool write = differs || ((set & bit) && !(cur_.set & bit));
    if (write) cur_.set |= bit;
    return write;
  };
  if (needs(c.charSpace != ts.charSpace, kSetCharSpace)) Num(ts.charSpace), Op("Tc");
  if (needs(c.wordSpace != ts.wordSpace, kSetWordSpace)) Num(ts.wordSpace), Op("Tw");
  if (needs(c.hscale != ts.hscale, kSetHScale)) Num(ts.hscale * 100), Op("Tz");
  if (needs(c.rise != ts.rise, kSetRise)) Num(ts.rise), Op("Ts");
  const int render = ts.render;
  if (needs(c.render != render, kSetRender)) out_ += std::to_string(render) + " ", Op("Tr");
  if (withFont && (!fontSet_ || !(c.font == ts.font) || c.size != ts.size)) {
    out_ += Name("/Font", ts.font) + " ";
    Num(ts.size);
    Op("Tf");
    fontSet_ = true;
  }
  const double leading = c.leading;
  c = ts;
  c.leading = leading;
}

void WriterConsumer::SetParameters(const GraphicsState& state, unsigned use) {
  if (use & kFill) SetColor(state.fill, false);
  if (use & kStroke) SetColor(state.stroke, true);
  const auto needs = [&](bool differs, unsigned bit) {
    const bool write = differs || ((state.set & bit) && !(cur_.set & bit));
    if (write) cur_.set |= bit;
    return write;
  };
  if (use & kLine) {
    if (needs(cur_.lineWidth != state.lineWidth, kSetLineWidth))
      Num(state.lineWidth), Op("w"), cur_.lineWidth = state.lineWidth;
    if (needs(cur_.lineCap != state.lineCap, kSetLineCap))
      out_ += std::to_string(state.lineCap) + " ", Op("J"), cur_.lineCap = state.lineCap;
    if (needs(cur_.lineJoin != state.lineJoin, kSetLineJoin))
      out_ += std::to_string(state.lineJoin) + " ", Op("j"), cur_.lineJoin = state.lineJoin;
    if (needs(cur_.miterLimit != state.miterLimit, kSetMiterLimit))
      Num(state.miterLimit), Op("M"), cur_.miterLimit = state.miterLimit;
    if (needs(!SameDash(cur_.dashArray, state.dashArray) || cur_.dashPhase != state.dashPhase,
              kSetDash)) {
      QPDFObjectHandle dash = state.dashArray;
      out_ += dash.isArray() ? dash.unparse() : std::string("[]");
      out_ += " ";
      Num(state.dashPhase);
      Op("d");
      cur_.dashArray = state.dashArray;
      cur_.dashPhase = state.dashPhase;
    }
    if (state.flatness >= 0 && cur_.flatness != state.flatness)
      Num(state.flatness), Op("i"), cur_.flatness = state.flatness;
  }
  if ((use & kIntent) && !state.intent.empty() && cur_.intent != state.intent) {
    out_ += state.intent + " ";
    Op("ri");
    cur_.intent = state.intent;
  }
}

// ---- Events ----

void WriterConsumer::BeginText(const GraphicsState&) {
  if (held_) return Hold(HeldEvent::kBeginText);
  if (textEnded_) EndedText();
}

// The text object stays open until what follows shows whether its text goes on (marked
// content read inside it, then more of its text) or it ends.
void WriterConsumer::EndText(const GraphicsState&) {
  if (held_) return Hold(HeldEvent::kEndText);
  if (inText_) textEnded_ = true;
}

void WriterConsumer::EndedText() {
  if (markedInText_ == 0) {
    LeaveText();
  } else {
    textEnded_ = false;
  }
}

// The levels of `state` and BT, for held marked content whose text opens its text object.
void WriterConsumer::OpenText(const GraphicsState& state) {
  LeaveText();
  Prepare(state, 0);
  Op("BT");
  inText_ = true;
}

// ---- Text lines ----

// A text line is written as one Tm and one show operator for as long as the glyphs that
// follow, in one run or in the next runs of the same state, lie on it: each glyph's
// distance from where the one before it ended is a TJ number, so that every glyph is drawn
// where it was. The line stays open (its show operator unfinished) until a glyph cannot go
// on it or anything else is written.

void WriterConsumer::OpenLine(const TextState& ts, const Matrix& tm, bool clip) {
  const Matrix& m = tm;
  Num(m.a), Num(m.b), Num(m.c), Num(m.d), Num(m.e), Num(m.f);
  Op("Tm");
  line_.open = true;
  line_.resumable = false;
  line_.clip = clip;
  line_.ts = ts;
  line_.vertical = ts.fontObject && ts.fontObject->IsVertical();
  line_.scale = line_.vertical ? ts.size : ts.size * ts.hscale;
  line_.tm = tm;
  line_.pen = Point{};
  line_.last = nullptr;
  line_.adjusted = false;
  line_.pending.clear();
  // A single string with no number is written as Tj, the same text in fewer bytes.
  line_.bracket = out_.size();
  out_ += '[';
}

// Goes on with the line written last, in a new show operator in the state `ts`: the text
// matrix already stands at the pen.
void WriterConsumer::ResumeLine(const TextState& ts) {
  line_.open = true;
  line_.resumable = false;
  line_.ts = ts;
  line_.scale = line_.vertical ? ts.size : ts.size * ts.hscale;
  line_.last = nullptr;
  line_.adjusted = false;
  line_.pending.clear();
  line_.bracket = out_.size();
  out_ += '[';
}

// Ends the show operator for marked content written between show operators: the text
// after it goes on from where the line's text ended, as the content read had it (cairo's
// ligature spans come between the pieces of a line with no new text matrix). Elsewhere a
// new show operator starts with its own Tm: readers place the glyphs alike either way,
// but pdftotext orders overprinted glyphs by how they were moved to.
void WriterConsumer::BreakLine() {
  const bool goesOn = line_.open || line_.resumable;
  CloseLine();
  line_.resumable = goesOn && inText_ && !line_.clip;
}

void WriterConsumer::CloseLine() {
  if (!line_.open) return;
  line_.open = false;
  line_.resumable = false;
  if (!line_.pending.empty()) AppendPdfString(out_, line_.pending);
  line_.pending.clear();
  if (!line_.adjusted) {
    out_.erase(line_.bracket, 1);
    out_ += ' ';
    Op("Tj");
  } else {
    out_ += "] ";
    Op("TJ");
  }
  if (!line_.clip) opsAfterText_ = ops_;
}

// Where the origin of text matrix `tm` lies in the open line's text space: false when the
// two matrices differ in more than where they start, or when it lies off the line.
bool WriterConsumer::OnLine(const Matrix& tm, Point& shift) const {
  const Matrix& m = line_.tm;
  if (tm.a != m.a || tm.b != m.b || tm.c != m.c || tm.d != m.d) return false;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || det == 0) return false;
  const double dx = tm.e - m.e, dy = tm.f - m.f;
  shift = Point{(dx * m.d - dy * m.c) / det, (dy * m.a - dx * m.b) / det};
  if (!std::isfinite(shift.x) || !std::isfinite(shift.y)) return false;
  return std::fabs(line_.vertical ? shift.x : shift.y) <= kOnLine;
}

void WriterConsumer::WriteRun(const TextState& ts, const Matrix& tm,
                              const std::vector<PlacedGlyph>& glyphs, bool clip) {
  Point shift;  // the origin of `tm` in the open line's text space
  // A line whose show operator is finished goes on where its first glyph lies on it, in the
  // same writing direction.
  bool resume = !line_.open && line_.resumable &&
                line_.vertical == (ts.fontObject && ts.fontObject->IsVertical());
  bool onLine = (line_.open || resume) && OnLine(tm, shift);
  for (const PlacedGlyph& g : glyphs) {
    double along = 0;
    if (onLine) {
      const Point at{shift.x + g.offset.x, shift.y + g.offset.y};
      along = line_.vertical ? at.y - line_.pen.y : at.x - line_.pen.x;
      const double across = line_.vertical ? at.x - line_.pen.x : at.y - line_.pen.y;
      const double scale = !resume ? line_.scale : line_.vertical ? ts.size : ts.size * ts.hscale;
      onLine = std::fabs(across) <= kOnLine && (scale != 0 || std::fabs(along) <= kOnLine);
    }
    if (onLine && resume) ResumeLine(ts);
    resume = false;
    if (!onLine) {
      CloseLine();
      OpenLine(ts, Matrix::Translate(g.offset.x, g.offset.y).Then(tm), clip);
      shift = Point{-g.offset.x, -g.offset.y};
      onLine = true;
      along = 0;
    }
    std::string& pending = line_.pending;
    bool moved = false;
    if (std::fabs(along) > kOnLine) {
      // The number as written, read back: the pen follows what a reader computes, so that
      // the rounding of one number is made good by the next and never adds up.
      std::string number;
      AppendNumber(number, -along / line_.scale * 1000.0, kAdjustDecimals);
      double written = 0;
      std::from_chars(number.data(), number.data() + number.size(), written);
      if (written != 0) {
        if (!pending.empty()) AppendPdfString(out_, pending), pending.clear();
        if (out_.empty() || out_.back() != '[') out_ += ' ';
        out_ += number;
        out_ += ' ';
        line_.adjusted = true;
        const Point move = AdjustmentAdvance(ts, written);
        line_.pen = Point{line_.pen.x + move.x, line_.pen.y + move.y};
        moved = true;
      }
    }
    if (!moved && !pending.empty() && line_.last != nullptr &&
        JoinsNextCode(ts.fontObject.get(), *line_.last, *g.ch)) {
      // Two strings: written as TJ.
      AppendPdfString(out_, pending), pending.clear();
      line_.adjusted = true;
    }
    AppendCodeBytes(pending, *g.ch);
    const Point advance = GlyphAdvance(ts, *g.ch);
    line_.pen = Point{line_.pen.x + advance.x, line_.pen.y + advance.y};
    line_.last = g.ch;
  }
}

void WriterConsumer::Text(const TextEvent& event) {
  if (event.glyphs.empty()) return;
  if (held_) {
    if (CanHold(*event.state)) return HoldText(event);
    Unhold();
  }
  if (textEnded_) EndedText();
  // Text drawn with the state of the text just written, with nothing written since, needs
  // no state set: it goes on the open line where it can (a text split into many runs
  // shares one state).
  if (line_.open && !line_.clip && inText_ &&
      (event.state.Shares(lastText_) || SameDrawing(*event.state, *lastText_))) {
    WriteRun(line_.ts, event.tm, event.glyphs, false);
    lastText_ = event.state;
    return;
  }
  CloseLine();
  if (inText_ && ops_ == opsAfterText_ && event.state.Shares(lastText_)) {
    TextState ts = event.state->text;
    ts.render = ts.render & 3;
    WriteRun(ts, event.tm, event.glyphs, false);
    return;
  }
  const GraphicsState& state = event.state;
  // The clip modes are written as their drawing part: the clip the text makes is written
  // with the elements that it clips.
  TextState ts = state.text;
  ts.render = ts.render & 3;
  unsigned use = kText;
  if (ts.render == 0 || ts.render == 2) use |= kFill;
  if (ts.render == 1 || ts.render == 2) use |= kStroke | kLine;
  if (LevelsDiffer(state, cur_)) LeaveText();
  Prepare(state, use & ~kText);
  if (!inText_) {
    Op("BT");
    inText_ = true;
  }
  SetTextState(ts, state.set, true);
  WriteRun(ts, event.tm, event.glyphs, false);
  lastText_ = event.state;
}

void WriterConsumer::Path(const PathEvent& event) {
  const std::string& paint = event.paint;
  if (paint == "n") return;        // a clip only: the elements it clips carry it
  if (event.path.empty()) return;  // no segments: nothing to paint
  Unhold();
  LeaveText();
  unsigned use = kIntent;
  if (paint == "f" || paint == "F" || paint == "f*") use |= kFill;
  if (paint == "S" || paint == "s") use |= kStroke | kLine;
  if (paint == "B" || paint == "B*" || paint == "b" || paint == "b*")
    use |= kFill | kStroke | kLine;
  Prepare(event.state, use);
  for (const PathSegment& s : event.path) {
    for (int k = 0; k < s.Operands(); ++k) Num(s.p[k]);
    static const char* const kOps[] = {"m", "l", "c", "v", "y", "re", "h"};
    Op(kOps[s.op]);
  }
  Op(paint.c_str());
}

void WriterConsumer::Image(const ImageEvent& event) {
  Unhold();
  LeaveText();
  Prepare(event.state, kFill | kIntent);
  if (!event.xobject.name.empty()) {
    out_ += Name("/XObject", event.xobject) + " ";
    Op("Do");
    return;
  }
  out_ += "BI\n";
  for (auto& [key, value] : event.inlineDict.ditems()) {
    QPDFObjectHandle v = value;
    out_ += WrittenName(key) + " ";
    if ((key == "/CS" || key == "/ColorSpace") && v.isName() && !IsDeviceSpace(v.getName())) {
      out_ += Name("/ColorSpace", Resource{v.getName(), event.inlineColorSpace.object});
    } else {
      out_ += v.unparse();
    }
    out_ += "\n";
  }
  out_ += "ID ";
  if (event.inlineData != nullptr) out_ += *event.inlineData;
  out_ += "\nEI\n";
}

void WriterConsumer::BeginForm(const FormEvent& event) {
  Unhold();
  LeaveText();
  Prepare(event.state, kIntent);
  out_ += Name("/XObject", event.xobject) + " ";
  Op("Do");
}

void WriterConsumer::Shading(const ShadingEvent& event) {
  Unhold();
  LeaveText();
  Prepare(event.state, kIntent);
  if (event.op == "sh") {
    out_ += Name("/Shading", event.resource) + " ";
    Op("sh");
  } else {
    out_ += Name("/XObject", event.resource) + " ";
    Op("Do");
  }
}

void WriterConsumer::BeginMarked(const MarkedEvent& event) {
  if (held_) {
    ++held_->depth;
    return Hold(HeldEvent::kBeginMarked, &event);
  }
  if (event.inText) {
    held_ = spareHeld_ ? std::move(spareHeld_) : std::make_unique<Held>();
    held_->inText = inText_;
    held_->depth = 1;
    held_->firstText = SIZE_MAX;
    return Hold(HeldEvent::kBeginMarked, &event);
  }
  WriteBeginMarked(event, false);
}

// A sequence inside the text object goes between its show operators; any other around all
// the levels it needs, opened inside it and closed before its EMC.
void WriterConsumer::WriteBeginMarked(const MarkedEvent& event, bool inText) {
  if (inText) {
    BreakLine();
    textEnded_ = false;
    ++markedInText_;
  } else {
    CloseTo(0);
  }
  marked_.push_back(inText);
  out_ += WrittenName(event.tag) + " ";
  if (event.op == "BMC") {
    Op("BMC");
    return;
  }
  if (!Properties(event)) {
    Op("BMC");
    return;
  }
  Op("BDC");
}

// The property list of BDC or DP: a dictionary inline, or the name of one in /Properties.
// A list that is neither (a name that names nothing or no dictionary) is not written, and
// the operator becomes BMC or MP: written, it would make the content invalid.
bool WriterConsumer::Properties(const MarkedEvent& event) {
  QPDFObjectHandle inlined = event.inlineProperties;
  if (inlined.isDictionary() && WritableInline(inlined)) {
    out_ += inlined.unparseResolved() + " ";
  } else if (inlined.isDictionary()) {
    // A content stream cannot refer to objects: such a dictionary becomes a resource.
    out_ += Name("/Properties", Resource{"/MC0", inlined}) + " ";
  } else if (event.properties.object.isDictionary()) {
    out_ += Name("/Properties", event.properties) + " ";
  } else {
    return false;
  }
  return true;
}

void WriterConsumer::EndMarked() {
  if (held_) {
    Hold(HeldEvent::kEndMarked);
    if (--held_->depth == 0) Release(true);
    return;
  }
  WriteEndMarked();
}

void WriterConsumer::WriteEndMarked() {
  if (marked_.empty() || !marked_.back()) {
    CloseTo(0);
    if (marked_.empty()) return;
  } else {
    // The text object goes on after it.
    BreakLine();
    textEnded_ = false;
    --markedInText_;
  }
  marked_.pop_back();
  Op("EMC");
}

// A point read between the glyphs of a text object stays in the text object open (the
// text after it goes on in it).
void WriterConsumer::MarkPoint(const MarkedEvent& event) {
  if (held_) return Hold(HeldEvent::kMarkPoint, &event);
  WriteMarkPoint(event, event.inText && inText_);
}

void WriterConsumer::WriteMarkPoint(const MarkedEvent& event, bool inText) {
  if (inText) {
    BreakLine();
    textEnded_ = false;
  } else {
    LeaveText();
  }
  out_ += WrittenName(event.tag) + " ";
  Op(event.op != "MP" && Properties(event) ? "DP" : "MP");
}

// ---- Marked content held back ----

// Text can go in the held sequence when the levels it needs are those of the text object
// the sequence goes in: the one open when it began, or else the one its first text opens.
bool WriterConsumer::CanHold(const GraphicsState& state) const {
  if (held_->inText) return !LevelsDiffer(state, cur_);
  if (held_->firstText == SIZE_MAX) return true;
  return !LevelsDiffer(state, *held_->events[held_->firstText].state);
}

void WriterConsumer::HoldText(const TextEvent& event) {
  if (held_->firstText == SIZE_MAX) held_->firstText = held_->events.size();
  HeldEvent& held = held_->events.emplace_back();
  held.kind = HeldEvent::kText;
  held.state = event.state;
  held.tm = event.tm;
  held.first = held_->glyphs.size();
  held.count = event.glyphs.size();
  for (const PlacedGlyph& g : event.glyphs) held_->glyphs.push_back(HeldGlyph{g.ch, g.offset});
}

void WriterConsumer::Hold(unsigned kind, const MarkedEvent* marked) {
  HeldEvent& held = held_->events.emplace_back();
  held.kind = kind;
  if (marked != nullptr) {
    held.first = held_->marks.size();
    held_->marks.push_back(*marked);
  }
}

// Writes the held events: `inside` the text object (the sequences all ended, and all they
// hold can go there), or outside any, as the sequence had not been held (its first event
// opens it outside; the rest come again as events, and a sequence among them that began
// inside a text object may be held in turn).
void WriterConsumer::Release(bool inside) {
  std::unique_ptr<Held> held = std::move(held_);
  if (inside && !inText_) {
    if (held->firstText == SIZE_MAX) {
      inside = false;  // no text to hold it: it stays outside text objects
    } else {
      OpenText(*held->events[held->firstText].state);
    }
  }
  for (size_t i = 0; i < held->events.size(); ++i) {
    const HeldEvent& e = held->events[i];
    switch (e.kind) {
      case HeldEvent::kBeginText:
        BeginText(cur_);
        break;
      case HeldEvent::kEndText:
        EndText(cur_);
        break;
      case HeldEvent::kText: {
        std::vector<PlacedGlyph> glyphs = std::move(releasedGlyphs_);
        glyphs.clear();
        for (size_t k = 0; k < e.count; ++k) {
          PlacedGlyph& g = glyphs.emplace_back();
          g.ch = held->glyphs[e.first + k].ch;
          g.offset = held->glyphs[e.first + k].offset;
        }
        TextEvent event{e.state, e.tm, std::move(glyphs), "TJ"};
        Text(event);
        releasedGlyphs_ = std::move(event.glyphs);
        break;
      }
      case HeldEvent::kBeginMarked:
        if (inside || i == 0) {
          WriteBeginMarked(held->marks[e.first], inside);
        } else {
          BeginMarked(held->marks[e.first]);
        }
        break;
      case HeldEvent::kEndMarked:
        if (inside) {
          WriteEndMarked();
        } else {
          EndMarked();
        }
        break;
      case HeldEvent::kMarkPoint:
        if (inside) {
          WriteMarkPoint(held->marks[e.first], true);
        } else {
          MarkPoint(held->marks[e.first]);
        }
        break;
    }
  }
  // Kept for the next sequence held, with its storage (a page of cairo's holds one for
  // every ligature).
  held->events.clear();
  held->glyphs.clear();
  held->marks.clear();
  if (!spareHeld_) spareHeld_ = std::move(held);
}

void WriterConsumer::Unhold() {
  while (held_) Release(false);
}

void WriterConsumer::Raw(const RawEvent& event) {
  Unhold();
  if (textEnded_) LeaveText();
  CloseLine();
  if (event.op != "BX" && event.op != "EX") {
    LeaveText();
    Prepare(event.state, kFill | kStroke | kLine | kIntent);
  }
  for (QPDFObjectHandle operand : event.operands) Operand(operand);
  Op(event.op.c_str());
}

void WriterConsumer::Finish() {
  Unhold();
  CloseTo(0);
  for (; !marked_.empty(); marked_.pop_back()) Op("EMC");
  markedInText_ = 0;
}

}  // namespace qs::host::content
