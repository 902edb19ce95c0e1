// Device contexts and bitmaps: the bit layouts code reads, the depth of compatible bitmaps,
// clipping, pixel reads and text.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <platform/Gdi.h>

namespace gdi_test {

struct MemoryDC {
  HDC dc = CreateCompatibleDC(nullptr);
  ~MemoryDC() { DeleteDC(dc); }
};

// A fresh memory context holds a 1 × 1 monochrome bitmap, so a bitmap compatible with it
// is one bit deep (rows padded to 16 bits, 1 white): grey and colour become black or white.
// A bitmap compatible with the screen has 32 bits.
TEST(Gdi, CompatibleBitmapsTakeTheDepthOfTheirContext) {
  MemoryDC m;
  HBITMAP mono = CreateCompatibleBitmap(m.dc, 20, 3);
  BITMAP bm{};
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 4);
  HGDIOBJ old = SelectObject(m.dc, mono);
  ASSERT_NE(old, nullptr);
  RECT all{0, 0, 20, 3};
  FillRect(m.dc, &all, GetStockObject(WHITE_BRUSH));
  HBRUSH grey = CreateSolidBrush(RGB(100, 100, 100));
  RECT left{0, 0, 4, 3};
  FillRect(m.dc, &left, grey);
  std::vector<unsigned char> bits(12);
  EXPECT_EQ(GetBitmapBits(mono, 12, bits.data()), 12);
  EXPECT_EQ(std::vector<unsigned char>(bits.begin(), bits.begin() + 4),
            std::vector<unsigned char>({0x0F, 0xFF, 0xF0, 0x00}));
  EXPECT_FALSE(DeleteObject(mono));  // still selected
  SelectObject(m.dc, old);
  EXPECT_TRUE(DeleteObject(mono));
  EXPECT_TRUE(DeleteObject(grey));

  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 5, 5);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 20);
  ReleaseDC(nullptr, screen);
  DeleteObject(colour);
}

// A top-down 24-bit section: B G R bytes, rows padded to 4 bytes; what the caller writes
// into the bits is there when drawing goes on, and drawing shows in the bits.
TEST(Gdi, TwentyFourBitSectionsKeepTheirLayout) {
  MemoryDC m;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* raw = nullptr;
  HBITMAP section = CreateDIBSection(m.dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  ASSERT_NE(section, nullptr);
  auto* bits = static_cast<unsigned char*>(raw);
  HGDIOBJ old = SelectObject(m.dc, section);
  RECT all{0, 0, 3, 2};
  HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
  FillRect(m.dc, &all, red);
  EXPECT_EQ(std::vector<unsigned char>(bits, bits + 12),
            std::vector<unsigned char>({20, 10, 200, 20, 10, 200, 20, 10, 200, 0, 0, 0}));
  bits[12] = 1, bits[13] = 2, bits[14] = 3;  // row 1, column 0
  EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(3, 2, 1));
  RECT one{2, 1, 3, 2};
  FillRect(m.dc, &one, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(bits[12], 1);  // kept through the drawing
  EXPECT_EQ(std::vector<unsigned char>(bits + 18, bits + 21), std::vector<unsigned char>(3, 0));
  SelectObject(m.dc, old);
  DeleteObject(section);
  DeleteObject(red);
}

TEST(Gdi, ClipRectanglesLimitDrawingAndReads) {
  MemoryDC m;
  HBITMAP b = CreateBitmap(10, 10, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(m.dc, b);
  RECT all{0, 0, 10, 10};
  FillRect(m.dc, &all, GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 20, 5), SIMPLEREGION);
  RECT box{};
  GetClipBox(m.dc, &box);
  EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}),
            std::vector<LONG>({2, 2, 10, 5}));
  FillRect(m.dc, &all, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), CLR_INVALID);  // outside the clip
  SelectClipRgn(m.dc, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 2, 5), RGB(255, 255, 255));
  SelectObject(m.dc, old);
  DeleteObject(b);
}

// Text: the extent DT_CALCRECT gives holds the drawn pixels, in the text colour; a bold
// face draws more of them than a regular one.
TEST(Gdi, TextDrawsInsideItsMeasuredRectangle) {
  MemoryDC m;
  HBITMAP b = CreateBitmap(200, 60, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(m.dc, b);
  auto darkPixels = [&](int weight, RECT& rect) {
    RECT all{0, 0, 200, 60};
    FillRect(m.dc, &all, GetStockObject(WHITE_BRUSH));
    HFONT font = CreateFontA(-24, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
    HGDIOBJ oldFont = SelectObject(m.dc, font);
    SetTextColor(m.dc, RGB(0, 0, 255));
    rect = RECT{10, 10, 0, 0};
    EXPECT_GT(DrawTextA(m.dc, "Wxy", -1, &rect, DT_CALCRECT), 20);
    TextOutA(m.dc, 10, 10, "Wxy", 3);
    int dark = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) {
        const COLORREF c = GetPixel(m.dc, x, y);
        if (c == RGB(255, 255, 255)) continue;
        ++dark;
        if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) ++outside;
      }
    EXPECT_EQ(GetPixel(m.dc, rect.left + 1, rect.top + 12) != CLR_INVALID, true);
    EXPECT_EQ(outside, 0);
    SelectObject(m.dc, oldFont);
    DeleteObject(font);
    return dark;
  };
  RECT regular{}, bold{};
  const int light = darkPixels(FW_NORMAL, regular);
  const int heavy = darkPixels(FW_BOLD, bold);
  EXPECT_GT(light, 50);
  EXPECT_GT(heavy, light);
  EXPECT_GT(regular.right - regular.left, 30);
  SelectObject(m.dc, old);
  DeleteObject(b);
}

}  // namespace gdi_test
