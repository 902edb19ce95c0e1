// The content interpreter and its operator table.
#include "content/ContentInterpreter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <host/HostTestHooks.h>

#include "content/TextLayout.h"
#include "cos/BoundedSink.h"
#include "cos/CosValues.h"
#include "runtime/HostImpl.h"

namespace qs::host::content {

// One row per operator: its name, its operand count (-1: any number) and the kind of each
// operand ('n' number, 'N' name, 's' string, 'a' array, 'd' dictionary, 'D' name or
// dictionary, '*' anything), and its handler.
struct ContentInterpreter::OpEntry {
  const char* name;
  // With -1, Execute skips the count and type checks, so the handler must look at argc_ and each
  // operand's type itself, as SetColor does.
  int count;
  // One letter per operand, in the order written. Execute indexes this string up to count, so it
  // must be at least count letters long.
  const char* kinds;
  // Handlers take no arguments and find their operands through op_, args_ and argc_, which Execute
  // sets first.
  void (ContentInterpreter::*handler)();
};

namespace {

using I = ContentInterpreter;

// A letter without a case accepts every operand, which is how '*' works; a mistyped letter in the
// table would therefore switch the check off without a sign.
bool OfKind(const ContentOperand& value, char kind) {
  switch (kind) {
    case 'n':
      return value.IsNumber();
    case 'N':
      return value.IsName();
    case 's':
      return value.IsString();
    case 'a':
      return value.IsArray();
    case 'd':
      return value.IsDict();
    case 'D':
      return value.IsName() || value.IsDict();
    default:
      return true;
  }
}

}  // namespace

// Kept sorted by name (byte order): Find looks among the rows of one first byte.
#define QS_OP(name, count, kinds, handler) \
  { name, count, kinds, &I::handler }
// Find keeps row numbers and counts in single bytes, so the table must stay within 256 rows.
// Operators that share a handler are told apart there by op_->name: OpPaint passes the name on as
// the paint kind, and OpFillColor allows a pattern name for scn but not for sc.
const ContentInterpreter::OpEntry ContentInterpreter::kOps[] = {
    QS_OP("\"", 3, "nns", OpNextLineShowSpaced),
    QS_OP("'", 1, "s", OpNextLineShow),
    QS_OP("B", 0, "", OpPaint),
    QS_OP("B*", 0, "", OpPaint),
    QS_OP("BDC", 2, "ND", OpBeginMarked),
    QS_OP("BI", 0, "", OpInlineImage),
    QS_OP("BMC", 1, "N", OpBeginMarked),
    QS_OP("BT", 0, "", OpBeginText),
    QS_OP("BX", 0, "", OpRaw),
    QS_OP("CS", 1, "N", OpStrokeSpace),
    QS_OP("DP", 2, "ND", OpMarkPoint),
    QS_OP("Do", 1, "N", OpXObject),
    QS_OP("EMC", 0, "", OpEndMarked),
    QS_OP("ET", 0, "", OpEndText),
    QS_OP("EX", 0, "", OpRaw),
    QS_OP("F", 0, "", OpPaint),
    QS_OP("G", 1, "n", OpStrokeGray),
    QS_OP("J", 1, "n", OpLineCap),
    QS_OP("K", 4, "nnnn", OpStrokeCMYK),
    QS_OP("M", 1, "n", OpMiterLimit),
    QS_OP("MP", 1, "N", OpMarkPoint),
    QS_OP("Q", 0, "", OpRestore),
    QS_OP("RG", 3, "nnn", OpStrokeRGB),
    QS_OP("S", 0, "", OpPaint),
    QS_OP("SC", -1, "", OpStrokeColor),
    QS_OP("SCN", -1, "", OpStrokeColor),
    QS_OP("T*", 0, "", OpNextLine),
    QS_OP("TD", 2, "nn", OpMoveTextLeading),
    QS_OP("TJ", 1, "a", OpShowArray),
    QS_OP("TL", 1, "n", OpLeading),
    QS_OP("Tc", 1, "n", OpCharSpace),
    QS_OP("Td", 2, "nn", OpMoveText),
    QS_OP("Tf", 2, "Nn", OpFont),
    QS_OP("Tj", 1, "s", OpShow),
    QS_OP("Tm", 6, "nnnnnn", OpTextMatrix),
    QS_OP("Tr", 1, "n", OpRender),
    QS_OP("Ts", 1, "n", OpRise),
    QS_OP("Tw", 1, "n", OpWordSpace),
    QS_OP("Tz", 1, "n", OpHScale),
    QS_OP("W", 0, "", OpClip),
    QS_OP("W*", 0, "", OpClipEvenOdd),
    QS_OP("b", 0, "", OpPaint),
    QS_OP("b*", 0, "", OpPaint),
    QS_OP("c", 6, "nnnnnn", OpCurveTo),
    QS_OP("cm", 6, "nnnnnn", OpConcat),
    QS_OP("cs", 1, "N", OpFillSpace),
    QS_OP("d", 2, "an", OpDash),
    QS_OP("d0", 2, "nn", OpType3Glyph),
    QS_OP("d1", 6, "nnnnnn", OpType3Glyph),
    QS_OP("f", 0, "", OpPaint),
    QS_OP("f*", 0, "", OpPaint),
    QS_OP("g", 1, "n", OpFillGray),
    QS_OP("gs", 1, "N", OpExtGState),
    QS_OP("h", 0, "", OpClosePath),
    QS_OP("i", 1, "n", OpFlatness),
    QS_OP("j", 1, "n", OpLineJoin),
    QS_OP("k", 4, "nnnn", OpFillCMYK),
    QS_OP("l", 2, "nn", OpLineTo),
    QS_OP("m", 2, "nn", OpMoveTo),
    QS_OP("n", 0, "", OpPaint),
    QS_OP("q", 0, "", OpSave),
    QS_OP("re", 4, "nnnn", OpRect),
    QS_OP("rg", 3, "nnn", OpFillRGB),
    QS_OP("ri", 1, "N", OpIntent),
    QS_OP("s", 0, "", OpPaint),
    QS_OP("sc", -1, "", OpFillColor),
    QS_OP("scn", -1, "", OpFillColor),
    QS_OP("sh", 1, "N", OpShading),
    QS_OP("v", 4, "nnnn", OpCurveToV),
    QS_OP("w", 1, "n", OpLineWidth),
    QS_OP("y", 4, "nnnn", OpCurveToY),
};
#undef QS_OP
const size_t ContentInterpreter::kOpCount = sizeof(kOps) / sizeof(kOps[0]);

// An indirect font is keyed by its object and generation number, so resource names or dictionaries
// that point to the same object share one loaded Font.
std::shared_ptr<const Font> FontCache::Get(QPDFObjectHandle dict) {
  if (dict.isIndirect()) {
    auto& slot = fonts_[dict.getObjGen()];
    if (!slot) slot = Font::Load(dict);
    return slot;
  }
  // Every font that is missing is read alike (Font::IsStandIn): loaded once.
  if (dict.isNull()) {
    if (!missing_) {
      missing_ = Font::Load(dict);
      direct_.push_back(missing_);
    }
    return missing_;
  }
  // A direct dictionary has no object number to serve as a key, so each call loads it again and
  // adds an entry.
  direct_.push_back(Font::Load(dict));
  return direct_.back();
}

std::vector<std::string> FontCache::Warnings() const {
  std::vector<std::string> out;
  for (const auto& [og, font] : fonts_)
    out.insert(out.end(), font->Warnings().begin(), font->Warnings().end());
  for (const auto& font : direct_)
    out.insert(out.end(), font->Warnings().begin(), font->Warnings().end());
  return out;
}

namespace {

std::string TooMuchTextReason() {
  std::string digits = std::to_string(kMaxPageGlyphs);
  // Works from the right in steps of three, so an insertion never shifts a position still to come:
  // 1234567 becomes 1234,567 and then 1,234,567.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return "more than " + digits + " characters of text";
}

}  // namespace

void RaiseTooMuchText() { Raise(kASErrUnsupported, TooMuchTextReason()); }

// Compares only the end of the detail, so the error is still recognised after a caller has put its
// own context in front. Raising and recognising build the text with the same function and must go
// on doing so.
bool IsTooMuchText(ASErrorCode code, const std::string& detail) {
  static const std::string reason = TooMuchTextReason();
  return code == kASErrUnsupported && detail.size() >= reason.size() &&
         detail.compare(detail.size() - reason.size(), reason.size(), reason) == 0;
}

ContentInterpreter::ContentInterpreter(ContentConsumer& consumer, FontCache& fonts)
    : consumer_(consumer), fonts_(fonts) {}

// The table's rows by first byte: the rows of one first byte are adjacent (the table is
// sorted), and there are few of them.
const ContentInterpreter::OpEntry* ContentInterpreter::Find(const std::string& name) {
  struct Index {
    uint8_t first[256] = {};
    uint8_t count[256] = {};
  };
  static const Index index = [] {
    Index built;
    // Runs backwards so that the last write to first[c] is the lowest row of that byte. For 'B'
    // the rows 8 down to 2 are visited, which leaves first at 2 and count at 7.
    for (size_t i = kOpCount; i-- > 0;) {
      const auto c = static_cast<unsigned char>(kOps[i].name[0]);
      built.first[c] = static_cast<uint8_t>(i);
      ++built.count[c];
    }
    return built;
  }();
  if (name.empty()) return nullptr;
  const auto c = static_cast<unsigned char>(name[0]);
  // A byte that starts no operator has a count of 0, so the loop below ends at once and the null
  // return follows.
  const OpEntry* row = kOps + index.first[c];
  // The second bytes first (each name ends in its NUL), which tells most rows apart.
  for (const OpEntry* end = row + index.count[c]; row != end; ++row)
    if (row->name[1] == name.c_str()[1] && std::strcmp(row->name, name.c_str()) == 0) return row;
  return nullptr;
}

void ContentInterpreter::Warn(const std::string& what) {
  ++warnings_;
  consumer_.Warning(what);
}

// Starts a run from the given state with an empty q stack. The shared copy is marked stale because
// it may still hold the state of an earlier run. The glyph count shown_ is not reset here, so the
// limit in ShowItems goes on counting over several runs of one interpreter.
void ContentInterpreter::Run(const std::string& data, QPDFObjectHandle resources,
                             const GraphicsState& initial) {
  gs_ = initial;
  sharedStale_ = true;
  stack_.clear();
  RunStream(data, resources);
}

// Runs one stream, the page's or, through RunForm, a form's, so calls nest. What the caller needs
// again is held in locals, and the stream's open text object, marked sequences and q levels are
// closed before returning, so that the consumer sees them ended.
void ContentInterpreter::RunStream(const std::string& data, QPDFObjectHandle resources) {
  QPDFObjectHandle savedResources = resources_;
  const size_t savedDepth = stack_.size();
  const int savedMarked = markedDepth_;
  const int savedIgnored = ignoredMarked_;
  const bool savedInText = inText_;
  resources_ = resources;
  // A form drawn between BT and ET starts outside a text object; the caller's flag comes back at
  // the end.
  inText_ = false;
  ContentTokenizer tokenizer(data, resources);
  ContentOp op;
  while (tokenizer.Next(op)) Execute(op);
  for (const std::string& message : tokenizer.Messages()) Warn("content syntax: " + message);
  if (tokenizer.SyntaxErrors() >= ContentTokenizer::kMaxSyntaxErrors)
    Warn("too many syntax errors; the rest of the stream is given up");
  // Balance what the stream left open.
  if (inText_) {
    Warn("BT without ET");
    // Goes through the normal ET handler, so the consumer gets its EndText and glyphs in modes 4
    // to 7 still become a clip.
    OpEndText();
  }
  // Closes only what this stream opened: with a depth of 2 at entry and 4 now, two EndMarked
  // events are sent and the caller's two sequences stay open.
  while (markedDepth_ > savedMarked) {
    Warn("BMC or BDC without EMC");
    --markedDepth_;
    consumer_.EndMarked();
  }
  if (stack_.size() > savedDepth) {
    Warn("q without Q");
    // The entry at savedDepth was pushed by the first q left open, so this one assignment does the
    // work of all the missing Q operators.
    gs_ = stack_[savedDepth];
    stack_.resize(savedDepth);
  }
  ignoredMarked_ = savedIgnored;
  path_.clear();
  pendingClip_.clear();
  resources_ = savedResources;
  inText_ = savedInText;
}

// Looks up the operator, checks its operands against the table row and calls the handler. op_ and
// args_ point into op and hold only until the next operator; a form run by Do overwrites them with
// its own operators.
void ContentInterpreter::Execute(const ContentOp& op) {
  const OpEntry* entry = Find(op.name);
  op_ = &op;
  args_ = op.operands.data();
  argc_ = op.operands.size();
  if (entry == nullptr) {
    Warn("unknown operator " + op.name + " kept as it is");
    // The operands are not checked in this case: argc_ still covers them all, and OpRaw hands
    // every one to the consumer.
    OpRaw();
    return;
  }
  if (entry->count >= 0) {
    const size_t need = static_cast<size_t>(entry->count);
    if (op.operands.size() < need) {
      Warn(op.name + " needs " + std::to_string(need) + " operands, has " +
           std::to_string(op.operands.size()));
      // An operator with too few operands is dropped whole, and apart from the warning the
      // consumer hears nothing of it.
      return;
    }
    if (op.operands.size() > need)
      Warn(op.name + " has " + std::to_string(op.operands.size() - need) + " operands too many");
    // The operands nearest the operator count and surplus ones in front are passed over: 9 1 0 0
    // rg has four where three are needed, so args_ starts at the second and the colour is 1 0 0.
    args_ = op.operands.data() + (op.operands.size() - need);
    argc_ = need;
    for (size_t i = 0; i < need; ++i) {
      if (!OfKind(args_[i], entry->kinds[i])) {
        Warn(op.name + ": operand " + std::to_string(i + 1) + " has the wrong type");
        return;
      }
    }
  }
  // Placing text, showing it without spacing and building a path leave the graphics
  // state as it is; every other operator may change it.
  // The state is made again when such an operator's events need it and after it.
  const auto handler = entry->handler;
  const bool keepsState =
      handler == &I::OpShow || handler == &I::OpShowArray || handler == &I::OpMoveText ||
      handler == &I::OpTextMatrix || handler == &I::OpNextLine || handler == &I::OpMoveTo ||
      handler == &I::OpLineTo || handler == &I::OpCurveTo || handler == &I::OpCurveToV ||
      handler == &I::OpCurveToY || handler == &I::OpClosePath || handler == &I::OpRect;
  // Needed before the call for handlers that change the state and then send an event: the
  // double-quote operator sets the spacings and then shows text, which must carry them.
  if (!keepsState) sharedStale_ = true;
  (this->*handler)();
  // Needed after the call for handlers that send an event and then change the state: OpPaint calls
  // State() first and narrows the clip afterwards.
  if (!keepsState) sharedStale_ = true;
}

// Copies gs_ only when it may have changed, so a run of Tj and Td operators shares one copy. The
// reference is to a member that a later call overwrites.
const SharedState& ContentInterpreter::State() {
  if (sharedStale_) {
    shared_ = gs_;
    sharedStale_ = false;
  }
  return shared_;
}

// Reads the number without checking its type, so i must be below argc_ and the operand known to be
// a number. An infinity or NaN becomes 0 and does not spread into matrices and positions.
double ContentInterpreter::Num(size_t i) const {
  const double value = args_[i].number;
  return std::isfinite(value) ? value : 0;
}

// An operand that the state keeps as an integer (a line cap or join, a rendering mode): its
// integer part, the nearest end of the range for a number beyond it.
int ContentInterpreter::IntNum(size_t i) const {
  // The range is tested before the cast because converting a double outside int's range is
  // undefined in C++. 2.7 gives 2, -2.7 gives -2 and 1e12 gives the largest int.
  const double value = Num(i);
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Returns null when the resources, the category or the name is missing, so callers test the result
// and choose their own warning. The name carries its leading slash.
QPDFObjectHandle ContentInterpreter::LookupResource(const char* category, const std::string& name) {
  if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle group = resources_.getKey(category);
  if (!group.isDictionary()) return QPDFObjectHandle::newNull();
  return group.getKey(name);
}

// ---- General graphics state ----

void ContentInterpreter::OpSave() { stack_.push_back(gs_); }

// Inside a form the stack starts empty (see RunForm), so a surplus Q there ends in this warning
// and cannot take a state the caller saved.
void ContentInterpreter::OpRestore() {
  if (stack_.empty()) {
    Warn("Q without q");
    return;
  }
  gs_ = stack_.back();
  stack_.pop_back();
}

void ContentInterpreter::OpConcat() {
  // The new matrix applies first and the old one after it. After 10 0 0 10 5 5 cm and then 2 0 0 2
  // 0 0 cm, the point (1, 1) goes to (2, 2) and on to (25, 25).
  gs_.ctm = Matrix{Num(0), Num(1), Num(2), Num(3), Num(4), Num(5)}.Then(gs_.ctm);
}

void ContentInterpreter::OpLineWidth() {
  gs_.lineWidth = Num(0);
  // The bit records that an operator gave the value, which the value cannot show when it equals
  // the default. Leading, intent and flatness are stored below without such a bit.
  gs_.set |= kSetLineWidth;
}
void ContentInterpreter::OpLineCap() {
  gs_.lineCap = IntNum(0);
  gs_.set |= kSetLineCap;
}
void ContentInterpreter::OpLineJoin() {
  gs_.lineJoin = IntNum(0);
  gs_.set |= kSetLineJoin;
}
void ContentInterpreter::OpMiterLimit() {
  gs_.miterLimit = Num(0);
  gs_.set |= kSetMiterLimit;
}
void ContentInterpreter::OpDash() {
  gs_.dashArray = op_->Object(args_[0]);
  gs_.dashPhase = Num(1);
  gs_.set |= kSetDash;
}
void ContentInterpreter::OpIntent() { gs_.intent = args_[0].Name(); }
void ContentInterpreter::OpFlatness() { gs_.flatness = Num(0); }

void ContentInterpreter::OpExtGState() {
  const std::string name = args_[0].Name();
  QPDFObjectHandle dict = LookupResource("/ExtGState", name);
  if (!dict.isDictionary()) Warn("gs " + name + ": no such graphics state resource");
  // Recorded even when the resource is missing, so the name stays in the state. The list grows
  // with each gs in order, and Q brings back the shorter list along with the rest of the state.
  gs_.extGStates.push_back(Resource{name, dict});
  if (dict.isDictionary()) ApplyExtGState(dict);
}

void ContentInterpreter::ApplyExtGState(QPDFObjectHandle dict) {
  ApplyExtGStateParameters(dict, gs_);
  double value = 0;
  // The font is handled here and not with the other parameters because it must come from the font
  // cache. The entry counts only as an array of a font dictionary and a size; a size that is no
  // number is read as 0.
  QPDFObjectHandle font = dict.getKey("/Font");
  if (font.isArray() && font.getArrayNItems() == 2 && font.getArrayItem(0).isDictionary()) {
    value = font.getArrayItem(1).isNumber() ? font.getArrayItem(1).getNumericValue() : 0;
    // The name is empty because this font was reached through the graphics state dictionary and
    // not through a /Font resource.
    SetFont("", font.getArrayItem(0), value);
  }
}

// ---- Colour ----

void ContentInterpreter::SetColorSpace(ColorState& color) {
  const std::string name = args_[0].Name();
  // Starts from a fresh ColorState, so no pattern or component of the previous colour survives the
  // change of space.
  color = ColorState{};
  color.space = name;
  // True only for the shortcut operators such as g and rg; /DeviceRGB chosen with cs leaves it
  // false, so the two ways of writing stay distinct.
  color.device = false;
  // The values filled in below are the space's initial colour, not one the content gave; SetColor
  // turns this on.
  color.valuesSet = false;
  color.set = true;
  if (name == "/DeviceGray" || name == "/G") {
    color.values = {0};
  } else if (name == "/DeviceRGB" || name == "/RGB") {
    color.values = {0, 0, 0};
  } else if (name == "/DeviceCMYK" || name == "/CMYK") {
    color.values = {0, 0, 0, 1};
  } else if (name == "/Pattern") {
    color.values.clear();
  } else {
    color.spaceObject = LookupResource("/ColorSpace", name);
    if (color.spaceObject.isNull()) Warn("colour space " + name + ": no such resource");
    // The initial colour of such a space depends on its definition, which is not read here, so the
    // values stay empty until sc or scn.
    color.values.clear();
  }
}

void ContentInterpreter::SetColor(ColorState& color, bool withPattern) {
  color.values.clear();
  color.pattern = Resource{};
  for (size_t i = 0; i < argc_; ++i) {
    if (args_[i].IsNumber()) {
      color.values.push_back(Num(i));
    } else if (withPattern && args_[i].IsName() && i + 1 == argc_) {
      const std::string name = args_[i].Name();
      color.pattern = Resource{name, LookupResource("/Pattern", name)};
      if (color.pattern.object.isNull()) Warn("pattern " + name + ": no such resource");
    } else {
      Warn(op_->name + ": an operand is not a number");
    }
  }
  color.valuesSet = true;
  color.set = true;
}

// Sets space and values in one step. count must equal the operand count in the operator's table
// row, since Num reads that many operands.
void ContentInterpreter::SetDevice(ColorState& color, const char* space, size_t count) {
  color = ColorState{};
  color.space = space;
  color.device = true;
  color.valuesSet = true;
  color.set = true;
  color.values.clear();
  for (size_t i = 0; i < count; ++i) color.values.push_back(Num(i));
}

void ContentInterpreter::OpStrokeSpace() { SetColorSpace(gs_.stroke); }
void ContentInterpreter::OpFillSpace() { SetColorSpace(gs_.fill); }
void ContentInterpreter::OpStrokeColor() { SetColor(gs_.stroke, op_->name == "SCN"); }
void ContentInterpreter::OpFillColor() { SetColor(gs_.fill, op_->name == "scn"); }
void ContentInterpreter::OpStrokeGray() { SetDevice(gs_.stroke, "/DeviceGray", 1); }
void ContentInterpreter::OpFillGray() { SetDevice(gs_.fill, "/DeviceGray", 1); }
void ContentInterpreter::OpStrokeRGB() { SetDevice(gs_.stroke, "/DeviceRGB", 3); }
void ContentInterpreter::OpFillRGB() { SetDevice(gs_.fill, "/DeviceRGB", 3); }
void ContentInterpreter::OpStrokeCMYK() { SetDevice(gs_.stroke, "/DeviceCMYK", 4); }
void ContentInterpreter::OpFillCMYK() { SetDevice(gs_.fill, "/DeviceCMYK", 4); }

// ---- Paths ----

void ContentInterpreter::OpMoveTo() {
  // Segments keep the operands in user space, untransformed; the matrix travels beside them, in
  // the event's state or in the ClipNode.
  path_.push_back(PathSegment{PathSegment::MoveTo, {Num(0), Num(1)}});
}
void ContentInterpreter::OpLineTo() {
  path_.push_back(PathSegment{PathSegment::LineTo, {Num(0), Num(1)}});
}
void ContentInterpreter::OpCurveTo() {
  path_.push_back(
      PathSegment{PathSegment::CurveTo, {Num(0), Num(1), Num(2), Num(3), Num(4), Num(5)}});
}
void ContentInterpreter::OpCurveToV() {
  // v and y keep their own segment kinds and four numbers and are not expanded to c, so a consumer
  // can tell which operator was written.
  path_.push_back(PathSegment{PathSegment::CurveToV, {Num(0), Num(1), Num(2), Num(3)}});
}
void ContentInterpreter::OpCurveToY() {
  path_.push_back(PathSegment{PathSegment::CurveToY, {Num(0), Num(1), Num(2), Num(3)}});
}
void ContentInterpreter::OpClosePath() { path_.push_back(PathSegment{PathSegment::Close, {}}); }
void ContentInterpreter::OpRect() {
  path_.push_back(PathSegment{PathSegment::Rect, {Num(0), Num(1), Num(2), Num(3)}});
}
// W only leaves a note for the next painting operator; a second W or W* before it replaces the
// first.
void ContentInterpreter::OpClip() { pendingClip_ = "W"; }
void ContentInterpreter::OpClipEvenOdd() { pendingClip_ = "W*"; }

// A painting operator ends the path: the path is drawn with the state before the clip
// changes, then a pending W or W* narrows the clip.
void ContentInterpreter::OpPaint() {
  if (inText_) Warn(op_->name + " inside a text object");
  // The event refers to path_ itself, so it must go out before the path is cleared below.
  consumer_.Path(PathEvent{State(), path_, op_->name, pendingClip_});
  if (!pendingClip_.empty()) {
    auto node = std::make_shared<ClipNode>();
    // Clips form a chain through parent, and a new one never alters an older node. States saved by
    // q therefore keep their own clip, and Q widens it again just by putting the old pointer back.
    node->parent = gs_.clip;
    node->path = std::make_shared<const PathData>(path_);
    node->evenOdd = pendingClip_ == "W*";
    // The matrix is stored with the path because a later cm must not move a clip already made.
    node->ctm = gs_.ctm;
    gs_.clip = node;
  }
  path_.clear();
  pendingClip_.clear();
}

// ---- Text ----

void ContentInterpreter::OpBeginText() {
  // The open text object is ended first, so the consumer gets an EndText before the next BeginText
  // and the old object's clip is not lost.
  if (inText_) {
    Warn("BT inside a text object");
    OpEndText();
  }
  inText_ = true;
  // Only the two matrices start over; font, size and spacings belong to the graphics state and
  // carry on from one text object to the next.
  tm_ = tlm_ = Matrix{};
  textClip_.clear();
  consumer_.BeginText(gs_);
}

void ContentInterpreter::OpEndText() {
  if (!inText_) {
    Warn("ET without BT");
    return;
  }
  inText_ = false;
  consumer_.EndText(gs_);
  if (!textClip_.empty()) {
    // All runs of the text object go into one node, because their glyphs clip together as a union.
    // A node for each run would intersect them and leave almost nothing visible.
    auto node = std::make_shared<ClipNode>();
    node->parent = gs_.clip;
    node->ctm = gs_.ctm;
    node->text = std::make_shared<const std::vector<TextClipRun>>(std::move(textClip_));
    gs_.clip = node;
    // A moved-from vector has no guaranteed content, hence the explicit clear.
    textClip_.clear();
    consumer_.TextClip(node);
  }
}

void ContentInterpreter::OpCharSpace() {
  gs_.text.charSpace = Num(0);
  gs_.set |= kSetCharSpace;
}
void ContentInterpreter::OpWordSpace() {
  gs_.text.wordSpace = Num(0);
  gs_.set |= kSetWordSpace;
}
void ContentInterpreter::OpHScale() {
  // The operand is a percentage: 50 Tz stores 0.5.
  gs_.text.hscale = Num(0) / 100.0;
  gs_.set |= kSetHScale;
}
void ContentInterpreter::OpLeading() { gs_.text.leading = Num(0); }
// A mode outside 0 to 7 is read as 0 (fill): viewers disagree on such modes (some draw the
// mode's low bits, some draw nothing), so the text is taken as drawn, found and redacted as
// drawn text, and written back in a mode that draws it.
void ContentInterpreter::OpRender() {
  // The fraction is cut off before the range test, so 7.9 is mode 7 and -0.5 is mode 0, both
  // without a warning.
  const int mode = IntNum(0);
  if (mode < 0 || mode > 7)
    Warn("Tr " + std::to_string(mode) + ": no such rendering mode; read as 0");
  gs_.text.render = mode < 0 || mode > 7 ? 0 : mode;
  gs_.set |= kSetRender;
}
void ContentInterpreter::OpRise() {
  gs_.text.rise = Num(0);
  gs_.set |= kSetRise;
}

void ContentInterpreter::OpFont() {
  const std::string name = args_[0].Name();
  QPDFObjectHandle dict = LookupResource("/Font", name);
  if (!dict.isDictionary())
    Warn("Tf " + name +
         ": no such font resource; its text is read as Times-Roman with the standard encoding, "
         "as MuPDF reads it");
  SetFont(name, dict, Num(1));
}

void ContentInterpreter::SetFont(const std::string& name, QPDFObjectHandle dict, double size) {
  gs_.text.font = Resource{name, dict};
  gs_.text.fontObject = fonts_.Get(dict);
  gs_.text.size = size;
}

void ContentInterpreter::OpMoveText() {
  // Moves from the start of the current line, not from the end of the text shown. With the line at
  // (100, 700) and 50 units of text drawn, 0 -14 Td goes to (100, 686).
  tlm_ = Matrix::Translate(Num(0), Num(1)).Then(tlm_);
  tm_ = tlm_;
}

void ContentInterpreter::OpMoveTextLeading() {
  // The sign turns because leading counts downwards: 0 -14 TD stores 14, and a later T* moves by
  // -14 again. OpMoveText then reads the same two operands.
  gs_.text.leading = -Num(1);
  OpMoveText();
}

void ContentInterpreter::OpTextMatrix() {
  tm_ = tlm_ = Matrix{Num(0), Num(1), Num(2), Num(3), Num(4), Num(5)};
}

void ContentInterpreter::OpNextLine() {
  tlm_ = Matrix::Translate(0, -gs_.text.leading).Then(tlm_);
  tm_ = tlm_;
}

void ContentInterpreter::OpShow() { Show(args_[0].text); }

void ContentInterpreter::OpShowArray() { ShowItems(&args_[0], nullptr); }

void ContentInterpreter::OpNextLineShow() {
  const std::string_view bytes = args_[0].text;
  OpNextLine();
  Show(bytes);
}

void ContentInterpreter::OpNextLineShowSpaced() {
  // Word spacing comes first and character spacing second, and both stay in force after this
  // operator.
  gs_.text.wordSpace = Num(0);
  gs_.text.charSpace = Num(1);
  gs_.set |= kSetWordSpace | kSetCharSpace;
  const std::string_view bytes = args_[2].text;
  OpNextLine();
  Show(bytes);
}

void ContentInterpreter::Show(std::string_view bytes) { ShowItems(nullptr, &bytes); }

// Exactly one of the two pointers is set: array for TJ, single for the others. Positions are
// gathered in offset, measured from the text matrix at the start, and tm_ itself moves once at the
// end.
void ContentInterpreter::ShowItems(const ContentOperand* array, const std::string_view* single) {
  if (!inText_) Warn(op_->name + " outside a text object");
  if (!gs_.text.fontObject) {
    Warn(op_->name +
         " before any Tf (viewers draw none of it); its text is read as Times-Roman with the "
         "standard encoding");
    gs_.text.fontObject = fonts_.Get(QPDFObjectHandle::newNull());
    sharedStale_ = true;
  }
  const Font& font = *gs_.text.fontObject;
  // Borrows the glyph buffer of the previous show to save an allocation; it is handed back at the
  // end of the method.
  TextEvent event{State(), tm_, std::move(glyphs_), op_->name};
  event.glyphs.clear();
  Point offset;
  double adjust = 0;
  // The glyphs' boxes, for a consumer that uses them and for the clip that text in modes
  // 4 to 7 makes; otherwise only where each glyph ends.
  const bool boxes = consumer_.NeedsGlyphBoxes() || (gs_.text.render >= 4 && gs_.text.render <= 7);
  const auto showString = [&](std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
      // Counts glyphs, including those of forms entered, and stops at the first one beyond the
      // limit by raising an error, not by cutting the text short.
      if (++shown_ > kMaxPageGlyphs) RaiseTooMuchText();
      PlacedGlyph& glyph = event.glyphs.emplace_back();
      glyph.ch = &font.Char(bytes, pos);
      // Steps by the length of the character code in bytes, so a code of two bytes makes one
      // glyph.
      pos += static_cast<size_t>(glyph.ch->length);
      glyph.offset = offset;
      // The first glyph after TJ numbers gets their sum: in [(A) -120 -30 (BC)] TJ the B has -150
      // and the C has 0. The offset already includes that movement.
      glyph.adjust = adjust;
      adjust = 0;
      Point advance;
      if (boxes) {
        const GlyphLayout layout = LayoutGlyph(
            gs_.text, *glyph.ch, Matrix::Translate(offset.x, offset.y).Then(tm_), gs_.ctm);
        glyph.trm = layout.trm;
        glyph.box = layout.box;
        advance = layout.advance;
      } else {
        advance = GlyphAdvance(gs_.text, *glyph.ch);
      }
      offset.x += advance.x;
      offset.y += advance.y;
    }
  };
  if (single != nullptr) {
    // A string has at most one glyph per byte, but a huge string must not reserve more than the
    // limit lets through. With a limit of 100 and 98 already shown, at most 3 places are reserved.
    event.glyphs.reserve(
        std::min(single->size(), kMaxPageGlyphs + 1 - std::min(shown_, kMaxPageGlyphs)));
    showString(*single);
  }
  if (single == nullptr) {
    for (const ContentOperand* item = op_->ItemsBegin(*array); item != op_->ItemsEnd(*array);
         ++item) {
      if (item->IsNumber()) {
        const double value = item->number;
        // Array elements do not pass through Num, so infinities and NaN are skipped here.
        if (!std::isfinite(value)) continue;
        adjust += value;
        // By the PDF rules the number is in thousandths of the font size and is subtracted: in
        // horizontal text at size 12 with normal scaling, -500 moves 6 units forward.
        const Point move = AdjustmentAdvance(gs_.text, value);
        offset.x += move.x;
        offset.y += move.y;
        continue;
      }
      if (!item->IsString()) {
        Warn("TJ: an element is neither a string nor a number");
        continue;
      }
      showString(item->text);
    }
  }
  // A trailing number still moves the text position.
  tm_ = Matrix::Translate(offset.x, offset.y).Then(tm_);
  EndShow(event);
  glyphs_ = std::move(event.glyphs);
}

// The clip run takes its own copy of the glyphs and the text state, because the event's buffer is
// reused by the next show and the state may change before ET.
void ContentInterpreter::EndShow(TextEvent& event) {
  consumer_.Text(event);
  if (gs_.text.render >= 4 && gs_.text.render <= 7 && !event.glyphs.empty())
    textClip_.push_back(TextClipRun{gs_.text, event.tm, gs_.ctm, event.glyphs});
}

// ---- XObjects, images, shadings, marked content ----

void ContentInterpreter::OpXObject() {
  const std::string name = args_[0].Name();
  QPDFObjectHandle xobject = LookupResource("/XObject", name);
  const Resource resource{name, xobject};
  if (!xobject.isStream()) {
    Warn("Do " + name + ": no such XObject; kept as it is");
    // An XObject that cannot be classed goes out as a shading event with the operator Do, so the
    // consumer can still keep the name in its place.
    consumer_.Shading(ShadingEvent{State(), resource, "Do"});
    return;
  }
  QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
  if (subtype.isName() && subtype.getName() == "/Image") {
    consumer_.Image(ImageEvent{State(), resource, QPDFObjectHandle::newNull(), nullptr, {}});
  } else if (subtype.isName() && subtype.getName() == "/Form") {
    RunForm(resource);
  } else {
    consumer_.Shading(ShadingEvent{State(), resource, "Do"});
  }
}

// Draws a form as if its content stood between q and Q, with its own matrix, clip and resources.
// The steps are ordered: decode the data while nothing has changed yet, put the caller's state
// aside, set up the form's, run it and restore.
void ContentInterpreter::RunForm(const Resource& xobject) {
  QPDFObjectHandle stream = xobject.object;
  QPDFObjectHandle dict = stream.getDict();
  Matrix formMatrix;
  cos::MatrixFromArray(dict.getKey("/Matrix"), formMatrix);
  const FormEvent event{State(), xobject, formMatrix};
  consumer_.BeginForm(event);
  if (!consumer_.EntersForms()) return;
  const QPDFObjGen og = stream.getObjGen();
  // Holds the forms being run at this moment, not those already seen, so a form drawn twice in a
  // row runs twice, while A drawing B drawing A stops at the second A.
  const bool loop = activeForms_.count(og) != 0;
  if (loop || formDepth_ >= kMaxFormDepth) {
    Warn("form " + xobject.name +
         (loop ? " is drawn inside itself (a loop)"
               : " nests deeper than " + std::to_string(kMaxFormDepth) + " forms") +
         "; not entered");
    // The consumer has already had BeginForm, so a form that is not entered is still closed for
    // it.
    consumer_.EndForm(event);
    return;
  }
  std::string data;
  try {
    FaultPoint(HostFault::StreamRead);
    data = cos::DecodeBounded(stream, cos::kContentStreamLimit);
  } catch (const cos::StreamTooLarge&) {
    // Not read as an empty form: what it draws is not known.
    Raise(kPDErrDamaged, "form " + xobject.name + " " + og.unparse(' ') + ": content larger than " +
                             cos::LimitText(cos::kContentStreamLimit));
  } catch (const std::exception& e) {
    RethrowIfFatal();  // out of memory is no damaged form: its text would be missed
    Warn("form " + xobject.name + ": its data cannot be read: " + e.what());
    consumer_.EndForm(event);
    return;
  }
  const GraphicsState saved = gs_;
  // The form gets an empty stack of its own, so a Q too many inside it cannot restore a state of
  // the caller.
  const auto savedStack = std::move(stack_);
  stack_.clear();
  const Matrix savedTm = tm_, savedTlm = tlm_;
  // Must come before the /BBox clip below: the box is given in the form's own coordinates, and its
  // node needs the matrix that includes /Matrix.
  gs_.ctm = formMatrix.Then(gs_.ctm);
  QPDFObjectHandle bbox = dict.getKey("/BBox");
  if (bbox.isArray() && bbox.getArrayNItems() == 4) {
    double v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = bbox.getArrayItem(i).isNumber() ? bbox.getArrayItem(i).getNumericValue() : 0;
    auto node = std::make_shared<ClipNode>();
    node->parent = gs_.clip;
    auto rect = std::make_shared<PathData>();
    // The corners may come in either order. [10 50 0 20] gives x 0, y 20, width 10 and height 30.
    rect->push_back(PathSegment{PathSegment::Rect,
                                {std::min(v[0], v[2]), std::min(v[1], v[3]), std::fabs(v[2] - v[0]),
                                 std::fabs(v[3] - v[1])}});
    node->path = rect;
    node->ctm = gs_.ctm;
    gs_.clip = node;
  }
  QPDFObjectHandle resources = dict.getKey("/Resources");
  // A form without its own resources uses those of the stream that draws it.
  if (!resources.isDictionary()) resources = resources_;
  ++formDepth_;
  activeForms_.insert(og);
  // From here on op_ and args_ belong to the form's last operator, so the rest of the method works
  // with locals only.
  RunStream(data, resources);
  activeForms_.erase(og);
  --formDepth_;
  // Also drops the /BBox clip and whatever else the form changed.
  gs_ = saved;
  stack_ = savedStack;
  tm_ = savedTm;
  tlm_ = savedTlm;
  consumer_.EndForm(event);
}

void ContentInterpreter::OpInlineImage() {
  QPDFObjectHandle dict = op_->imageDict;
  if (!dict.isDictionary()) return;
  ImageEvent event{State(), Resource{}, dict, &op_->imageData, {}};
  // The short key wins when the dictionary has both.
  QPDFObjectHandle space = dict.hasKey("/CS") ? dict.getKey("/CS") : dict.getKey("/ColorSpace");
  if (space.isName()) {
    const std::string name = space.getName();
    static const char* const kDevice[] = {"/G",          "/RGB",       "/CMYK",       "/I",
                                          "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "/Indexed"};
    // Only other names refer to a /ColorSpace resource. An array is left alone as well: it is
    // already in the dictionary the event carries.
    if (std::none_of(std::begin(kDevice), std::end(kDevice),
                     [&](const char* d) { return name == d; }))
      event.inlineColorSpace = Resource{name, LookupResource("/ColorSpace", name)};
  }
  consumer_.Image(event);
}

void ContentInterpreter::OpShading() {
  const std::string name = args_[0].Name();
  QPDFObjectHandle shading = LookupResource("/Shading", name);
  // Only a warning: the event still goes out with the name and a null object.
  if (shading.isNull()) Warn("sh " + name + ": no such shading resource");
  consumer_.Shading(ShadingEvent{State(), Resource{name, shading}, "sh"});
}

void ContentInterpreter::OpBeginMarked() {
  if (markedDepth_ >= kMaxMarkedDepth) {
    // Deeper sequences are read as flat content, so no consumer recurses without bound.
    Warn(op_->name + " nested deeper than " + std::to_string(kMaxMarkedDepth) +
         "; its marking is dropped");
    // Remembers that an EMC is still to come for the dropped sequence. Dropped ones are the
    // innermost, so OpEndMarked uses up this count first: after two of them, the next two EMC send
    // nothing.
    ++ignoredMarked_;
    return;
  }
  MarkedEvent event{op_->name, args_[0].Name(), {}, {}};
  if (argc_ > 1) {
    if (args_[1].IsDict()) {
      event.inlineProperties = op_->Object(args_[1]);
    } else {
      const std::string name = args_[1].Name();
      // A name without a property list still goes into the event, with whatever object the lookup
      // gave.
      event.properties = Resource{name, LookupResource("/Properties", name)};
      if (!event.properties.object.isDictionary())
        Warn(op_->name + " " + name +
             ": no such property list in /Properties; kept without its properties");
    }
  }
  event.inText = inText_;
  ++markedDepth_;
  consumer_.BeginMarked(event);
}

void ContentInterpreter::OpEndMarked() {
  if (ignoredMarked_ > 0) {
    --ignoredMarked_;
    return;
  }
  // An EMC with nothing open is ignored, so the depth cannot fall below zero.
  if (markedDepth_ == 0) {
    Warn("EMC without BMC or BDC");
    return;
  }
  --markedDepth_;
  consumer_.EndMarked();
}

// A point opens nothing, so neither the depth nor its limit plays a part and no EMC follows.
void ContentInterpreter::OpMarkPoint() {
  MarkedEvent event{op_->name, args_[0].Name(), {}, {}};
  if (argc_ > 1) {
    if (args_[1].IsDict()) {
      event.inlineProperties = op_->Object(args_[1]);
    } else {
      const std::string name = args_[1].Name();
      event.properties = Resource{name, LookupResource("/Properties", name)};
      if (!event.properties.object.isDictionary())
        Warn(op_->name + " " + name +
             ": no such property list in /Properties; kept without its properties");
    }
  }
  event.inText = inText_;
  consumer_.MarkPoint(event);
}

// d0 and d1 belong at the start of a Type 3 glyph description; they set nothing the
// content model keeps.
void ContentInterpreter::OpType3Glyph() {}

// Serves BX and EX as well as unknown operators. The event refers to the local vector, so the
// operands last only for the call.
void ContentInterpreter::OpRaw() {
  std::vector<QPDFObjectHandle> operands;
  operands.reserve(argc_);
  for (size_t i = 0; i < argc_; ++i) operands.push_back(op_->Object(args_[i]));
  consumer_.Raw(RawEvent{State(), op_->name, operands});
}

}  // namespace qs::host::content
