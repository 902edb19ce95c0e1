#pragma once
// The word finder's words beside pdftotext's: both read in the page's display space
// (pdftotext -bbox's: points from the top left corner of the media box after /Rotate),
// with texts compared after NFKC (poppler keeps some ligature glyphs as U+FB01 and the
// like, the word finder expands them).
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <platform/Unicode.h>
#include "PdfTestSupport.h"
#include "as/Unicode.h"

namespace qs::test::words {

using namespace qs::test::pdf;

struct ShownWord {
  std::string text;  // NFKC, UTF-8
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool spaceAfter = false;
  bool lineEnd = false;
};

inline std::string Nfkc(const std::string& utf8) {
  const std::u16string text = qs::platform::Utf8ToUtf16(utf8);
  std::int32_t status = 0;
  std::u16string out(text.size() * 4 + 8, u'\0');
  const int32_t n = qs::host::Unicode().normalize(qs::platform::UnicodeForm::NFKC, text.data(),
                                                  static_cast<int32_t>(text.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &status);
  if (qs::platform::UnicodeFailed(status)) return utf8;
  out.resize(static_cast<size_t>(n));
  return qs::platform::Utf16ToUtf8(out);
}

inline std::string XmlUnescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::strlen(from), to);
  return s;
}

// pdftotext -raw -bbox's words of one page (1-based), in its order.
inline std::vector<ShownWord> PopplerWords(const std::string& path, int page,
                                           const std::string& password = "") {
  int status = 0;
  const std::string out =
      PdftotextPage(path, page, status,
                    "-raw -bbox" + (password.empty() ? std::string() : " -upw " + Quote(password)));
  static const std::regex word(
      R"re(<word xMin="([-0-9.e]+)" yMin="([-0-9.e]+)" xMax="([-0-9.e]+)" yMax="([-0-9.e]+)">([^<]*)</word>)re");
  std::vector<ShownWord> words;
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    words.push_back(ShownWord{Nfkc(XmlUnescape(m[5])), std::stod(m[1]), std::stod(m[2]),
                              std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

// A user-space point in the display space of a page of rotation `rotate` and media box
// (left, bottom, right, top).
inline void ToDisplay(double x, double y, int rotate, const ASFixedRect& media, double& dx,
                      double& dy) {
  const double l = ToDouble(media.left), b = ToDouble(media.bottom);
  const double r = ToDouble(media.right), t = ToDouble(media.top);
  switch (rotate) {
    case 90:
      dx = y - b, dy = x - l;
      break;
    case 180:
      dx = r - x, dy = y - b;
      break;
    case 270:
      dx = t - y, dy = r - x;
      break;
    default:
      dx = x - l, dy = t - y;
  }
}

// Whether a text holds a character one side could not map: U+FFFD or a private-use one.
inline bool Unmapped(const std::string& utf8) {
  const std::u16string text = qs::platform::Utf8ToUtf16(utf8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // U+FFFD, the BMP's private use area, and planes 15 and 16 (high surrogates DB80..DBFF).
    if (c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xDB80 && c <= 0xDBFF)) return true;
  }
  return false;
}

// The word finder's words of a page (0-based) through the table calls, in display space.
inline std::vector<ShownWord> FinderWords(PDDoc doc, int page, PDWordFinderFlags flags = 0) {
  PDPage p = impl::PDDocAcquirePage(doc, page);
  const int rotate = impl::PDPageGetRotate(p);
  ASFixedRect media;
  impl::PDPageGetMediaBox(p, &media);
  impl::PDPageRelease(p);
  PDWordFinder finder = impl::PDDocCreateWordFinderUCS(doc, 0, flags, nullptr);
  std::vector<ShownWord> out;
  PDWord* words = nullptr;
  const ASInt32 n = impl::PDWordFinderAcquireWordList(finder, page, &words);
  for (ASInt32 i = 0; i < n; ++i) {
    ASText text = impl::ASTextNew();
    impl::PDWordGetASText(words[i], 0, text);
    ShownWord w;
    w.text = Nfkc(qs::platform::Utf16ToUtf8(impl::ASTextGetUnicode(text)));
    impl::ASTextDestroy(text);
    ASFixedQuad q;
    impl::PDWordGetNthQuad(words[i], 0, &q);
    bool first = true;
    for (const ASFixedPoint& pt : {q.tl, q.tr, q.bl, q.br}) {
      double x = 0, y = 0;
      ToDisplay(ToDouble(pt.h), ToDouble(pt.v), rotate, media, x, y);
      w.xMin = first ? x : std::min(w.xMin, x);
      w.xMax = first ? x : std::max(w.xMax, x);
      w.yMin = first ? y : std::min(w.yMin, y);
      w.yMax = first ? y : std::max(w.yMax, y);
      first = false;
    }
    const PDWordAttr attr = impl::PDWordGetAttr(words[i]);
    w.spaceAfter = (attr & pdWordSpaceFollows) != 0;
    w.lineEnd = (attr & pdWordLastOnLine) != 0;
    out.push_back(w);
  }
  impl::PDWordFinderReleaseWordList(finder, page);
  impl::PDWordFinderDestroy(finder);
  return out;
}

struct Comparison {
  size_t popplerWords = 0;
  size_t found = 0;                  // same text, box within the tolerance
  size_t unmapped = 0;               // a word where one side has characters it could not map
  size_t outOfOrder = 0;             // found words that come before the previous one found
  std::vector<std::string> missing;  // "text [box]" of the other words not found
};

inline bool Near(const ShownWord& a, const ShownWord& b, double tolerance) {
  return std::fabs(a.xMin - b.xMin) <= tolerance && std::fabs(a.xMax - b.xMax) <= tolerance &&
         std::fabs(a.yMin - b.yMin) <= tolerance && std::fabs(a.yMax - b.yMax) <= tolerance;
}

inline bool Overlap(const ShownWord& a, const ShownWord& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// Each of poppler's words looked up among the finder's: the same text with a box within
// `tolerance` points on every side. A finder's word may be one piece of several that follow
// each other with neither a blank nor a line end between them (a word split at 255
// positions, at a superscript): such a chain counts as one word when poppler reads one.
// `guessed`: boxes of characters poppler shows by their code, not their glyph (see
// PopplerGuesses); a poppler word over one of them is counted with the unmapped ones.
inline Comparison Compare(const std::vector<ShownWord>& poppler, const std::vector<ShownWord>& ours,
                          double tolerance = 1.0, const std::vector<ShownWord>& guessed = {}) {
  struct Candidate {
    ShownWord word;
    size_t first, last;
  };
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < ours.size(); ++i) {
    Candidate c{ours[i], i, i};
    candidates.push_back(c);
    for (size_t j = i + 1; j < ours.size() && j < i + 8; ++j) {
      const ShownWord& before = ours[j - 1];
      if (before.spaceAfter || before.lineEnd) break;
      const ShownWord& w = ours[j];
      c.word.text += w.text;
      c.word.xMin = std::min(c.word.xMin, w.xMin), c.word.xMax = std::max(c.word.xMax, w.xMax);
      c.word.yMin = std::min(c.word.yMin, w.yMin), c.word.yMax = std::max(c.word.yMax, w.yMax);
      c.last = j;
      candidates.push_back(c);
    }
  }
  Comparison c;
  std::vector<bool> used(ours.size(), false);
  long lastIndex = -1;
  for (const ShownWord& p : poppler) {
    ++c.popplerWords;
    const Candidate* match = nullptr;
    for (const Candidate& k : candidates) {
      if (k.word.text != p.text || !Near(k.word, p, tolerance)) continue;
      bool free = true;
      for (size_t i = k.first; i <= k.last; ++i) free = free && !used[i];
      if (!free) continue;
      match = &k;
      if (static_cast<long>(k.first) > lastIndex) break;  // prefer the one in order
    }
    if (match == nullptr) {
      const bool unmapped =
          Unmapped(p.text) ||
          std::any_of(ours.begin(), ours.end(),
                      [&](const ShownWord& o) { return Overlap(o, p) && Unmapped(o.text); }) ||
          std::any_of(guessed.begin(), guessed.end(),
                      [&](const ShownWord& g) { return Overlap(g, p); });
      if (unmapped) {
        ++c.unmapped;
        continue;
      }
      char box[128];
      std::snprintf(box, sizeof box, " [%.2f %.2f %.2f %.2f]", p.xMin, p.yMin, p.xMax, p.yMax);
      c.missing.push_back(p.text + box);
      continue;
    }
    for (size_t i = match->first; i <= match->last; ++i) used[i] = true;
    ++c.found;
    if (static_cast<long>(match->first) < lastIndex) ++c.outOfOrder;
    lastIndex = static_cast<long>(match->last);
  }
  return c;
}

}  // namespace qs::test::words
