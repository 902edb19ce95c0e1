// The host's word finder: its words beside pdftotext's on the fixtures of
// data/words/make_words_fixtures.py and on the real-file corpus (same text, boxes within a
// point, pdftotext -raw's order), the centre rule that ties a word's quads to exactly its
// characters, and what a word tells of its character positions through the table calls.
#include <algorithm>
#include <set>
#include <sstream>

#include "ContentTestSupport.h"
#include "WordsTestSupport.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "font/Font.h"
#include "font/FontGlyphNames.h"
#include "words/PageWords.h"

namespace word_finder_test {

using namespace qs::test::words;
namespace content = qs::host::content;

std::string WordsFixture() { return Fixture("words/words.pdf"); }

// The words of a page through the table calls, handed to `visit` while the list is held.
template <typename Visit>
void WithWords(PDDoc doc, int page, PDWordFinderFlags flags, Visit visit) {
  PDWordFinder finder = impl::PDDocCreateWordFinderUCS(doc, 0, flags, nullptr);
  PDWord* words = nullptr;
  const ASInt32 n = impl::PDWordFinderAcquireWordList(finder, page, &words);
  std::vector<PDWord> list(words, words + n);
  visit(finder, list);
  impl::PDWordFinderReleaseWordList(finder, page);
  impl::PDWordFinderDestroy(finder);
}

std::string TextOf(PDWord word) {
  ASText text = impl::ASTextNew();
  impl::PDWordGetASText(word, 0, text);
  std::string out = qs::platform::Utf16ToUtf8(impl::ASTextGetUnicode(text));
  impl::ASTextDestroy(text);
  return out;
}

std::vector<std::string> Texts(const std::vector<PDWord>& words) {
  std::vector<std::string> out;
  for (PDWord w : words) out.push_back(TextOf(w));
  return out;
}

PDWord Find(const std::vector<PDWord>& words, const std::string& text) {
  for (PDWord w : words)
    if (TextOf(w) == text) return w;
  ADD_FAILURE() << "no word " << text;
  return nullptr;
}

// The page text as a caller assembles it from the positions: the walk over character
// flags and steps, a blank after 0x0800, a line feed after 0x8000.
std::string AssembledText(const std::vector<PDWord>& words) {
  std::u16string out;
  for (PDWord w : words) {
    ASText text = impl::ASTextNew();
    impl::PDWordGetASText(w, 0, text);
    const std::u16string unicode = impl::ASTextGetUnicode(text);
    impl::ASTextDestroy(text);
    const int n = impl::PDWordGetLength(w);
    std::vector<PDWordCharFlags> flags(static_cast<size_t>(n));
    impl::PDWordGetCharFlags(w, flags.data(), n);
    size_t t = 0;
    for (int p = 0; p < n;) {
      ASInt32 step = 0;
      if (!impl::PDWordGetCharStep(w, p, &step)) break;
      const PDWordCharFlags f = flags[static_cast<size_t>(p)];
      if ((f & (pdWordCharSkip | 0x40)) != 0) {
        t += 1;
      } else if ((f & pdWordCharMultiUnit) != 0) {
        for (int k = 0; k < step / 2 && t < unicode.size(); ++k) out += unicode[t++];
      } else if (t < unicode.size()) {
        out += unicode[t++];
      }
      p += step;
    }
    const PDWordAttr attr = impl::PDWordGetAttr(w);
    if (attr & pdWordSpaceFollows) out += u' ';
    if (attr & pdWordLastOnLine) out += u'\n';
  }
  return qs::platform::Utf16ToUtf8(out);
}

// The quad of the character at a text offset, found as callers find it: the first position
// whose offset is that offset or past it, stepping by each position's length.
bool QuadAtOffset(PDWord word, ASInt32 offset, ASFixedQuad& quad) {
  const int n = impl::PDWordGetLength(word);
  for (int k = 0; k < n;) {
    ASInt32 at = 0, length = 0;
    if (!impl::PDWordGetCharOffset(word, k, &at, &length)) return false;
    if (at >= offset) return impl::PDWordGetCharQuad(word, k, &quad);
    k += length == 0 ? 1 : length;
  }
  return false;
}

bool SameQuad(const ASFixedQuad& a, const ASFixedQuad& b) {
  return a.tl.h == b.tl.h && a.tl.v == b.tl.v && a.br.h == b.br.h && a.br.v == b.br.v;
}

// ---- against pdftotext ----

TEST(WordFinder, FixtureWordsMatchPopplerInTextBoxAndOrder) {
  Doc doc(WordsFixture());
  const int pages = impl::PDDocGetNumPages(doc);
  ASSERT_EQ(pages, 9);
  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    std::vector<ShownWord> poppler = PopplerWords(WordsFixture(), page + 1);
    if (page == 2) {
      // pdftotext reads the text at 45 degrees one letter at a time: only its words of the
      // other directions are compared.
      poppler.erase(std::remove_if(poppler.begin(), poppler.end(),
                                   [](const ShownWord& w) { return w.text.size() == 1; }),
                    poppler.end());
    }
    const Comparison c = Compare(poppler, FinderWords(doc, page));
    EXPECT_EQ(c.found, c.popplerWords) << "missing: " << ::testing::PrintToString(c.missing);
    EXPECT_EQ(c.outOfOrder, 0u);
    if (page >= 7) {
      EXPECT_EQ(c.popplerWords, 0u);
    }
  }
}

struct CorpusFile {
  std::string path;
  std::string password;
};

std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> out;
  const std::string dir = CorpusDir();
  if (dir.empty()) return out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = entry.path().string();
    out.push_back({path, path.find("password") != std::string::npos ? "openpassword" : ""});
  }
  std::sort(out.begin(), out.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return out;
}

// The words drawn by a page's annotations (pdftotext reads their appearances; the word
// finder leaves them out): those whose box centre lies in an annotation's rectangle.
std::vector<ShownWord> WithoutAnnotations(PDDoc doc, int page, std::vector<ShownWord> words) {
  PDPage p = impl::PDDocAcquirePage(doc, page);
  const int rotate = impl::PDPageGetRotate(p);
  ASFixedRect media;
  impl::PDPageGetMediaBox(p, &media);
  std::vector<ShownWord> rects;
  for (ASInt32 i = 0, n = impl::PDPageGetNumAnnots(p); i < n; ++i) {
    ASFixedRect r;
    const PDAnnot annot = impl::PDPageGetAnnot(p, i);
    // A form field's appearance may draw past its rectangle (a list's entries).
    const bool widget = impl::PDAnnotGetSubtype(annot) == Atom("Widget");
    impl::PDAnnotGetRect(annot, &r);
    double x0, y0, x1, y1;
    ToDisplay(ToDouble(r.left), ToDouble(r.bottom), rotate, media, x0, y0);
    ToDisplay(ToDouble(r.right), ToDouble(r.top), rotate, media, x1, y1);
    rects.push_back(ShownWord{"", std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                              std::max(y0, y1) + 1, widget});
  }
  impl::PDPageRelease(p);
  words.erase(std::remove_if(words.begin(), words.end(),
                             [&](const ShownWord& w) {
                               return std::any_of(rects.begin(), rects.end(), [&](const auto& r) {
                                 if (r.spaceAfter && Overlap(w, r)) return true;  // a widget
                                 const double x = (w.xMin + w.xMax) / 2;
                                 const double y = (w.yMin + w.yMax) / 2;
                                 return x >= r.xMin && x <= r.xMax && y >= r.yMin && y <= r.yMax;
                               });
                             }),
              words.end());
  return words;
}

