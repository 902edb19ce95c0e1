// Paper sizes: the table's rows by identifier and row, rectangles in fixed point, and the
// names given to page rectangles, in both orientations and at the exact inch sizes.
#include <gtest/gtest.h>

#include <bookmarks/PaperSizes.h>

namespace paper_sizes_test {

constexpr ASFixed Fixed(double points) { return static_cast<ASFixed>(points * 65536.0); }

TEST(PaperSizes, RowsByIdentifierAndRow) {
  EXPECT_EQ(GetPaperSizeCount(), 22);
  const struct {
    ASInt32 id;
    int row;
    ASInt32 width, height;
  } rows[] = {{0, 0, 2384, 3370},   {4, 4, 595, 842},   {10, 5, 420, 595}, {14, 9, 1584, 1224},
              {16, 11, 3168, 2448}, {17, 12, 864, 648}, {6, 17, 612, 792}, {5, 18, 612, 1008},
              {9, 21, 0, 0},        {22, -1, 0, 0},     {-1, -1, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(GetPaperSizeIndex(r.id), r.row);
    EXPECT_EQ(GetPaperWidth(r.id), r.width);
    EXPECT_EQ(GetPaperHeight(r.id), r.height);
    ASFixedRect rect{1, 1, 1, 1};
    EXPECT_EQ(GetPaperSizeRect(r.id, rect), r.row >= 0);
    if (r.row >= 0) {
      EXPECT_EQ(rect.left, 0);
      EXPECT_EQ(rect.bottom, 0);
      EXPECT_EQ(rect.right, Fixed(r.width));
      EXPECT_EQ(rect.top, Fixed(r.height));
    }
  }
  ASInt32 id = -5, width = 0, height = 0;
  CString name;
  ASSERT_TRUE(GetPaperSizeRow(20, id, width, height, name));
  EXPECT_EQ(id, 8);
  EXPECT_EQ(name, "Ledger (11 x 17 in)");
  EXPECT_TRUE(GetPaperSizeName(21, name));
  EXPECT_EQ(name, "Custom Size");
  EXPECT_FALSE(GetPaperSizeId(22, id));
  EXPECT_FALSE(GetPaperSizeName(-1, name));
  ASFixedRect rect{};
  EXPECT_FALSE(GetPaperSizeRectByIndex(22, rect));
}

// Names of page rectangles; the inch sizes match exactly and either way round.
TEST(PaperSizes, DescribesPagesByTheNearestSize) {
  const struct {
    double width, height;
    ASInt32 tolerance;
    const char* name;
  } cases[] = {
      {595, 842, 0, "A4 (210 x 297 mm)"},
      {842, 595, 0, "A4 (210 x 297 mm) Landscape"},
      {612, 792, 5, "Letter (8.5 x 11 in)"},
      {611.6, 792.3, 0, "Letter (8.5 x 11 in)"},  // sides rounded to whole points
      {600, 800, 5, "Custom Size (8.3 x 11.1 in)"},
      {600, 800, 20, "Letter (8.5 x 11 in)"},
      {1224, 1584, 0, "ANSI C (17 x 22 in)"},
      {1584, 1224, 0, "ANSI C (17 x 22 in) Landscape"},
      {648, 864, 0, "Arch A (12 x 9 in)"},
      {2448, 3168, 0, "ANSI E (34 x 44 in)"},
      {792, 1224, 0, "Ledger (11 x 17 in)"},
      {5000, 5000, 10, "Custom Size (69.4 x 69.4 in)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CString name;
    // Top above bottom, as pages have it; the rectangle need not start at 0.
    ASSERT_TRUE(DescribePaperSize(
        ASFixedRect{Fixed(10), Fixed(20 + c.height), Fixed(10 + c.width), Fixed(20)}, c.tolerance,
        name));
    EXPECT_EQ(name, c.name);
  }
  // The first row wins a tie; nothing within the tolerance gives Custom Size.
  EXPECT_EQ(ClosestPaperSize(612, 792, 0), 6);
  EXPECT_EQ(ClosestPaperSize(0, 0, 0), 9);
  EXPECT_EQ(ClosestPaperSize(100, 100, 5), 9);
}

TEST(PaperSizes, Records) {
  const CPaperSize none;
  EXPECT_EQ(none.Id, 9);
  EXPECT_FALSE(none.IsSet);
  const CPaperSize legal(5);
  EXPECT_EQ(legal.Width, 612);
  EXPECT_EQ(legal.Height, 1008);
  EXPECT_TRUE(legal.IsSet);
  const CPaperSize custom(100, 200, 7);
  EXPECT_EQ(custom.Id, 9);
  EXPECT_EQ(custom.Height, 200);
  EXPECT_EQ(custom.Extra, 7);
  EXPECT_TRUE(custom.IsSet);
}

}  // namespace paper_sizes_test
