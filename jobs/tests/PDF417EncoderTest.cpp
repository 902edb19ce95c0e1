// The PDF417 encoder: segmentation, text classes, codeword assembly, error correction (checked
// against the syndromes a reader computes), sizing and the painted bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <jobs/PDF417Encoder.h>

namespace p_d_f417_encoder_test {

// Follows a text through the encoder stage by stage: splitting into segments, packing into
// codewords, adding error correction, choosing the symbol's size and painting the rows. This
// helper prints segments as a type letter and a half-open byte range, so "N2-15" covers bytes 2 to
// 14, and its companion returns the packed data. Later tests hand ready codewords to the encoder
// and skip the text stages. The encoder's members are both input and output: Encode rewrites the
// codewords, their count and the dimensions, so a second run needs its inputs set again.
std::string Describe(const std::string& text) {
  PDF417SegmentList segments;
  SplitPDF417Segments(reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<ASInt32>(text.size()), segments);
  std::string out;
  for (const PDF417Segment& s : segments.Items)
    out += std::string(1, s.Type) + std::to_string(s.Start) + "-" + std::to_string(s.End) + " ";
  return out;
}

// The data codewords after the length codeword.
std::vector<ASInt32> DataCodewords(const std::string& text) {
  CPDF417Encoder encoder;
  encoder.Text = text.c_str();
  // The length is passed explicitly, so it does not depend on a terminator in the text.
  encoder.TextLength = static_cast<ASInt32>(text.size());
  encoder.Encode();
  EXPECT_EQ(encoder.Error, CPDF417Encoder::kNoError) << text;
  // Codewords[0] counts itself, the data and the padding but not the error correction, so the
  // range ends just before the correction codewords. Only trailing 900s are then removed; one in
  // the middle would stay.
  std::vector<ASInt32> out(encoder.Codewords + 1, encoder.Codewords + encoder.Codewords[0]);
  while (!out.empty() && out.back() == 900) out.pop_back();  // the padding
  return out;
}

// Thirteen digits are enough for a number segment inside text, and twelve are not. In the second
// case "AB" fills bytes 0 and 1, the digits 2 to 14, and "CD" the last two.
TEST(PDF417Segments, SplitAndMerge) {
  // Some literals are split after a hex escape because the letters that follow, such as "BC", are
  // hex digits and would be read as part of the escape.
  const struct {
    std::string text, segments;
  } cases[] = {
      {"AB123456789012CD", "T0-16 "},  // twelve digits stay in the text
      {"AB1234567890123CD", "T0-2 N2-15 T15-17 "},
      {"12345678", "N0-8 "},  // digits alone, eight or more
      {"1234567", "T0-7 "},
      {"A\x01"
       "BC",
       "T0-4 "},  // one byte between text runs of one and two bytes
      {"A\x01"
       "B",
       "B0-3 "},  // one and one: the byte stretch takes the short texts in
      {"hello\x01world", "T0-11 "},
      {"hello\x01\x02world", "T0-5 B5-7 T7-12 "},
      {"\x01\x02"
       "abc",
       "B0-5 "},
      {"abcdef\x01\x02", "T0-6 B6-8 "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.text), c.segments) << c.text;
}

// The return value is a set of bits, as a character can belong to several classes; a space has the
// value 26 in three of them. Zero bits together with the value -1 mean that text compaction cannot
// hold the byte.
TEST(PDF417Text, Classes) {
  const struct {
    unsigned char byte;
    unsigned modes;
    int value;
  } cases[] = {
      {'A', kPDF417Alpha, 0},
      {'z', kPDF417Lower, 25},
      {' ', kPDF417Alpha | kPDF417Lower | kPDF417Mixed, 26},
      {'7', kPDF417Mixed, 7},
      {'^', kPDF417Mixed, 24},
      {',', kPDF417Mixed | kPDF417Punctuation, 13},
      {'\r', kPDF417Mixed | kPDF417Punctuation, 11},
      {'@', kPDF417Punctuation, 3},
      {'\n', kPDF417Punctuation, 15},
      {'\'', kPDF417Punctuation, 28},
      {0x01, 0, -1},
      {0xE9, 0, -1},
  };
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(ClassifyPDF417TextChar(c.byte, value), c.modes) << int(c.byte);
    EXPECT_EQ(value, c.value) << int(c.byte);
  }
}

