// The second reader: a page's text as the host's renderer reads it, searched beside the word
// finder's text by the markup passes and read again after a redaction to check it.
#include <engine/SecondReader.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include <common/HostErrors.h>
#include <common/RegularExpression.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>
#include <engine/FoldedText.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <engine/WholeWordRule.h>
#include <host/HostError.h>
#include <platform/Unicode.h>

namespace {

bool IsReaderBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\u00A0' ||
         (c >= u'\u2000' && c <= u'\u200B') || c == u'\u202F' || c == u'\u3000';
}

// The centre of a box lies inside the rectangle, or within `slack` of it.
bool CentreInside(const ASFixedRect& box, const ASFixedRect& rect, ASFixed slack) {
  ASFixed x = 0, y = 0;
  FixedRectCenter(NormalizedRect(box), x, y);
  const ASFixedRect r = NormalizedRect(rect);
  return x >= r.left - slack && x <= r.right + slack && y >= r.bottom - slack && y <= r.top + slack;
}

ASFixedQuad QuadOfBox(const ASFixedRect& box) {
  const ASFixedRect r = NormalizedRect(box);
  ASFixedQuad quad{};
  quad.tl = ASFixedPoint{r.left, r.top};
  quad.tr = ASFixedPoint{r.right, r.top};
  quad.bl = ASFixedPoint{r.left, r.bottom};
  quad.br = ASFixedPoint{r.right, r.bottom};
  return quad;
}

// What the redaction marks and the direct areas of a page cover: the rectangles a
// redaction would build from the page's marks (of a subtype the settings redact), and the
// areas a direct redaction gathered for it.
std::vector<ASFixedRect> CoveredRects(CRedactingSettings& settings, CAcrobatPage& page,
                                      int pageIndex) {
  std::vector<ASFixedRect> covered, rects;
  for (int i = page.GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (!PDAnnotIsValid(annot) || !settings.IsSelectedRedactingAnnot(annot)) continue;
    if (!CollectRedactingAreas(settings, annot, rects)) continue;
    covered.insert(covered.end(), rects.begin(), rects.end());
  }
  for (const CDirectRedactingArea& area : settings.DirectRedactingAreas)
    if (area.Page == pageIndex) covered.push_back(NormalizedRect(area.Rect));
  return covered;
}

// A mark made from the second reader's boxes may sit a little off the word finder's: a
// character whose centre lies within this much of a mark counts as covered by it.
constexpr ASFixed kCoverSlack = 0x8000;  // half a point

// The text as the searches compare it (FoldedForMatching: compatibility forms, apostrophes,
// dashes, case), without its blanks.
CStringW FoldedForCheck(const CStringW& text) {
  CStringW out = FoldedForMatching(text, true);
  out.erase(std::remove_if(out.begin(), out.end(), IsReaderBlank), out.end());
  return out;
}

