// The page text of a redacting dictionary's document search: the word finder, the page
// text assembled from its words with the index of every unit, and the match records built
// over it.
#include <engine/RedactingDictionary.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <unicode/uchar.h>

#include <common/HostErrors.h>
#include <common/HostText.h>
#include <common/TextFileWrite.h>
#include <engine/FoldedText.h>
#include <engine/WholeWordRule.h>
#include <platform/Unicode.h>

namespace {

constexpr PDWordAttr kWordSpaceFollows = pdWordSpaceFollows;
constexpr PDWordAttr kWordLastOnLine = pdWordLastOnLine;
// Positions with nothing of their own to add.
constexpr PDWordCharFlags kCharSkip = pdWordCharSkip;
constexpr PDWordCharFlags kCharIgnored = 0x0040;
constexpr size_t kIndexGrowth = 10240;

CWordCharIndex Inserted() { return CWordCharIndex{}; }

// Lower case, then the simple case folding: final sigma as sigma, the long s as s, and "İ"
// still "i" (its folding alone keeps it).
UChar32 Folded(UChar32 c) { return static_cast<UChar32>(FoldedCase(static_cast<char32_t>(c))); }

// A letter, mark, number or connector: a character a raised or lowered mark beside it parts
// from it. A surrogate counts as one (the boundary it may add parts nothing of a pair).
bool IsWordUnit(char16_t c) {
  if (qs::platform::IsSurrogate(c)) return true;
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_PC_MASK)) != 0;
}

using qs::platform::CombineSurrogates;
using qs::platform::HighSurrogateOf;
using qs::platform::IsHighSurrogate;
using qs::platform::IsLowSurrogate;
using qs::platform::LowSurrogateOf;

}  // namespace

bool OnAnotherBaseline(const ASFixedQuad& previous, const ASFixedQuad& next) {
  const auto pt = [](ASFixed f) { return f / 65536.0; };
  double ux = pt(previous.tl.h) - pt(previous.bl.h), uy = pt(previous.tl.v) - pt(previous.bl.v);
  const double length = std::hypot(ux, uy);
  double vx = pt(next.tl.h) - pt(next.bl.h), vy = pt(next.tl.v) - pt(next.bl.v);
  const double nextLength = std::hypot(vx, vy);
  if (length <= 1e-9 || nextLength <= 1e-9) return false;
  ux /= length;
  uy /= length;
  vx /= nextLength;
  vy /= nextLength;
  // Not the same direction (the word finder shares a frame below 0.01 radian).
  if (ux * vx + uy * vy <= 0 || std::fabs(ux * vy - uy * vx) > 0.01) return false;
  const auto across = [&](const ASFixedPoint& p) { return pt(p.h) * ux + pt(p.v) * uy; };
  constexpr double kBaselineAboveBottom = 0.22;
  const double bottomA = across(previous.bl), topA = across(previous.tl);
  const double bottomB = across(next.bl), topB = across(next.tl);
  const double heightA = topA - bottomA, heightB = topB - bottomB;
  const double larger = std::max(heightA, heightB);
  if (larger <= 1e-9) return false;
  const double moved = std::fabs((bottomB + kBaselineAboveBottom * heightB) -
                                 (bottomA + kBaselineAboveBottom * heightA));
  if (moved <= 0.1 * larger) return false;
  // A mark is set smaller, or well off the line; letters of one size whose baselines wander
  // a little (a scan's text layer placed glyph by glyph) stay one word.
  return std::min(heightA, heightB) <= 0.85 * larger || moved > 0.25 * larger;
}

void LowerCaseKeepingIndexes(CStringW& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const UChar32 lower = Folded(static_cast<UChar32>(CombineSurrogates(unit, text[i + 1])));
      if (lower > 0xFFFF) {
        text[i] = HighSurrogateOf(static_cast<char32_t>(lower));
        text[i + 1] = LowSurrogateOf(static_cast<char32_t>(lower));
      }
      ++i;
    } else if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit)) {
      const UChar32 lower = Folded(unit);
      if (lower <= 0xFFFF && !(lower >= 0xD800 && lower <= 0xDFFF))
        text[i] = static_cast<char16_t>(lower);
    }
  }
}

bool CRedactingDictionary::BeginSearch(PDDoc document, unsigned short wordFinderFlags) {
  EndSearch();
  if (document == nullptr) return false;
  m_wordFinder =
      PDDocCreateWordFinderUCS(document, pdWordFinderLatestAlgVersion, wordFinderFlags, nullptr);
  m_searchDoc = document;
  PrepareKeywords();
  return true;
}