// The boxes (display space) of the characters of a page whose glyph name poppler's glyph
// list lacks (TeX's names, names without a known value): poppler then shows the character
// code itself ("6=" for a not-equal sign), a guess the comparison must not hold against the
// host, which reads such names through its own tables. Also those of glyphs that ToUnicode
// maps to no character: poppler drops them and reads their advance as a gap, where the host
// reads them as part of the character they continue.
std::vector<ShownWord> PopplerGuesses(PDDoc doc, int page) {
  PDPage p = impl::PDDocAcquirePage(doc, page);
  const int rotate = impl::PDPageGetRotate(p);
  ASFixedRect media;
  impl::PDPageGetMediaBox(p, &media);
  std::vector<ShownWord> out;
  PDEContent pde = impl::PDPageAcquirePDEContent(p, nullptr);
  const content::ExtractedText extracted = content::ExtractText(static_cast<PDEContentRec&>(*pde));
  for (const content::ExtractedChar& ch : extracted.chars) {
    const auto& run = ch.element->runs[static_cast<size_t>(ch.run)];
    const content::Font* font = run.gs->text.fontObject.get();
    if (!ch.noCharacter) {
      if (font == nullptr || font->IsComposite()) continue;
      const uint32_t code = ch.element->Glyphs(run)[static_cast<size_t>(ch.glyph)].ch->code;
      const std::string& name = font->GlyphName(code);
      const std::u16string listed = content::UnicodeForGlyphName(name);
      const bool privateUse = listed.size() == 1 && listed[0] >= 0xE000 && listed[0] < 0xF900;
      if (name.empty() || (!listed.empty() && !privateUse)) continue;
    }
    double x0, y0, x1, y1;
    ToDisplay(ch.box.left, ch.box.bottom, rotate, media, x0, y0);
    ToDisplay(ch.box.right, ch.box.top, rotate, media, x1, y1);
    out.push_back(ShownWord{"", std::min(x0, x1) - 0.5, std::min(y0, y1) - 0.5,
                            std::max(x0, x1) + 0.5, std::max(y0, y1) + 0.5, false});
  }
  impl::PDPageReleasePDEContent(p, nullptr);
  impl::PDPageRelease(p);
  return out;
}

// Words of corpus files that poppler reads otherwise for reasons the comparison cannot tell,
// each with its reason.
const struct {
  const char* file;
  size_t words;
} kKnownWordDifferences[] = {
    // The glyph "h" of "habibi" carries the Arabic word, a blank and "h" in its ToUnicode
    // text: pdftotext reads that glyph, and "a", as words of their own, where MuPDF and the
    // host read "حَبيبي habibi" (on each of the pages).
    {"015-arabic/habibi.pdf", 2},
    {"015-arabic/habibi-oneline-cmap.pdf", 2},
    {"015-arabic/habibi-rotated.pdf", 8},
};

// Every corpus file: at least 98 % of poppler's words found with the same text and box
// within a point, in pdftotext -raw's order. Words where either side has characters it
// could not map (U+FFFD, private use: a font's codes read otherwise), or where poppler
// guesses from the code, are counted apart and left out of the share; so are words of
// annotations.
TEST(WordFinder, CorpusWordsMatchPoppler) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder (set QS_CORPUS_DIR)";
  for (const CorpusFile& file : files) {
    SCOPED_TRACE(file.path);
    PDDoc opened = nullptr;
    try {
      opened = OpenDoc(file.path, file.password.empty() ? nullptr : file.password.c_str());
    } catch (const HostError& e) {
      std::printf("%s: not opened (%s)\n", fs::path(file.path).filename().c_str(),
                  e.Detail().c_str());
      continue;
    }
    Doc doc(opened);
    size_t total = 0, found = 0, unmapped = 0, outOfOrder = 0;
    std::vector<std::string> missing;
    const int pages = impl::PDDocGetNumPages(doc);
    for (int page = 0; page < pages; ++page) {
      const Comparison c =
          Compare(WithoutAnnotations(doc, page, PopplerWords(file.path, page + 1, file.password)),
                  FinderWords(doc, page), 1.0, PopplerGuesses(doc, page));
      total += c.popplerWords;
      found += c.found;
      unmapped += c.unmapped;
      outOfOrder += c.outOfOrder;
      for (const std::string& m : c.missing) {
        if (missing.size() < 30) missing.push_back("p" + std::to_string(page + 1) + " " + m);
        if (std::getenv("QS_WORDS_VERBOSE") != nullptr)
          std::printf("  missing p%d %s\n", page + 1, m.c_str());
      }
    }
    const size_t compared = total - unmapped;
    std::printf("%s: %zu words, %zu found, %zu not mapped on one side, %zu out of order\n",
                fs::path(file.path).filename().c_str(), total, found, unmapped, outOfOrder);
    if (compared == 0) continue;
    size_t known = 0;
    for (const auto& k : kKnownWordDifferences)
      if (fs::relative(file.path, CorpusDir()).string() == k.file) known = k.words;
    EXPECT_GE(static_cast<double>(found + known), 0.98 * static_cast<double>(compared))
        << ::testing::PrintToString(missing);
    EXPECT_LE(static_cast<double>(outOfOrder), 0.02 * static_cast<double>(found));
  }
}

// ---- the centre rule ----

bool Inside(const PDWordRec::Quad& q, content::Point p) {
  // Inside a convex quad (either orientation), edges included.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const content::Point& a = q.corner[i];
    const content::Point& b = q.corner[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (std::fabs(cross) < 1e-6) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

// For every word, the characters whose centres lie in its quad are exactly its own.
void ExpectCentreRule(const std::string& path, const char* password, int maxPages) {
  Doc doc(path, password);
  const int pages = std::min(impl::PDDocGetNumPages(doc), maxPages);
  for (int page = 0; page < pages; ++page) {
    PDPage p = impl::PDDocAcquirePage(doc, page);
    PDEContent pc = impl::PDPageAcquirePDEContent(p, nullptr);
    const content::ExtractedText text = content::ExtractText(static_cast<PDEContentRec&>(*pc));
    const qs::host::words::PageWords words = qs::host::words::FindWords(text, 0);
    size_t failures = 0;
    for (const PDWordRec& w : words.words) {
      const std::set<int> own(w.chars.begin(), w.chars.end());
      for (size_t i = 0; i < text.chars.size() && failures < 5; ++i) {
        const content::Rect& b = text.chars[i].box;
        const bool inside =
            b.valid && Inside(w.quad, {(b.left + b.right) / 2, (b.bottom + b.top) / 2});
        if (inside != (own.count(static_cast<int>(i)) != 0)) {
          ++failures;
          ADD_FAILURE() << path << " page " << page + 1 << ": character " << i << " ("
                        << qs::platform::Utf16ToUtf8(text.chars[i].text) << ") is "
                        << (inside ? "inside" : "outside") << " the quad of word "
                        << qs::platform::Utf16ToUtf8(w.text);
        }
      }
    }
    impl::PDPageReleasePDEContent(p, nullptr);
    impl::PDPageRelease(p);
  }
}

TEST(WordFinder, QuadsHoldExactlyTheirCharactersOnFixtures) {
  ExpectCentreRule(WordsFixture(), nullptr, 100);
}

TEST(WordFinder, QuadsHoldExactlyTheirCharactersOnCorpus) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus folder (set QS_CORPUS_DIR)";
  for (const CorpusFile& file : files) {
    try {
      Doc(file.path, file.password.empty() ? nullptr : file.password.c_str());
    } catch (const HostError&) {
      continue;  // a file the host cannot open (CorpusWordsMatchPoppler says which)
    }
    ExpectCentreRule(file.path, file.password.empty() ? nullptr : file.password.c_str(), 5);
  }
}

// ---- what a word says of itself ----

TEST(WordFinder, LigaturesAndAccentsBecomeCharacterPositions) {
  Doc doc(WordsFixture());
  WithWords(doc, 3, 0, [](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(Texts(words),
              (std::vector<std::string>{"café", "naïve", "find", "the", "flower", "office"}));
    EXPECT_EQ(AssembledText(words), "café naïve\nfind the flower office\n");
    // The accent glyph drawn after its letter and the dieresis drawn before it join them.
    for (const char* text : {"café", "naïve"}) {
      PDWord w = Find(words, text);
      EXPECT_EQ(impl::PDWordGetLength(w), 4 + (text[0] == 'n'));
      EXPECT_EQ(w->chars.size(), static_cast<size_t>(5 + (text[0] == 'n')));
    }
    // "fi": one glyph, two letters: a position spanning 2 positions per letter.
    PDWord find = Find(words, "find");
    ASSERT_EQ(impl::PDWordGetLength(find), 6);
    PDWordCharFlags flags[6];
    ASSERT_EQ(impl::PDWordGetCharFlags(find, flags, 6), 6);
    EXPECT_EQ(flags[0], pdWordCharMultiUnit);
    for (int p : {1, 2, 3}) EXPECT_EQ(flags[p], pdWordCharSkip);
    EXPECT_EQ(flags[4], 0);
    ASInt32 step = 0, offset = 0, length = 0;
    ASSERT_TRUE(impl::PDWordGetCharStep(find, 0, &step));
    EXPECT_EQ(step, 4);
    ASSERT_TRUE(impl::PDWordGetCharOffset(find, 0, &offset, &length));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 2);
    ASSERT_TRUE(impl::PDWordGetCharOffset(find, 4, &offset, &length));
    EXPECT_EQ(offset, 2);
    // Both letters of the ligature lie in its glyph; "n" in its own.
    ASFixedQuad f, i, n, glyph;
    ASSERT_TRUE(impl::PDWordGetCharQuad(find, 0, &glyph));
    ASSERT_TRUE(QuadAtOffset(find, 0, f));
    ASSERT_TRUE(QuadAtOffset(find, 1, i));
    ASSERT_TRUE(QuadAtOffset(find, 2, n));
    EXPECT_TRUE(SameQuad(f, glyph));
    EXPECT_TRUE(SameQuad(i, glyph));
    EXPECT_FALSE(SameQuad(n, glyph));
    EXPECT_GT(n.bl.h, glyph.bl.h);
    EXPECT_FALSE(QuadAtOffset(find, 4, n));
  });
}