// The words of a text, split at its blanks.
std::vector<CStringW> WordsOf(const CStringW& text) {
  std::vector<CStringW> words;
  CStringW word;
  for (char16_t c : text) {
    if (IsReaderBlank(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The number of characters of a text (a surrogate pair is one).
size_t CharacterCount(const CStringW& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (!qs::platform::IsLowSurrogate(text[i])) ++n;
  return n;
}

// The built-in patterns in the order a value's kind is told by, each with its phrase.
const std::vector<std::pair<const char*, const char*>>& KindPatterns() {
  static const std::vector<std::pair<const char*, const char*>> kinds = {
      {"EMAIL", "an e-mail address"},
      {"SSN", "a social security number"},
      {"EIN", "an employer identification number"},
      {"ACCOUNTNUMBER12DIGITS", "an account number"},
      {"PHONE", "a phone number"},
      {"DATE1", "a date"},
      {"DATE2", "a date"},
      {"STREETADDRESS", "a street address"},
      {"POBOX", "a post-office box"},
      {"SUITE", "a suite or apartment number"},
      {"CITYADDRESS", "a city and ZIP code"},
      {"COMPANYNAME", "a company name"},
      {"INBRACKETS", "text in brackets"},
  };
  return kinds;
}

// Whether the character of the page text is drawn in a font without a name: one the page
// names but does not give (the word finder reads it in a standard font's stead, the second
// reader not at all), or a font with no /BaseFont (a Type 3 font).
bool DrawnInAnUnnamedFont(PDWordFinder finder, const CWordCharIndex& entry) {
  const PDStyle style = PDWordGetNthCharStyle(finder, entry.Word, entry.Position);
  if (style == nullptr) return true;
  char name[4] = {};
  return PDStyleGetFontName(style, name, static_cast<ASInt32>(sizeof name)) <= 0 || name[0] == '\0';
}

// The page's characters as the word finder reads them (a new reading: the page has just
// been redacted), each with its box; the blanks and line ends it inserts are left out.
void ReadWordFinderText(PDDoc document, int page, CRendererText& out) {
  out.Text.clear();
  out.Boxes.clear();
  CRedactingDictionary reader;
  reader.BeginSearch(document, 0);
  const auto end = [&reader, page] {
    reader.ReleasePageWords(page);
    reader.EndSearch();
  };
  try {
    if (!reader.AcquirePageWords(page)) {
      const CString why = reader.PageProblem;
      throw HostError(kASErrGeneral, "its words could not be read after the redaction" +
                                         (why.empty() ? CString() : ": " + why));
    }
    const CStringW& text = reader.GetPageText();
    const std::vector<CWordCharIndex>& index = reader.GetCharIndex();
    for (size_t i = 0; i < index.size() && i < text.size(); ++i) {
      if (index[i].IsInserted()) continue;
      ASFixedQuad quad{};
      if (!PDWordGetCharQuad(index[i].Word, index[i].Position, &quad)) continue;
      ASFixedRect box{};
      FixedQuadToRect(quad, box);
      out.Text += text[i];
      out.Boxes.push_back(NormalizedRect(box));
    }
  } catch (...) {
    end();
    throw;
  }
  end();
}

}  // namespace

void ReadRendererText(PDPage page, bool appearances, CRendererText& out) {
  out.Text.clear();
  out.Boxes.clear();
  PDPageEnumRendererText(
      page, appearances ? pdRendererTextAppearances : pdRendererTextContent,
      [](const ASUTF16Val* text, ASInt32 length, const ASFixedRect* boxes, void* data) -> ASBool {
        auto& read = *static_cast<CRendererText*>(data);
        read.Text.assign(text, static_cast<size_t>(length));
        read.Boxes.assign(boxes, boxes + length);
        return true;
      },
      &out);
}

void ReadRendererTextAhead(CAcrobatDoc& document, int page) {
  try {
    CAcrobatPage owner;
    if (!document.AcquirePage(owner, page)) return;
    PDPageReadRendererTextAhead(owner.HostPage, pdRendererTextContent);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
}

TextMatchFinder PatternFinder(const CRegularExpression& regex, const CStringW& code) {
  return [&regex, code](const CStringW& text, std::vector<CTextRangeMatch>& matches) {
    // Leaders part words here as in the word finder's page text: the expression searches the
    // text with their boundaries, and each match is placed back on the text's own units.
    CStringW parted;
    std::vector<int> sourceOf;
    if (!WithLeaderBoundaries(text, parted, sourceOf)) {
      for (const CPatternMatch& match : FindPatternMatches(regex, text))
        if (match.Length > 0) matches.push_back(CTextRangeMatch{match.Start, match.Length, code});
      return;
    }
    for (const CPatternMatch& match : FindPatternMatches(regex, parted)) {
      int first = match.Start, last = match.Start + match.Length - 1;
      while (first <= last && parted[static_cast<size_t>(first)] == kSearchBoundary) ++first;
      while (last >= first && parted[static_cast<size_t>(last)] == kSearchBoundary) --last;
      if (first > last) continue;
      const int start = sourceOf[static_cast<size_t>(first)];
      matches.push_back(
          CTextRangeMatch{start, sourceOf[static_cast<size_t>(last)] - start + 1, code});
    }
  };
}

TextMatchFinder DictionaryFinder(const CRedactingDictionary& dictionary) {
  return [&dictionary](const CStringW& read, std::vector<CTextRangeMatch>& matches) {
    // Line ends read as blanks unless the dictionary counts them, as in the page's own text
    // (a name wrapped at the end of a line is still the name).
    CStringW text = read;
    if (!dictionary.CountLineEnds) std::replace(text.begin(), text.end(), u'\n', u' ');
    dictionary.FindWordsInText(text, [&](const CRedactingDictionary::TextMatch& found) {
      matches.push_back(CTextRangeMatch{found.Start, found.End - found.Start + 1, found.Code});
      return true;
    });
  };
}

int MarkSecondReaderMatches(CRedactingSettings& settings, CAcrobatPage& page, int pageIndex,
                            const TextMatchFinder& find, PageMatchCallback callback,
                            MarkupCallbackContext& context) {
  CRendererText read;
  try {
    ReadRendererText(page.HostPage, false, read);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    // The pass's own search of the page stands, but the run must not look as if both
    // readers had searched it.
    settings.LogWarning("the second reader could not read page " + std::to_string(pageIndex + 1) +
                            ": only the word finder's reading of it was searched",
                        " (" + HostErrorText(e) + ")");
    return 0;
  }
  if (read.Text.empty()) return 0;
  std::vector<CTextRangeMatch> matches;
  find(read.Text, matches);
  if (matches.empty()) return 0;
  std::vector<ASFixedRect> covered = CoveredRects(settings, page, pageIndex);
  // A character counts as covered when its centre lies in a mark (the word finder's boxes
  // and the second reader's differ a little: a raised mark's, a glyph's height) or when a
  // mark covers at least half of its box.
  const auto isCovered = [&covered](const ASFixedRect& box) {
    const ASFixedRect b = NormalizedRect(box);
    return std::any_of(covered.begin(), covered.end(), [&b](const ASFixedRect& rect) {
      return CentreInside(b, rect, kCoverSlack) || FixedRectOverlapRatio(b, rect) >= 0.5;
    });
  };
  int marked = 0;
  CPageTextMatch match;
  for (const CTextRangeMatch& found : matches) {
    const int end = std::min(found.Start + found.Length, static_cast<int>(read.Text.size()));
    if (found.Start < 0 || found.Start >= end) continue;
    match.Clear();
    bool uncovered = false;
    for (int i = found.Start; i < end; ++i) {
      const auto at = static_cast<size_t>(i);
      if (IsReaderBlank(read.Text[at]) || qs::platform::IsLowSurrogate(read.Text[at])) continue;
      match.Quads.push_back(QuadOfBox(read.Boxes[at]));
      if (!isCovered(read.Boxes[at])) uncovered = true;
    }
    if (!uncovered || match.Quads.empty()) continue;
    match.First = found.Start;
    match.Count = end - found.Start;
    match.SearchIndex = found.Start;
    const CStringW text =
        read.Text.substr(static_cast<size_t>(found.Start), static_cast<size_t>(end - found.Start));
    context.FoundBySecondReader = true;
    try {
      callback(page, match, text, found.Code, read.Text, &context);
    } catch (...) {
      context.FoundBySecondReader = false;
      throw;
    }
    context.FoundBySecondReader = false;
    ++marked;
    // What this mark covers counts as covered for the matches after it.
    for (const ASFixedQuad& quad : match.Quads) {
      ASFixedRect box{};
      FixedQuadToRect(quad, box);
      covered.push_back(box);
    }
  }
  return marked;
}

CRedactionCheck::CRedactionCheck(CRedactingSettings& settings, PDDoc document,
                                 unsigned short wordFinderFlags)
    : m_settings(settings), m_document(document) {
  m_reader.BeginSearch(document, wordFinderFlags);
}

CRedactionCheck::CRedactionCheck(CRedactingSettings& settings, PDDoc document,
                                 PDWordFinder searchWordFinder)
    : m_settings(settings), m_document(document) {
  m_reader.BeginSearchThrough(document, searchWordFinder);
}

CRedactionCheck::~CRedactionCheck() {
  try {
    m_reader.EndSearch();
  } catch (...) {
  }
}

std::vector<CCoveredText> CRedactionCheck::TakeCoveredTexts(int page, const ASFixedRect& pageBox,
                                                            std::vector<CRedactingArea>& areas) {
  std::vector<CCoveredText> texts(areas.size());
  for (size_t a = 0; a < areas.size(); ++a) {
    texts[a].Rect = NormalizedRect(areas[a].Rect);
    texts[a].Code = areas[a].Code;
    texts[a].DescribesFigure = areas[a].DescribesFigure;
  }
  m_wordsCheckPage = -1;
  if (!m_reader.AcquirePageWords(page)) {
    const CString why = m_reader.PageProblem;
    m_reader.ReleasePageWords(page);
    throw HostError(kASErrGeneral,
                    "its words could not be read" + (why.empty() ? CString() : ": " + why));
  }
  const PDWordFinder finder = m_reader.GetWordFinder();
  PDWord styleAsked = nullptr;  // the word whose characters' fonts were asked last
  const CRectGrid grid = CRectGrid::OfAreas(areas);
  // What the areas span: a character that does not meet it meets no area.
  ASFixedRect span{};
  for (size_t a = 0; a < areas.size(); ++a)
    if (a == 0)
      span = NormalizedRect(areas[a].Rect);
    else
      FixedRectUnion(span, NormalizedRect(areas[a].Rect), span);
  const CStringW& text = m_reader.GetPageText();
  const std::vector<CWordCharIndex>& index = m_reader.GetCharIndex();
  m_reading.Page = -1;  // until the whole page is read
  m_reading.Text = text;
  m_reading.AreaOfUnit.assign(text.size(), -1);
  m_reading.Inserted.assign(text.size(), true);
  // The area each unit of the page text lies under, by the redaction's own rule (the first
  // area in order that the character's box hits); -1 for none.
  std::vector<std::uint32_t> candidates;
  int last = -1;      // the area of the unit before
  size_t lastAt = 0;  // and its place in the page text
  try {
    for (size_t i = 0; i < index.size() && i < text.size(); ++i) {
      const CWordCharIndex& entry = index[i];
      if (entry.IsInserted()) continue;
      m_reading.Inserted[i] = false;
      ASFixedQuad quad{};
      if (!PDWordGetCharQuad(entry.Word, entry.Position, &quad)) continue;
      ASFixedRect box{};
      FixedQuadToRect(quad, box);
      // The redaction's own rule (IsUnderRedactingArea): a character outside the page box
      // is removed under no area; inside, the first area in order that hits it takes it.
      box = NormalizedRect(box);
      if (!FixedRectsIntersect(box, pageBox)) continue;
      if (areas.empty() || !FixedRectsIntersect(box, span)) continue;
      grid.Candidates(box, candidates);
      int hit = -1;
      for (const std::uint32_t a : candidates) {
        if (m_settings.HitsArea(box, areas[a])) {
          hit = static_cast<int>(a);
          break;
        }
      }
      if (hit < 0) continue;
      m_reading.AreaOfUnit[i] = hit;
      // A figure's description is not drawn: its mark removes it from the document's
      // structure, where no reader of the page looks.
      if (texts[static_cast<size_t>(hit)].DescribesFigure ||
          (PDWordGetAttr(entry.Word) & pdWordDescribesFigure) != 0)
        continue;
      if (m_wordsCheckPage != page && entry.Word != styleAsked) {
        styleAsked = entry.Word;
        if (DrawnInAnUnnamedFont(finder, entry)) m_wordsCheckPage = page;
      }
      CStringW& covered = texts[static_cast<size_t>(hit)].Text;
      // A blank wherever the characters an area covers are not next to each other.
      if (!covered.empty() && (hit != last || i != lastAt + 1)) covered += u' ';
      covered += entry.Character != 0 ? entry.Character : text[i];
      last = hit;
      lastAt = i;
    }
  } catch (...) {
    m_reader.ReleasePageWords(page);
    throw;
  }
  m_reader.ReleasePageWords(page);
  m_reading.Page = page;
  // Where the word finder cannot tell what a covered glyph shows, the second reader's own
  // reading of the area is kept as well: what it reads there must be gone afterwards too.
  const auto unknown = [](const CCoveredText& t) {
    return std::any_of(t.Text.begin(), t.Text.end(), [](char16_t c) {
      return c == u'\uFFFD' || (c >= u'\uE000' && c <= u'\uF8FF');
    });
  };
  if (std::any_of(texts.begin(), texts.end(), unknown)) {
    const PageOwner owner(PDDocAcquirePage(m_document, page));
    CRendererText read;
    ReadRendererText(owner.get(), false, read);
    for (CCoveredText& t : texts) {
      if (!unknown(t)) continue;
      for (size_t i = 0; i < read.Text.size() && i < read.Boxes.size(); ++i)
        if (CentreInside(read.Boxes[i], t.Rect, 0)) t.SecondText += read.Text[i];
    }
  }
  return texts;
}

std::vector<CString> CRedactionCheck::FindTextsStillReadable(
    int page, const std::vector<CCoveredText>& texts) {
  std::vector<CString> lines;
  bool any = false;
  for (const CCoveredText& covered : texts)
    for (const CStringW* text : {&covered.Text, &covered.SecondText})
      for (const CStringW& word : WordsOf(*text))
        if (CharacterCount(word) >= 3) any = true;
  if (!any) return lines;
  const PageOwner owner(PDDocAcquirePage(m_document, page));
  CRendererText content, appearances, wordFinderText;
  ReadRendererText(owner.get(), false, content);
  ReadRendererText(owner.get(), true, appearances);
  if (m_wordsCheckPage == page) ReadWordFinderText(m_document, page, wordFinderText);
  // What the second reader reads inside each area, each reading on its own (a character
  // goes to every area its centre lies in).
  CRectGrid grid;
  for (const CCoveredText& covered : texts) grid.Add(covered.Rect);
  // What all the areas span: a character whose centre lies outside it is in none of them.
  ASFixedRect span = NormalizedRect(texts.front().Rect);
  for (const CCoveredText& covered : texts)
    FixedRectUnion(span, NormalizedRect(covered.Rect), span);
  std::vector<std::vector<CStringW>> inside(texts.size(), std::vector<CStringW>(3));
  std::vector<std::uint32_t> candidates;
  int reading = 0;
  for (const CRendererText* read : {&content, &appearances, &wordFinderText}) {
    for (size_t i = 0; i < read->Text.size() && i < read->Boxes.size(); ++i) {
      // A box that does not meet the span has its centre outside it.
      const ASFixedRect box = NormalizedRect(read->Boxes[i]);
      if (!FixedRectsIntersect(box, span)) continue;
      ASFixedRect centre{};
      FixedRectCenter(box, centre.left, centre.top);
      if (centre.left < span.left || centre.left > span.right || centre.top < span.bottom ||
          centre.top > span.top)
        continue;
      centre.right = centre.left;
      centre.bottom = centre.top;
      grid.Candidates(centre, candidates);
      for (const std::uint32_t a : candidates)
        if (CentreInside(read->Boxes[i], texts[a].Rect, 0))
          inside[a][static_cast<size_t>(reading)] += read->Text[i];
    }
    ++reading;
  }
  std::map<CString, bool> told;  // each kind once a page
  for (size_t a = 0; a < texts.size(); ++a) {
    const CCoveredText& covered = texts[a];
    // Without the exemption code the redaction printed there.
    const CStringW code = FoldedForCheck(qs::platform::Utf8ToUtf16(covered.Code));
    std::vector<CStringW> there;
    for (const CStringW& read : inside[a]) {
      CStringW folded = FoldedForCheck(read);
      if (!code.empty())
        for (size_t at = folded.find(code); at != CStringW::npos; at = folded.find(code, at))
          folded.erase(at, code.size());
      if (!folded.empty()) there.push_back(std::move(folded));
    }
    if (there.empty()) continue;
    std::vector<CStringW> words = WordsOf(covered.Text);
    for (const CStringW& word : WordsOf(covered.SecondText)) words.push_back(word);
    for (const CStringW& word : words) {
      if (CharacterCount(word) < 3) continue;
      // Any three characters of it in a row still there: a value partly removed is not
      // removed.
      const CStringW folded = FoldedForCheck(word);
      std::vector<size_t> starts;  // where each character begins
      for (size_t i = 0; i < folded.size(); ++i)
        if (!qs::platform::IsLowSurrogate(folded[i])) starts.push_back(i);
      starts.push_back(folded.size());
      bool readable = false;
      for (size_t k = 0; k + 3 < starts.size() && !readable; ++k) {
        const CStringW piece = folded.substr(starts[k], starts[k + 3] - starts[k]);
        readable = std::any_of(there.begin(), there.end(), [&piece](const CStringW& t) {
          return t.find(piece) != CStringW::npos;
        });
      }
      if (!readable) continue;
      const CString kind =
          KindOfValue(covered.SecondText.empty() ? covered.Text : covered.SecondText);
      if (!told[kind]) {
        told[kind] = true;
        lines.push_back("Page " + std::to_string(page + 1) + ": " + kind +
                        " under a redaction mark can still be read after the redaction");
      }
      break;
    }
  }
  return lines;
}

CString KindOfValue(const CStringW& value) {
  static std::map<CString, CRegularExpression> compiled;
  const CMapStringToString& patterns = BuiltInPatterns();
  for (const auto& [name, phrase] : KindPatterns()) {
    const auto found = patterns.find(name);
    if (found == patterns.end() || found->second.empty()) continue;
    auto [place, added] = compiled.try_emplace(found->second);
    if (added && !place->second.CompileSearchTextW(qs::platform::Utf8ToUtf16(found->second), true,
                                                   true, false))
      place->second.Free();
    if (!place->second.IsCompiled()) continue;
    if (!FindPatternMatches(place->second, value).empty()) return phrase;
  }
  return "marked text";
}