// Text packs two values into a codeword as first * 30 + second. For "Ab", A is 0 and the latch to
// Lower 27, giving 27; b is 1 and the pad 29, giving 59. After the single byte introduced by 913
// the text goes on in Lower without a new latch. Digits get a leading 1 before conversion to base
// 900, so that leading zeros are not lost.
TEST(PDF417Codewords, Compaction) {
  const struct {
    std::string text;
    std::vector<ASInt32> codewords;
  } cases[] = {
      {"AB", {1}},
      {"Ab", {27, 59}},                                  // latch Lower, pad
      {"aBcd", {27 * 30 + 0, 27 * 30 + 1, 2 * 30 + 3}},  // a shifted capital
      {"a1", {27 * 30 + 0, 28 * 30 + 1}},                // latch Mixed
      {"A@B", {0 * 30 + 29, 3 * 30 + 1}},                // a shifted punctuation mark
      {"A@@@", {0 * 30 + 28, 25 * 30 + 3, 3 * 30 + 3}},  // latched punctuation
      {"hello\x01world",
       {27 * 30 + 7, 4 * 30 + 11, 11 * 30 + 14, 913, 1, 22 * 30 + 14, 17 * 30 + 11, 3 * 30 + 29}},
      {"123456789012345", {902, 1, 812, 292, 890, 124, 745}},
      {"\x80\x81\x82\x83\x84\x85", {924, 215, 318, 502, 193, 33}},
      {"\x80", {901, 128}},
      {"AB1234567890123", {1, 902, 17, 110, 836, 811, 223}},
  };
  for (const auto& c : cases) EXPECT_EQ(DataCodewords(c.text), c.codewords) << c.text;
}

TEST(PDF417ErrorCorrection, LevelsAndSyndromes) {
  // A level needs 2 << level correction codewords, and the function returns the highest level that
  // fits the given room. For 511 that is level 7 with 256, because level 8 would need 512.
  EXPECT_EQ(MaxPDF417ErrorLevel(3), 0);
  EXPECT_EQ(MaxPDF417ErrorLevel(4), 1);
  EXPECT_EQ(MaxPDF417ErrorLevel(8), 2);
  EXPECT_EQ(MaxPDF417ErrorLevel(511), 7);
  EXPECT_EQ(MaxPDF417ErrorLevel(928), 8);
  // The worked example of the symbology standard, level 1.
  const ASInt32 data[] = {5, 453, 178, 121, 239};
  EXPECT_EQ(PDF417ErrorCorrection(data, 5, 1), (std::vector<ASInt32>{452, 327, 657, 619}));
  // A level outside 0 to 8 is treated as level 0.
  EXPECT_EQ(PDF417ErrorCorrection(data, 5, 9), PDF417ErrorCorrection(data, 5, 0));
  // Every level: the whole message, read as a polynomial, vanishes at 3^1 .. 3^k (mod 929).
  std::vector<ASInt32> message;
  for (int i = 0; i < 40; ++i) message.push_back((i * 37 + 11) % 929);
  for (ASInt32 level = 0; level <= 8; ++level) {
    std::vector<ASInt32> all = message;
    // The correction codewords follow the data in the order returned. The polynomial check below
    // depends on this order, the first codeword having the highest power.
    for (ASInt32 e : PDF417ErrorCorrection(message.data(), 40, level)) all.push_back(e);
    ASSERT_EQ(all.size(), 40u + (2u << level));
    long root = 1;
    for (int i = 1; i <= (2 << level); ++i) {
      root = root * 3 % 929;
      long sum = 0;
      // Horner's scheme evaluates the message at root, which is 3 to the power i modulo 929.
      // Reducing at each step keeps the sum small.
      for (ASInt32 c : all) sum = (sum * root + c) % 929;
      EXPECT_EQ(sum, 0) << "level " << level << " syndrome " << i;
    }
  }
}

// The symbol must hold the data plus the correction. With 20 codewords and level 2 that is 20 + 8
// = 28, hence 2 by 14. In the fixed 5 by 10 symbol there are 50 places: level 3 needs 20 + 16 = 36
// and fits, level 4 would need 52, and the remaining 14 become padding.
TEST(PDF417Size, ColumnsRowsAndLevel) {
  const struct {
    ASInt32 count, options, columns, rows;
    ASInt32 wantColumns, wantRows, wantLevel;
  } cases[] = {
      {20, 0, 0, 0, 2, 14, 2},
      {10, 0, 0, 0, 1, 18, 2},
      {40, 0, 0, 0, 3, 16, 2},
      {900, 0, 0, 0, 16, 58, 3},
      {20, CPDF417Encoder::kFixedRectangle, 5, 10, 5, 10, 3},  // the level fills the symbol
      {20, CPDF417Encoder::kFixedColumns, 4, 0, 4, 7, 2},
      {20, CPDF417Encoder::kFixedRows, 0, 3, 10, 3, 2},
      {400, CPDF417Encoder::kFixedColumns, 1, 0, 6, 90, 6},       // more than 90 rows
      {900, CPDF417Encoder::kFixedColumns, 30, 0, 29, 32, 3},     // capped at 928 codewords
      {100, CPDF417Encoder::kFixedRectangle, 30, 90, 29, 32, 8},  // capped too
  };
  for (const auto& c : cases) {
    CPDF417Encoder encoder;
    encoder.Options = CPDF417Encoder::kRawCodewords | c.options;
    encoder.Columns = c.columns;
    encoder.Rows = c.rows;
    encoder.Codewords[0] = c.count;
    // Below 900 a codeword equals its own index, which lets the last check recognise unpadded
    // data.
    for (ASInt32 i = 1; i < c.count; ++i) encoder.Codewords[i] = i % 900;
    encoder.CodewordCount = c.count;
    encoder.Encode();
    ASSERT_EQ(encoder.Error, CPDF417Encoder::kNoError) << c.count;
    EXPECT_EQ(encoder.Columns, c.wantColumns) << c.count << " options " << c.options;
    EXPECT_EQ(encoder.Rows, c.wantRows) << c.count << " options " << c.options;
    EXPECT_EQ(encoder.ErrorLevel, c.wantLevel) << c.count << " options " << c.options;
    EXPECT_EQ(encoder.CodewordCount, c.wantColumns * c.wantRows);
    const ASInt32 data = encoder.CodewordCount - (2 << encoder.ErrorLevel);
    EXPECT_EQ(encoder.Codewords[0], data) << "the length codeword counts the padding";
    // If the symbol has spare room the last data place holds the padding value 900. Otherwise it
    // still holds the caller's codeword, for example 19 at index 19 in the first case.
    EXPECT_EQ(encoder.Codewords[data - 1], data > c.count ? 900 : data - 1);
  }
}