TEST(WordFinder, AWordPastTwoHundredFiftyFivePositionsIsSplit) {
  Doc doc(WordsFixture());
  for (const PDWordFinderFlags flags :
       {PDWordFinderFlags{0}, PDWordFinderFlags{pdWordFinderXYSort}}) {
    WithWords(doc, 4, flags, [](PDWordFinder, const std::vector<PDWord>& words) {
      ASSERT_EQ(words.size(), 6u);
      EXPECT_EQ(impl::PDWordGetLength(words[4]), 255);
      EXPECT_EQ(impl::PDWordGetAttr(words[4]), 0);  // neither a blank nor a line end
      EXPECT_EQ(impl::PDWordGetLength(words[5]), 45);
      EXPECT_EQ(impl::PDWordGetAttr(words[5]), pdWordLastOnLine);
      EXPECT_EQ(TextOf(words[4]).size() + TextOf(words[5]).size(), 300u);
    });
  }
}

TEST(WordFinder, TextOfEveryRotationReadsInItsDirection) {
  Doc doc(WordsFixture());
  const auto direction = [](PDWord w) {
    ASFixedQuad q;
    EXPECT_TRUE(impl::PDWordGetNthQuad(w, 0, &q));
    const double dx = ToDouble(q.br.h - q.bl.h), dy = ToDouble(q.br.v - q.bl.v);
    return std::atan2(dy, dx) * 180 / M_PI;
  };
  WithWords(doc, 1, 0, [&](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(Texts(words), (std::vector<std::string>{"turned", "page", "reads", "upright",
                                                      "second", "line", "here"}));
    for (PDWord w : words) EXPECT_NEAR(direction(w), 90, 0.01);
    EXPECT_EQ(AssembledText(words), "turned page reads upright\nsecond line here\n");
  });
  WithWords(doc, 2, 0, [&](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(AssembledText(words), "plain line first\ngoing up ninety\nslanted at fortyfive\n");
    EXPECT_NEAR(direction(Find(words, "plain")), 0, 0.01);
    EXPECT_NEAR(direction(Find(words, "ninety")), 90, 0.01);
    EXPECT_NEAR(direction(Find(words, "fortyfive")), 45, 0.01);
  });
}

TEST(WordFinder, EveryCharacterOfThePageCountsAndAnnotationsDoNot) {
  Doc doc(WordsFixture());
  WithWords(doc, 5, 0, [](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(AssembledText(words), "seen text\nhidden layer words\n");
  });
  WithWords(doc, 6, 0, [](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(AssembledText(words), "page text above\nouter form text\ninner form text\n");
    // The inner form is drawn at half of twice its size: 10-point text at 10 points.
    ASFixedQuad q;
    ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "inner"), 0, &q));
    EXPECT_NEAR(ToDouble(q.tl.v - q.bl.v), 10 * (0.718 + 0.207), 0.3);
  });
  for (int page : {7, 8})
    WithWords(doc, page, 0,
              [](PDWordFinder, const std::vector<PDWord>& words) { EXPECT_TRUE(words.empty()); });
}

TEST(WordFinder, SortFlagsChooseTheOrder) {
  Doc doc(WordsFixture());
  std::vector<std::string> reading, sorted;
  WithWords(doc, 0, 0, [&](PDWordFinder, const std::vector<PDWord>& w) { reading = Texts(w); });
  WithWords(doc, 0, pdWordFinderXYSort,
            [&](PDWordFinder, const std::vector<PDWord>& w) { sorted = Texts(w); });
  ASSERT_EQ(reading.size(), sorted.size());
  // Reading order finishes the left column first; so does the sorted order, which keeps the
  // lines of a block (each column) together and takes the blocks from the top, then along
  // the line.
  EXPECT_EQ(std::vector<std::string>(reading.begin() + 5, reading.begin() + 10),
            (std::vector<std::string>{"fox", "jumps", "over", "the", "lazy"}));
  EXPECT_EQ(sorted, reading);
  // Tables, names wrapped in their cells (one table drawn cell by cell, one a line of text
  // at a time across its cells): reading order is the content's; the sorted order parts
  // lines at the gaps between cells, keeps each block of cells one above the other (a
  // column) together and takes the blocks from the top, lone segments of a baseline before
  // the blocks that start there, so that "Tobias Kettering" and "Priya Raman" are not
  // parted by the rest of their row.
  Doc table(QS_SOURCE_DIR "/qshost/tests/data/job/table-cells.pdf");
  std::string read, xy;
  WithWords(table, 0, 0,
            [&](PDWordFinder, const std::vector<PDWord>& w) { read = AssembledText(w); });
  WithWords(table, 0, pdWordFinderXYSort,
            [&](PDWordFinder, const std::vector<PDWord>& w) { xy = AssembledText(w); });
  const std::string rows = "306-52-4471 (617) 555-0159\nlena.vasquez@example.org March 14, 2023\n";
  EXPECT_EQ(read,
            rows +
                "Name Account Phone\nTobias\nKettering\nSavings (415) 555-0142\nAmelia\n"
                "Hartsfield\nCurrent Values kept\nPriya Checking (646) 555-0123\nRaman Joint\n");
  EXPECT_EQ(xy, rows +
                    "Name\nTobias\nKettering\nAccount\nSavings\nPhone\n(415) 555-0142\n"
                    "Current Values kept\nAmelia\nHartsfield\n(646) 555-0123\nPriya\nRaman\n"
                    "Checking\nJoint\n");
}

