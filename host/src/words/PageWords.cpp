// The word finder's rules over the extracted characters of a page.
#include "words/PageWords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include <platform/Unicode.h>

#include "as/Unicode.h"
#include "content/ContentInterpreter.h"
#include "runtime/HostImpl.h"

namespace qs::host::words {
namespace {

using content::ExtractedChar;
using content::ExtractedText;
using content::Matrix;
using content::Point;

// A word breaks at a gap wider than this share of the font size, measured from where the
// previous glyph's advance (its run's character and word spacing and horizontal scaling
// included) puts the next glyph, along the text's own baseline (a shear does not count) ...
constexpr double kWordGap = 0.1;
// ... and a line at a baseline that moves by more than this share. A smaller move of more
// than kBaseShift (a superscript, a subscript), or a character set back into the one
// before it by more than kOverlap (a long arrow made of several), ends the word without a
// blank, as long as each word's box then holds only its own characters' centres.
constexpr double kLineShift = 0.5;
constexpr double kBaseShift = 0.1;
constexpr double kOverlap = 0.2;
// Two characters run in one direction when their angles differ by less than this (radians).
constexpr double kSameDirection = 0.01;
// A character turned from the one before it by no more than kBend (radians) that continues
// it (it starts between kBendBack sizes before and kBendReach sizes past where the previous
// one's advance ends, or ends so near where the previous one starts, within kLineShift of
// its baseline) goes on along the same line: the words of a curled page's text layer, each
// on its own angle, a line set on an arc one glyph at a time, a seal's circle. Along such a
// line, each character is measured from the one before it in that one's own direction.
constexpr double kBend = 0.26;
constexpr double kBendBack = 0.5;
constexpr double kBendReach = 3.0;
// The gaps of a line are judged against its own spacing: the lower quartile of the gaps
// between its letters and digits, where it lies further than kSpacingShown from nothing (letters
// spaced by TJ numbers, or a large Tc that TJ numbers take back), and no further than
// kSpacingMost (larger gaps always part words).
constexpr double kSpacingShown = 0.05;
constexpr double kSpacingLeast = -1.0;
constexpr double kSpacingMost = 0.35;
// Two show operations of several glyphs each whose glyphs do not overlap are parted by a
// gap of more than this share of the size past the line's spacing (two tight table cells).
constexpr double kCellGap = 0.03;
// A glyph drawn again with the same text within this share of the size along the line (and
// kDuplicateAcross across it) of an earlier one is the same character struck twice (bold
// made by overprinting): read once, removed with it. Earlier glyphs are looked at up to
// kDuplicateReach back.
constexpr double kDuplicateAlong = 0.1;
constexpr double kDuplicateAcross = 0.2;
constexpr int kDuplicateReach = 400;
// Glyphs of one baseline drawn out of order are put in order of position, unless two of them
// overlap by more than this share of the size (text drawn over other text keeps its order).
constexpr double kOrderOverlap = 0.25;
// Lines of one block: the next one's baseline lies this many sizes below the one before, and
// they overlap along the line.
constexpr double kBlockLeast = 0.5;
constexpr double kBlockMost = 1.7;
constexpr size_t kOpenBlocks = 32;
// A segment of a row of several (segments on one baseline) continues no block whose line
// above it is set smaller by more than this factor (a caption).
constexpr double kBlockSizes = 1.15;
// A line parts into segments (cells of a table drawn row by row, columns) where the gap
// between two of its words is wider than this many sizes.
constexpr double kSegmentGap = 1.0;
// A combining mark whose centre lies this far past the end of the letter before it still
// belongs to that letter.
constexpr double kMarkReach = 0.15;
// Two characters drawn under clips of different boxes are parted where an edge of either
// clip lies between what each shows of itself, within this share of the size (a cell's
// text clipped at its box, the next cell's text drawn from where it ends).
constexpr double kClipEdge = 0.05;
// Letter spacing within a line (microtype's \textls: a TJ number between each two letters,
// in a line whose other words keep their ordinary gaps): in a stretch of pieces of words
// spaced apart (single characters, or characters kept apart by at least kTrackLeast, as
// kerning within spaced text leaves them), at least kTrackGaps gaps between the pieces that
// lie within kTrackEqual of one another, at most kTrackMost, and below the line's smallest
// ordinary word gap by kTrackClear or more, are the letters' spacing: they and the smaller
// gaps between the pieces join letters, and larger ones part words. The stretch holds at
// least kTrackLetters letters (a row of digits spaced into a form's boxes is no word). All
// in sizes, as drawn.
constexpr double kTrackLeast = 0.05;
constexpr double kTrackEqual = 0.02;
constexpr double kTrackMost = 0.5;
constexpr double kTrackClear = 0.05;
constexpr size_t kTrackGaps = 3;
constexpr int kTrackLetters = 4;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0' ||
         (c >= u'\u2000' && c <= u'\u200A') || c == u'\u202F' || c == u'\u205F' || c == u'\u3000';
}

// Characters that draw nothing and mean nothing in a word (zero-width joiners and the like).
bool IsIgnorable(char16_t c) {
  return (c >= u'\u200B' && c <= u'\u200F') || (c >= u'\u2060' && c <= u'\u2064') ||
         c == u'\uFEFF' || c == u'\u034F';
}

template <typename Test>
bool All(const std::u16string& text, Test test) {
  return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

// A combining mark of the blocks that European names use.
bool IsCombining(char16_t c) {
  return (c >= u'\u0300' && c <= u'\u036F') || (c >= u'\u1AB0' && c <= u'\u1AFF') ||
         (c >= u'\u1DC0' && c <= u'\u1DFF') || (c >= u'\u20D0' && c <= u'\u20FF') ||
         (c >= u'\uFE20' && c <= u'\uFE2F');
}

// A character of a script written from right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko
// and their presentation forms).
bool IsRightToLeft(char16_t c) {
  return (c >= u'\u0590' && c <= u'\u08FF') || (c >= u'\uFB1D' && c <= u'\uFDFF') ||
         (c >= u'\uFE70' && c <= u'\uFEFC');
}

// The combining mark of a diacritic drawn on its own (TeX's accents), or of a combining
// mark itself; 0 for any other character.
char16_t CombiningMark(const std::u16string& text) {
  if (text.size() != 1) return 0;
  const char16_t c = text[0];
  if (c >= u'\u0300' && c <= u'\u036F') return c;
  switch (c) {
    case u'`':
      return u'\u0300';
    case u'^':
      return u'\u0302';
    case u'~':
      return u'\u0303';
    case u'\u00B4':
      return u'\u0301';
    case u'\u02C6':
      return u'\u0302';
    case u'\u02DC':
      return u'\u0303';
    case u'\u00AF':
    case u'\u02C9':
      return u'\u0304';
    case u'\u02D8':
      return u'\u0306';
    case u'\u02D9':
      return u'\u0307';
    case u'\u00A8':
      return u'\u0308';
    case u'\u02DA':
      return u'\u030A';
    case u'\u02DD':
      return u'\u030B';
    case u'\u02C7':
      return u'\u030C';
    case u'\u00B8':
      return u'\u0327';
    case u'\u02DB':
      return u'\u0328';
    default:
      return 0;
  }
}

// The letters of a ligature glyph; the text itself otherwise.
std::u16string Expanded(const std::u16string& text) {
  if (text.size() != 1) return text;
  switch (text[0]) {
    case u'\uFB00':
      return u"ff";
    case u'\uFB01':
      return u"fi";
    case u'\uFB02':
      return u"fl";
    case u'\uFB03':
      return u"ffi";
    case u'\uFB04':
      return u"ffl";
    case u'\uFB05':
      return u"\u017Ft";
    case u'\uFB06':
      return u"st";
    default:
      return text;
  }
}

std::u16string Composed(const platform::UnicodeTable& unicode, const std::u16string& text) {
  std::int32_t status = 0;
  std::u16string out(text.size() + 4, u'\0');
  const int32_t n =
      unicode.normalize(platform::UnicodeForm::NFC, text.data(), static_cast<int32_t>(text.size()),
                        out.data(), static_cast<int32_t>(out.size()), &status);
  if (platform::UnicodeFailed(status)) return text;
  out.resize(static_cast<size_t>(n));
  return out;
}

// One character ready for the word rules, in the frame of its direction: x along the
// reading direction, y across it.
struct Glyph {
  std::u16string text;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  double ownY0 = 0, ownY1 = 0;        // y of its own box, without the marks it took in
  double centreLo = 0, centreHi = 0;  // the lowest and highest centre of its characters
  double base = 0;  // y of its origin: its baseline (its centre line, set vertically)
  double size = 1;
  // Where the text's own measure puts it along the line: `along` is the x of its origin,
  // `advance` how far on the next glyph starts (spacing included), and a move of dy across
  // the line runs `slant` × dy along it when the glyph's other axis is not square to its
  // baseline (a sheared text matrix): distances along the line in text space are
  // dx − slant × dy. `spaced` is false when its text matrix is singular.
  double along = 0, advance = 0, slant = 0;
  // The line's direction (its first character's), and the glyph's own: along a line that
  // bends (see kBend) the frame's coordinates are the glyph's own ones moved by (shiftX,
  // shiftY), so that the line runs straight in them.
  int direction = 0;
  int own = 0;
  bool shifted = false;
  double shiftX = 0, shiftY = 0;
  const PDStyleRec* style = nullptr;
  int index = 0;            // its extracted character
  std::vector<int> joined;  // the marks it took in (and the copies struck over it)
  // The show operation that drew it (its text element and run) and how many glyphs that
  // operation drew; the spacing of its line (the gap its letters keep, in sizes).
  const void* element = nullptr;
  int run = 0;
  int opSize = 0;
  double spacing = 0;
  bool blank = false;
  bool skip = false;  // joins no word, or joined another character
  bool mark = false;  // a diacritic that may join a letter
  bool spaced = false;
  bool replaced = false;  // a character of a replacement text (read in its own order)
  int figure = 0;         // of the n-th figure's description, from 1 (a line of its own); 0: none
  // Its font maps its code to no character: it has no text and joins the character it
  // continues (`taken` once it has), as part of that character (JoinTextless), unless it
  // draws nothing (`empty`: a space among a cluster's glyphs), which joins none.
  bool textless = false;
  bool empty = false;
  bool taken = false;
  // The clip it is drawn under (an index into the page's clip areas; -1: none known), and
  // whether letter spacing joins it to the glyph before it on its line (JoinLetterSpaced).
  int clip = -1;
  bool tracked = false;
};

struct Direction {
  double angle = 0;
  double cos = 1, sin = 0;
  Point ToFrame(Point p) const { return Point{p.x * cos + p.y * sin, -p.x * sin + p.y * cos}; }
  Point FromFrame(Point p) const { return Point{p.x * cos - p.y * sin, p.x * sin + p.y * cos}; }
};

PDWordRec::Quad QuadOf(const Direction& d, double x0, double y0, double x1, double y1) {
  PDWordRec::Quad q;
  q.corner[0] = d.FromFrame(Point{x0, y0});
  q.corner[1] = d.FromFrame(Point{x1, y0});
  q.corner[2] = d.FromFrame(Point{x1, y1});
  q.corner[3] = d.FromFrame(Point{x0, y1});
  return q;
}

class Finder {
 public:
  explicit Finder(PageWords& out) : out_(out) {}

  void Run(const ExtractedText& text, PDWordFinderFlags flags) {
    glyphs_.reserve(text.chars.size());
    clips_ = text.clips;
    auto span = text.replacements.begin();
    auto figure = text.figures.begin();
    for (size_t i = 0; i < text.chars.size(); ++i) {
      for (; figure != text.figures.end() && figure->at <= i; ++figure) PrepareFigure(*figure);
      Prepare(text.chars[i], static_cast<int>(i));
      if (span != text.replacements.end() && span->end == i + 1) EndReplaced(*span++);
    }
    for (; figure != text.figures.end(); ++figure) PrepareFigure(*figure);
    Finish(flags);
  }

  void Reserve(size_t chars) { glyphs_.reserve(chars); }

  // The characters, spans and figures in the order the extraction gives them: a span after
  // its characters, a figure before the character it stands before.
  void Add(const ExtractedChar& ch, int index) { Prepare(ch, index); }
  void Add(const content::DescribedFigure& figure) { PrepareFigure(figure); }
  void Add(const content::ReplacementSpan& span) { EndReplaced(span); }
  void Add(content::ClipArea&& clip) { clips_.push_back(std::move(clip)); }

  void Finish(PDWordFinderFlags flags) {
    JoinTextless(0, glyphs_.size());
    RemoveDuplicates();
    JoinMarks();
    OrderBaselines();
    Build();
    if (rightToLeft_) ReadRightToLeft();
    if ((flags & pdWordFinderXYSort) != 0) SortXY();
  }

 private:
  // The angle between two directions (radians, 0 to pi).
  static double Turn(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 2 * M_PI - d);
  }

  int DirectionOf(double angle) {
    // Characters come in runs of one direction: the last one found answers most asks.
    if (lastDirection_ < directions_.size() &&
        Turn(directions_[lastDirection_].angle, angle) < kSameDirection)
      return static_cast<int>(lastDirection_);
    for (size_t i = 0; i < directions_.size(); ++i) {
      if (Turn(directions_[i].angle, angle) < kSameDirection) {
        lastDirection_ = i;
        return static_cast<int>(i);
      }
    }
    directions_.push_back(Direction{angle, std::cos(angle), std::sin(angle)});
    lastDirection_ = directions_.size() - 1;
    return static_cast<int>(lastDirection_);
  }

  const PDStyleRec* StyleOf(const content::Font* fontObject, double size) {
    const double rounded = std::round(size * 1000) / 1000;
    // Characters come in runs of one style: the last one answers most asks.
    if (lastStyle_ != nullptr && fontObject == lastFont_ && rounded == lastStyle_->size)
      return lastStyle_;
    lastFont_ = fontObject;
    lastStyle_ = StyleOf(fontObject != nullptr ? fontObject->BaseFont() : std::string(), rounded);
    return lastStyle_;
  }

  const PDStyleRec* StyleOf(const std::string& font, double size) {
    const auto key = std::make_pair(font, size);
    auto it = styles_.find(key);
    if (it == styles_.end()) {
      out_.styles.push_back(PDStyleRec{font, key.second});
      it = styles_.emplace(key, &out_.styles.back()).first;
    }
    return it->second;
  }

  void Prepare(const ExtractedChar& ch, int index) {
    Glyph& g = glyphs_.emplace_back();
    g.index = index;
    g.clip = ch.clip >= 0 && static_cast<size_t>(ch.clip) < clips_.size() ? ch.clip : -1;
    g.element = ch.element;
    g.run = ch.run;
    const auto& run = ch.element->runs[static_cast<size_t>(ch.run)];
    g.opSize = static_cast<int>(run.Count());
    if (!ch.text.empty()) {
      g.text = Expanded(ch.text);
    } else if (ch.noCharacter) {
      g.textless = textless_ = true;
      g.empty = ch.drawsNothing;
    } else {
      g.text.assign(1, u'\uFFFD');
    }
    // A letter whose ToUnicode gives it decomposed (a base letter and combining marks) is
    // read composed.
    if (g.text.size() > 1 && std::any_of(g.text.begin() + 1, g.text.end(), IsCombining))
      g.text = Composed(Unicode(), g.text);
    if (!rightToLeft_ && !g.text.empty() && g.text[0] >= u'\u0590')
      rightToLeft_ = std::any_of(g.text.begin(), g.text.end(), IsRightToLeft);
    const auto& ts = run.gs->text;
    const content::Font* font = ts.fontObject.get();
    const bool vertical = font != nullptr && font->IsVertical();
    const Matrix& m = ch.trm;
    const Point along = m.ApplyVector(vertical ? Point{0, -1} : Point{1, 0});
    // Most text runs straight to the right: its length and angle without hypot and atan2.
    const bool right = along.y == 0 && along.x > 0;
    const double length = right ? along.x : std::hypot(along.x, along.y);
    const double angle = right || length <= 1e-12 ? 0 : std::atan2(along.y, along.x);
    g.direction = g.own = DirectionOf(angle);
    const Direction& d = directions_[static_cast<size_t>(g.direction)];
    g.size = length > 1e-12 ? std::fabs(m.Determinant()) / length : 0;
    const content::Rect& r = ch.glyphBox;
    bool first = true;
    for (Point p : {Point{r.left, r.bottom}, Point{r.right, r.bottom}, Point{r.right, r.top},
                    Point{r.left, r.top}}) {
      const Point f = d.ToFrame(m.Apply(p));
      if (first) {
        g.x0 = g.x1 = f.x;
        g.y0 = g.y1 = f.y;
        first = false;
      }
      g.x0 = std::min(g.x0, f.x);
      g.x1 = std::max(g.x1, f.x);
      g.y0 = std::min(g.y0, f.y);
      g.y1 = std::max(g.y1, f.y);
    }
    if (g.size <= 1e-9) g.size = std::max(g.y1 - g.y0, 1e-3);
    g.ownY0 = g.y0, g.ownY1 = g.y1;
    g.centreLo = g.centreHi = (g.y0 + g.y1) / 2;
    const Point start = m.Apply(Point{0, 0});
    const Point origin = d.ToFrame(start);
    g.base = origin.y;
    Space(g, ch, d, vertical, origin);
    g.style = StyleOf(font, g.size);
    // Printable ASCII, but for the three accents TeX draws on their own, is neither a blank,
    // nor to be ignored, nor a mark: most characters are.
    const char16_t c = g.text.size() == 1 ? g.text[0] : u'\0';
    if (c <= u' ' || c >= u'\x7F' || c == u'`' || c == u'^' || c == u'~') {
      g.blank = All(g.text, IsBlank);
      g.skip = All(g.text, IsIgnorable) || g.textless;
      g.mark = CombiningMark(g.text) != 0;
    }
    if (!g.skip) Continue(g, angle, start);
  }

  // Where a line bends: a character turned a little from the one before it (by less than
  // kBend, more than kSameDirection) that starts where that one ends, on its baseline,
  // goes on along its line. It takes the line's direction, and its coordinates are moved so
  // that, measured from the character before it, they are what they are in that
  // character's own frame: the line runs straight in the frame, and every rule below
  // (gaps, baselines, order, blocks) reads it as any straight line. A character of the same
  // direction as the one before it, on its baseline, is moved alike. `origin` is where the
  // glyph starts, in user space.
  void Continue(Glyph& g, double angle, Point origin) {
    const size_t at = glyphs_.size() - 1;  // g's
    if (lineEnd_ < at) {
      const Glyph& p = glyphs_[lineEnd_];
      const double size = std::max(p.size, g.size);
      if (g.own == p.own) {
        if (p.shifted && std::fabs(g.base - (p.base - p.shiftY)) <= kLineShift * size)
          Shift(g, p.direction, p.shiftX, p.shiftY);
      } else if (p.spaced && Turn(angle, lineEndAngle_) <= kBend) {
        // The glyph's origin in the previous character's own frame, moved as that one is.
        const Point from = directions_[static_cast<size_t>(p.own)].ToFrame(origin);
        const double x = from.x + p.shiftX, y = from.y + p.shiftY;
        const double across = y - p.base;
        // It starts where the previous one ends, or (drawn from the end of the line to its
        // start) ends where the previous one starts.
        const double after = x - p.along - p.slant * across - p.advance;
        const double before = g.spaced ? p.along + g.slant * across - x - g.advance : HUGE_VAL;
        const auto within = [size](double gap) {
          return gap >= -kBendBack * size && gap <= kBendReach * size;
        };
        if (std::fabs(across) <= kLineShift * size && (within(after) || within(before))) {
          const Point own = directions_[static_cast<size_t>(g.own)].ToFrame(origin);
          Shift(g, p.direction, x - own.x, y - own.y);
        }
      }
    }
    lineEnd_ = at;
    lineEndAngle_ = angle;
  }

  static void Shift(Glyph& g, int direction, double x, double y) {
    g.direction = direction;
    g.shifted = true;
    g.shiftX = x, g.shiftY = y;
    g.x0 += x, g.x1 += x, g.along += x;
    g.y0 += y, g.y1 += y, g.ownY0 += y, g.ownY1 += y;
    g.centreLo += y, g.centreHi += y, g.base += y;
  }

  // The glyph's measure along the line. The text rendering matrix's x axis runs along a
  // horizontal font's baseline, its -y axis along a vertical font's; the other axis, taken
  // into the frame, gives the slant.
  static void Space(Glyph& g, const ExtractedChar& ch, const Direction& d, bool vertical,
                    Point origin) {
    const Matrix& m = ch.trm;
    if (std::fabs(m.Determinant()) <= 1e-12) return;
    const Point other = d.ToFrame(vertical ? Point{m.a, m.b} : Point{m.c, m.d});
    g.slant = other.x / other.y;
    const Point advance = d.ToFrame(ch.advance);
    g.along = origin.x;
    g.advance = advance.x - g.slant * advance.y;
    g.spaced = true;
  }

  // The space between `prev` and the glyph after it: from where prev's advance puts the
  // next glyph to where `g` starts, along prev's baseline. Without a usable text matrix,
  // between their boxes.
  static double Gap(const Glyph& prev, const Glyph& g) {
    if (!prev.spaced) return g.x0 - prev.x1;
    return g.along - prev.along - prev.slant * (g.base - prev.base) - prev.advance;
  }

  // Widens a glyph's measure along the line to take in `piece` (a diacritic it took, the
  // glyphs a replacement text stands for): from the start of the first to the end of the
  // last, on the glyph's own slant. TeX draws a dieresis where the pen stands, moves back
  // and sets the letter under it: the letter then starts where the dieresis does.
  static void Widen(Glyph& g, const Glyph& piece) {
    if (!g.spaced || !piece.spaced) return;
    const double start = piece.along - g.slant * (piece.base - g.base);
    const double end = std::max(g.along + g.advance, start + piece.advance);
    g.along = std::min(g.along, start);
    g.advance = end - g.along;
  }

  // The characters of a sequence with a replacement text: the replacement text is read in
  // their place, at their places. With as many characters as glyphs, each character takes
  // its glyph's place; otherwise each takes the place of them all, so that a match on any
  // part marks every glyph. When the glyphs show something else than the replacement text
  // (blanks aside), they are read as well, after it and apart from it: text that some
  // reader shows is never out of the searches' sight.
  // Called once the span's characters are prepared, each the glyph of its own, last.
  void EndReplaced(const content::ReplacementSpan& span) {
    const size_t start = glyphs_.size() - (span.end - span.first);
    JoinTextless(start, glyphs_.size());
    std::vector<Glyph> shown;
    for (size_t k = start; k < glyphs_.size(); ++k)
      if (!glyphs_[k].skip) shown.push_back(glyphs_[k]);
    std::vector<std::u16string> replacement;
    for (size_t k = 0; k < span.text.size(); ++k) {
      const size_t units = platform::IsSurrogatePairAt(span.text, k) ? 2 : 1;
      replacement.push_back(span.text.substr(k, units));
      k += units - 1;
    }
    const auto printed = [](const std::u16string& t) { return !t.empty() && !All(t, IsBlank); };
    std::u16string shownText, replacementText;
    for (const Glyph& g : shown)
      if (printed(g.text)) shownText += g.text;
    for (const std::u16string& t : replacement)
      if (printed(t)) replacementText += t;
    if (shown.empty() || shownText == replacementText) return;

    Glyph all = shown.front();
    for (const Glyph& g : shown) {
      all.x0 = std::min(all.x0, g.x0), all.x1 = std::max(all.x1, g.x1);
      all.y0 = std::min(all.y0, g.y0), all.y1 = std::max(all.y1, g.y1);
      all.ownY0 = std::min(all.ownY0, g.ownY0), all.ownY1 = std::max(all.ownY1, g.ownY1);
      all.centreLo = std::min(all.centreLo, g.centreLo);
      all.centreHi = std::max(all.centreHi, g.centreHi);
      all.size = std::max(all.size, g.size);
      Widen(all, g);
    }
    const bool oneEach = replacement.size() == shown.size();
    std::vector<Glyph> read;
    bool tokenStart = true;
    for (size_t k = 0; k < replacement.size(); ++k) {
      Glyph g = oneEach ? shown[k] : all;
      g.text = Expanded(replacement[k]);
      g.blank = All(g.text, IsBlank);
      g.skip = All(g.text, IsIgnorable);
      g.mark = false;
      g.replaced = true;
      g.joined.clear();
      if (oneEach) {
        g.joined = shown[k].joined;  // the glyphs of no character that its glyph took in
      } else if (tokenStart && !g.blank) {
        // The first character of each word names every glyph it stands for.
        for (size_t s = 0; s < shown.size(); ++s) {
          if (s > 0) g.joined.push_back(shown[s].index);
          g.joined.insert(g.joined.end(), shown[s].joined.begin(), shown[s].joined.end());
        }
      } else {
        g.index = -1;
      }
      tokenStart = g.blank;
      read.push_back(std::move(g));
    }
    if (replacementText.empty()) return;
    if (!shownText.empty()) {
      // Kept apart from the glyphs read after it.
      Glyph gap = read.back();
      gap.text.assign(1, u' ');
      gap.blank = true;
      gap.index = -1;
      gap.joined.clear();
      read.push_back(std::move(gap));
    } else {
      glyphs_.resize(start);  // the glyphs show nothing but blanks: the text alone is read
    }
    glyphs_.insert(glyphs_.begin() + static_cast<std::ptrdiff_t>(start),
                   std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    // The line goes on from the last glyph now in place.
    lineEnd_ = SIZE_MAX;
    for (size_t k = glyphs_.size(); k-- > start;) {
      if (!glyphs_[k].skip) {
        lineEnd_ = k;
        break;
      }
    }
  }

  // The texts that describe a figure are read as a line of their own laid over the
  // figure's box: each character takes the whole box, so a match marks the figure it
  // describes. Their words carry pdWordDescribesFigure.
  void PrepareFigure(const content::DescribedFigure& figure) {
    Glyph all;
    all.direction = all.own = DirectionOf(0);
    const Direction& d = directions_[static_cast<size_t>(all.direction)];
    const Point low = d.ToFrame(Point{figure.box.left, figure.box.bottom});
    const Point high = d.ToFrame(Point{figure.box.right, figure.box.top});
    all.x0 = low.x, all.y0 = low.y, all.x1 = high.x, all.y1 = high.y;
    all.ownY0 = all.y0, all.ownY1 = all.y1;
    all.centreLo = all.centreHi = (all.y0 + all.y1) / 2;
    all.base = all.y0;
    all.size = std::max(all.y1 - all.y0, 1e-3);
    all.style = StyleOf(std::string(), std::round(all.size * 1000) / 1000);
    all.index = -1;
    all.replaced = true;
    all.figure = ++figures_;
    for (size_t k = 0; k < figure.text.size(); ++k) {
      const size_t units = platform::IsSurrogatePairAt(figure.text, k) ? 2 : 1;
      Glyph& g = glyphs_.emplace_back(all);
      g.text = Expanded(figure.text.substr(k, units));
      g.blank = All(g.text, IsBlank);
      g.skip = All(g.text, IsIgnorable);
      k += units - 1;
    }
  }

  // Whether `b` continues `a` as a glyph of one cluster: the same font and size (a cluster
  // is shaped in one font), direction and line, not wholly before it, and starting no
  // further than a word gap past where a's advance ends (a glyph set back over it, such as a
  // mark, does).
  bool Continues(const Glyph& a, const Glyph& b) const {
    const double size = std::max(a.size, b.size);
    return a.style == b.style && a.direction == b.direction && a.figure == 0 && b.figure == 0 &&
           std::fabs(a.base - b.base) <= kLineShift * size && b.x1 >= a.x0 &&
           Gap(a, b) <= kWordGap * size;
  }

  // `piece`, a glyph of no character, becomes part of `host`: named with it (removed when
  // it is redacted) and inside its box and its measure along the line, so that the word
  // has no gap where it stands.
  static void Absorb(Glyph& host, Glyph& piece) {
    host.joined.push_back(piece.index);
    host.joined.insert(host.joined.end(), piece.joined.begin(), piece.joined.end());
    host.x0 = std::min(host.x0, piece.x0), host.x1 = std::max(host.x1, piece.x1);
    host.y0 = std::min(host.y0, piece.y0), host.y1 = std::max(host.y1, piece.y1);
    host.centreLo = std::min(host.centreLo, piece.centreLo);
    host.centreHi = std::max(host.centreHi, piece.centreHi);
    Widen(host, piece);
    piece.taken = true;
  }

  // Shaping engines write a cluster of several glyphs as one code for the cluster's text
  // and codes mapped to no character (ToUnicode's `<>`) for its other glyphs. Such a glyph
  // is part of the character it continues: the one drawn before it, else (a cluster whose
  // text its last glyph carries, as right-to-left text is drawn) the one after it. So it
  // neither ends the word nor adds to its text, and goes with its word when that is
  // redacted. One that continues neither (between blanks) is part of no word, nor is one
  // that draws nothing: a space among the cluster's glyphs, whose advance is a gap.
  void JoinTextless(size_t from, size_t to) {
    if (!textless_) return;
    constexpr size_t kNone = SIZE_MAX;
    const auto hostOf = [this](size_t i) {
      const Glyph& g = glyphs_[i];
      return g.skip || g.blank ? kNone : i;
    };
    size_t host = kNone;
    for (size_t i = from; i < to; ++i) {
      Glyph& g = glyphs_[i];
      if (!g.textless) {
        host = hostOf(i);
        continue;
      }
      if (g.taken || g.empty) continue;
      if (host != kNone && Continues(glyphs_[host], g)) Absorb(glyphs_[host], g);
    }
    host = kNone;
    for (size_t i = to; i-- > from;) {
      Glyph& g = glyphs_[i];
      if (!g.textless) {
        host = hostOf(i);
        continue;
      }
      if (g.taken || g.empty) continue;
      if (host != kNone && Continues(g, glyphs_[host])) Absorb(glyphs_[host], g);
    }
  }

  // A glyph that repeats `a` (the same text, at nearly the same place, in the same size).
  static bool Repeats(const Glyph& a, const Glyph& g) {
    if (a.skip || a.index < 0 || a.replaced || a.direction != g.direction || a.blank != g.blank)
      return false;
    const double size = std::max(a.size, g.size);
    return std::fabs(a.x0 - g.x0) <= kDuplicateAlong * size &&
           std::fabs(a.base - g.base) <= kDuplicateAcross * size &&
           std::fabs(a.size - g.size) <= kDuplicateAlong * size && a.text == g.text;
  }

  // A glyph struck again over an earlier one (bold made by drawing every glyph, or the whole
  // line, twice a fraction of a point apart) is one character: the copy joins no word and
  // is named with the glyph it repeats, so that both go when that character is redacted.
  void RemoveDuplicates() {
    const int n = static_cast<int>(glyphs_.size());
    int prev = -1;  // the last glyph kept
    int next = -1;  // the glyph after the last one repeated: a repeated line goes on there
    for (int i = 0; i < n; ++i) {
      Glyph& g = glyphs_[static_cast<size_t>(i)];
      if (g.skip || g.index < 0 || g.replaced) continue;
      while (next >= 0 && next < i && glyphs_[static_cast<size_t>(next)].skip) ++next;
      int original = -1;
      if (next >= 0 && next < i && Repeats(glyphs_[static_cast<size_t>(next)], g)) {
        original = next;
      } else if (prev >= 0) {
        // Only a glyph set back over the one before it can repeat an earlier one; the walk
        // back stays on its baseline.
        const Glyph& p = glyphs_[static_cast<size_t>(prev)];
        if (p.direction == g.direction && g.x0 < (p.x0 + p.x1) / 2) {
          for (int j = prev; j >= 0 && prev - j < kDuplicateReach; --j) {
            const Glyph& a = glyphs_[static_cast<size_t>(j)];
            if (a.skip) continue;
            if (a.direction != g.direction ||
                std::fabs(a.base - g.base) > kDuplicateAcross * std::max(a.size, g.size))
              break;
            if (Repeats(a, g)) {
              original = j;
              break;
            }
          }
        }
      }
      if (original < 0) {
        prev = i;
        continue;
      }
      Glyph& a = glyphs_[static_cast<size_t>(original)];
      if (!g.blank) {
        a.joined.push_back(g.index);
        a.joined.insert(a.joined.end(), g.joined.begin(), g.joined.end());
        a.x0 = std::min(a.x0, g.x0), a.x1 = std::max(a.x1, g.x1);
        a.y0 = std::min(a.y0, g.y0), a.y1 = std::max(a.y1, g.y1);
      }
      g.skip = true;
      next = original + 1;
    }
  }

  // A letter (of any script) or an ASCII digit.
  static bool Lettered(const Glyph& g) {
    const char16_t c = g.text[0];
    if (c < u'\x80') return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    // Latin-1's and Latin Extended's letters without asking ICU.
    if (c >= u'\u00C0' && c <= u'\u024F') return c != u'\u00D7' && c != u'\u00F7';
    return Unicode().isAlphabetic(c) != 0;
  }

  // Each run of glyphs that follow one another on one baseline in the content is put in
  // order along the line where it was drawn out of order (one glyph per text matrix from
  // right to left, the halves of a number swapped), unless glyphs of it overlap (text drawn
  // over other text keeps the order it was drawn in). Then the spacing of the run: the gap
  // its letters keep, against which its word gaps are judged.
  void OrderBaselines() {
    const size_t n = glyphs_.size();
    size_t start = 0;
    while (start < n) {
      size_t end = start;
      int direction = -1;
      double base = 0, size = -1;
      for (; end < n; ++end) {
        const Glyph& g = glyphs_[end];
        if (g.skip) continue;
        if (direction < 0) {
          direction = g.direction;
        } else if (g.direction != direction ||
                   std::fabs(g.base - base) > kLineShift * std::max(size, g.size)) {
          break;
        }
        if (g.size > size) size = g.size, base = g.base;
      }
      if (end == start) end = start + 1;
      OrderRun(start, end);
      start = end;
    }
  }

  void OrderRun(size_t start, size_t end) {
    order_.clear();
    bool sorted = true;
    for (size_t i = start; i < end; ++i) {
      if (glyphs_[i].skip) continue;
      if (!order_.empty() && glyphs_[i].x0 < glyphs_[order_.back()].x0) sorted = false;
      order_.push_back(i);
    }
    if (!sorted) {
      std::stable_sort(order_.begin(), order_.end(),
                       [this](size_t a, size_t b) { return glyphs_[a].x0 < glyphs_[b].x0; });
      double reach = -HUGE_VAL;
      for (size_t k : order_) {
        const Glyph& g = glyphs_[k];
        if (g.x0 < reach - kOrderOverlap * g.size) {
          sorted = true;  // drawn over one another: left as drawn
          break;
        }
        reach = std::max(reach, g.x1);
      }
      if (sorted) {
        order_.clear();
        for (size_t i = start; i < end; ++i)
          if (!glyphs_[i].skip) order_.push_back(i);
      } else {
        std::vector<Glyph> ordered;
        ordered.reserve(end - start);
        for (size_t k : order_) ordered.push_back(std::move(glyphs_[k]));
        for (size_t i = start; i < end; ++i)
          if (glyphs_[i].skip) ordered.push_back(std::move(glyphs_[i]));
        std::move(ordered.begin(), ordered.end(),
                  glyphs_.begin() + static_cast<std::ptrdiff_t>(start));
        for (size_t k = 0; k < order_.size(); ++k) order_[k] = start + k;
      }
    }
    // The gaps between letters with no blank between them, in sizes.
    gaps_.clear();
    const Glyph* prev = nullptr;
    for (size_t k : order_) {
      const Glyph& g = glyphs_[k];
      // A replacement text's characters stand for glyphs of their own measure: they give
      // the line no spacing.
      // Only letters and digits tell the spacing: a table of contents' dot leaders or a
      // row of dashes keep spacing of their own.
      if (g.blank || g.replaced || !Lettered(g)) {
        prev = nullptr;
        continue;
      }
      if (prev != nullptr && prev->spaced && g.spaced &&
          std::fabs(g.base - prev->base) <= kBaseShift * std::max(prev->size, g.size))
        gaps_.push_back(Gap(*prev, g) / std::max(prev->size, g.size));
      prev = &g;
    }
    double spacing = 0;
    if (gaps_.size() >= 4) {
      const auto quartile = gaps_.begin() + static_cast<std::ptrdiff_t>(gaps_.size() / 4);
      std::nth_element(gaps_.begin(), quartile, gaps_.end());
      if (std::fabs(*quartile) > kSpacingShown)
        spacing = std::clamp(*quartile, kSpacingLeast, kSpacingMost);
    }
    for (size_t i = start; i < end; ++i) glyphs_[i].spacing = spacing;
    JoinLetterSpaced(spacing);
  }

  // Letter spacing that only part of a line keeps (microtype's \textls in running text:
  // "E f f i e G a f f n e y" drawn with a TJ number of -200 between the letters, -600
  // between the words, beside words -333 apart): the line's own spacing (its lower quartile)
  // is that of its ordinary text, or lies between the two, and every letter of the spaced
  // stretch would be a word. The pieces are the words the gaps past the line's spacing
  // make; a piece is spaced apart when it is a single character or its characters keep at
  // least kTrackLeast from each other as drawn (kerning within spaced text leaves them so;
  // ordinary words keep none). Within a stretch of spaced pieces, in one font and size, the
  // gaps between the pieces as drawn that are equal (at least kTrackGaps within kTrackEqual)
  // are letter spacing when they are clearly smaller than the line's smallest ordinary word
  // gap (where a piece not spaced apart ends or starts): they join letters, and so do the
  // smaller gaps of kerned pairs; a larger gap parts the words. Single letters at the
  // line's ordinary word gap ("a b c", grades "A B C") are no letter spacing, and a line
  // without ordinary words to compare with is left as it is (a line spaced all along
  // keeps its spacing as its own). Called with the run's glyphs in order_ and its spacing.
  void JoinLetterSpaced(double spacing) {
    // The run's glyphs that join words, in order, each with how it follows the one before.
    std::vector<Link>& links = links_;
    links.clear();
    bool blank = false;
    for (size_t k : order_) {
      const Glyph& g = glyphs_[k];
      if (g.blank) {
        blank = true;
        continue;
      }
      Link link{k, kOther, 0, 0};
      if (!links.empty()) {
        const Glyph& p = glyphs_[links.back().glyph];
        const double size = std::max(p.size, g.size);
        if (p.spaced && g.spaced && !p.replaced && !g.replaced && p.direction == g.direction &&
            std::fabs(g.base - p.base) <= kBaseShift * size && g.x0 >= p.x0) {
          link.kind = blank ? kBlank : kGap;
          link.gap = Gap(p, g) / size;
          link.past = link.gap - spacing;
        }
      }
      links.push_back(link);
      blank = false;
    }
    // The pieces (words as gaps part them), each spaced apart or not.
    std::vector<Piece>& pieces = pieces_;
    pieces.clear();
    for (size_t i = 0; i < links.size(); ++i) {
      if (i == 0 || links[i].kind != kGap || links[i].past > kWordGap) {
        pieces.push_back(Piece{i, true});
      } else if (links[i].gap < kTrackLeast) {
        pieces.back().spaced = false;
      }
    }
    // The line's smallest ordinary word gap: where a word of ordinary text (a piece not
    // spaced apart) ends or starts, across a blank or a gap.
    double ordinary = HUGE_VAL;
    for (size_t p = 1; p < pieces.size(); ++p) {
      const Link& link = links[pieces[p].start];
      if (link.kind != kOther && (!pieces[p - 1].spaced || !pieces[p].spaced))
        ordinary = std::min(ordinary, link.gap);
    }
    if (ordinary == HUGE_VAL) return;
    // Stretches of spaced pieces, each piece after the one before by a gap alone, in one
    // style.
    for (size_t first = 0; first < pieces.size();) {
      if (!pieces[first].spaced) {
        ++first;
        continue;
      }
      size_t last = first;
      while (last + 1 < pieces.size() && pieces[last + 1].spaced) {
        const size_t at = pieces[last + 1].start;
        if (links[at].kind != kGap ||
            glyphs_[links[at - 1].glyph].style != glyphs_[links[at].glyph].style)
          break;
        ++last;
      }
      TrackStretch(first, last, ordinary);
      first = last + 1;
    }
  }

  // One stretch of spaced pieces (pieces_[first] to pieces_[last]) in a line whose smallest
  // ordinary word gap is `ordinary`: joins its letters where its gaps are letter spacing.
  void TrackStretch(size_t first, size_t last, double ordinary) {
    if (last - first < kTrackGaps) return;
    std::vector<double>& gaps = gaps_;
    gaps.clear();
    for (size_t p = first + 1; p <= last; ++p) gaps.push_back(links_[pieces_[p].start].gap);
    std::sort(gaps.begin(), gaps.end());
    // The largest set of gaps within kTrackEqual of one another, and its greatest gap.
    size_t best = 0;
    double most = 0;
    for (size_t i = 0, j = 0; i < gaps.size(); ++i) {
      while (j < gaps.size() && gaps[j] - gaps[i] <= kTrackEqual) ++j;
      if (j - i > best) best = j - i, most = gaps[j - 1];
    }
    if (best < kTrackGaps || most > kTrackMost || most + kTrackClear > ordinary) return;
    // Most of its pieces are single characters: words of a line spaced all along (its
    // spacing its own) are not letters, however equal the gaps between them.
    const size_t end = last + 1 < pieces_.size() ? pieces_[last + 1].start : links_.size();
    size_t singles = 0;
    for (size_t p = first; p <= last; ++p)
      singles += (p < last ? pieces_[p + 1].start : end) - pieces_[p].start == 1 ? 1 : 0;
    if (2 * singles <= last - first + 1) return;
    int letters = 0;
    for (size_t i = pieces_[first].start; i < end; ++i) {
      const Glyph& g = glyphs_[links_[i].glyph];
      if (Lettered(g) && !(g.text[0] >= u'0' && g.text[0] <= u'9')) ++letters;
    }
    if (letters < kTrackLetters) return;
    for (size_t p = first + 1; p <= last; ++p) {
      const Link& link = links_[pieces_[p].start];
      if (link.gap <= most) glyphs_[link.glyph].tracked = true;
    }
  }

  // A diacritic drawn over or under a letter, before or after it in the content, becomes
  // part of that letter's character.
  void JoinMarks() {
    constexpr int kReach = 3;
    const int n = static_cast<int>(glyphs_.size());
    const platform::UnicodeTable* unicode = nullptr;  // resolved at the first mark
    for (int i = 0; i < n; ++i) {
      Glyph& m = glyphs_[static_cast<size_t>(i)];
      if (!m.mark || m.skip) continue;
      if (unicode == nullptr) unicode = &Unicode();
      const double centre = (m.x0 + m.x1) / 2;
      Glyph* best = nullptr;
      double bestDistance = 0;
      // A combining mark (as ToUnicode or a font's own codes give it) belongs to the letter
      // drawn before it, where it stands on that letter or at its end (a mark of no width
      // set where the letter's advance left the pen); a spacing accent (TeX's, drawn before
      // or after its letter) goes by where its centre lies.
      if (IsCombining(m.text[0])) {
        int j = i - 1;
        while (j >= 0 && glyphs_[static_cast<size_t>(j)].skip) --j;
        if (j >= 0) {
          Glyph& b = glyphs_[static_cast<size_t>(j)];
          if (!b.blank && !b.mark && b.direction == m.direction && !b.text.empty() &&
              unicode->isAlphabetic(b.text[0]) && centre >= b.x0 &&
              centre <= b.x1 + kMarkReach * b.size &&
              std::fabs(m.base - b.base) <= kLineShift * std::max(m.size, b.size))
            best = &b;
        }
      }
      const bool before = best != nullptr;
      for (int j = std::max(0, i - kReach); !before && j <= std::min(n - 1, i + kReach); ++j) {
        Glyph& b = glyphs_[static_cast<size_t>(j)];
        if (j == i || b.skip || b.blank || b.mark || b.direction != m.direction) continue;
        if (b.text.empty() || !unicode->isAlphabetic(b.text[0])) continue;
        if (centre < b.x0 || centre > b.x1) continue;
        if (m.y1 < b.y0 - b.size || m.y0 > b.y1 + b.size) continue;
        const double distance = std::fabs(centre - (b.x0 + b.x1) / 2);
        if (best == nullptr || distance < bestDistance) {
          best = &b;
          bestDistance = distance;
        }
      }
      if (best == nullptr) continue;
      best->text = Composed(*unicode, best->text + CombiningMark(m.text));
      best->x0 = std::min(best->x0, m.x0);
      best->x1 = std::max(best->x1, m.x1);
      best->y0 = std::min(best->y0, m.y0);
      best->y1 = std::max(best->y1, m.y1);
      best->centreLo = std::min(best->centreLo, m.centreLo);
      best->centreHi = std::max(best->centreHi, m.centreHi);
      Widen(*best, m);
      best->joined.push_back(m.index);
      best->joined.insert(best->joined.end(), m.joined.begin(), m.joined.end());
      m.skip = true;
    }
  }

  static size_t PositionsOf(const Glyph& g) { return g.text.size() == 1 ? 1 : 2 * g.text.size(); }

  // The open word is gathered in buffers kept from word to word (open_) and handed to its
  // record when it closes (Close), each list in one block of its own size: growing every
  // word's lists and text one character at a time took most of the finder's allocations.
  void Append(const Glyph& g) {
    PDWordRec::Position p;
    p.textOffset = static_cast<int>(open_.text.size());
    p.quad = OwnQuad(g, g.y0, g.y1);
    p.style = g.style;
    if (g.text.size() == 1) {
      open_.positions.push_back(p);
    } else {
      const int units = static_cast<int>(g.text.size());
      p.textLength = units;
      p.step = 2 * units;
      p.flags = pdWordCharMultiUnit;
      open_.positions.push_back(p);
      for (int k = 1; k < 2 * units; ++k) {
        PDWordRec::Position c = p;
        c.textOffset = p.textOffset + k / 2;
        c.textLength = 1;
        c.step = 1;
        c.flags = pdWordCharSkip;
        open_.positions.push_back(c);
      }
    }
    open_.text += g.text;
    if (g.index >= 0) open_.chars.push_back(g.index);
    open_.chars.insert(open_.chars.end(), g.joined.begin(), g.joined.end());
  }

  // Gives the open word's text, positions and characters to its record, and empties the
  // buffers for the next word.
  void Close(PDWordRec& word) {
    word.text.assign(open_.text);
    word.positions.assign(open_.positions.begin(), open_.positions.end());
    word.chars.assign(open_.chars.begin(), open_.chars.end());
    open_.text.clear();
    open_.positions.clear();
    open_.chars.clear();
  }

  // The glyph's box in its own frame, taken back to user space: along the line, x0 to x1;
  // across it, y0 to y1 (in the line's frame).
  PDWordRec::Quad OwnQuad(const Glyph& g, double y0, double y1) const {
    return QuadOf(directions_[static_cast<size_t>(g.own)], g.x0 - g.shiftX, y0 - g.shiftY,
                  g.x1 - g.shiftX, y1 - g.shiftY);
  }

  Point OwnPoint(const Glyph& g, double x, double y) const {
    return directions_[static_cast<size_t>(g.own)].FromFrame(Point{x - g.shiftX, y - g.shiftY});
  }

  // The word of glyphs_[first] to glyphs_[last] (those that join words), x0 to x1 along its
  // line and y0 to y1 across it. When its glyphs share one frame, its quad is that box in
  // it; when they turn from one to the next (a word set on an arc), its quad runs along the
  // chord from its first glyph's centre to its last one's: along it, it spans every glyph;
  // across it, the first glyph's height stretched to hold every glyph's centre, so that it
  // still holds the centres of exactly its own characters.
  void Finish(PDWordRec& word, size_t first, size_t last, double x0, double y0, double x1,
              double y1, bool straight) {
    const Glyph& f = glyphs_[first];
    word.direction = f.direction;
    word.along0 = x0, word.along1 = x1;
    if (straight) {
      word.quad = QuadOf(directions_[static_cast<size_t>(f.own)], x0 - f.shiftX, y0 - f.shiftY,
                         x1 - f.shiftX, y1 - f.shiftY);
    } else {
      const Glyph& l = glyphs_[last];
      const Point a = OwnPoint(f, (f.x0 + f.x1) / 2, (f.y0 + f.y1) / 2);
      const Point b = OwnPoint(l, (l.x0 + l.x1) / 2, (l.y0 + l.y1) / 2);
      const double angle = std::atan2(b.y - a.y, b.x - a.x);
      const Direction chord{angle, std::cos(angle), std::sin(angle)};
      double along0 = HUGE_VAL, along1 = -HUGE_VAL, across0 = HUGE_VAL, across1 = -HUGE_VAL;
      for (const Point& corner : OwnQuad(f, f.ownY0, f.ownY1).corner) {
        const Point c = chord.ToFrame(corner);
        across0 = std::min(across0, c.y), across1 = std::max(across1, c.y);
      }
      for (size_t k = first; k <= last; ++k) {
        const Glyph& g = glyphs_[k];
        if (g.skip || g.blank) continue;
        for (const Point& corner : OwnQuad(g, g.y0, g.y1).corner) {
          const double along = chord.ToFrame(corner).x;
          along0 = std::min(along0, along), along1 = std::max(along1, along);
        }
        for (double y : {g.centreLo, g.centreHi}) {
          const double across = chord.ToFrame(OwnPoint(g, (g.x0 + g.x1) / 2, y)).y;
          across0 = std::min(across0, across), across1 = std::max(across1, across);
        }
      }
      word.quad = QuadOf(chord, along0, across0, along1, across1);
    }
    word.box = content::Rect{};
    for (const Point& p : word.quad.corner) word.box.Add(p);
  }

  // Two show operations of several glyphs each (two table cells, a value and a date beside
  // it) whose glyphs do not overlap are not one word across the edge between them, however
  // small the gap; text placed one glyph per operation is judged by its gaps alone.
  static bool CellEdge(const Glyph& prev, const Glyph& g, double gap) {
    return (g.element != prev.element || g.run != prev.run) && prev.opSize > 1 && g.opSize > 1 &&
           gap > kCellGap * std::max(prev.size, g.size) && g.x0 >= prev.x1;
  }

  // The stretch of the line through the centre of `g` (across it) that the clip area `clip`
  // leaves open, in g's frame: the whole line for no known clip, lo > hi for none of it.
  struct Span {
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    bool Empty() const { return lo > hi; }
  };
  Span ClipSpan(int clip, const Glyph& g) const {
    Span span;
    if (clip < 0) return span;
    const Direction& d = directions_[static_cast<size_t>(g.own)];
    const double y = (g.ownY0 + g.ownY1) / 2;
    for (const content::ClipRect& r : clips_[static_cast<size_t>(clip)].rects) {
      Point corner[4] = {r.corner,
                         {r.corner.x + r.side1.x, r.corner.y + r.side1.y},
                         {r.corner.x + r.side1.x + r.side2.x, r.corner.y + r.side1.y + r.side2.y},
                         {r.corner.x + r.side2.x, r.corner.y + r.side2.y}};
      for (Point& c : corner) {
        c = d.ToFrame(c);
        c.x += g.shiftX, c.y += g.shiftY;
      }
      // Where the line crosses the parallelogram's sides.
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      for (int i = 0; i < 4; ++i) {
        const Point a = corner[i], b = corner[(i + 1) % 4];
        if ((a.y - y) * (b.y - y) > 0) continue;
        if (a.y == b.y) {
          lo = std::min({lo, a.x, b.x}), hi = std::max({hi, a.x, b.x});
        } else {
          const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
          lo = std::min(lo, x), hi = std::max(hi, x);
        }
      }
      span.lo = std::max(span.lo, lo), span.hi = std::min(span.hi, hi);
    }
    return span;
  }

  // Two characters drawn under clips of different boxes (each cell of a spreadsheet clips
  // its text to its box, and the next cell's text starts where the text of one that it
  // fills ends) are not one word where an edge of either clip lies between what each
  // shows of itself: the end of the previous one's clip, or the start of the next one's.
  // Clips of one box, or whose edges do not part the two, change nothing.
  bool ClipEdge(const Glyph& a, const Glyph& b) const {
    if (a.clip == b.clip) return false;
    const double slack = kClipEdge * std::max(a.size, b.size);
    const Span aa = ClipSpan(a.clip, a), ab = ClipSpan(a.clip, b);
    const Span ba = ClipSpan(b.clip, a), bb = ClipSpan(b.clip, b);
    const auto near = [slack](double x, double y) { return x == y || std::fabs(x - y) <= slack; };
    const auto same = [&near](const Span& x, const Span& y) {
      return (x.Empty() && y.Empty()) || (near(x.lo, y.lo) && near(x.hi, y.hi));
    };
    if ((same(aa, ba) && same(ab, bb)) || aa.Empty() || bb.Empty()) return false;
    // What each shows of itself along the line; all of it where its clip hides it.
    double shownEnd = std::min(a.x1, aa.hi);
    if (shownEnd < std::max(a.x0, aa.lo)) shownEnd = a.x1;
    double shownStart = std::max(b.x0, bb.lo);
    if (shownStart > std::min(b.x1, bb.hi)) shownStart = b.x0;
    const auto between = [&](double edge) {
      return edge >= shownEnd - slack && edge <= shownStart + slack;
    };
    return (aa.hi < HUGE_VAL && between(aa.hi)) || (bb.lo > -HUGE_VAL && between(bb.lo));
  }

  void Build() {
    const Glyph* prev = nullptr;
    const Glyph* first = nullptr;
    bool open = false;
    bool blankSince = false;
    bool straight = true;  // the word's glyphs share one frame
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto at = [this](const Glyph* g) { return static_cast<size_t>(g - glyphs_.data()); };
    const auto close = [&] {
      if (open) {
        Close(out_.words.back());
        Finish(out_.words.back(), at(first), at(prev), x0, y0, x1, y1, straight);
      }
      open = false;
    };
    for (const Glyph& g : glyphs_) {
      if (g.skip) continue;
      if (g.blank) {
        blankSince = true;
        close();
        continue;
      }
      if (prev != nullptr) {
        const double size = std::max(prev->size, g.size);
        // The gap past the spacing the line keeps between its letters.
        const double gap = Gap(*prev, g) - g.spacing * size;
        const double shift = std::fabs(g.base - prev->base);
        // The new character lies past the word so far, and the previous one before it: a
        // split there leaves each word's box holding only its own characters' centres.
        const bool beside = (g.x0 + g.x1) / 2 > x1 && (prev->x0 + prev->x1) / 2 < g.x0;
        // A superscript or subscript belongs to the line whose baseline it sits near: one
        // set beside a script on the other side of the line (a superscript after a
        // subscript) starts no line of its own.
        const Line& line = lines_.back();
        const bool nearLine =
            std::fabs(g.base - line.base) <= kLineShift * std::max(line.size, g.size);
        // A character that ends where the previous one starts, or before, went back: a new
        // line. Characters of no width (text of size 0) that stay at one spot did not.
        const bool back =
            g.x1 < prev->x0 || (g.x1 == prev->x0 && (g.x1 > g.x0 || prev->x1 > prev->x0));
        const bool newLine = g.direction != prev->direction || g.figure != prev->figure ||
                             (shift > kLineShift * size && !(nearLine && beside)) || back;
        if (newLine) {
          close();
          out_.words.back().attr |= pdWordLastOnLine;
          lines_.emplace_back();
        } else if (blankSince ||
                   (!g.tracked && (gap > kWordGap * size || CellEdge(*prev, g, gap))) ||
                   (beside && ClipEdge(*prev, g))) {
          close();
          out_.words.back().attr |= pdWordSpaceFollows;
        } else if (open && open_.positions.size() + PositionsOf(g) > kMaxPositions) {
          close();
        } else if ((shift > kBaseShift * size || gap < -kOverlap * size) && beside) {
          close();
        }
      }
      if (lines_.empty()) lines_.emplace_back();
      // A line lies on the baseline of its largest character: a superscript or subscript
      // set smaller on it (a footnote mark) does not move it.
      Line& line = lines_.back();
      if (g.size > line.size) line.size = g.size, line.base = g.base;
      if (!open) {
        out_.words.emplace_back();
        lineOf_.push_back(lines_.size() - 1);
        if (rightToLeft_) wordGlyphs_.emplace_back();
        if (g.figure != 0) out_.words.back().attr |= pdWordDescribesFigure;
        open = true;
        first = &g;
        straight = true;
        x0 = g.x0, y0 = g.ownY0, x1 = g.x1, y1 = g.ownY1;
      }
      straight =
          straight && g.own == first->own && g.shiftX == first->shiftX && g.shiftY == first->shiftY;
      Append(g);
      if (rightToLeft_) wordGlyphs_.back().push_back(static_cast<size_t>(&g - glyphs_.data()));
      // Along the line the quad spans every character; across it, the first character's
      // height, stretched where needed to hold the centre of every other one (a glyph of
      // another font whose box reaches further does not make the word taller).
      x0 = std::min(x0, g.x0), y0 = std::min(y0, g.centreLo);
      x1 = std::max(x1, g.x1), y1 = std::max(y1, g.centreHi);
      prev = &g;
      blankSince = false;
    }
    close();
    if (!out_.words.empty()) out_.words.back().attr |= pdWordLastOnLine;
  }

  // Right-to-left script is drawn in the order it is shown: each line that holds any is read
  // in the order the Unicode bidirectional algorithm gives its text as shown (through ICU),
  // which puts right-to-left runs (their letters, and their words) in the order they are
  // read and leaves numbers and left-to-right text as they are. The blanks and line ends
  // between the words stay where they were.
  void ReadRightToLeft() {
    const size_t n = out_.words.size();
    along_.assign(n, NAN);
    for (size_t first = 0; first < n;) {
      size_t end = first + 1;
      while (end < n && lineOf_[end] == lineOf_[first]) ++end;
      ReadLineRightToLeft(first, end);
      first = end;
    }
  }

  void ReadLineRightToLeft(size_t first, size_t end) {
    std::u16string text;
    std::vector<size_t> owner;  // the glyph of each unit; npos for a blank between words
    bool any = false;
    for (size_t w = first; w < end; ++w) {
      if (w > first) text += u' ', owner.push_back(std::string::npos);
      for (size_t g : wordGlyphs_[w]) {
        if (glyphs_[g].replaced) return;
        for (char16_t c : glyphs_[g].text) {
          any = any || IsRightToLeft(c);
          text += c;
          owner.push_back(g);
        }
      }
    }
    if (!any) return;
    const platform::UnicodeTable& unicode = Unicode();
    std::vector<std::int32_t> map(text.size());
    std::int32_t status = 0;
    unicode.bidiOrder(text.data(), static_cast<std::int32_t>(text.size()), map.data(), &status);
    if (platform::UnicodeFailed(status)) return;
    // A mirrored character (a bracket) in a right-to-left run is drawn as the mirror image
    // of the one read: "(" drawn there reads ")".
    std::vector<std::uint8_t> levels(text.size());
    unicode.bidiLevels(text.data(), static_cast<std::int32_t>(text.size()), levels.data(), &status);
    if (platform::UnicodeFailed(status)) return;
    std::vector<bool> mirrored(end - first);  // by word of the line
    for (size_t k = 0, w = first; k < text.size(); ++k) {
      const size_t g = owner[k];
      if (g == std::string::npos) {
        ++w;
        continue;
      }
      if ((levels[k] & 1) == 0 || glyphs_[g].text.size() != 1) continue;
      const std::int32_t mirror = unicode.charMirror(glyphs_[g].text[0]);
      if (mirror == glyphs_[g].text[0] || mirror > 0xFFFF) continue;
      glyphs_[g].text.assign(1, static_cast<char16_t>(mirror));
      mirrored[w - first] = true;
    }
    std::map<size_t, size_t> rank;  // each glyph's place in reading order
    for (size_t k = 0; k < map.size(); ++k) {
      const size_t g = owner[static_cast<size_t>(map[k])];
      if (g != std::string::npos) rank.emplace(g, k);
    }
    std::vector<std::pair<size_t, size_t>> order;  // (rank of its first glyph, word)
    for (size_t w = first; w < end; ++w) {
      std::vector<size_t>& glyphs = wordGlyphs_[w];
      std::vector<size_t> read = glyphs;
      std::stable_sort(read.begin(), read.end(),
                       [&rank](size_t a, size_t b) { return rank[a] < rank[b]; });
      if (read != glyphs || mirrored[w - first]) {
        PDWordRec& word = out_.words[w];
        PDWordRec again;
        again.quad = word.quad, again.box = word.box;
        again.attr = word.attr, again.direction = word.direction;
        again.along0 = word.along0, again.along1 = word.along1;
        for (size_t g : read) Append(glyphs_[g]);
        Close(again);
        word = std::move(again);
        glyphs = std::move(read);
      }
      order.emplace_back(rank[glyphs.front()], w);
    }
    std::stable_sort(order.begin(), order.end());
    // Each place keeps its blank or line end, and its place along the line for the sort
    // by position.
    std::vector<PDWordRec> words;
    std::vector<PDWordAttr> attrs;
    for (size_t w = first; w < end; ++w) {
      attrs.push_back(out_.words[w].attr);
      along_[w] = out_.words[w].along0;
    }
    for (const auto& [r, w] : order) words.push_back(std::move(out_.words[w]));
    for (size_t k = 0; k < words.size(); ++k) {
      words[k].attr = attrs[k];
      out_.words[first + k] = std::move(words[k]);
    }
  }

  // Directions in the order they first occur; in each, blocks from the top down (by the
  // baseline of their first segment, to the nearest point), then along the line. A segment
  // is a line, or a part of it between gaps wider than kSegmentGap (a table's cells and
  // columns drawn a line at a time across them); a block is a run of segments read one
  // after another, each just below the one before and overlapping it along the line (a
  // paragraph, a column, a table cell's wrapped lines): its segments stay together in the
  // order read, so that a cell's second line is not read after the rest of its row.
  // Segments that form no block with others sort by their own baseline, and words of one
  // baseline along it; a segment that ends where the sort puts another after it ends its
  // line. Every word sorts with the line it was read in, so a raised or
  // lowered mark stays beside the word it follows. A word that ends with neither a blank
  // nor a line end continues into the word read after it; where the sort puts another word
  // after it, it gets the blank (another word of its line follows) or the line end it then
  // needs, so that it never joins text that is not next to it.
  void SortXY() {
    // The segments of the lines: a line parts where a gap between its words is wider than
    // kSegmentGap × its size (table cells and columns drawn row by row).
    struct Segment {
      int direction;
      double x0, x1, base, size;
      size_t block = 0;
    };
    std::vector<Segment> segments;
    std::vector<size_t> segmentOf(out_.words.size());
    double end = 0;
    for (size_t i = 0; i < out_.words.size(); ++i) {
      const PDWordRec& w = out_.words[i];
      const double a = w.along0, b = w.along1;
      const Line& line = lines_[lineOf_[i]];
      if (i == 0 || lineOf_[i - 1] != lineOf_[i] || segments.back().direction != w.direction ||
          std::min(a, b) - end > kSegmentGap * line.size) {
        segments.push_back(
            Segment{w.direction, std::min(a, b), std::max(a, b), line.base, line.size});
      } else {
        Segment& e = segments.back();
        e.x0 = std::min({e.x0, a, b}), e.x1 = std::max({e.x1, a, b});
      }
      end = std::max(a, b);
      segmentOf[i] = segments.size() - 1;
    }
    // Rows: the segments of one direction whose baselines lie within kBaseShift of each
    // other's, however the content drew them (form boxes drawn each under its caption).
    std::vector<size_t> rowOf(segments.size());
    std::vector<std::vector<size_t>> rows;
    {
      std::vector<size_t> order(segments.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&segments](size_t a, size_t b) {
        const Segment &x = segments[a], &y = segments[b];
        if (x.direction != y.direction) return x.direction < y.direction;
        return x.base != y.base ? x.base > y.base : a < b;
      });
      for (size_t k = 0; k < order.size(); ++k) {
        const Segment& e = segments[order[k]];
        const Segment* before = k > 0 ? &segments[order[k - 1]] : nullptr;
        if (before == nullptr || before->direction != e.direction ||
            before->base - e.base > kBaseShift * std::max(before->size, e.size))
          rows.emplace_back();
        rows.back().push_back(order[k]);
        rowOf[order[k]] = rows.size() - 1;
      }
    }
    struct Block {
      size_t first, last;
      int direction;
      double x0;
      size_t lines = 1;
      size_t above = 0;  // the segment before its last one
    };
    std::vector<Block> blocks;
    const auto under = [&segments](const Segment& e, const Segment& above) {
      return e.direction == above.direction && e.x0 < above.x1 && e.x1 > above.x0;
    };
    for (size_t i = 0; i < segments.size(); ++i) {
      Segment& e = segments[i];
      size_t found = blocks.size();
      for (size_t k = blocks.size(); k-- > 0 && blocks.size() - k <= kOpenBlocks;) {
        const Block& b = blocks[k];
        const Segment& above = segments[b.last];
        if (!under(e, above)) continue;
        const double size = std::max(above.size, e.size);
        const double drop = above.base - e.base;
        if (drop >= kBlockLeast * size && drop <= kBlockMost * size) {
          found = k;
          break;
        }
      }
      // A segment of a row of several (form boxes) does not continue a block whose line
      // above it is set smaller than it (a caption over each box): the row is read along
      // its baseline, not parted into the captions' blocks.
      if (found != blocks.size() && rows[rowOf[i]].size() > 1 &&
          e.size > kBlockSizes * segments[blocks[found].last].size)
        found = blocks.size();
      if (found == blocks.size()) {
        blocks.push_back(Block{i, i, e.direction, e.x0});
      } else {
        Block& b = blocks[found];
        b.above = b.last;
        b.last = i;
        b.x0 = std::min(b.x0, e.x0);
        ++b.lines;
      }
      e.block = found;
    }
    // A block that ends in a segment of a row (boxes under one caption) reads with it the
    // segments of its row that lie alone under the same line above it: a caption does not
    // pull one box of a row away from the others. A block that goes on below the row (a
    // name wrapped in its table cell) keeps to itself.
    std::vector<size_t> readWith(segments.size());  // the segment each is read with
    for (size_t i = 0; i < segments.size(); ++i) readWith[i] = i;
    for (Block& b : blocks) {
      if (b.lines < 2) continue;
      Segment& e = segments[b.last];
      const Segment& above = segments[b.above];
      for (size_t k : rows[rowOf[b.last]]) {
        Segment& other = segments[k];
        if (k == b.last || readWith[k] != k || blocks[other.block].lines != 1 ||
            !under(other, above))
          continue;
        readWith[k] = b.last;
        e.x0 = std::min(e.x0, other.x0), e.x1 = std::max(e.x1, other.x1);
        b.x0 = std::min(b.x0, other.x0);
      }
    }
    for (size_t& segment : segmentOf) segment = readWith[segment];
    struct Key {
      int direction;
      double top;    // the baseline of the block's first segment
      double group;  // where its block starts along the line; lone segments before blocks
      size_t line;   // the segment within a block; 0 for a lone segment
      bool lone;
      double along;
      size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(out_.words.size());
    // Directions in the order lines first take them (a glyph turned along a line that bends
    // has a direction of its own that no line may have taken yet).
    std::vector<int> rank(directions_.size(), -1);
    int ranked = 0;
    for (size_t i = 0; i < out_.words.size(); ++i) {
      const PDWordRec& w = out_.words[i];
      const double along = i < along_.size() && !std::isnan(along_[i]) ? along_[i] : w.along0;
      const size_t segment = segmentOf[i];
      const Block& b = blocks[segments[segment].block];
      const bool lone = b.lines == 1;
      int& direction = rank[static_cast<size_t>(w.direction)];
      if (direction < 0) direction = ranked++;
      keys.push_back(Key{direction, -std::round(segments[lone ? segment : b.first].base),
                         lone ? -HUGE_VAL : b.x0, lone ? 0 : segment, lone, along, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.direction != b.direction) return a.direction < b.direction;
      if (a.top != b.top) return a.top < b.top;
      if (a.group != b.group) return a.group < b.group;
      if (a.line != b.line) return a.line < b.line;
      return a.along < b.along;
    });
    std::deque<PDWordRec> sorted;
    for (size_t k = 0; k < keys.size(); ++k) {
      PDWordRec& w = out_.words[keys[k].index];
      const bool last = k + 1 == keys.size();
      const Key& a = keys[k];
      const Key& b = keys[last ? k : k + 1];
      const bool sameLine = !last && b.direction == a.direction && b.top == a.top &&
                            ((a.lone && b.lone) || (a.group == b.group && a.line == b.line));
      if ((w.attr & (pdWordSpaceFollows | pdWordLastOnLine)) == 0 &&
          (last || b.index != a.index + 1)) {
        w.attr |= sameLine ? pdWordSpaceFollows : pdWordLastOnLine;
      } else if (!sameLine && (w.attr & pdWordSpaceFollows) != 0) {
        // The end of a segment that the sort parts from the rest of its line.
        w.attr = static_cast<PDWordAttr>((w.attr & ~pdWordSpaceFollows) | pdWordLastOnLine);
      } else if (sameLine && (w.attr & pdWordLastOnLine) != 0 &&
                 out_.words[b.index].along0 >=
                     w.along1 - kOverlap * lines_[lineOf_[a.index]].size) {
        // The end of a line drawn apart that the sort reads on along its row, past it (a box
        // drawn after its caption, before the next box); not a line drawn again over it.
        w.attr = static_cast<PDWordAttr>((w.attr & ~pdWordLastOnLine) | pdWordSpaceFollows);
      }
      sorted.push_back(std::move(w));
    }
    out_.words = std::move(sorted);
  }

  // A line as read in content order: the baseline and size of its largest character.
  struct Line {
    double base = 0;
    double size = -1;
  };

  // How a glyph of a baseline run follows the glyph before it that joins words: across
  // another baseline or direction (or where either cannot be measured), across a blank, or
  // by a gap alone. The gap (across the blank too) in sizes, and past the line's spacing.
  enum Follows { kOther, kBlank, kGap };
  struct Link {
    size_t glyph;
    Follows kind;
    double gap;
    double past;
  };

  PageWords& out_;
  // The word being built (see Append).
  struct {
    std::u16string text;
    std::vector<PDWordRec::Position> positions;
    std::vector<int> chars;
  } open_;
  std::vector<Glyph> glyphs_;
  std::vector<content::ClipArea> clips_;  // the clips the glyphs name
  // A piece of a baseline run: its first glyph (in links_), and whether it is spaced apart
  // (a single character, or characters no closer than kTrackLeast).
  struct Piece {
    size_t start;
    bool spaced;
  };
  std::vector<Link> links_;    // a baseline run's (reused)
  std::vector<Piece> pieces_;  // its pieces (reused)
  std::vector<size_t> order_;  // the glyphs of a baseline run, in order (reused)
  std::vector<double> gaps_;   // its gaps (reused)
  // Whether the page has right-to-left script, and then the glyphs of each word.
  bool rightToLeft_ = false;
  bool textless_ = false;  // whether the page has glyphs of no character
  std::vector<std::vector<size_t>> wordGlyphs_;
  int figures_ = 0;            // the figures whose descriptions were read so far
  std::vector<double> along_;  // where a word read right to left sorts along its line
  std::vector<Direction> directions_;
  size_t lastDirection_ = 0;
  // The glyph prepared last that joins a word or a blank (the next one may continue its
  // line), and its angle; past the glyphs when there is none.
  size_t lineEnd_ = SIZE_MAX;
  double lineEndAngle_ = 0;
  std::vector<Line> lines_;
  std::vector<size_t> lineOf_;  // the line of each word, in the order they were read
  std::map<std::pair<std::string, double>, const PDStyleRec*> styles_;
  const content::Font* lastFont_ = nullptr;
  const PDStyleRec* lastStyle_ = nullptr;
};

}  // namespace

PageWords FindWords(const content::ExtractedText& text, PDWordFinderFlags flags) {
  PageWords out;
  Finder(out).Run(text, flags);
  return out;
}

PageWords FindWords(PDEContentRec& content, PDWordFinderFlags flags,
                    const std::function<void()>& read) {
  PageWords out;
  struct Read final : content::ExtractedTextSink {
    explicit Read(PageWords& out) : finder(out) {}
    void Char(ExtractedChar&& ch) override { finder.Add(ch, chars++); }
    void Replacement(content::ReplacementSpan&& span) override { finder.Add(span); }
    void Figure(content::DescribedFigure&& figure) override { finder.Add(figure); }
    void Clip(content::ClipArea&& area) override { finder.Add(std::move(area)); }
    void Warning(std::string&&) override {}
    void Cell(content::Ref<PDEContentRec>&& cell) override { cells.push_back(std::move(cell)); }
    void TooDeep(bool pattern) override { (pattern ? patternsTooDeep : formsTooDeep) = true; }
    Finder finder;
    bool formsTooDeep = false;
    bool patternsTooDeep = false;
    int chars = 0;
    // The patterns' cells whose characters the finder read, held until it is done.
    std::vector<content::Ref<PDEContentRec>> cells;
  } walk(out);
  walk.finder.Reserve(std::min(content::CountChars(content), content::kMaxPageGlyphs));
  content::ExtractText(content, walk);
  // The glyphs hold what the words need: the content may go before the words are built.
  walk.cells.clear();
  if (read) read();
  walk.finder.Finish(flags);
  out.formsTooDeep = walk.formsTooDeep;
  out.patternsTooDeep = walk.patternsTooDeep;
  return out;
}

}  // namespace qs::host::words