TEST(PDF417Errors, TooBigAndInvalidCodewords) {
  const std::string longText(5421, 'A');
  const std::string manyBytes(2000, '\x80');
  // At two letters per codeword 1900 letters need 950, more than the 928 a symbol can hold,
  // although the text is far shorter than the first one.
  const std::string manyLetters(1900, 'A');
  for (const std::string* text : {&longText, &manyBytes, &manyLetters}) {
    CPDF417Encoder encoder;
    encoder.Text = text->c_str();
    encoder.Encode();
    EXPECT_EQ(encoder.Error, CPDF417Encoder::kTextTooBig) << text->size();
    EXPECT_TRUE(encoder.Bitmap.empty());
  }
  // The first case has no codewords at all. In the second, 927 plus the smallest correction of 2
  // exceeds 928. In the third, the length codeword says 4 while the count says 5.
  const struct { ASInt32 count, first; } raw[] = {{0, 0}, {927, 927}, {5, 4}};
  for (const auto& c : raw) {
    CPDF417Encoder encoder;
    encoder.Options = CPDF417Encoder::kRawCodewords;
    encoder.CodewordCount = c.count;
    encoder.Codewords[0] = c.first;
    encoder.Encode();
    EXPECT_EQ(encoder.Error, CPDF417Encoder::kInvalidCodewords) << c.count;
    EXPECT_TRUE(encoder.Bitmap.empty());
  }
}

// Rows of start pattern, indicators, data and stop pattern, byte-aligned; inverted on request.
TEST(PDF417Bitmap, RowsPatternsAndInversion) {
  CPDF417Encoder encoder;
  encoder.Options = CPDF417Encoder::kRawCodewords | CPDF417Encoder::kFixedColumns;
  encoder.Columns = 3;
  encoder.Codewords[0] = 4;
  encoder.Codewords[1] = 1;
  encoder.Codewords[2] = 2;
  encoder.Codewords[3] = 3;
  encoder.CodewordCount = 4;
  encoder.Encode();
  ASSERT_EQ(encoder.Error, CPDF417Encoder::kNoError);
  // A row has 17 modules each for the start pattern, the two indicators and the three data
  // columns, and 18 for the stop pattern: 6 * 17 + 18 = 120, exactly 15 bytes.
  EXPECT_EQ(encoder.BitColumns, 120);
  EXPECT_EQ(encoder.BytesPerRow(), 15);
  EXPECT_EQ(encoder.BitmapLength, 15 * encoder.Rows);
  ASSERT_EQ(encoder.Bitmap.size(), static_cast<size_t>(encoder.BitmapLength));
  const auto bits = [&](ASInt32 row, ASInt32 from, ASInt32 count) {
    std::string out;
    for (ASInt32 c = from; c < from + count; ++c) out += encoder.IsDark(row, c) ? '1' : '0';
    return out;
  };
  for (ASInt32 r = 0; r < encoder.Rows; ++r) {
    EXPECT_EQ(bits(r, 0, 17), "11111111010101000");
    // The stop pattern fills the last 18 modules, so it begins at 120 - 18 = 102.
    EXPECT_EQ(bits(r, 102, 18), "111111101000101001");
  }
  // A copy is needed because the second Encode paints into the same member.
  const std::vector<std::uint8_t> plain = encoder.Bitmap;
  encoder.Options |= CPDF417Encoder::kInvertBitmap;
  // The first run left the padded length in Codewords[0] and the full symbol size in
  // CodewordCount. Both go back to 4 so that the second run encodes the same data.
  encoder.Codewords[0] = 4;
  encoder.CodewordCount = 4;
  encoder.Encode();
  ASSERT_EQ(encoder.Bitmap.size(), plain.size());
  // Comparing whole bytes works because the 120 modules leave no unused bits at the end of a row.
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(encoder.Bitmap[i], static_cast<std::uint8_t>(~plain[i]));
}

}  // namespace p_d_f417_encoder_test