TEST(WordFinder, EnumerationStylesAndByteText) {
  Doc doc(WordsFixture());
  PDWordFinder finder = impl::PDDocCreateWordFinder(doc, 0, 0, nullptr);
  struct Seen {
    int calls = 0;
    int stopAt = 0;
  } seen;
  const PDWordProc proc = [](PDWordFinder, PDWord, ASInt32 page, void* data) -> ASBool {
    auto* s = static_cast<Seen*>(data);
    EXPECT_EQ(page, 0);
    return ++s->calls != s->stopAt;
  };
  EXPECT_TRUE(impl::PDWordFinderEnumWords(finder, 0, proc, &seen));
  EXPECT_EQ(seen.calls, 112);
  seen = Seen{0, 1};
  EXPECT_TRUE(impl::PDWordFinderEnumWords(finder, 0, proc, &seen));
  EXPECT_EQ(seen.calls, 1);

  PDWord* words = nullptr;
  ASSERT_EQ(impl::PDWordFinderAcquireWordList(finder, 3, &words), 6);
  // Byte text in the host encoding, cut between characters.
  char buffer[8];
  EXPECT_EQ(impl::PDWordGetString(words[0], buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "café");
  EXPECT_EQ(impl::PDWordGetString(words[0], buffer, 5), 3);
  EXPECT_STREQ(buffer, "caf");
  // One style for the whole word: its font and its size on the page.
  ASInt16 transitions[4];
  ASSERT_EQ(impl::PDWordGetStyleTransitions(words[0], transitions, 4), 1);
  EXPECT_EQ(transitions[0], 0);
  PDStyle style = impl::PDWordGetNthCharStyle(finder, words[0], 3);
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(impl::PDStyleGetFontSize(style), Int16ToFixed(12));
  char name[64];
  impl::PDStyleGetFontName(style, name, sizeof name);
  EXPECT_STREQ(name, "LMRoman10-Regular");
  EXPECT_EQ(impl::PDWordGetNthCharStyle(finder, words[0], 40), nullptr);
  impl::PDWordFinderReleaseWordList(finder, 3);

  EXPECT_EQ(ErrorOf([&] { impl::PDWordFinderReleaseWordList(finder, 3); }), kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDWordFinderEnumWords(finder, 9, proc, &seen); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDWordFinderEnumWords(finder, -1, proc, &seen); }),
            kASErrBadParameter);
  impl::PDWordFinderDestroy(finder);
}

// Two styles in one word: the positions where each begins.
TEST(WordFinder, StyleTransitionsMarkWhereAFontChanges) {
  TempFolder dir;
  const std::string path = dir / "styles.pdf";
  // A hand-made page: "Total" in Helvetica-Bold, ":" in Helvetica, no gap between them.
  QPDF qpdf;
  qpdf.emptyPDF();
  QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 300 100] /Resources << /Font << "
      "/B << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> "
      "/R << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"));
  page.replaceKey("/Contents",
                  qpdf.newStream("BT /B 10 Tf 20 50 Td (Total) Tj /R 10 Tf (:) Tj ET"));
  qpdf.addPage(page, false);
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  Doc doc(path);
  WithWords(doc, 0, 0, [](PDWordFinder finder, const std::vector<PDWord>& words) {
    ASSERT_EQ(Texts(words), std::vector<std::string>{"Total:"});
    ASInt16 at[8];
    ASSERT_EQ(impl::PDWordGetStyleTransitions(words[0], at, 8), 2);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[1], 5);
    char name[64];
    impl::PDStyleGetFontName(impl::PDWordGetNthCharStyle(finder, words[0], 5), name, 64);
    EXPECT_STREQ(name, "Helvetica");
    EXPECT_EQ(impl::PDWordGetStyleTransitions(words[0], at, 1), 1);
  });
}

// A font descriptor whose /Descent is 0 (left out by its producer): the characters reach
// down to the bottom of its /FontBBox, as pdftotext reads them, not only to the baseline.
TEST(WordFinder, AFontWithoutADescentReachesDownToItsBox) {
  TempFolder dir;
  const std::string path = dir / "descent.pdf";
  QPDF qpdf;
  qpdf.emptyPDF();
  QPDFObjectHandle descriptor = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /NoDescent /Flags 32 /Ascent 700 /Descent 0 "
      "/CapHeight 700 /ItalicAngle 0 /StemV 80 /FontBBox [0 -300 1000 900] >>"));
  QPDFObjectHandle font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type1 /BaseFont /NoDescent /FirstChar 65 /LastChar 66 "
      "/Widths [600 600] /Encoding /WinAnsiEncoding >>");
  font.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 300 100] /Resources << /Font << >> >> >>"));
  page.getKey("/Resources").getKey("/Font").replaceKey("/F", font);
  page.replaceKey("/Contents", qpdf.newStream("BT /F 10 Tf 20 50 Td (AB) Tj ET"));
  qpdf.addPage(page, false);
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  Doc doc(path);
  WithWords(doc, 0, 0, [](PDWordFinder, const std::vector<PDWord>& words) {
    ASSERT_EQ(Texts(words), std::vector<std::string>{"AB"});
    ASFixedQuad q;
    ASSERT_TRUE(impl::PDWordGetNthQuad(words[0], 0, &q));
    EXPECT_NEAR(ToDouble(q.bl.v), 47, 0.01);
    EXPECT_NEAR(ToDouble(q.tl.v), 57, 0.01);
  });
  const Comparison c = Compare(PopplerWords(path, 1), FinderWords(doc, 0));
  EXPECT_EQ(c.found, 1u) << ::testing::PrintToString(c.missing);
}

// ---- replacement texts ----

// A sequence's /ActualText is read in place of its glyphs, at their places; glyphs that show
// something else are read too, apart from it.
TEST(WordFinder, ReplacementTextsAreReadAtTheirGlyphsPlaces) {
  Doc doc(Fixture("words/replacement.pdf"));
  for (const PDWordFinderFlags flags :
       {PDWordFinderFlags{0}, PDWordFinderFlags{pdWordFinderXYSort}}) {
    SCOPED_TRACE(flags);
    WithWords(doc, 0, flags, [](PDWordFinder, const std::vector<PDWord>& words) {
      EXPECT_EQ(AssembledText(words),
                "SSN 219-09-9999\nXXX-XX-XXXX on file\n"
                "Mail jordan.whitcombe@example.org address withheld today\n"
                "Name Whitcombe here\n"
                "Empty Hidden 4821 end\n"
                "Named Okonkwo O. end\n"
                "Nested Lena Vasquez L. V. end\n");
      // As many characters as glyphs: each character at its glyph's place.
      const PDWord number = Find(words, "219-09-9999"), shown = Find(words, "XXX-XX-XXXX");
      ASSERT_EQ(impl::PDWordGetLength(number), 11);
      for (int k = 0; k < 11; ++k) {
        ASFixedQuad a, b;
        ASSERT_TRUE(impl::PDWordGetCharQuad(number, k, &a));
        ASSERT_TRUE(impl::PDWordGetCharQuad(shown, k, &b));
        EXPECT_TRUE(SameQuad(a, b)) << k;
      }
      // Another count: every character at the place of every glyph of the sequence.
      ASFixedQuad mail, first, last;
      ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "jordan.whitcombe@example.org"), 0, &mail));
      ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "address"), 0, &first));
      ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "withheld"), 0, &last));
      EXPECT_EQ(mail.bl.h, first.bl.h);
      EXPECT_EQ(mail.br.h, last.br.h);
      for (const char* word : {"Lena", "Vasquez"}) {
        ASFixedQuad q;
        ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, word), 0, &q));
        ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "L."), 0, &first));
        ASSERT_TRUE(impl::PDWordGetNthQuad(Find(words, "V."), 0, &last));
        EXPECT_EQ(q.bl.h, first.bl.h) << word;
        EXPECT_EQ(q.br.h, last.br.h) << word;
      }
    });
  }
}

