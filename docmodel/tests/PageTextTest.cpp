// Page text: runs in reading order and the content text joined from them, the word
// finder's text of a page and of areas, a character of a host word by its text offset, the
// questions has text, content without images, image only, annotation text after the page
// text, and runs written again where a pattern matches, on page-text.pdf and
// page-text-annots.pdf (made by data/make_page_text_pdf.py and
// data/make_page_text_annots_pdf.py) and the host's word-finder fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include <unistd.h>

#include <common/HostText.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/ContentWalks.h>
#include <docmodel/FixedGeometry.h>
#include <docmodel/PageText.h>
#include <docmodel/PageTextHelpers.h>
#include <platform/Unicode.h>

#include "DocTestSupport.h"

namespace page_text_test {

using qs::test::Fixed;

std::string PageTextPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/page-text.pdf"; }
std::string AnnotsPdf() { return std::string(QS_DOCMODEL_TEST_DATA) + "/page-text-annots.pdf"; }
std::string WordsPdf() {
  return std::filesystem::weakly_canonical(std::string(QS_DOCMODEL_TEST_DATA) +
                                           "/../../../host/tests/data/words/words.pdf")
      .string();
}

class PageTextTest : public qs::test::PlugInTest {
 protected:
  void Open(const std::string& path) { ASSERT_TRUE(doc.Open(CString(path))) << path; }
  void Page(int index) { ASSERT_TRUE(doc.AcquirePage(page, index)); }
  PDWordFinder Finder() {
    if (finder == nullptr) finder = PDDocCreateWordFinderUCS(doc.HostDoc, 0, 4, nullptr);
    return finder;
  }
  void TearDown() override {
    if (finder != nullptr) PDWordFinderDestroy(finder);
  }
  CAcrobatDoc doc{false};
  CAcrobatPage page;
  PDWordFinder finder = nullptr;
};

const ASFixedRect kNoArea{0, 0, 0, 0};

// A blank where runs are more than a tenth of their height apart, none where they touch,
// a line break before a run on the next line and never at the start.
TEST_F(PageTextTest, ContentTextJoinsRunsByTheirGeometry) {
  Open(PageTextPdf());
  Page(0);
  CString text;
  ASSERT_TRUE(page.GetContentText(true, kNoArea, false, text));
  EXPECT_EQ(text, "ab cdef\r\nnext line");
  CPageTextWithElements pieces;
  ASSERT_TRUE(page.GetContentTextWithElements(true, kNoArea, false, pieces));
  EXPECT_EQ(pieces.Text, text);
  ASSERT_EQ(pieces.Elements.size(), 6u);  // ab, " ", cd, ef, "\r\n", next line
  int start = 0;
  std::list<CPageTextElement>::const_iterator at;
  ASSERT_TRUE(pieces.FindElementAtOffset(5, start, at));
  EXPECT_EQ(start, 5);
  EXPECT_EQ(at->text, "ef");
  EXPECT_TRUE(at->isRun);
  EXPECT_EQ(at->item.runIndex, 0);
  ASSERT_TRUE(pieces.FindElementAtOffset(2, start, at));
  EXPECT_FALSE(at->isRun);
  EXPECT_EQ(at->item.runIndex, -1);
  EXPECT_FALSE(pieces.FindElementAtOffset(static_cast<int>(text.size()), start, at));
  // Only the runs that meet an area (in view coordinates: from the top left).
  const ASFixedRect secondLine{Fixed(60), Fixed(105), Fixed(200), Fixed(115)};
  ASSERT_TRUE(page.GetContentText(true, secondLine, true, text));
  EXPECT_EQ(text, "next line");
  EXPECT_TRUE(page.AreaFilterOn);
  EXPECT_EQ(page.TextRunItems.size(), 1u);
}

// On a page turned 90 degrees, runs sort into lines by x and along a line by y.
TEST_F(PageTextTest, RunsSortInReadingOrderForTheRotation) {
  Open(PageTextPdf());
  Page(5);
  ASSERT_EQ(page.GetRotation(), 90);
  CString text;
  ASSERT_TRUE(page.GetContentText(false, kNoArea, false, text));
  // Walk order; a blank goes in before the line break when the gap says so.
  EXPECT_EQ(text, "second line \r\nrightleft");
  ASSERT_TRUE(page.GetContentText(true, kNoArea, false, text));
  EXPECT_EQ(text, "left right\r\nsecond line");
}

// The comparison is not a strict weak order (boxes a quarter-height apart chain across
// lines); the sort still gives back every item once.
TEST_F(PageTextTest, SortingWithInconsistentAnswersKeepsEveryItem) {
  std::vector<CPageElementItem> items;
  for (int i = 0; i < 200; ++i) {
    CPageElementItem item;
    const ASFixed y = Fixed(700 - (i * 37 % 23));
    const ASFixed x = Fixed(72 + (i * 53 % 97));
    item.box = ASFixedRect{x, y + Fixed(10 + i % 7), x + Fixed(20), y};
    item.runIndex = i;
    items.push_back(item);
  }
  SortTextRunItems(items, 0);
  std::vector<int> seen;
  for (const CPageElementItem& item : items) seen.push_back(item.runIndex);
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
  // Far apart lines still come out top first.
  std::vector<CPageElementItem> two(2);
  two[0].box = ASFixedRect{Fixed(72), Fixed(110), Fixed(90), Fixed(100)};
  two[1].box = ASFixedRect{Fixed(72), Fixed(710), Fixed(90), Fixed(700)};
  SortTextRunItems(two, 0);
  EXPECT_EQ(two[0].box.bottom, Fixed(700));
  EXPECT_EQ(CompareTextLineOrder(two[0].box, two[1].box, 0), -1);
  EXPECT_EQ(CompareTextLineOrder(two[0].box, two[1].box, 45), 0);
}

TEST_F(PageTextTest, WordFinderTextOfAPageAndOfAreas) {
  Open(WordsPdf());
  Page(3);
  CStringW text;
  ASSERT_TRUE(page.GetPageTextW(Finder(), kNoArea, false, text));
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "café naïve\nfind the flower office\n");
  EXPECT_FALSE(page.GetPageTextW(nullptr, kNoArea, false, text));
  EXPECT_TRUE(text.empty());
  // Page 4 is A4 (841.89 high): the second line's baseline is at 680, so in view
  // coordinates it lies about 152 to 165 from the top. An area over its first 100 points
  // takes the words covered by half or more.
  const ASFixedRect secondLine{Fixed(60), Fixed(150), Fixed(140), Fixed(166)};
  ASSERT_TRUE(page.GetPageTextW(Finder(), secondLine, true, text));
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "find the flower ");
  CStringArray perArea;
  const ASFixedRect firstLine{Fixed(60), Fixed(130), Fixed(200), Fixed(146)};
  ASSERT_TRUE(page.GetPageTextPerArea(Finder(), {firstLine, secondLine}, perArea));
  ASSERT_EQ(perArea.size(), 2u);
  EXPECT_EQ(perArea[0], "café naïve\n");
  EXPECT_EQ(perArea[1], "find the flower ");
  EXPECT_FALSE(page.GetPageTextPerArea(Finder(), {}, perArea));
  // Quadrilaterals in user space; only whole ones.
  const std::vector<ASFixed> quad{Fixed(70), Fixed(695), Fixed(95), Fixed(695),
                                  Fixed(95), Fixed(710), Fixed(70), Fixed(710)};
  ASSERT_TRUE(page.GetPageTextInQuads(Finder(), quad, text));
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "café ");
  EXPECT_FALSE(page.GetPageTextInQuads(Finder(),
                                       std::vector<ASFixed>(quad.begin(), quad.begin() + 4), text));
}

