// Text selections: the words whose middles lie in a rectangle (their boxes where pdftotext
// puts them), enumeration of their quadrilaterals, and a view document holding one as its
// "Text" selection until it is replaced, destroyed or the view closes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PdfTestSupport.h"
#include "runtime/HostImpl.h"

namespace text_selection_test {

using namespace qs::test::pdf;

// Page 1 of words/words.pdf (A4, 841.89 high): two columns of Helvetica 11, the left at
// x 72, lines from the baseline 760 down by 15. pdftotext -bbox puts its first line
// ("the quick brown fox jumps") at x 72 .. 199.16, y 73.99 .. 84.17 from the top.
constexpr double kPageHeight = 841.89;

ASFixedRect Rect(double left, double top, double right, double bottom) {
  const auto f = [](double v) { return static_cast<ASFixed>(std::lround(v * 65536.0)); };
  return ASFixedRect{f(left), f(top), f(right), f(bottom)};
}

double Points(ASFixed v) { return v / 65536.0; }

std::vector<ASFixedQuad> QuadsOf(PDTextSelect selection) {
  std::vector<ASFixedQuad> quads;
  impl::PDTextSelectEnumQuads(
      selection,
      [](void* obj, ASInt32 page, ASFixedQuad* q) -> ASBool {
        EXPECT_EQ(page, 0);
        static_cast<std::vector<ASFixedQuad>*>(obj)->push_back(*q);
        return true;
      },
      &quads);
  return quads;
}

class TextSelectionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (view != nullptr) impl::AVDocClose(view, true);
  }
  Doc doc{Fixture("words/words.pdf")};
  AVDoc view = nullptr;
};

TEST_F(TextSelectionTest, WordsWhoseMiddlesLieInTheRectangle) {
  const struct {
    const char* name;
    ASFixedRect rect;
    size_t words;
  } cases[] = {
      {"the first line of the left column", Rect(60, 775, 250, 755), 5},
      {"corners in either order", Rect(250, 755, 60, 775), 5},
      {"two lines", Rect(60, 775, 250, 740), 10},
      {"half of \"quick\" is not enough", Rect(60, 775, 100, 755), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PDTextSelect selection = impl::PDDocCreateTextSelectFromRect(doc, 0, &c.rect);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(impl::PDTextSelectGetPage(selection), 0);
    EXPECT_EQ(QuadsOf(selection).size(), c.words);
    impl::PDTextSelectDestroy(selection);
  }

  const ASFixedRect line = Rect(60, 775, 250, 755);
  PDTextSelect selection = impl::PDDocCreateTextSelectFromRect(doc, 0, &line);
  ASFixedRect bounds{};
  impl::PDTextSelectGetBoundingRect(selection, &bounds);
  EXPECT_NEAR(Points(bounds.left), 72.0, 1.0);
  EXPECT_NEAR(Points(bounds.right), 199.16, 1.0);
  EXPECT_NEAR(kPageHeight - Points(bounds.top), 73.99, 1.5);
  EXPECT_NEAR(kPageHeight - Points(bounds.bottom), 84.17, 1.5);
  // Left to right along the line; a false answer stops the enumeration.
  const auto quads = QuadsOf(selection);
  for (size_t i = 1; i < quads.size(); ++i) EXPECT_LT(quads[i - 1].tr.h, quads[i].tl.h);
  int calls = 0;
  impl::PDTextSelectEnumQuads(
      selection,
      [](void* obj, ASInt32, ASFixedQuad*) -> ASBool { return ++*static_cast<int*>(obj) > 1; },
      &calls);
  EXPECT_EQ(calls, 1);
  impl::PDTextSelectDestroy(selection);

  // No words, no selection; a page past the end and missing arguments are refused.
  const ASFixedRect margin = Rect(0, 20, 40, 0);
  EXPECT_EQ(impl::PDDocCreateTextSelectFromRect(doc, 0, &margin), nullptr);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocCreateTextSelectFromRect(doc, 99, &line); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDDocCreateTextSelectFromRect(doc, 0, nullptr); }),
            kASErrBadParameter);
  EXPECT_EQ(ErrorOf([&] { impl::PDTextSelectGetPage(selection); }), kASErrBadParameter);
}

TEST_F(TextSelectionTest, AViewDocumentHoldsATextSelectionUntilItIsGone) {
  view = impl::AVDocOpenFromPDDoc(doc, nullptr);
  const ASFixedRect line = Rect(60, 775, 250, 755);
  const ASAtom text = impl::ASAtomFromString("Text");

  // Replaced by a graphics selection: destroyed.
  PDTextSelect first = impl::PDDocCreateTextSelectFromRect(doc, 0, &line);
  EXPECT_TRUE(impl::AVDocSetSelection(view, text, first, true));
  EXPECT_EQ(impl::AVDocGetSelectionType(view), text);
  EXPECT_EQ(impl::AVDocGetSelection(view), first);
  AVGrafSelect graf = impl::AVGrafSelectCreate(impl::AVDocGetPageView(view), &line);
  impl::AVDocSetSelection(view, impl::ASAtomFromString("Bitmap"), graf, false);
  EXPECT_EQ(ErrorOf([&] { impl::PDTextSelectGetPage(first); }), kASErrBadParameter);

  // Destroyed while held: the view has none.
  PDTextSelect second = impl::PDDocCreateTextSelectFromRect(doc, 0, &line);
  impl::AVDocSetSelection(view, text, second, false);
  impl::PDTextSelectDestroy(second);
  EXPECT_EQ(impl::AVDocGetSelection(view), nullptr);
  EXPECT_EQ(impl::AVDocGetSelectionType(view), ASAtomNull);

  // Another view document cannot take it; closing its own view destroys it.
  PDTextSelect third = impl::PDDocCreateTextSelectFromRect(doc, 0, &line);
  impl::AVDocSetSelection(view, text, third, false);
  AVDoc other = impl::AVDocOpenFromPDDoc(doc, nullptr);
  EXPECT_EQ(ErrorOf([&] { impl::AVDocSetSelection(other, text, third, false); }),
            kASErrBadParameter);
  impl::AVDocClose(other, true);
  impl::AVDocClose(view, true);
  view = nullptr;
  EXPECT_EQ(ErrorOf([&] { impl::PDTextSelectGetPage(third); }), kASErrBadParameter);
}

}  // namespace text_selection_test