// ---- gaps, spacing, shear and raised marks ----

// A document of hand-written pages, one for each content stream: /F is Helvetica, /V a
// composite font that writes downwards (codes <0024> to <0027> read A to D). Each of `forms`
// (its name, the entries of its dictionary and its content) is a form XObject of every page.
struct HandWrittenForm {
  std::string name, entries, content;
};
std::string HandWrittenPages(const std::string& path, const std::vector<std::string>& contents,
                             const std::vector<HandWrittenForm>& forms = {}) {
  QPDF qpdf;
  qpdf.emptyPDF();
  QPDFObjectHandle descriptor = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
      "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >>"));
  QPDFObjectHandle cid = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 /DW2 [880 -1000] "
      "/CIDToGIDMap /Identity >>");
  cid.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle vertical = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-V >>");
  vertical.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cid}));
  vertical.replaceKey(
      "/ToUnicode",
      qpdf.newStream("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName "
                     "/Adobe-Identity-UCS def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> "
                     "endcodespacerange 1 beginbfrange <0024> <0027> <0041> endbfrange endcmap "
                     "CMapName currentdict /CMap defineresource pop end end"));
  QPDFObjectHandle fonts =
      QPDFObjectHandle::parse("<< /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>");
  fonts.replaceKey("/V", qpdf.makeIndirectObject(vertical));
  fonts = qpdf.makeIndirectObject(fonts);
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  for (const HandWrittenForm& form : forms) {
    QPDFObjectHandle stream = qpdf.newStream(form.content);
    QPDFObjectHandle dict =
        QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form " + form.entries + " >>");
    for (const std::string& key : dict.getKeys())
      stream.getDict().replaceKey(key, dict.getKey(key));
    stream.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    stream.getDict().getKey("/Resources").replaceKey("/Font", fonts);
    xobjects.replaceKey(form.name, stream);
  }
  for (const std::string& content : contents) {
    QPDFObjectHandle page = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    page.getKey("/Resources").replaceKey("/Font", fonts);
    if (!forms.empty()) page.getKey("/Resources").replaceKey("/XObject", xobjects);
    page.replaceKey("/Contents", qpdf.newStream(content));
    qpdf.addPage(page, false);
  }
  QPDFWriter writer(qpdf, path.c_str());
  writer.write();
  return path;
}

// A page's text assembled from its words in reading order and in position order.
std::pair<std::string, std::string> BothOrders(PDDoc doc, int page) {
  std::pair<std::string, std::string> out;
  WithWords(doc, page, 0,
            [&](PDWordFinder, const std::vector<PDWord>& w) { out.first = AssembledText(w); });
  WithWords(doc, page, pdWordFinderXYSort,
            [&](PDWordFinder, const std::vector<PDWord>& w) { out.second = AssembledText(w); });
  return out;
}

// A word ends where the next glyph starts further than a tenth of the size from where the
// previous glyph's advance, with its run's character and word spacing, puts it, measured
// along the text's own baseline: letter-spaced text reads whole, slanted text is neither
// split at its kerns nor joined across its word gaps, and real word gaps still part words.
TEST(WordFinder, GapsCountFromTheAdvanceAlongTheBaseline) {
  const struct {
    const char* what;
    const char* content;
    const char* text;
  } cases[] = {
      {"a heading spaced 1.2 pt at 11 pt",
       "BT /F 11 Tf 1.2 Tc 72 700 Td (CLAIMANT Jordan Whitcombe) Tj ET",
       "CLAIMANT Jordan Whitcombe\n"},
      {"a form line spaced 0.8 pt at 8 pt",
       "BT /F 8 Tf 0.8 Tc 72 700 Td (Phone \\(415\\) 555-0142) Tj ET", "Phone (415) 555-0142\n"},
      {"spacing widened by horizontal scaling",
       "BT /F 11 Tf 1 Tc 150 Tz 72 700 Td (SSN 219-09-9999) Tj ET", "SSN 219-09-9999\n"},
      {"word spacing as well", "BT /F 10 Tf 1.5 Tc 4 Tw 72 700 Td (on file today) Tj ET",
       "on file today\n"},
      {"tight tracking", "BT /F 10 Tf -1 Tc 72 700 Td (tight tracking) Tj ET", "tight tracking\n"},
      {"a kern within a tenth in spaced text", "BT /F 10 Tf 2 Tc 72 700 Td [(ab)-80(cd)] TJ ET",
       "abcd\n"},
      {"a gap past a tenth in spaced text", "BT /F 10 Tf 2 Tc 72 700 Td [(ab)-120(cd)] TJ ET",
       "ab cd\n"},
      {"a word gap of a space's width in spaced text",
       "BT /F 10 Tf 1 Tc 72 700 Td [(SSN)-278(219-09-9999)] TJ ET", "SSN 219-09-9999\n"},
      {"a word gap set by moving the line in spaced text",
       "BT /F 10 Tf 1 Tc 72 700 Td (Mail) Tj 25 0 Td (today) Tj ET", "Mail today\n"},
      {"slanted text kerned as TeX sets it",
       "BT /F 1 Tf 10.9 0 1.82 10.9 72 700 Tm "
       "[(T)72.6(e)15.6(xt)-249.4(Companion)-247.4(R)(oman)] TJ ET",
       "Text Companion Roman\n"},
      {"text slanted backwards",
       "BT /F 1 Tf 10.9 0 -1.82 10.9 72 700 Tm [(Call)-250(W)80(ednesda)15(y)] TJ ET",
       "Call Wednesday\n"},
      {"slanted text turned upwards",
       "BT /F 1 Tf 0 10.9 -10.9 1.82 300 300 Tm [(T)72.6(e)15.6(xt)-249.4(Companion)] TJ ET",
       "Text Companion\n"},
      {"slanted, spaced text with a raised mark",
       "BT /F 1 Tf 10.9 0 1.82 10.9 72 700 Tm 0.1 Tc (MySQL) Tj 0.35 Ts (1) Tj 0 Ts "
       "( runs) Tj ET",
       "MySQL1 runs\n"},
      {"a replacement text read in place of blanks, a comma drawn after them",
       "BT /F 11 Tf 72 700 Td (Name: ) Tj /Span <</ActualText (Whitcombe)>> BDC (     ) Tj EMC "
       "(, Jordan) Tj ET",
       "Name: Whitcombe, Jordan\n"},
      {"a vertical word gap", "BT /V 20 Tf 300 700 Td [<00240025> 300 <00260027>] TJ ET",
       "AB CD\n"},
      {"vertical spaced text", "BT /V 20 Tf -6 Tc 300 700 Td <00240025002600270024> Tj ET",
       "ABCDA\n"},
  };
  std::vector<std::string> contents;
  for (const auto& c : cases) contents.push_back(c.content);
  TempFolder dir;
  const std::string path = HandWrittenPages(dir / "gaps.pdf", contents);
  Doc doc(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto [reading, sorted] = BothOrders(doc, static_cast<int>(i));
    EXPECT_EQ(reading, cases[i].text);
    EXPECT_EQ(sorted, cases[i].text);
  }
  ExpectCentreRule(path, nullptr, 100);
}

