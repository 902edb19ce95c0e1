// Undo and redo of a document's annotations: each recorded step goes back and forth whole
// (an added mark, a moved one, one removed, several added at once), changes made after a
// step belong to it, and a save after an undo writes the annotations as undone.
#include <gtest/gtest.h>

#include <string>

#include "render/PageRender.h"
#include "view/AnnotHistory.h"

#include "PdfTestSupport.h"

namespace annot_history_test {

using namespace qs::test::pdf;
using qs::host::render::PageRender;
using qs::host::view::AnnotHistory;

ASFixedRect Box(int left, int bottom) {
  return ASFixedRect{Int16ToFixed(left), Int16ToFixed(bottom + 20), Int16ToFixed(left + 50),
                     Int16ToFixed(bottom)};
}

// The annotations of the document's first two pages as "subtype left/..." words.
std::string Marks(PDDoc doc) {
  std::string out;
  for (ASInt32 p = 0; p < 2; ++p) {
    Page page(doc, p);
    out += "|";
    for (ASInt32 i = 0; i < impl::PDPageGetNumAnnots(page); ++i) {
      const PDAnnot annot = impl::PDPageGetAnnot(page, i);
      ASFixedRect rect{};
      impl::PDAnnotGetRect(annot, &rect);
      out += std::string(impl::ASAtomGetString(impl::PDAnnotGetSubtype(annot))) + " " +
             std::to_string(rect.left >> 16) + " ";
    }
  }
  return out;
}

PDAnnot AddMark(PDDoc doc, ASInt32 pageNum, int left) {
  Page page(doc, pageNum);
  const ASFixedRect box = Box(left, 100);
  const PDAnnot square = impl::PDPageCreateAnnot(page, Atom("Square"), &box);
  impl::PDPageAddAnnot(page, PDAnnotAddLast, square);
  const PDColorValueRec red{PDDeviceRGB, {fixedOne, 0, 0, 0}};
  impl::PDAnnotSetColor(square, &red);
  return square;
}

TEST(AnnotHistory, StepsGoBackAndForthWhole) {
  Doc doc(Fixture("pages.pdf"));
  AnnotHistory history(doc);
  EXPECT_FALSE(history.Record());
  EXPECT_FALSE(history.Undo());

  const PDAnnot first = AddMark(doc, 0, 100);
  ASSERT_TRUE(history.Record());
  const ASFixedRect moved = Box(300, 100);
  impl::PDAnnotSetRect(first, &moved);
  ASSERT_TRUE(history.Record());
  // One step of many marks on two pages, as a mark-up pass makes them.
  AddMark(doc, 0, 10);
  AddMark(doc, 1, 20);
  AddMark(doc, 1, 30);
  ASSERT_TRUE(history.Record());
  {
    Page page(doc, 0);
    impl::PDPageRemoveAnnot(page, 0);
  }
  ASSERT_TRUE(history.Record());
  const std::string states[] = {"||", "|Square 100 |", "|Square 300 |",
                                "|Square 300 Square 10 |Square 20 Square 30 ",
                                "|Square 10 |Square 20 Square 30 "};
  ASSERT_EQ(Marks(doc), states[4]);
  for (int i = 3; i >= 0; --i) {
    ASSERT_TRUE(history.Undo()) << i;
    EXPECT_EQ(Marks(doc), states[i]);
  }
  EXPECT_FALSE(history.Undo());
  EXPECT_TRUE(history.CanRedo());
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(history.Redo()) << i;
    EXPECT_EQ(Marks(doc), states[i]);
  }
  EXPECT_FALSE(history.Redo());

  // A change after a step belongs to it: one undo takes back both.
  history.Undo();
  AddMark(doc, 1, 40);
  EXPECT_TRUE(history.Absorb());
  EXPECT_FALSE(history.CanRedo() && history.Redo());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Marks(doc), states[2]);
}

TEST(AnnotHistory, ASaveAfterAnUndoWritesTheAnnotationsAsUndone) {
  TempFolder temp;
  const std::string out = temp / "undone.pdf";
  {
    Doc doc(Fixture("pages.pdf"));
    AnnotHistory history(doc);
    AddMark(doc, 0, 100);
    history.Record();
    AddMark(doc, 0, 200);
    AddMark(doc, 1, 300);
    history.Record();
    ASSERT_TRUE(history.Undo());
    SaveDoc(doc, out);
  }
  Doc saved(out);
  EXPECT_EQ(Marks(saved), "|Square 100 |");
}

// The page view draws a page's marks from their appearances (PageRender::AppearancesPdf).
// A mark recorded before it was first shown, or whose colour changed since, is shown after
// an undo or a redo as its entries are then: drawn, and in the colour of that step.
TEST(AnnotHistory, UndoneAndRedoneMarksAreShownAsTheyAreThen) {
  Doc doc(Fixture("pages.pdf"));
  AnnotHistory history(doc);
  const PDAnnot mark = AddMark(doc, 0, 100);  // red
  ASSERT_TRUE(history.Record());
  Page page(doc, 0);
  const std::string red = "1 0 0 RG", blue = "0 0 1 RG";
  const auto shown = [&] { return PageRender::AppearancesPdf(page); };
  ASSERT_NE(shown().find(red), std::string::npos);
  const PDColorValueRec blueValue{PDDeviceRGB, {0, 0, fixedOne, 0}};
  impl::PDAnnotSetColor(mark, &blueValue);
  ASSERT_TRUE(history.Record());
  ASSERT_NE(shown().find(blue), std::string::npos);

  struct Step {
    bool redo;
    const char* colour;  // nullptr: nothing shown
  };
  for (const Step step : {Step{false, "1 0 0 RG"}, Step{false, nullptr}, Step{true, "1 0 0 RG"},
                          Step{true, "0 0 1 RG"}, Step{false, "1 0 0 RG"}}) {
    ASSERT_TRUE(step.redo ? history.Redo() : history.Undo());
    const std::string drawn = shown();
    if (step.colour == nullptr) {
      EXPECT_EQ(drawn, "");
      continue;
    }
    EXPECT_NE(drawn.find(step.colour), std::string::npos) << step.redo << " " << step.colour;
    EXPECT_EQ(drawn.find(step.colour == red ? blue : red), std::string::npos)
        << step.redo << " " << step.colour;
  }
}

}  // namespace annot_history_test
