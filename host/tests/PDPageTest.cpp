// Pages: boxes with their inheritance, rotation, the default matrix, duration and
// transition, read as qpdf reads the file and written so that they read back.
#include "QpdfJsonPages.h"

namespace p_d_page_test {

using namespace qs::test::pdf;

// Takes the sides in the order a PDF box lists them, but ASFixedRect stores left, top, right,
// bottom. Rect(10, 20, 600, 780) is therefore stored as 10, 780, 600, 20.
ASFixedRect Rect(double left, double bottom, double right, double top) {
  return ASFixedRect{impl::ASFloatToFixed(left), impl::ASFloatToFixed(top),
                     impl::ASFloatToFixed(right), impl::ASFloatToFixed(bottom)};
}

// Compares side by side, so a failure names the side that differs, and exactly: fractions used
// here, such as 595.5 and 585.25, fit the 16 fraction bits without rounding.
void ExpectRect(const ASFixedRect& actual, const ASFixedRect& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.bottom, expected.bottom);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.top, expected.top);
}

TEST(PDPages, BoxesAndRotationFollowThePageTree) {
  Doc doc(Fixture("pages.pdf"));
  const struct {
    ASFixedRect media, crop;
    ASInt32 rotate;
  } expected[] = {
      {Rect(0, 0, 612, 792), Rect(0, 0, 612, 792), 90},     // all inherited from the root
      {Rect(0, 0, 595.5, 842), Rect(0, 0, 595.5, 842), 0},  // its own
      {Rect(0, 0, 612, 792), Rect(10, 20, 600, 780), 270},  // crop and -90 from the inner node
      {Rect(0, 0, 612, 792), Rect(10, 20, 600, 780), 90},   // reversed corners, 450 degrees
  };
  for (ASInt32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Page page(doc, i);
    ASFixedRect media{}, crop{};
    // The result is true for an inherited box as well; page 0 has none of its own.
    EXPECT_TRUE(impl::PDPageGetMediaBox(page, &media));
    impl::PDPageGetCropBox(page, &crop);
    ExpectRect(media, expected[i].media);
    ExpectRect(crop, expected[i].crop);
    // Rotation is brought into the range 0 to 270: -90 reads as 270, and 450 as 90.
    EXPECT_EQ(impl::PDPageGetRotate(page), expected[i].rotate);
  }
  ExpectPagesAgree(doc, QpdfJsonPages(Fixture("pages.pdf")));
  Doc packed(Fixture("object-streams.pdf"));
  ExpectPagesAgree(packed, QpdfJsonPages(Fixture("object-streams.pdf")));
}

TEST(PDPages, ArtBleedAndTrimBoxesDefaultToTheCropBox) {
  Doc doc(Fixture("pages.pdf"));
  // Page 1 sets all three boxes itself, page 2 sets none of them.
  Page own(doc, 1), none(doc, 2);
  const struct {
    const char* name;
    ASFixedRect box;
  } boxes[] = {{"ArtBox", Rect(50, 60, 545, 782)},
               {"BleedBox", Rect(5, 5, 590, 837)},
               {"TrimBox", Rect(10, 10, 585.25, 832)}};
  for (const auto& b : boxes) {
    ASFixedRect box{};
    EXPECT_TRUE(impl::PDPageGetBox(own, Atom(b.name), &box)) << b.name;
    ExpectRect(box, b.box);
    // False means that the page lacks the box, yet the output is still filled, with the crop box.
    // Since the variable still held page 1's box, the next check proves it was overwritten.
    EXPECT_FALSE(impl::PDPageGetBox(none, Atom(b.name), &box)) << b.name;
    ExpectRect(box, Rect(10, 20, 600, 780));
  }
  ASFixedRect box{};
  // /Rotate is a real page key but not a box, so asking for it as one raises.
  EXPECT_EQ(ErrorOf([&] { impl::PDPageGetBox(own, Atom("Rotate"), &box); }), kASErrBadParameter);
}

TEST(PDPages, DefaultMatrixMapsTheCropBoxOntoTheShownPage) {
  Doc doc(Fixture("pages.pdf"));
  for (ASInt32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Page page(doc, i);
    ASFixedRect crop{};
    impl::PDPageGetCropBox(page, &crop);
    ASFixedMatrix m{};
    impl::PDPageGetDefaultMatrix(page, &m);
    ASFixedRect shown{};
    impl::ASFixedMatrixTransformRect(&shown, &m, &crop);
    // A quarter turn swaps the sides: page 2 has a crop box of 590 by 760 and is turned by 270, so
    // it shows as 760 by 590.
    const bool turned = impl::PDPageGetRotate(page) % 180 != 0;
    const ASFixed width = crop.right - crop.left, height = crop.top - crop.bottom;
    // Turning can swap a rectangle's sides, so the checks use the lower and higher of each pair.
    // The lower corner must land on 0, 0 even where the crop box starts at 10, 20.
    EXPECT_EQ(std::min(shown.left, shown.right), 0);
    EXPECT_EQ(std::min(shown.bottom, shown.top), 0);
    EXPECT_EQ(std::max(shown.left, shown.right), turned ? height : width);
    EXPECT_EQ(std::max(shown.bottom, shown.top), turned ? width : height);
    // The crop box's top left corner, as the page is shown, is the top left of the result.
    const ASInt32 rotate = impl::PDPageGetRotate(page);
    // Pages turn clockwise, so the corner that ends up top left depends on the rotation. At 90 it
    // is the bottom left one: on page 0, the point 0, 0 maps to 0, 612.
    const ASFixedPoint topLeft = rotate == 0     ? ASFixedPoint{crop.left, crop.top}
                                 : rotate == 90  ? ASFixedPoint{crop.left, crop.bottom}
                                 : rotate == 180 ? ASFixedPoint{crop.right, crop.bottom}
                                                 : ASFixedPoint{crop.right, crop.top};
    ASFixedPoint mapped{};
    impl::ASFixedMatrixTransform(&mapped, &m, &topLeft);
    EXPECT_EQ(mapped.h, 0);
    EXPECT_EQ(mapped.v, turned ? width : height);
  }
}

