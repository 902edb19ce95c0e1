// Colour values: Windows colour conversions, the stored form in cabinets and missing colours.
#include <gtest/gtest.h>

#include <common/HostOwners.h>
#include <docmodel/ColorValue.h>
#include <host/HostCalls.h>
#include <testsupport/PlugInFixture.h>

namespace color_value_test {

// Checks how a colour value's space and fixed-point components become Windows colours, luminance
// and contrast, and how they survive a cabinet. The components stay as they are when only the
// space changes, so the same numbers can be read in another space. Absent cabinet entries load as
// defaults and do not count as failures.
class ColorValueTest : public qs::test::PlugInTest {};

TEST_F(ColorValueTest, WindowsColoursTruncateAndRoundTrip) {
  CColorValue color;
  EXPECT_EQ(color.space, CColorValue::kRGB);
  EXPECT_EQ(color.ToCOLORREF(), 0u);
  for (COLORREF ref : {0x00FFFFFFu, 0u, 0x00123456u, 0x0080FF01u, 0x00010203u}) {
    color.SetFromCOLORREF(ref);
    const COLORREF back = color.ToCOLORREF();
    for (int shift : {0, 8, 16}) {
      const int in = static_cast<int>((ref >> shift) & 0xFF);
      const int out = static_cast<int>((back >> shift) & 0xFF);
      // Converting back truncates, so a channel may come out one lower but never higher.
      EXPECT_TRUE(out == in || out == in - 1) << std::hex << ref << " channel " << shift;
    }
    // The end values must be exact: 255 is stored as 1.0, which fixed point holds without loss.
    if (ref == 0x00FFFFFFu || ref == 0u) {
      EXPECT_EQ(back, ref);
    }
  }
}

TEST_F(ColorValueTest, GrayCmykAndUnknownSpaces) {
  CColorValue color;
  color.SetGray(0.5);
  // 0.5 times 255 is 127.5, cut to 127, or 0x7F in each channel.
  EXPECT_EQ(color.ToCOLORREF(), 0x007F7F7Fu);
  color.SetCMYK(0, 0, 0, 1);
  EXPECT_EQ(color.ToCOLORREF(), 0u);
  color.SetCMYK(0, 0, 0, 0);
  EXPECT_EQ(color.ToCOLORREF(), 0x00FFFFFFu);
  color.SetCMYK(1, 0, 0, 0);  // cyan
  // A COLORREF keeps red in its low byte, so cyan, which has no red, is 0x00FFFF00. Read as RGB,
  // the same components 1, 0, 0 give pure red, 0x000000FF.
  EXPECT_EQ(color.ToCOLORREF(), 0x00FFFF00u);
  EXPECT_EQ(color.RgbToCOLORREF(), 0x000000FFu);  // components read as RGB
  color.space = 7;
  EXPECT_EQ(color.ToCOLORREF(), 0u);
  PDEColorSpec spec{};
  // 99 marks the fifth value, which the copy must not reach. The first one is still cyan's 1.0,
  // 0x10000, because setting the unknown space left the components alone.
  spec.value.color[4] = 99;
  color.CopyComponentsTo(spec);
  EXPECT_EQ(spec.space, nullptr);
  EXPECT_EQ(spec.value.color[0], 0x10000);
  EXPECT_EQ(spec.value.color[4], 99);
  // SetGray keeps components 1 to 3.
  color.SetRGB(0.1, 0.2, 0.3);
  color.SetGray(1.0);
  double c0, c1, c2, c3;
  color.GetComponents(c0, c1, c2, c3);
  EXPECT_DOUBLE_EQ(c0, 1.0);
  EXPECT_NEAR(c1, 0.2, 1e-4);
}

TEST_F(ColorValueTest, LightnessAndContrastAsDrawnInEachSpace) {
  struct Case {
    const char* name;
    CColorValue color;
    double luminance;
  };
  CColorValue white, black, grayWhite, cmykBlack, cmykWhite, red;
  white.SetRGB(1, 1, 1);
  grayWhite.SetGray(1.0);
  cmykBlack.SetCMYK(0, 0, 0, 1);
  cmykWhite.SetCMYK(0, 0, 0, 0);
  red.SetRGB(1, 0, 0);
  const Case cases[] = {{"white", white, 1.0},          {"black", black, 0.0},
                        {"gray 1", grayWhite, 1.0},     {"CMYK black", cmykBlack, 0.0},
                        {"CMYK white", cmykWhite, 1.0}, {"red", red, 0.2126}};
  // Colours that look the same must have the same luminance in each space; 0.2126 is the weight of
  // red in relative luminance.
  for (const Case& c : cases) EXPECT_NEAR(c.color.Luminance(), c.luminance, 1e-4) << c.name;
  // The ratio is (1 + 0.05) / (0 + 0.05) = 21, whichever colour comes first.
  EXPECT_NEAR(ContrastRatio(black, white), 21.0, 1e-3);
  EXPECT_NEAR(ContrastRatio(white, black), 21.0, 1e-3);
  EXPECT_NEAR(ContrastRatio(cmykBlack, black), 1.0, 1e-9);
}

TEST_F(ColorValueTest, StoredAndLoadedUnderAName) {
  CabinetOwner cab(ASCabNew());
  CColorValue saved;
  saved.SetCMYK(0.25, 0.5, 0.75, 1.0);
  ASSERT_TRUE(saved.SaveToCabinet("Fill", cab.get()));
  CColorValue odd;
  // A space the class does not know is stored and loaded unchanged.
  odd.space = 7;
  odd.component[1] = 0x8000;
  ASSERT_TRUE(odd.SaveToCabinet("Odd", cab.get()));

  ASConstCab sub = ASCabGetCab(cab.get(), "Fill");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ASCabGetInt(sub, "Space", -1), 2);
  // Items count from 0, so Item2 is the third component; quarters are exact in fixed point, which
  // allows the strict comparison.
  EXPECT_DOUBLE_EQ(ASCabGetDouble(sub, "Item2", 0), 0.75);
  EXPECT_DOUBLE_EQ(ASCabGetDouble(sub, "Item3", 0), 1.0);
  EXPECT_EQ(ASCabGetInt(ASCabGetCab(cab.get(), "Odd"), "Space", -1), 7);

  CColorValue loaded;
  ASSERT_TRUE(loaded.LoadFromCabinet("Fill", cab.get()));
  EXPECT_TRUE(loaded.IsEqual(saved));
  ASSERT_TRUE(loaded.LoadFromCabinet("Odd", cab.get()));
  EXPECT_TRUE(loaded.IsEqual(odd));

  // A missing colour loads as RGB black, and loading still succeeds.
  ASSERT_TRUE(loaded.LoadFromCabinet("Missing", cab.get()));
  // The object still held the odd colour, so equality with a new one shows that loading resets
  // what was there.
  EXPECT_TRUE(loaded.IsEqual(CColorValue()));
  // Missing items inside a stored colour read as 0, a missing space as gray.
  ASCabPutCab(cab.get(), "Partial", ASCabNew());
  ASCabPutDouble(ASCabGetCab(cab.get(), "Partial"), "Item0", 0.5);
  ASSERT_TRUE(loaded.LoadFromCabinet("Partial", cab.get()));
  EXPECT_EQ(loaded.space, CColorValue::kGray);
  EXPECT_EQ(loaded.component[0], 0x8000);
  EXPECT_EQ(loaded.component[1], 0);
}

}  // namespace color_value_test