// Letters set apart by equal gaps in part of a line (microtype's \textls: a TJ number of
// -200 between the letters, -600 between the words, beside words -333 or a blank apart) read
// as words; single letters and digits at the line's ordinary word gap, or spaced unevenly,
// or nearly a word gap apart, read as before.
TEST(WordFinder, LetterSpacedWordsInALineReadWhole) {
  const struct {
    const char* what;
    const char* content;
    const char* text;
  } cases[] = {
      {"a name letter-spaced among words a third of the size apart",
       "BT /F 10 Tf 72 700 Td [(on)-333(behalf)-333(of)-500(E)-200(f)-200(f)-200(i)-200(e)-600"
       "(G)-200(a)-200(f)-200(f)-200(n)-200(e)-200(y)-500(about)-333(it)] TJ ET",
       "on behalf of Effie Gaffney about it\n"},
      {"kerned pairs within the spaced words",
       "BT /F 10 Tf 72 700 Td [(met)-333(A)-88(V)-87(A)-600(W)-116(a)-172(y)-200(n)-200(e)-200"
       "(-)-200(T)-116(o)-200(l)-200(k)-200(i)-200(e)-200(n)-500(today)] TJ ET",
       "met AVA Wayne-Tolkien today\n"},
      {"the line's other words a blank apart",
       "BT /F 10 Tf 72 700 Td (Dear client ) Tj [(E)-200(f)-200(f)-200(i)-200(e)] TJ ( wrote) Tj "
       "ET",
       "Dear client Effie wrote\n"},
      {"single letters at the line's word gap",
       "BT /F 10 Tf 72 700 Td [(options)-333(a)-333(b)-333(c)-333(d)-333(and)-333(more)] TJ ET",
       "options a b c d and more\n"},
      {"grades a blank apart", "BT /F 10 Tf 72 700 Td (Grades: A B C D and F) Tj ET",
       "Grades: A B C D and F\n"},
      {"initials", "BT /F 10 Tf 72 700 Td [(by)-333(J.)-333(R.)-333(R.)-333(Tolkien)] TJ ET",
       "by J. R. R. Tolkien\n"},
      {"digits spaced into a form's boxes",
       "BT /F 10 Tf 72 700 Td [(Account)-333(1)-200(2)-200(3)-200(4)-200(5)-200(6)-333(filed)] TJ "
       "ET",
       "Account 1 2 3 4 5 6 filed\n"},
      {"letters spaced unevenly",
       "BT /F 10 Tf 72 700 Td [(we)-333(s)-150(p)-230(r)-310(e)-390(a)-470(d)-333(out)] TJ ET",
       "we s p r e a d out\n"},
      {"a line spaced all along, a number apart after it",
       "BT /F 10 Tf 72 700 Td "
       "[(C)-150(A)-150(S)-150(E)-400(F)-150(I)-150(L)-150(E)-400(F)-150(O)-150"
       "(R)-400(A)-150(N)-150(N)-150(A)-1500(2024)] TJ ET",
       "CASE FILE FOR ANNA 2024\n"},
      {"letters spaced nearly a word gap apart",
       "BT /F 10 Tf 72 700 Td [(the)-333(N)-300(A)-300(M)-300(E)-333(here)] TJ ET",
       "the N A M E here\n"},
  };
  std::vector<std::string> contents;
  for (const auto& c : cases) contents.push_back(c.content);
  TempFolder dir;
  const std::string path = HandWrittenPages(dir / "spaced.pdf", contents);
  Doc doc(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto [reading, sorted] = BothOrders(doc, static_cast<int>(i));
    EXPECT_EQ(reading, cases[i].text);
    EXPECT_EQ(sorted, cases[i].text);
  }
  ExpectCentreRule(path, nullptr, 100);
}

// A cell's text that fills its cell, clipped to the cell's box (as LibreOffice Calc draws
// it), and the next cell's text drawn from where the box ends are two words, whether the
// next cell's text is clipped too or not, drawn in a form clipped by its box, or turned a
// quarter; clips of one box, or whose edges do not part the two, keep a word whole.
TEST(WordFinder, AClipEdgeBetweenTwoCharactersEndsAWord) {
  // 10-point Helvetica: "lena@example.de" is 80.74 pt long, so drawn from 101 it ends 1.74 pt
  // past its cell (100 to 180), over the start of the next cell's text at 181.
  const std::string mail = "BT /F 10 Tf 101 700 Td (lena@example.de) Tj ET";
  const std::string street = "BT /F 10 Tf 181 700 Td (4 Kestrel Way) Tj ET";
  const struct {
    const char* what;
    std::string content;
    const char* text;
  } cases[] = {
      {"the next cell's text not clipped", "q 100 690 80 20 re W n " + mail + " Q " + street,
       "lena@example.de 4 Kestrel Way\n"},
      {"each cell's text clipped to its box",
       "q 100 690 80 20 re W n " + mail + " Q q 180 690 70 20 re W n " + street + " Q",
       "lena@example.de 4 Kestrel Way\n"},
      {"the cell's clip drawn as four lines",
       "q 100 690 m 180 690 l 180 710 l 100 710 l h W n " + mail + " Q " + street,
       "lena@example.de 4 Kestrel Way\n"},
      {"the cell's text drawn by a form clipped by its box", "/Fm Do " + street,
       "lena@example.de 4 Kestrel Way\n"},
      {"the table turned a quarter",
       "q 0 1 -1 0 800 100 cm q 100 690 80 20 re W n " + mail + " Q " + street + " Q",
       "lena@example.de 4 Kestrel Way\n"},
      {"a word's two pieces clipped to one box",
       "q 100 690 80 20 re W n BT /F 10 Tf 101 700 Td (Kest) Tj ET Q "
       "q 100 690 80 20 re W n BT /F 10 Tf 121.01 700 Td (rel) Tj ET Q",
       "Kestrel\n"},
      {"clips that both hold both pieces",
       "q 100 690 80 20 re W n BT /F 10 Tf 101 700 Td (Kest) Tj ET Q "
       "q 50 600 300 200 re W n BT /F 10 Tf 121.01 700 Td (rel) Tj ET Q",
       "Kestrel\n"},
      {"a clip whose edge lies in the piece before",
       "q 0 0 612 792 re W n BT /F 10 Tf 101 700 Td (Kest) Tj ET Q "
       "q 110 690 100 20 re W n BT /F 10 Tf 121.01 700 Td (rel) Tj ET Q",
       "Kestrel\n"},
  };
  std::vector<std::string> contents;
  for (const auto& c : cases) contents.push_back(c.content);
  TempFolder dir;
  const std::string path = HandWrittenPages(dir / "cells.pdf", contents,
                                            {{"/Fm", "/BBox [0 0 80 20] /Matrix [1 0 0 1 100 690]",
                                              "BT /F 10 Tf 1 10 Td (lena@example.de) Tj ET"}});
  Doc doc(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto [reading, sorted] = BothOrders(doc, static_cast<int>(i));
    EXPECT_EQ(reading, cases[i].text);
    EXPECT_EQ(sorted, cases[i].text);
  }
  ExpectCentreRule(path, nullptr, 100);
}