bool CRedactingDictionary::BeginSearchThrough(PDDoc document, PDWordFinder wordFinder) {
  EndSearch();
  if (document == nullptr || wordFinder == nullptr) return false;
  m_wordFinder = wordFinder;
  m_wordFinderBorrowed = true;
  m_searchDoc = document;
  PrepareKeywords();
  return true;
}

bool CRedactingDictionary::EndSearch() {
  if (m_wordHostText != nullptr) {
    ASText text = m_wordHostText;
    m_wordHostText = nullptr;
    ASTextDestroy(text);
  }
  ReleasePage();
  if (m_wordFinder != nullptr) {
    PDWordFinder finder = m_wordFinder;
    const bool borrowed = m_wordFinderBorrowed;
    m_wordFinder = nullptr;
    m_wordFinderBorrowed = false;
    try {
      if (!borrowed) PDWordFinderDestroy(finder);
    } catch (const HostError& error) {
      RethrowIfFatal(error);
    }
  }
  m_searchDoc = nullptr;
  m_clientData = nullptr;
  m_tree.Clear();
  return true;
}

void CRedactingDictionary::ClearPageText() {
  m_pageText.clear();
  m_charIndex.clear();
  m_wordContinues = false;
  m_runningLines.Clear();
  m_lineTextStart = 0;
}

void CRedactingDictionary::AppendBoundary() {
  m_pageText += kSearchBoundary;
  m_charIndex.push_back(Inserted());
}

bool CRedactingDictionary::AssemblePage(int page) {
  ReleasePage();
  PageProblem.clear();
  if (m_searchDoc == nullptr) return false;
  try {
    m_page.AttachPage(PDDocAcquirePage(m_searchDoc, page));
    if (m_charIndex.capacity() < kIndexGrowth) m_charIndex.reserve(kIndexGrowth);
    PDWord* words = nullptr;
    const ASInt32 count = PDWordFinderAcquireWordList(m_wordFinder, page, &words);
    m_wordListPage = page;
    for (ASInt32 i = 0; i < count; ++i) OnPageWord(m_wordFinder, words[i], page, this);
    FinishPageText();
    return true;
  } catch (const HostError& error) {
    RethrowIfFatal(error);
    PageProblem = HostErrorText(error);
    return false;
  }
}

void CRedactingDictionary::ReleasePage() {
  ClearPageText();
  if (m_wordListPage >= 0) {
    const int page = m_wordListPage;
    m_wordListPage = -1;
    try {
      PDWordFinderReleaseWordList(m_wordFinder, page);
    } catch (const HostError& error) {
      m_page.Close();
      RethrowIfFatal(error);
    }
  }
  m_page.Close();
}

bool CRedactingDictionary::AcquirePageWords(int page) { return AssemblePage(page); }

bool CRedactingDictionary::ReleasePageWords(int /*page*/) {
  ReleasePage();
  return true;
}

ASBool OnPageWord(PDWordFinder wordFinder, PDWord word, ASInt32 /*page*/, void* clientData) {
  if (clientData != nullptr)
    static_cast<CRedactingDictionary*>(clientData)->AppendWordToPageText(wordFinder, word);
  return true;
}