// With annotations asked for, their subjects and contents follow the page text on a new
// line (only those meeting the areas used); the word-finder text leaves free text out, the
// content text keeps it.
TEST_F(PageTextTest, AnnotationTextFollowsThePageText) {
  Open(AnnotsPdf());
  Page(0);
  // View coordinates: "words here" and its highlight lie 89 to 105 from the top, the note
  // 181 to 199.
  const ASFixedRect line{Fixed(60), Fixed(85), Fixed(200), Fixed(110)};
  const ASFixedRect note{Fixed(60), Fixed(175), Fixed(100), Fixed(205)};
  CString narrow;
  ASSERT_TRUE(page.GetContentText(true, kNoArea, false, narrow, true));
  EXPECT_EQ(narrow, "words here\r\nNote\r\nTyped\r\nCheck\r\nMarked");
  ASSERT_TRUE(page.GetContentText(true, line, true, narrow, true));
  EXPECT_EQ(narrow, "words here\r\nCheck\r\nMarked");
  ASSERT_TRUE(page.GetContentText(true, kNoArea, false, narrow));
  EXPECT_EQ(narrow, "words here");

  const auto utf8 = [](const CStringW& w) { return qs::platform::Utf16ToUtf8(w); };
  CStringW text;
  ASSERT_TRUE(page.GetPageTextW(Finder(), kNoArea, false, text, true));
  EXPECT_EQ(utf8(text), "words here\n\r\nNote\r\nCheck\r\nMarked");
  ASSERT_TRUE(page.GetPageText(Finder(), line, true, narrow, true));
  EXPECT_EQ(narrow, "words here\n\r\nCheck\r\nMarked");
  ASSERT_TRUE(page.GetPageTextW(Finder(), kNoArea, false, text));
  EXPECT_EQ(utf8(text), "words here\n");
  // Each area's annotations in turn, without separators.
  ASSERT_TRUE(page.GetPageTextInAreasW(Finder(), {line, note}, true, text, true));
  EXPECT_EQ(utf8(text), "words here\n\r\nCheck\r\nMarkedNote");
  CStringArray perArea;
  ASSERT_TRUE(page.GetPageTextPerArea(Finder(), {line, note}, perArea, true));
  ASSERT_EQ(perArea.size(), 2u);
  EXPECT_EQ(perArea[0], "words here\nCheck\r\nMarked");
  EXPECT_EQ(perArea[1], "Note");

  // A page with no words: the annotation text alone, and it counts as text; free text
  // does not.
  CAcrobatPage noteOnly, typedOnly;
  ASSERT_TRUE(doc.AcquirePage(noteOnly, 1));
  ASSERT_TRUE(doc.AcquirePage(typedOnly, 2));
  ASSERT_TRUE(noteOnly.GetPageTextW(Finder(), kNoArea, false, text, true));
  EXPECT_EQ(utf8(text), "Only a note");
  EXPECT_TRUE(noteOnly.HasText(Finder()));
  EXPECT_FALSE(typedOnly.HasText(Finder()));
  ASSERT_TRUE(typedOnly.GetContentText(true, kNoArea, false, narrow, true));
  EXPECT_EQ(narrow, "Only typed");
}

