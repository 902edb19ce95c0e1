// The numbers a font takes from a document beyond what they can mean: codes of /Differences
// and /FirstChar outside 0 to 255, a /Flags word with its high bit set, CIDs of /W and of
// CMap ranges past the top of the CID range. Each is range-checked, in a type wide enough
// for the number as written: none overflows, none wraps around to name another code or
// CID, and what lies within range keeps its meaning.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>

#include "font/Font.h"
#include "font/FontCMap.h"

namespace font_numbers_test {

using qs::host::content::CMap;
using qs::host::content::Font;

std::shared_ptr<const Font> Simple(const std::string& keys) {
  return Font::Load(QPDFObjectHandle::parse("<< /Type /Font " + keys + " >>"));
}

TEST(FontNumbers, DifferencesCodesOutsideAByteNameNothing) {
  const struct {
    const char* differences;
    std::vector<std::pair<uint32_t, const char*>> names;  // code, glyph name
  } cases[] = {
      // After a code past the top, nothing is named until the next code.
      {"[2147483647 /one /two 66 /three]", {{65, "A"}, {66, "three"}, {67, "C"}, {0, ""}}},
      {"[4294967361 /one]", {{65, "A"}, {0, ""}, {1, ""}}},
      {"[99999999999999999999999.0 /one 66 /two]", {{65, "A"}, {66, "two"}}},
      {"[-2147483648 /one /two]", {{0, ""}, {65, "A"}}},
      {"[-1 /one 254 /two /three /four]", {{254, "two"}, {255, "three"}, {0, ""}, {1, ""}}},
      {"[65.7 /one]", {{65, "one"}, {66, "B"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.differences);
    const auto font = Simple(
        "/Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding /WinAnsiEncoding "
        "/Differences " +
        std::string(c.differences) + " >>");
    for (const auto& [code, name] : c.names) EXPECT_EQ(font->GlyphName(code), name) << code;
  }
}

// An embedded program whose dictionary may settle every glyph: /Differences and /FirstChar
// are read before the program, with the same checks.
TEST(FontNumbers, FirstCharOutsideAByteIsWarnedAndZeroIsUsed) {
  QPDF pdf;
  pdf.emptyPDF();
  for (const char* first : {"2147483647", "-2147483648", "4294967296", "256"}) {
    SCOPED_TRACE(first);
    QPDFObjectHandle dict = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Embedded /FirstChar " + std::string(first) +
        " /Widths [600 700] /Encoding << /Differences [2147483647 /one /two] >> >>");
    QPDFObjectHandle descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor /Flags 32 >>");
    descriptor.replaceKey("/FontFile", pdf.newStream("not a font program"));
    dict.replaceKey("/FontDescriptor", descriptor);
    const auto font = Font::Load(dict);
    EXPECT_EQ(font->NextChar("\x00", 0).width, 600);
    EXPECT_EQ(font->NextChar("\x01", 0).width, 700);
    bool warned = false;
    for (const std::string& w : font->Warnings())
      warned = warned || w.find("outside 0 to 255; 0 is used") != std::string::npos;
    EXPECT_TRUE(warned);
  }
}

// Bit 3 of /Flags makes a font symbolic, bit 6 non-symbolic; the word is 32 bits, written
// unsigned or signed. A symbolic TrueType font without an encoding has no standard one.
TEST(FontNumbers, FlagsAreAThirtyTwoBitWord) {
  const struct {
    const char* flags;
    bool symbolic;
  } cases[] = {
      {"4", true},
      {"32", false},
      {"2147483652", true},
      {"-2147483644", true},
      {"4294967295", false},
      {"4294967300", false},
      {"100000000000000000000.0", false},
      {"99999999999999.0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const auto font = Simple(
        "/Subtype /TrueType /BaseFont /Unknown /FontDescriptor << /Type /FontDescriptor "
        "/Flags " +
        std::string(c.flags) + " >>");
    EXPECT_EQ(font->EncodingName(), c.symbolic ? "" : "WinAnsiEncoding");
  }
}

TEST(FontNumbers, CidWidthsPastTheTopOfTheCidRangeAreIgnored) {
  // The codes <0001> to <0004> show the CIDs 4294967295 (the top), 0, 4294967290 and 12.
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle cmap = pdf.newStream(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 4 begincidchar "
      "<0001> 4294967295 <0002> 0 <0003> 4294967290 <0004> 12 endcidchar endcmap end end");
  const struct {
    const char* widths;
    double top, zero, belowTop, twelve;
  } cases[] = {
      // A list that runs past the top stops there; it never goes on from CID 0.
      {"[4294967295 [700 800]]", 700, 1000, 1000, 1000},
      // Entries that start or end past the top give no width; the others stay.
      {"[4294967296 [600] 4294967295 4294967296 500"
       " 100000000000000000000.0 [400] 12 [300]]",
       1000, 1000, 1000, 300},
      // A range reaching the top holds the CIDs below it too, past later single CIDs.
      {"[0 4294967295 700 4294967290 [500]]", 700, 700, 500, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widths);
    QPDFObjectHandle dict = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /C /DescendantFonts [<< /Type /Font "
        "/Subtype /CIDFontType2 /BaseFont /C /DW 1000 /W " +
        std::string(c.widths) + " >>] >>");
    dict.replaceKey("/Encoding", cmap);
    const auto font = Font::Load(dict);
    const auto width = [&](char code) {
      const std::string bytes{'\0', code};
      return font->NextChar(bytes, 0).width;
    };
    EXPECT_EQ(width(1), c.top);
    EXPECT_EQ(width(2), c.zero);
    EXPECT_EQ(width(3), c.belowTop);
    EXPECT_EQ(width(4), c.twelve);
  }
}

TEST(FontNumbers, CMapCidsPastTheTopMapNothing) {
  const auto map = CMap::Parse(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange "
      "2 begincidrange <0000> <0003> 4294967294 <0100> <0101> -1 endcidrange "
      "2 begincidchar <0010> 4294967296 <0011> 7 endcidchar endcmap end end");
  const struct {
    uint32_t code;
    bool found;
    uint32_t cid;
  } cases[] = {
      {0x0000, true, 4294967294u}, {0x0001, true, 4294967295u}, {0x0002, false, 0},
      {0x0003, false, 0},          {0x0100, false, 0},          {0x0101, false, 0},
      {0x0010, false, 0},          {0x0011, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    bool found = false;
    EXPECT_EQ(map->Cid(c.code, 2, found), c.cid);
    EXPECT_EQ(found, c.found);
  }
}

}  // namespace font_numbers_test