void CRedactingDictionary::AppendWordToPageText(PDWordFinder wordFinder, PDWord word) {
  int first = 0, end = -1;
  if (!WordFontFilter.MatchWordChars(wordFinder, word, first, end)) return;
  const PDWordAttr attributes = PDWordGetAttr(word);
  // The word's text as GetWordTextW reads it, through a host text and buffers kept from
  // word to word.
  if (m_wordHostText == nullptr) m_wordHostText = ASTextNew();
  PDWordGetASText(word, 0, m_wordHostText);
  CStringW& text = m_wordText;
  if (ASTextIsEmpty(m_wordHostText))
    text.clear();
  else
    text.assign(ASTextGetUnicode(m_wordHostText));
  const int positions = PDWordGetLength(word);
  std::vector<PDWordCharFlags>& flags = m_wordFlags;
  flags.assign(static_cast<size_t>(positions), 0);
  if (positions > 0) PDWordGetCharFlags(word, flags.data(), positions);
  const auto taken = [first, end](int p) { return p >= first && (end < 0 || p < end); };
  // The word continues the one before it (which ended with neither a blank nor a line end)
  // when that one's last character is the last unit of the page text.
  bool continuing = m_wordContinues && !m_charIndex.empty() && !m_charIndex.back().IsInserted();
  const auto append = [this, word, &continuing](int p, char16_t c) {
    if (m_charIndex.size() + 2 >= m_charIndex.capacity())
      m_charIndex.reserve(m_charIndex.size() + kIndexGrowth);
    if (continuing) {
      // A raised or lowered mark split off by its baseline (or the word after one) is apart
      // from what it touches, for every search of the page text.
      continuing = false;
      const CWordCharIndex& last = m_charIndex.back();
      ASFixedQuad before, after;
      if (PDWordGetCharQuad(last.Word, last.Position, &before) &&
          PDWordGetCharQuad(word, p, &after) && OnAnotherBaseline(before, after)) {
        AppendBoundary();
      }
    }
    if (!m_charIndex.empty() && !m_charIndex.back().IsInserted()) {
      // A superscript or subscript character and a letter or digit beside it.
      const char16_t previous = m_pageText.back();
      const bool markBefore = IsScriptMark(previous), markNow = IsScriptMark(c);
      if (markBefore != markNow && IsWordUnit(markBefore ? c : previous)) AppendBoundary();
    }
    m_pageText += c;
    m_charIndex.push_back(CWordCharIndex{word, p, c});
  };
  const int length = static_cast<int>(text.size());
  int p = 0, t = 0;
  while (p < positions) {
    ASInt32 step = 0;
    // A step the host cannot give, or one that would not move on, ends the walk.
    if (!PDWordGetCharStep(word, p, &step) || step <= 0) break;
    const PDWordCharFlags f = flags[static_cast<size_t>(p)];
    if ((f & kCharSkip) != 0 || (f & kCharIgnored) != 0) {
      t += 1;
    } else if ((f & pdWordCharMultiUnit) != 0) {
      const int units = step / 2;
      if (taken(p))
        for (int k = 0; k < units && t + k < length; ++k)
          append(p, text[static_cast<size_t>(t + k)]);
      t += units;
    } else {
      if (taken(p) && t < length) append(p, text[static_cast<size_t>(t)]);
      t += 1;
    }
    p += step;
  }
  const bool joinLines = CountLineEnds && JoinWrappedLines;
  if (joinLines) {
    ASFixedQuad quad{};
    const bool placed = PDWordGetNthQuad(word, 0, &quad);
    m_runningLines.AddWord(quad, !placed || (attributes & pdWordDescribesFigure) != 0);
  }
  m_wordContinues = (attributes & (kWordSpaceFollows | kWordLastOnLine)) == 0;
  bool blank = false;
  if ((attributes & kWordSpaceFollows) != 0) {
    m_pageText += u' ';
    m_charIndex.push_back(Inserted());
    blank = true;
  }
  if ((attributes & kWordLastOnLine) != 0) {
    if (CountLineEnds) {
      m_pageText += u'\n';
      m_charIndex.push_back(Inserted());
      if (joinLines) {
        const size_t lineEnd = m_pageText.size() - 1;
        const std::u16string_view line(m_pageText.data() + m_lineTextStart,
                                       lineEnd - m_lineTextStart);
        m_runningLines.EndLine(lineEnd, HoldsLeader(line));
      }
      m_lineTextStart = m_pageText.size();
    } else if (!blank) {
      m_pageText += u' ';
      m_charIndex.push_back(Inserted());
    }
  }
}