// Runs a match touches are written again from their decoded text: the run of "find the
// flower office", whose fi and fl are single ligature glyphs, gets one character per
// letter, reads the same, and keeps that in the saved file; other runs stay as they were.
TEST_F(PageTextTest, RewritingTheRunsAMatchTouches) {
  Open(WordsPdf());
  Page(3);
  const auto runChars = [](CAcrobatPage& p) {
    std::vector<ASInt32> counts;
    EXPECT_TRUE(p.BuildTextRunList(false));
    for (const CPageElementItem& item : p.TextRunItems)
      counts.push_back(PDETextRunGetNumChars(item.element, item.runIndex));
    return counts;
  };
  CString before;
  ASSERT_TRUE(page.GetContentText(false, kNoArea, false, before));
  const std::vector<ASInt32> old = runChars(page);
  ASSERT_FALSE(old.empty());
  EXPECT_EQ(old.back(), 19);  // fi, "nd the ", fl, "ower of", fi, "ce"

  EXPECT_FALSE(page.RewriteRunsMatching("zebra"));
  EXPECT_EQ(runChars(page), old);
  EXPECT_FALSE(page.RewriteRunsMatching("flower"));
  EXPECT_FALSE(page.ContentAcquired);
  std::vector<ASInt32> rewritten = old;
  rewritten.back() = 22;
  EXPECT_EQ(runChars(page), rewritten);
  CString after;
  ASSERT_TRUE(page.GetContentText(false, kNoArea, false, after));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(page.RewriteRunsMatching("(unclosed"));

  const std::string saved = (std::filesystem::temp_directory_path() /
                             ("qs-rewrite-runs-" + std::to_string(::getpid()) + ".pdf"))
                                .string();
  page.Close();
  ASSERT_TRUE(doc.SaveAs(CString(saved)));
  CAcrobatDoc reopened{false};
  ASSERT_TRUE(reopened.Open(CString(saved)));
  CAcrobatPage again;
  ASSERT_TRUE(reopened.AcquirePage(again, 3));
  // The rewritten run keeps its one character per letter; the runs before it, which
  // continue one another on their line in one state, come back as one.
  const std::vector<ASInt32> written = runChars(again);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 22);
  EXPECT_EQ(std::accumulate(written.begin(), written.end(), 0),
            std::accumulate(rewritten.begin(), rewritten.end(), 0));
  CString text;
  ASSERT_TRUE(again.GetContentText(false, kNoArea, false, text));
  EXPECT_EQ(text, before);
  again.Close();
  reopened.Close();
  std::filesystem::remove(saved);
}

