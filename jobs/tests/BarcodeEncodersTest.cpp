// The linear barcode encoders' element buffers (symbol sequences, check symbols, refusals) and
// the drawer's defaults and stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <docmodel/FixedGeometry.h>
#include <jobs/BarcodeDrawer.h>
#include <testsupport/PlugInFixture.h>

namespace barcode_encoders_test {

class BarcodeEncodersTest : public qs::test::PlugInTest {};

// The elements of a symbol sequence, built symbol by symbol.
std::vector<std::uint8_t> Code93(const std::vector<int>& values) {
  CBarcodeDrawer d;
  for (int v : values) EXPECT_TRUE(d.AppendCode93Symbol(v));
  d.Modules.push_back(CBarcodeDrawer::kDark);  // the termination bar
  return d.Modules;
}
std::vector<std::uint8_t> Code128(const std::vector<int>& values) {
  CBarcodeDrawer d;
  for (int v : values) EXPECT_TRUE(d.AppendCode128Symbol(v));
  return d.Modules;
}

CBarcodeDrawer Encoded(ASInt32 type, const std::string& text, bool expectOk = true) {
  CBarcodeDrawer d;
  d.Type = type;
  d.Text = text;
  EXPECT_EQ(d.EncodeText(), expectOk) << type << " " << text << ": " << d.Error;
  return d;
}

TEST_F(BarcodeEncodersTest, NewDrawerAndStoredForm) {
  CBarcodeDrawer d;
  EXPECT_EQ(d.Text, "NO DATA");
  EXPECT_EQ(d.Type, CBarcodeDrawer::kPDF417);
  EXPECT_EQ(d.Location.left, PointsToFixed(10));
  EXPECT_EQ(d.Location.top, PointsToFixed(72));
  EXPECT_EQ(d.Location.right, PointsToFixed(144));
  EXPECT_EQ(d.Location.bottom, PointsToFixed(10));

  CabinetOwner cab(ASCabNew());
  d.Type = CBarcodeDrawer::kEAN13;
  d.Text = "4006381333931";
  d.Location.left = PointsToFixed(50);
  ASSERT_TRUE(d.SaveToCab("Barcode", cab.get()));
  CBarcodeDrawer back;
  back.Text.clear();
  EXPECT_FALSE(back.LoadFromCab("Missing", cab.get()));
  EXPECT_EQ(back.Text, "");
  ASSERT_TRUE(back.LoadFromCab("Barcode", cab.get()));
  EXPECT_EQ(back.Type, CBarcodeDrawer::kEAN13);
  EXPECT_EQ(back.Text, "4006381333931");
  EXPECT_EQ(back.Location.left, PointsToFixed(50));
  EXPECT_EQ(back.Location.top, PointsToFixed(72));

  // An empty sub-cabinet: type PDF417, no text, the location left as it was.
  ASCabPutCab(cab.get(), "Empty", ASCabNew());
  ASSERT_TRUE(back.LoadFromCab("Empty", cab.get()));
  EXPECT_EQ(back.Type, CBarcodeDrawer::kPDF417);
  EXPECT_EQ(back.Text, "");
  EXPECT_EQ(back.Location.left, PointsToFixed(50));
}

TEST_F(BarcodeEncodersTest, Code39) {
  const CBarcodeDrawer one = Encoded(CBarcodeDrawer::kCode39, "a");
  EXPECT_EQ(one.Modules.size(), 30u) << "start, the character, stop, each with its gap";
  EXPECT_EQ(one.Modules, Encoded(CBarcodeDrawer::kCode39, "A").Modules) << "upper-cased";
  int wide = 0;
  for (int e = 10; e < 19; ++e) wide += (one.Modules[e] & CBarcodeDrawer::kWide) ? 1 : 0;
  EXPECT_EQ(wide, 3) << "three of nine elements are wide";
  // An asterisk inside the text is the start/stop character.
  const CBarcodeDrawer star = Encoded(CBarcodeDrawer::kCode39, "*");
  EXPECT_TRUE(
      std::equal(star.Modules.begin(), star.Modules.begin() + 10, star.Modules.begin() + 10));
  EXPECT_EQ(Encoded(CBarcodeDrawer::kCode39, std::string(407, 'X')).Modules.size(), 4090u);
  const CBarcodeDrawer tooLong = Encoded(CBarcodeDrawer::kCode39, std::string(408, 'X'), false);
  EXPECT_TRUE(tooLong.Modules.empty());
  const CBarcodeDrawer at = Encoded(CBarcodeDrawer::kCode39, "A@B", false);
  EXPECT_NE(at.Error.find("0x40"), std::string::npos) << at.Error;
}

TEST_F(BarcodeEncodersTest, Code93) {
  // a: start, (+) A, C = 8, K = 25, stop and its bar.
  EXPECT_EQ(Encoded(CBarcodeDrawer::kCode93, "a").Modules, Code93({47, 46, 10, 8, 25, 47}));
  // C over 1..20 from the right, K over C and the data with 1..15.
  std::vector<int> values;
  std::string text;
  for (int i = 0; i < 25; ++i) {
    values.push_back(i % 36);
    text += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36];
  }
  int c = 0, k = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const int fromRight = static_cast<int>(values.size() - 1 - i);
    c += values[i] * (fromRight % 20 + 1);
    k += values[i] * ((fromRight + 1) % 15 + 1);
  }
  c %= 47;
  k = (k + c) % 47;
  std::vector<int> all{47};
  all.insert(all.end(), values.begin(), values.end());
  all.insert(all.end(), {c, k, 47});
  EXPECT_EQ(Encoded(CBarcodeDrawer::kCode93, text).Modules, Code93(all));
  Encoded(CBarcodeDrawer::kCode93, "caf\xC3\xA9", false);
}