void CRedactingDictionary::FinishPageText() {
  // A line end inside running text becomes a blank; where the line's last word already has
  // one after it, the line end goes.
  m_joinedLineEnds.clear();
  if (CountLineEnds && JoinWrappedLines) {
    m_runningLines.FindContinuedLineEnds(m_joinedLineEnds);
    m_runningLines.Clear();
  }
  size_t dropped = 0;  // the line ends to drop, kept at the front, ascending
  for (const size_t at : m_joinedLineEnds) {
    m_pageText[at] = u' ';
    if (at > 0 && m_pageText[at - 1] == u' ' && m_charIndex[at - 1].IsInserted())
      m_joinedLineEnds[dropped++] = at;
  }
  m_joinedLineEnds.resize(dropped);
  m_boundaryPlaces.clear();
  FindLeaderBoundaries(m_pageText, m_boundaryPlaces);
  if (m_joinedLineEnds.empty() && m_boundaryPlaces.empty()) return;
  // The text and its index again, with the boundaries put in and the blanks dropped.
  m_finishedText.clear();
  m_finishedIndex.clear();
  m_finishedText.reserve(m_pageText.size() + m_boundaryPlaces.size());
  m_finishedIndex.reserve(m_pageText.size() + m_boundaryPlaces.size());
  size_t place = 0, drop = 0;
  for (size_t i = 0; i < m_pageText.size(); ++i) {
    if (place < m_boundaryPlaces.size() && m_boundaryPlaces[place] == i) {
      m_finishedText += kSearchBoundary;
      m_finishedIndex.push_back(Inserted());
      ++place;
    }
    if (drop < m_joinedLineEnds.size() && m_joinedLineEnds[drop] == i) {
      ++drop;
      continue;
    }
    m_finishedText += m_pageText[i];
    m_finishedIndex.push_back(m_charIndex[i]);
  }
  m_pageText.swap(m_finishedText);
  m_charIndex.swap(m_finishedIndex);
}

void GetWordText(PDWord word, CStringW& out, bool countLineEnds, bool useByteText) {
  out.clear();
  const PDWordAttr attributes = PDWordGetAttr(word);
  if (useByteText && (attributes & (0x40 | 0x80)) != 0) {
    char buffer[512] = {};
    PDWordGetString(word, buffer, static_cast<ASInt32>(sizeof buffer - 1));
    out = qs::platform::Utf8ToUtf16(buffer);
  } else {
    GetWordTextW(word, 0, out);
  }
  if ((attributes & kWordSpaceFollows) != 0) out += u' ';
  if ((attributes & kWordLastOnLine) != 0) {
    if (countLineEnds)
      out += u'\n';
    else if ((attributes & kWordSpaceFollows) == 0)
      out += u' ';
  }
}

bool CRedactingDictionary::PassesAreaFilter(const ASFixedQuad& quad,
                                            const CLocationFilterArray& areas,
                                            int& areaIndex) const {
  bool verdict = true;
  for (size_t i = 0; i < areas.size(); ++i) {
    const CLocationFilter& area = areas[i];
    const bool covered = area.Covers(quad, MinimumOverlapRatio);
    if (area.WantInside) {
      if (covered) {
        areaIndex = static_cast<int>(i);
        return true;
      }
      verdict = false;
    } else {
      if (covered) return false;
      verdict = true;
      areaIndex = static_cast<int>(i);
    }
  }
  return verdict;
}

bool CRedactingDictionary::BuildPageTextMatch(int first, int last,
                                              const CLocationFilterArray& areas,
                                              CPageTextMatch& match) const {
  match.Clear();
  match.WordFinder = m_wordFinder;
  if (first < 0 || (last >= first && static_cast<size_t>(last) >= m_charIndex.size()))
    throw std::invalid_argument("page-text index outside the page text");
  int firstKept = -1, lastKept = -1;
  for (int i = first; i <= last; ++i) {
    const CWordCharIndex& entry = m_charIndex[static_cast<size_t>(i)];
    if (!entry.IsInserted()) {
      ASFixedQuad quad;
      if (PDWordGetCharQuad(entry.Word, entry.Position, &quad)) {
        int areaIndex = -1;
        if (!PassesAreaFilter(quad, areas, areaIndex)) continue;
        match.Quads.push_back(quad);
        match.Characters.push_back(entry);
      }
    } else {
      if (lastKept < 0 || lastKept != i - 1) continue;
      match.Characters.push_back(entry);
    }
    if (firstKept < 0) firstKept = i;
    lastKept = i;
  }
  if (firstKept < 0) return false;
  match.First = firstKept;
  match.Count = lastKept - firstKept + 1;
  return !IsExcluded(
      m_pageText.substr(static_cast<size_t>(match.First), static_cast<size_t>(match.Count)));
}

bool CRedactingDictionary::ExportPageText(const CString& path) const {
  try {
    CTextFileWrite file;
    if (!file.Open(path, CTextFileBase::kEncodingUtf8, false)) return false;
    // As the page reads: without the boundaries before raised and lowered marks.
    CStringW text = m_pageText;
    text.erase(std::remove(text.begin(), text.end(), kSearchBoundary), text.end());
    file.WriteTextW(text);
    file.Close();
    return true;
  } catch (const CTextFileException&) {
    return false;
  }
}