// A superscript or subscript sorts with the line whose baseline it sits on, beside the word
// it follows, and is a word of its own without a blank ("MySQL" stays a whole word and the
// text still reads "MySQL1"). After the position sort a word that ends with neither a blank
// nor a line end is followed by the very word it continues, or gets the bit it needs.
TEST(WordFinder, RaisedAndLoweredMarksStayBesideTheirWord) {
  TempFolder dir;
  const std::string path = HandWrittenPages(
      dir / "marks.pdf",
      {"BT /F 11 Tf 72 700 Td (Jordan runs the MySQL) Tj 4 Ts /F 7 Tf (1) Tj 0 Ts /F 11 Tf "
       "( databases) Tj ET\n"
       "BT /F 11 Tf 72 676 Td (tested H) Tj -3 Ts /F 7 Tf (2) Tj 0 Ts /F 11 Tf (O samples) Tj ET\n"
       "BT /F 11 Tf 72 652 Td 4 Ts /F 7 Tf (3) Tj 0 Ts /F 11 Tf (Footnote text) Tj ET\n"
       // A superscript set after a subscript, as TeX sets x sub 1 to the power -1.
       "BT /F 11 Tf 72 628 Td ([x) Tj -3 Ts /F 7 Tf (1) Tj 4 Ts (-1) Tj 0 Ts /F 11 Tf (] in) Tj "
       "ET",
       // The same line drawn twice, the second time 0.3 pt to the right (a bold made by
       // overprinting): position order interleaves the two.
       "BT /F 11 Tf 72 700 Td (runs MySQL) Tj 4 Ts /F 7 Tf (1) Tj 0 Ts /F 11 Tf ( daily) Tj ET\n"
       "BT /F 11 Tf 72.3 700 Td (runs MySQL) Tj 4 Ts /F 7 Tf (1) Tj 0 Ts /F 11 Tf ( daily) Tj "
       "ET"});
  Doc doc(path);
  const std::string text =
      "Jordan runs the MySQL1 databases\ntested H2O samples\n3Footnote text\n[x1-1] in\n";
  EXPECT_EQ(BothOrders(doc, 0), std::make_pair(text, text));
  WithWords(doc, 0, pdWordFinderXYSort, [](PDWordFinder, const std::vector<PDWord>& words) {
    EXPECT_EQ(Texts(words),
              (std::vector<std::string>{"Jordan", "runs", "the", "MySQL", "1", "databases",
                                        "tested", "H", "2", "O", "samples", "3", "Footnote", "text",
                                        "[x", "1", "-1", "]", "in"}));
  });
  EXPECT_EQ(BothOrders(doc, 1),
            std::make_pair(std::string("runs MySQL1 daily\nruns MySQL1 daily\n"),
                           std::string("runs runs MySQL MySQL 1 1 daily\ndaily\n")));
  ExpectCentreRule(path, nullptr, 1);  // the overprinted line overlaps itself
}

// The job's fixtures of letter-spaced, raised and slanted text, and of fonts whose codes say
// little: each word's quad holds exactly its own characters (a glyph of no character
// inside the word it belongs to, a space glyph of no character in none).
TEST(WordFinder, QuadsHoldExactlyTheirCharactersOnJobFixtures) {
  for (const char* name :
       {"letter-spaced.pdf", "raised-marks.pdf", "oblique.pdf", "symbolic-fonts.pdf",
        "cluster-codes.pdf", "curled-ocr.pdf", "arc.pdf", "seal.pdf", "form-captions.pdf"})
    ExpectCentreRule(
        (fs::path(QS_SOURCE_DIR) / "qshost" / "tests" / "data" / "job" / name).string(), nullptr,
        100);
}

// A glyph whose code ToUnicode maps to no character (here the "d" of "Leopold", whose text
// the "l" carries as "ld") is part of the word it continues: named with it, inside its quad,
// and no gap in it; so too inside a replacement text's span, whether the glyphs show the
// replacement text or something else.
TEST(WordFinder, GlyphsOfNoCharacterGoWithTheirWord) {
  TempFolder dir;
  const std::string path = dir / "clusters.pdf";
  {
    QPDF qpdf;
    qpdf.emptyPDF();
    QPDFObjectHandle font = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    font.replaceKey("/ToUnicode",
                    qpdf.newStream("/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                   "1 begincodespacerange <00> <FF> endcodespacerange "
                                   "2 beginbfchar <6C> <006C0064> <64> <> endbfchar "
                                   "endcmap end end"));
    QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F", font);
    page.replaceKey("/Contents",
                    qpdf.newStream("BT /F 12 Tf 72 700 Td (Leopold Ann) Tj ET\n"
                                   "BT /F 12 Tf 72 670 Td /Span << /ActualText (Leopold) >> BDC "
                                   "(Leopold) Tj EMC ( Ann) Tj ET\n"
                                   "BT /F 12 Tf 72 640 Td /Span << /ActualText (L. Sauvage) >> "
                                   "BDC (Leopold) Tj EMC ( Ann) Tj ET"));
    qpdf.addPage(page, false);
    QPDFWriter writer(qpdf, path.c_str());
    writer.write();
  }
  Doc doc(path);
  Page page(doc, 0);
  qs::test::content::PageContent held(page);
  const content::ExtractedText text =
      content::ExtractText(static_cast<PDEContentRec&>(*held.get()));
  ASSERT_EQ(text.chars.size(), 33u);  // three lines of "Leopold Ann"
  const qs::host::words::PageWords words = qs::host::words::FindWords(text, 0);
  std::vector<std::string> read;
  for (const PDWordRec& w : words.words) read.push_back(qs::platform::Utf16ToUtf8(w.text));
  EXPECT_EQ(read, (std::vector<std::string>{"Leopold", "Ann", "Leopold", "Ann", "L.", "Sauvage",
                                            "Leopold", "Ann"}));
  // Each line's "Leopold" (glyphs 0 to 6 of the line): its word, or the replacement text's
  // first word, names all seven glyphs, and its quad reaches over the "d".
  for (size_t line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    const PDWordRec& word = words.words[line == 2 ? 4 : 2 * line];
    std::set<int> named(word.chars.begin(), word.chars.end());
    for (int g = 0; g < 7; ++g) EXPECT_EQ(named.count(static_cast<int>(11 * line) + g), 1u) << g;
    const content::Rect& d = text.chars[11 * line + 6].box;
    EXPECT_GE(word.box.right, d.right - 1e-6);
  }
  // The glyphs read after the replacement text (they show something else) keep theirs.
  const std::set<int> shown(words.words[6].chars.begin(), words.words[6].chars.end());
  EXPECT_EQ(shown.count(28), 1u);
}

// ---- lines that turn a little, rows under captions ----