TEST(PDPages, DurationAndTransition) {
  Doc doc(Fixture("pages.pdf"));
  Page timed(doc, 0), plain(doc, 1);
  EXPECT_EQ(impl::PDPageGetDuration(timed), Int16ToFixed(5));
  // A page without a duration reports -1.0 in fixed point, which no real duration can equal.
  EXPECT_EQ(impl::PDPageGetDuration(plain), -fixedOne);
  const PDTrans trans = impl::PDPageGetTransition(timed);
  EXPECT_TRUE(impl::PDTransIsValid(trans));
  EXPECT_TRUE(impl::PDTransEqual(impl::PDPageGetTransition(plain), impl::PDTransNull()));
  EXPECT_FALSE(impl::PDTransIsValid(impl::PDTransNull()));

  // A transition of another document is copied into the page's document.
  Doc other(Fixture("object-streams.pdf"));
  Page target(other, 1);
  impl::PDPageSetTransition(target, trans);
  const PDTrans copied = impl::PDPageGetTransition(target);
  EXPECT_TRUE(impl::PDTransIsValid(copied));
  CosObj style = impl::CosDictGet(impl::PDTransGetCosObj(copied), Atom("S"));
  EXPECT_STREQ(impl::ASAtomGetString(impl::CosNameValue(style)), "Dissolve");
  // The style inside the copied dictionary must belong to the target's document too; an object
  // left in the source document would fail here.
  EXPECT_EQ(impl::CosObjGetDoc(style), other.Cos());
  impl::PDPageSetDuration(target, 0x28000);  // 2.5 seconds
  EXPECT_EQ(impl::PDPageGetDuration(target), 0x28000);
  // This is the raw value -1, a tiny negative fraction and not -1.0. It still reads back as
  // -fixedOne, the answer for no duration.
  impl::PDPageSetDuration(target, -1);
  impl::PDPageSetTransition(target, impl::PDTransNull());
  EXPECT_EQ(impl::PDPageGetDuration(target), -fixedOne);
  EXPECT_FALSE(impl::PDTransIsValid(impl::PDPageGetTransition(target)));
}

TEST(PDPages, ChangedBoxesAndRotationSurviveASave) {
  TempFolder temp;
  {
    Doc doc(Fixture("pages.pdf"));
    Page page(doc, 2);
    impl::PDPageSetMediaBox(page, Rect(0, 0, 500, 700));
    impl::PDPageSetCropBox(page, Rect(480, 680, 20, 20));  // written with its corners in order
    impl::PDPageSetBox(page, Atom("TrimBox"), Rect(30, 30, 470, 670));
    impl::PDPageSetRotate(page, -180);
    // Only multiples of 90 are accepted. The refused call changes nothing: the saved page still
    // reads 180 below.
    EXPECT_EQ(ErrorOf([&] { impl::PDPageSetRotate(page, 45); }), kASErrBadParameter);
    SaveDoc(doc, temp / "boxes.pdf");
  }
  EXPECT_TRUE(PassesQpdfCheck(temp / "boxes.pdf"));
  Doc doc(temp / "boxes.pdf");
  ExpectPagesAgree(doc, QpdfJsonPages(temp / "boxes.pdf"));
  Page page(doc, 2);
  ASFixedRect box{};
  impl::PDPageGetMediaBox(page, &box);
  ExpectRect(box, Rect(0, 0, 500, 700));
  impl::PDPageGetCropBox(page, &box);
  ExpectRect(box, Rect(20, 20, 480, 680));
  EXPECT_TRUE(impl::PDPageGetBox(page, Atom("TrimBox"), &box));
  ExpectRect(box, Rect(30, 30, 470, 670));
  EXPECT_EQ(impl::PDPageGetRotate(page), 180);
  // The other pages of the inner node keep what they inherit.
  Page sibling(doc, 3);
  // Pages 2 and 3 inherit the same crop box, so a setter that wrote to the shared node instead of
  // the page would show up here.
  impl::PDPageGetCropBox(sibling, &box);
  ExpectRect(box, Rect(10, 20, 600, 780));
}

}  // namespace p_d_page_test