TEST_F(PageTextTest, WordTextAndTheCharacterAtAnOffset) {
  Open(WordsPdf());
  PDWord* words = nullptr;
  ASSERT_EQ(PDWordFinderAcquireWordList(Finder(), 3, &words), 6);
  CStringW text;
  GetWordTextW(words[2], 0, text);
  EXPECT_EQ(qs::platform::Utf16ToUtf8(text), "find");
  // "fi" is one glyph: offsets 0 and 1 both give its quad, offset 2 the "n".
  ASFixedQuad fi{}, i{}, n{}, none{};
  ASSERT_TRUE(GetWordCharQuadAtOffset(words[2], 0, fi));
  ASSERT_TRUE(GetWordCharQuadAtOffset(words[2], 1, i));
  ASSERT_TRUE(GetWordCharQuadAtOffset(words[2], 2, n));
  EXPECT_EQ(fi.bl.h, i.bl.h);
  EXPECT_EQ(fi.br.h, i.br.h);
  EXPECT_EQ(n.bl.h, fi.br.h);
  EXPECT_FALSE(GetWordCharQuadAtOffset(words[2], 4, none));
  PDWordFinderReleaseWordList(Finder(), 3);
}

// has text, content without images, image only, for text, image-only, path-only, empty
// and path-and-image pages.
TEST_F(PageTextTest, ContentQuestionsOnEachKindOfPage) {
  Open(PageTextPdf());
  struct Case {
    int page;
    bool hasText, withoutImages, imageOnlyAt2, imageOnlyAt1;
  };
  const Case cases[] = {
      {0, true, true, false, false},    // text
      {1, false, false, true, false},   // one image: its stream is 1.1 times its data
      {2, false, true, false, false},   // a path
      {3, false, false, true, true},    // empty
      {4, false, false, false, false},  // a path and an image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page + 1));
    CAcrobatPage p;
    ASSERT_TRUE(doc.AcquirePage(p, c.page));
    EXPECT_EQ(p.HasText(Finder()), c.hasText);
    ASFixedRect box{1, 2, 3, 4};
    EXPECT_EQ(p.HasContentWithoutImages(box), c.withoutImages);
    EXPECT_FALSE(FixedRectIsDefined(box));
    EXPECT_EQ(p.IsImageOnlyPage(2.0), c.imageOnlyAt2);
    EXPECT_EQ(p.IsImageOnlyPage(1.0), c.imageOnlyAt1);
    EXPECT_FALSE(p.ContentAcquired);
  }
  CAcrobatPage empty;
  EXPECT_FALSE(empty.HasText(Finder()));
  ASFixedRect box{};
  EXPECT_FALSE(empty.HasContentWithoutImages(box));
  EXPECT_FALSE(empty.HasText(nullptr));
}

TEST_F(PageTextTest, DocumentStatisticsCountThePagesAsked) {
  Open(PageTextPdf());
  CPageContentStats stats;
  ASSERT_TRUE(doc.GetPageContentStats(100, stats));
  EXPECT_EQ(stats.PagesExamined, 6);
  EXPECT_EQ(stats.PagesWithText, 2);
  EXPECT_EQ(stats.PagesWithoutImages, 3);  // text, path, turned text
  ASSERT_TRUE(doc.GetPageContentStats(0, stats));
  EXPECT_EQ(stats.PagesExamined, 0);
  EXPECT_EQ(stats.PagesWithText, 0);
  CAcrobatDoc none{false};
  EXPECT_FALSE(none.GetPageContentStats(5, stats));
}

TEST_F(PageTextTest, PageMembersForwardToTheWalks) {
  CAcrobatPage empty;
  EXPECT_FALSE(empty.EnumTaggedContainers(ASAtomFromString("Span"), nullptr, nullptr));
  EXPECT_EQ(empty.GetElementCount(), -1);
  Open(PageTextPdf());
  Page(4);
  int images = 0;
  ASSERT_TRUE(page.EnumElements(
      [](CElementLocation&, PDEElement, int type, void* c) {
        if (type == kPDEImage) ++*static_cast<int*>(c);
        return true;
      },
      &images));
  EXPECT_EQ(images, 1);
  EXPECT_TRUE(page.EnumTaggedContainers(ASAtomFromString("Span"), nullptr, nullptr));
  EXPECT_EQ(page.GetElementCount(), 2);
  ASSERT_TRUE(page.RemoveAllElements());
  EXPECT_EQ(page.GetElementCount(), 0);
}

}  // namespace page_text_test
