// Text of the device contexts in every script: what GetTextExtentPoint32A and DT_CALCRECT
// measure is where TextOutA draws, for Latin, accented, CJK, Arabic and Hebrew text alike;
// characters the context's face lacks are drawn from a face that has them (not as boxes);
// right-to-left text reads right to left. The tests see a fixed set of fonts
// (data/textfonts.conf.in).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/Gdi.h>

namespace gdi_text_test {

constexpr int kWidth = 400;
constexpr int kHeight = 60;

// A white bitmap in a memory context, with a font of `face` selected; text is drawn black.
class Canvas {
 public:
  explicit Canvas(const char* face, int height = -24) {
    bitmap_ = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    font_ = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, face);
    oldFont_ = SelectObject(dc_, font_);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkMode(dc_, TRANSPARENT);
  }
  ~Canvas() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }

  // Draws the text at (x, y) on a white canvas; the picture, one bool a pixel (inked).
  std::vector<bool> Draw(const std::string& text, int x = 10, int y = 10) {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc_, &all, GetStockObject(WHITE_BRUSH));
    TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    std::vector<bool> ink(kWidth * kHeight);
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column)
        ink[row * kWidth + column] = GetPixel(dc_, column, row) != RGB(255, 255, 255);
    return ink;
  }

 private:
  HDC dc_ = CreateCompatibleDC(nullptr);
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
};

struct Ink {
  int count = 0;
  RECT box{kWidth, kHeight, -1, -1};  // the inked pixels' bounds (right and bottom inclusive)
};

Ink InkOf(const std::vector<bool>& picture) {
  Ink ink;
  for (int row = 0; row < kHeight; ++row)
    for (int column = 0; column < kWidth; ++column) {
      if (!picture[row * kWidth + column]) continue;
      ++ink.count;
      ink.box.left = std::min<LONG>(ink.box.left, column);
      ink.box.top = std::min<LONG>(ink.box.top, row);
      ink.box.right = std::max<LONG>(ink.box.right, column);
      ink.box.bottom = std::max<LONG>(ink.box.bottom, row);
    }
  return ink;
}

TEST(GdiText, WhatIsMeasuredIsWhereTheTextIsDrawnInEveryScript) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"Latin", "Redacted by Quillshade"},
      {"accented", "\xC3\x85ngstr\xC3\xB6m caf\xC3\xA9 na\xC3\xAFve"},
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\xBA\x81"},  // 東京都庁
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85"},
      {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
      {"Hebrew with digits", "\xD7\xAA\xD7\x99\xD7\xA7 42-7 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
  };
  Canvas canvas("Liberation Sans");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SIZE size{};
    ASSERT_TRUE(
        GetTextExtentPoint32A(canvas.dc(), c.text.c_str(), static_cast<int>(c.text.size()), &size));
    RECT calc{10, 10, 0, 0};
    DrawTextA(canvas.dc(), c.text.c_str(), -1, &calc, DT_CALCRECT);
    EXPECT_EQ(calc.right - calc.left, size.cx);
    EXPECT_EQ(calc.bottom - calc.top, size.cy);
    const Ink ink = InkOf(canvas.Draw(c.text, 10, 10));
    ASSERT_GT(ink.count, 40);
    // Inside the measured cell (a pixel of antialiasing aside), and filling most of its width.
    EXPECT_GE(ink.box.left, 10 - 1);
    EXPECT_LE(ink.box.right, 10 + size.cx + 1);
    EXPECT_GE(ink.box.top, 10);
    EXPECT_LT(ink.box.bottom, 10 + size.cy);
    EXPECT_GT(ink.box.right - ink.box.left + 1, size.cx * 3 / 4) << size.cx;
  }
}

// The inked pixels within their bounds, row by row: the shape whatever its place.
std::vector<bool> Shape(const std::vector<bool>& picture) {
  const Ink ink = InkOf(picture);
  std::vector<bool> shape;
  for (int row = ink.box.top; row <= ink.box.bottom; ++row)
    for (int column = ink.box.left; column <= ink.box.right; ++column)
      shape.push_back(picture[row * kWidth + column]);
  shape.push_back(false);
  shape.insert(shape.end(), ink.box.right - ink.box.left + 1, true);  // the width
  return shape;
}

// The context's face lacks them: they come from a face that has them, drawn as that face
// draws them itself (on the line of the context's face).
TEST(GdiText, MissingCharactersAreDrawnFromAFaceThatHasThem) {
  const struct {
    const char* name;
    std::string text;
    const char* face;
  } cases[] = {
      {"CJK", "\xE6\x9D\xB1\xE4\xBA\xAC", "Droid Sans Fallback"},
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "DejaVu Sans"},
  };
  Canvas latin("Liberation Sans");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas own(c.face);
    const std::vector<bool> drawn = latin.Draw(c.text);
    EXPECT_GT(InkOf(drawn).count, 40);
    EXPECT_TRUE(Shape(drawn) == Shape(own.Draw(c.text)));
  }
}

// Hebrew is stored first letter first and read from the right: "אב" shows bet on the left
// and alef on the right, as the letters in the opposite order forced left to right (U+202D)
// show them.
TEST(GdiText, RightToLeftTextReadsFromTheRight) {
  Canvas canvas("DejaVu Sans");
  const std::string alefBet = "\xD7\x90\xD7\x91";
  const std::string forceLeftToRight = "\xE2\x80\xAD";
  const std::string betAlef = "\xD7\x91\xD7\x90";
  const std::vector<bool> shown = canvas.Draw(alefBet);
  EXPECT_EQ(shown, canvas.Draw(forceLeftToRight + betAlef));
  EXPECT_NE(shown, canvas.Draw(forceLeftToRight + alefBet));
}

}  // namespace gdi_text_test