// Words of 10-point Helvetica, each drawn with a text matrix of its own: `turn` degrees
// from the word before it, starting `gap` blanks' widths on from where that one ends along
// its baseline and `across` points off it.
class TurnedWords {
 public:
  TurnedWords(double angle, double x, double y) : angle_(angle), x_(x), y_(y) {}
  TurnedWords& Word(const std::string& text, double turn = 0, double gap = 1, double across = 0) {
    const double a = angle_ * M_PI / 180;
    x_ += gap * kBlank * std::cos(a) - across * std::sin(a);
    y_ += gap * kBlank * std::sin(a) + across * std::cos(a);
    angle_ += turn;
    const double b = angle_ * M_PI / 180;
    char line[160];
    std::snprintf(line, sizeof line, "BT /F 10 Tf %.5f %.5f %.5f %.5f %.3f %.3f Tm (%s) Tj ET\n",
                  std::cos(b), std::sin(b), -std::sin(b), std::cos(b), x_, y_, text.c_str());
    content_ += line;
    double width = 0;
    for (char c : text) width += Advance(c);
    x_ += width * std::cos(b), y_ += width * std::sin(b);
    return *this;
  }
  TurnedWords& MoveTo(double x, double y) {
    x_ = x, y_ = y;
    return *this;
  }
  const std::string& Content() const { return content_; }
  // The words drawn from the last to the first.
  std::string Reversed() const {
    std::vector<std::string> lines;
    std::istringstream in(content_);
    for (std::string line; std::getline(in, line);) lines.insert(lines.begin(), line);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

 private:
  static constexpr double kBlank = 2.78;  // Helvetica's blank at 10 points
  // Helvetica's advances at 10 points for the letters these words use.
  static double Advance(char c) {
    switch (c) {
      case 'i':
      case 'l':
        return 2.22;
      case 'r':
        return 3.33;
      case 't':
        return 2.78;
      case 's':
        return 5.0;
      case 'w':
        return 7.22;
      default:
        return 5.56;
    }
  }
  double angle_, x_, y_;
  std::string content_;
};

// Characters and words turned a little from the one before them that continue it (start
// where it ends, on its baseline, within a few sizes) read as one line, in both orders; a
// larger turn, a new baseline or a start further on begins a line of its own.
TEST(WordFinder, LinesThatTurnALittleReadAsOneLine) {
  const struct {
    const char* what;
    std::string content;
    const char* text;
  } cases[] = {
      {"words each turned a degree or less from the one before",
       TurnedWords(0, 72, 700)
           .Word("turned", 0, 0)
           .Word("a", 0.8)
           .Word("little", 0.6)
           .Word("each", 1.0)
           .Word("word", -0.7)
           .Word("reads", 0.9)
           .Word("on", 0.5)
           .Content(),
       "turned a little each word reads on\n"},
      {"words turned five degrees each, from forty degrees",
       TurnedWords(40, 200, 300).Word("slanted", 0, 0).Word("words", 5).Word("still", 5).Content(),
       "slanted words still\n"},
      {"glyphs each turned three degrees, drawn from the last to the first",
       TurnedWords(0, 72, 700)
           .Word("p", 0, 0)
           .Word("l", 3, 0)
           .Word("a", 3, 0)
           .Word("i", 3, 0)
           .Word("n", 3, 0)
           .Word("far", 3)
           .Reversed(),
       "plain far\n"},
      {"glued to the word before it, turned eight degrees",
       TurnedWords(0, 72, 700).Word("pla", 0, 0).Word("in", 8, 0).Content(), "plain\n"},
      {"two sizes on, turned ten degrees",
       TurnedWords(0, 72, 700).Word("plain", 0, 0).Word("far", 10, 7.2).Content(), "plain far\n"},
      {"four sizes on, turned ten degrees",
       TurnedWords(0, 72, 700).Word("plain", 0, 0).Word("far", 10, 14.4).Content(), "plain\nfar\n"},
      {"where the word before it ends, turned twenty degrees",
       TurnedWords(0, 72, 700).Word("plain", 0, 0).Word("words", 0).Word("turned", 20).Content(),
       "plain words\nturned\n"},
      {"where the word before it ends but six points above, turned five degrees",
       TurnedWords(0, 72, 700).Word("plain", 0, 0).Word("raised", 5, 1, 6).Content(),
       "plain\nraised\n"},
      {"at the start of the next line, turned five degrees",
       TurnedWords(0, 72, 700)
           .Word("first", 0, 0)
           .Word("line", 0)
           .MoveTo(72, 686)
           .Word("second", 5, 0)
           .Content(),
       "first line\nsecond\n"},
  };
  std::vector<std::string> contents;
  for (const auto& c : cases) contents.push_back(c.content);
  TempFolder dir;
  const std::string path = HandWrittenPages(dir / "turned.pdf", contents);
  Doc doc(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const auto [reading, sorted] = BothOrders(doc, static_cast<int>(i));
    EXPECT_EQ(reading, cases[i].text);
    EXPECT_EQ(sorted, cases[i].text);
  }
  ExpectCentreRule(path, nullptr, 100);
}

// Along a line that bends, each character's quad runs along its own glyph's baseline, and a
// word whose glyphs turn from one to the next (a seal's circle, an arc set one glyph at a
// time) has a quad that holds the centres of exactly its characters (checked on these
// fixtures by QuadsHoldExactlyTheirCharactersOnJobFixtures).
TEST(WordFinder, CharactersOfALineThatBendsKeepTheirOwnQuads) {
  // On the seal and the arc the glyphs of a word turn; on the curled page its words.
  for (const auto& [name, wordsTurn] : {std::pair<const char*, bool>{"seal.pdf", true},
                                        {"arc.pdf", true},
                                        {"curled-ocr.pdf", false}}) {
    SCOPED_TRACE(name);
    Doc doc(QS_SOURCE_DIR "/qshost/tests/data/job/" + std::string(name));
    PDPage p = impl::PDDocAcquirePage(doc, 0);
    PDEContent pc = impl::PDPageAcquirePDEContent(p, nullptr);
    const content::ExtractedText text = content::ExtractText(static_cast<PDEContentRec&>(*pc));
    const qs::host::words::PageWords words = qs::host::words::FindWords(text, 0);
    size_t turning = 0;
    double lineLeast = HUGE_VAL, lineMost = -HUGE_VAL;  // of the first line
    bool firstLine = true;
    for (const PDWordRec& w : words.words) {
      ASSERT_EQ(w.positions.size(), w.chars.size()) << qs::platform::Utf16ToUtf8(w.text);
      double least = HUGE_VAL, most = -HUGE_VAL;
      for (size_t k = 0; k < w.chars.size(); ++k) {
        const content::Matrix& m = text.chars[static_cast<size_t>(w.chars[k])].trm;
        const double glyph = std::atan2(m.b, m.a) * 180 / M_PI;
        const PDWordRec::Quad& q = w.positions[k].quad;
        const double quad =
            std::atan2(q.corner[1].y - q.corner[0].y, q.corner[1].x - q.corner[0].x);
        EXPECT_NEAR(quad * 180 / M_PI, glyph, 0.6) << qs::platform::Utf16ToUtf8(w.text) << " " << k;
        least = std::min(least, glyph), most = std::max(most, glyph);
      }
      turning += most - least > 1 ? 1 : 0;
      if (firstLine) lineLeast = std::min(lineLeast, least), lineMost = std::max(lineMost, most);
      firstLine = firstLine && (w.attr & pdWordLastOnLine) == 0;
    }
    EXPECT_GT(lineMost - lineLeast, 3);  // the first line turns as it goes
    EXPECT_EQ(turning > 0, wordsTurn);
    impl::PDPageReleasePDEContent(p, nullptr);
    impl::PDPageRelease(p);
  }
}

// Boxes on one baseline are read along it in the sorted order too, whatever caption lies
// above them: one caption 18 pt above the boxes, set smaller than their text or in its
// size; a small caption over each box, the captions drawn before the values or each value
// after its caption. (A table's row under its headings, with a name wrapped in its cell, is
// still read by the cells' blocks: SortFlagsChooseTheOrder.)
TEST(WordFinder, ACaptionDoesNotPartTheBoxesOfARow) {
  const std::string one =
      "Daytime telephone (area code, number):\n(404) 555-0238\n"
      "Evening telephone (area code, number):\n(212) 555-0177\n"
      "Name of the applicant (first, last):\nThaddeus Holloway\n"
      "Social security number:\n690 15 4473\nValues kept on this page\n";
  const std::string each =
      "Area code Number Extension\n(404) 555-0238 12\nFirst name Last name\n"
      "Rosalind Achterberg\nArea Group Serial\n690 15 4473\nValues kept on this page\n";
  Doc captions(QS_SOURCE_DIR "/qshost/tests/data/job/form-captions.pdf");
  EXPECT_EQ(BothOrders(captions, 0), std::make_pair(one, one));
  EXPECT_EQ(BothOrders(captions, 1), std::make_pair(each, each));
  // Drawn field by field, the content's order reads each caption between the boxes, as
  // pdftotext -raw does; the sorted order reads the row.
  Doc fields(QS_SOURCE_DIR "/qshost/tests/data/job/form-fields.pdf");
  EXPECT_EQ(BothOrders(fields, 0),
            std::make_pair(std::string("Area code\n(404)\nNumber\n555-0238\nExtension\n12\n"
                                       "First name\nRosalind\nLast name\nAchterberg\nArea\n690\n"
                                       "Group\n15\nSerial\n4473\nValues kept on this page\n"),
                           each));
}

}  // namespace word_finder_test
