// The word finder's rules over the extracted characters of a page.
#include "words/PageWords.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <platform/Unicode.h>

#include "as/Unicode.h"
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
  int direction = 0;
  const PDStyleRec* style = nullptr;
  int index = 0;            // its extracted character
  std::vector<int> joined;  // the marks it took in
  bool blank = false;
  bool skip = false;  // joins no word, or joined another character
  bool mark = false;  // a diacritic that may join a letter
  bool spaced = false;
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
    auto span = text.replacements.begin();
    for (size_t i = 0; i < text.chars.size(); ++i) {
      if (span != text.replacements.end() && span->first == i) {
        PrepareReplaced(text, *span);
        i = span->end - 1;
        ++span;
        continue;
      }
      Prepare(text.chars[i], static_cast<int>(i));
    }
    JoinMarks();
    Build();
    if ((flags & pdWordFinderXYSort) != 0) SortXY();
  }

 private:
  int DirectionOf(double angle) {
    for (size_t i = 0; i < directions_.size(); ++i) {
      double d = std::fabs(directions_[i].angle - angle);
      d = std::min(d, 2 * M_PI - d);
      if (d < kSameDirection) return static_cast<int>(i);
    }
    directions_.push_back(Direction{angle, std::cos(angle), std::sin(angle)});
    return static_cast<int>(directions_.size() - 1);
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
    g.text = ch.text.empty() ? std::u16string(1, u'\uFFFD') : Expanded(ch.text);
    const auto& ts = ch.element->runs[static_cast<size_t>(ch.run)].gs->text;
    const content::Font* font = ts.fontObject.get();
    const bool vertical = font != nullptr && font->IsVertical();
    const Matrix& m = ch.trm;
    const Point along = m.ApplyVector(vertical ? Point{0, -1} : Point{1, 0});
    // Most text runs straight to the right: its length and angle without hypot and atan2.
    const bool right = along.y == 0 && along.x > 0;
    const double length = right ? along.x : std::hypot(along.x, along.y);
    const double angle = right || length <= 1e-12 ? 0 : std::atan2(along.y, along.x);
    g.direction = DirectionOf(angle);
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
    const Point origin = d.ToFrame(m.Apply(Point{0, 0}));
    g.base = origin.y;
    Space(g, ch, d, vertical, origin);
    g.style = StyleOf(font, g.size);
    // Printable ASCII, but for the three accents TeX draws on their own, is neither a blank,
    // nor to be ignored, nor a mark: most characters are.
    const char16_t c = g.text.size() == 1 ? g.text[0] : u'\0';
    if (c <= u' ' || c >= u'\x7F' || c == u'`' || c == u'^' || c == u'~') {
      g.blank = All(g.text, IsBlank);
      g.skip = All(g.text, IsIgnorable);
      g.mark = CombiningMark(g.text) != 0;
    }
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
  void PrepareReplaced(const ExtractedText& text, const content::ReplacementSpan& span) {
    const size_t start = glyphs_.size();
    for (size_t i = span.first; i < span.end; ++i) Prepare(text.chars[i], static_cast<int>(i));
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
      g.joined.clear();
      if (!oneEach && tokenStart && !g.blank) {
        // The first character of each word names every glyph it stands for.
        for (size_t s = 1; s < shown.size(); ++s) g.joined.push_back(shown[s].index);
      } else if (!oneEach) {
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
      for (int j = std::max(0, i - kReach); j <= std::min(n - 1, i + kReach); ++j) {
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

  void Append(PDWordRec& word, const Glyph& g) {
    const Direction& d = directions_[static_cast<size_t>(g.direction)];
    PDWordRec::Position p;
    p.textOffset = static_cast<int>(word.text.size());
    p.quad = QuadOf(d, g.x0, g.y0, g.x1, g.y1);
    p.style = g.style;
    if (g.text.size() == 1) {
      word.positions.push_back(p);
    } else {
      const int units = static_cast<int>(g.text.size());
      p.textLength = units;
      p.step = 2 * units;
      p.flags = pdWordCharMultiUnit;
      word.positions.push_back(p);
      for (int k = 1; k < 2 * units; ++k) {
        PDWordRec::Position c = p;
        c.textOffset = p.textOffset + k / 2;
        c.textLength = 1;
        c.step = 1;
        c.flags = pdWordCharSkip;
        word.positions.push_back(c);
      }
    }
    word.text += g.text;
    if (g.index >= 0) word.chars.push_back(g.index);
    word.chars.insert(word.chars.end(), g.joined.begin(), g.joined.end());
  }

  void Finish(PDWordRec& word, const Glyph& first, double x0, double y0, double x1, double y1) {
    word.direction = first.direction;
    word.quad = QuadOf(directions_[static_cast<size_t>(first.direction)], x0, y0, x1, y1);
    word.box = content::Rect{};
    for (const Point& p : word.quad.corner) word.box.Add(p);
  }

  void Build() {
    const Glyph* prev = nullptr;
    const Glyph* first = nullptr;
    bool open = false;
    bool blankSince = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto close = [&] {
      if (open) Finish(out_.words.back(), *first, x0, y0, x1, y1);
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
        const double gap = Gap(*prev, g);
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
        const bool newLine = g.direction != prev->direction ||
                             (shift > kLineShift * size && !(nearLine && beside)) || back;
        if (newLine) {
          close();
          out_.words.back().attr |= pdWordLastOnLine;
          lines_.emplace_back();
        } else if (blankSince || gap > kWordGap * size) {
          close();
          out_.words.back().attr |= pdWordSpaceFollows;
        } else if (open && out_.words.back().positions.size() + PositionsOf(g) > kMaxPositions) {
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
        open = true;
        first = &g;
        x0 = g.x0, y0 = g.ownY0, x1 = g.x1, y1 = g.ownY1;
      }
      Append(out_.words.back(), g);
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

  // Directions in the order they first occur; in each, lines from the top down (the
  // baselines to the nearest point), words along the line. Every word sorts with the line
  // it was read in, so a raised or lowered mark stays beside the word it follows. A word
  // that ends with neither a blank nor a line end continues into the word read after it;
  // where the sort puts another word after it, it gets the blank (another word of its
  // line follows) or the line end it then needs, so that it never joins text that is not
  // next to it.
  void SortXY() {
    struct Key {
      int direction;
      double line;
      double along;
      size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(out_.words.size());
    for (size_t i = 0; i < out_.words.size(); ++i) {
      const PDWordRec& w = out_.words[i];
      const Direction& d = directions_[static_cast<size_t>(w.direction)];
      const Point start = d.ToFrame(w.quad.corner[0]);
      keys.push_back(Key{w.direction, -std::round(lines_[lineOf_[i]].base), start.x, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if (a.direction != b.direction) return a.direction < b.direction;
      if (a.line != b.line) return a.line < b.line;
      return a.along < b.along;
    });
    std::deque<PDWordRec> sorted;
    for (size_t k = 0; k < keys.size(); ++k) {
      PDWordRec& w = out_.words[keys[k].index];
      const bool last = k + 1 == keys.size();
      if ((w.attr & (pdWordSpaceFollows | pdWordLastOnLine)) == 0 &&
          (last || keys[k + 1].index != keys[k].index + 1)) {
        const bool sameLine =
            !last && keys[k + 1].direction == keys[k].direction && keys[k + 1].line == keys[k].line;
        w.attr |= sameLine ? pdWordSpaceFollows : pdWordLastOnLine;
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

  PageWords& out_;
  std::vector<Glyph> glyphs_;
  std::vector<Direction> directions_;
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

}  // namespace qs::host::words
