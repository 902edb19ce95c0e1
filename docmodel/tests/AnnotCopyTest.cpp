// Copies of annotations with an offset, the page's bounding box, and appearances drawn
// again at save after a change made directly to the annotation's dictionary.
#include <gtest/gtest.h>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>

#include "DocTestSupport.h"
#include "PageRender.h"

namespace annot_copy_test {

using qs::test::Fixed;

class AnnotCopyTest : public qs::test::PlugInTest {};

CosObj Numbers(CosDoc doc, std::initializer_list<double> values) {
  const CosObj array = CosNewArray(doc, false, static_cast<ASTArraySize>(values.size()));
  int i = 0;
  for (double v : values) CosArrayPut(array, i++, CosNewFixed(doc, false, Fixed(v)));
  return array;
}

// The highlight of page 8 (50 50 150 100, yellow) copied onto the blank page 1 moved by
// (100, 200); a second copy gets a new colour and quadrilaterals, and a third new
// quadrilaterals elsewhere, written straight into their dictionaries: the saved appearances
// follow the entries.
TEST_F(AnnotCopyTest, OffsetCopiesAndCosChangesRenderAsTheirEntriesSay) {
  qs::test::TempFolder temp;
  const std::string out = temp / "copies.pdf";
  {
    CAcrobatDoc doc(false);
    ASSERT_TRUE(doc.Open(CString(std::string(QS_DOCMODEL_TEST_DATA) + "/annots.pdf")));
    CAcrobatPage source, target;
    ASSERT_TRUE(doc.AcquirePage(source, 7));
    ASSERT_TRUE(doc.AcquirePage(target, 0));
    ASFixedRect box{};
    ASSERT_TRUE(source.GetBBox(box));
    EXPECT_EQ(box.left, Fixed(50));
    EXPECT_EQ(box.bottom, Fixed(50));
    EXPECT_EQ(box.right, Fixed(150));
    EXPECT_EQ(box.top, Fixed(190));

    const PDAnnot highlight = source.GetAnnot(0);
    ASSERT_TRUE(target.CopyAnnotWithOffset(highlight, Fixed(100), Fixed(200)));
    ASSERT_TRUE(target.CopyAnnotWithOffset(highlight, Fixed(100), Fixed(100)));
    ASSERT_TRUE(target.CopyAnnotWithOffset(highlight, Fixed(0), Fixed(0)));
    ASSERT_EQ(target.GetAnnotCount(), 3);
    ASFixedRect rect{};
    PDAnnotGetRect(target.GetAnnot(0), &rect);
    EXPECT_EQ(rect.left, Fixed(150));
    EXPECT_EQ(rect.top, Fixed(300));
    EXPECT_EQ(source.GetAnnotCount(), 1);

    const CosDoc cos = target.GetCosDoc();
    CosDictPut(PDAnnotGetCosObj(target.GetAnnot(1)), ASAtomFromString("C"),
               Numbers(cos, {0, 0, 1}));
    CosDictPut(PDAnnotGetCosObj(target.GetAnnot(1)), ASAtomFromString("QuadPoints"),
               Numbers(cos, {150, 200, 250, 200, 150, 150, 250, 150}));
    CosDictPut(PDAnnotGetCosObj(target.GetAnnot(2)), ASAtomFromString("QuadPoints"),
               Numbers(cos, {200, 380, 280, 380, 200, 360, 280, 360}));
    CosDictPut(PDAnnotGetCosObj(target.GetAnnot(2)), ASAtomFromString("Rect"),
               Numbers(cos, {200, 360, 280, 380}));
    source.Close();
    target.Close();
    ASSERT_TRUE(doc.SaveAs(CString(out)));
  }
  const qs::test::RenderedPage page = qs::test::RenderPage(out, 1);
  ASSERT_TRUE(page.Valid());
  // A copy takes rectangle, flags, colour and date, not "QuadPoints": a highlight copied
  // alone is not drawn by viewers that require them.
  EXPECT_TRUE(qs::test::PixelNear(page, 200, 175, 0, 0, 255));     // recoloured
  EXPECT_TRUE(qs::test::PixelNear(page, 240, 370, 255, 255, 0));   // moved quadrilateral
  EXPECT_TRUE(qs::test::PixelNear(page, 100, 75, 255, 255, 255));  // not where it was
}

}  // namespace annot_copy_test