TEST_F(BarcodeEncodersTest, Code128) {
  const struct {
    std::string text;
    std::vector<int> values;  // start, data, check, stop; empty: refused
    std::string error;
  } cases[] = {
      {"AB", {104, 33, 34, 102, 106}, ""},
      {"a~", {104, 65, 94, (104 + 65 + 2 * 94) % 103, 106}, ""},
      // Code C from set B: pairs of digits, a last single digit alone.
      {"A\xC7"
       "12345",
       {104, 33, 99, 12, 34, 5, (104 + 33 + 2 * 99 + 3 * 12 + 4 * 34 + 5 * 5) % 103, 106},
       ""},
      // Code A from set B: control characters, then back to set B.
      {"\xC9\x01\xC8z",
       {104, 101, 65, 100, 90, (104 + 101 + 2 * 65 + 3 * 100 + 4 * 90) % 103, 106},
       ""},
      {"\xCA"
       "A",
       {104, 102, 33, (104 + 102 + 2 * 33) % 103, 106},
       ""},  // FNC1 is written like any value
      {"A\xFF"
       "B",
       {},
       "stop symbol"},
      {"\xFF", {}, "stop symbol"},
      {"\xC7"
       "9@",
       {},
       "stop symbol"},  // a pair of set C that reads 106
      {"\xC7"
       "::",
       {},
       "pair of digits"},
      {"A\x01", {}, "0x01"},
      {"caf\xC3\xA9", {}, "0xA9"},
  };
  for (const auto& c : cases) {
    const CBarcodeDrawer d = Encoded(CBarcodeDrawer::kCode128, c.text, !c.values.empty());
    if (c.values.empty()) {
      EXPECT_TRUE(d.Modules.empty()) << c.text;
      EXPECT_NE(d.Error.find(c.error), std::string::npos) << c.text << ": " << d.Error;
    } else {
      EXPECT_EQ(d.Modules, Code128(c.values)) << c.text;
    }
  }
  EXPECT_EQ(CBarcodeDrawer::Code128Checksum(104, {33, 34}), 102);
  EXPECT_EQ(Code128({106}).size(), 13u);
}

TEST_F(BarcodeEncodersTest, EAN13) {
  const CBarcodeDrawer full = Encoded(CBarcodeDrawer::kEAN13, "400638133393");
  EXPECT_EQ(full.Modules.size(), 95u);
  // A 13th digit is ignored and the check digit computed.
  EXPECT_EQ(Encoded(CBarcodeDrawer::kEAN13, "4006381333930").Modules, full.Modules);
  EXPECT_EQ(Encoded(CBarcodeDrawer::kEAN13, "4006381333931").Modules, full.Modules);
  // A short text is padded with zeros.
  EXPECT_EQ(Encoded(CBarcodeDrawer::kEAN13, "123").Modules,
            Encoded(CBarcodeDrawer::kEAN13, "123000000000").Modules);
  // Guards: 1 0 1 at both ends and 0 1 0 1 0 in the centre, marked as guard bars.
  std::string guards;
  for (size_t i : {0u, 1u, 2u, 45u, 46u, 47u, 48u, 49u, 92u, 93u, 94u}) {
    EXPECT_TRUE(full.Modules[i] & CBarcodeDrawer::kGuard) << i;
    guards += (full.Modules[i] & CBarcodeDrawer::kDark) ? '1' : '0';
  }
  EXPECT_EQ(guards, "10101010101");
  const CBarcodeDrawer letter = Encoded(CBarcodeDrawer::kEAN13, "12A4", false);
  EXPECT_TRUE(letter.Modules.empty());
  EXPECT_NE(letter.Error.find("digits"), std::string::npos);
}

TEST_F(BarcodeEncodersTest, UnknownTypeEncodesNothing) {
  const CBarcodeDrawer d = Encoded(7, "ABC");
  EXPECT_TRUE(d.Modules.empty());
}

}  // namespace barcode_encoders_test
