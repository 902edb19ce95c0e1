// CID look-ups in CMaps: the range that maps a code is found however many ranges lie
// between it and the code, and a later range wins where ranges overlap. Unicode look-ups:
// an empty string maps a code to no character, anything but a string maps nothing.
#include <gtest/gtest.h>

#include "font/FontCMap.h"

namespace font_c_map_test {

using qs::host::content::CMap;

std::string Cmap(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
         "1 begincodespacerange <0000> <FFFF> endcodespacerange " +
         body + " endcmap end end";
}

TEST(FontCMap, CidRangesAreFoundAndLaterRangesWin) {
  // A wide range, a hundred single codes laid over its start, and a later range laid over
  // the middle of an earlier one.
  std::string singles = "100 begincidchar";
  for (int c = 1; c <= 100; ++c) {
    char entry[32];
    std::snprintf(entry, sizeof entry, " <%04X> %d", c, 5000 + c);
    singles += entry;
  }
  singles += " endcidchar";
  const auto map = CMap::Parse(Cmap("1 begincidrange <0000> <0FFF> 1000 endcidrange " + singles +
                                    " 1 begincidrange <2000> <20FF> 100 endcidrange"
                                    " 1 begincidrange <2010> <201F> 7 endcidrange"));
  ASSERT_NE(map, nullptr);
  struct Case {
    uint32_t code;
    bool found;
    uint32_t cid;
  };
  const Case cases[] = {
      {0x0000, true, 1000},        {0x0001, true, 5001},         {0x0064, true, 5100},
      {0x0065, true, 1000 + 0x65}, {0x0200, true, 1000 + 0x200}, {0x0FFF, true, 1000 + 0xFFF},
      {0x1000, false, 0},          {0x2000, true, 100},          {0x200F, true, 100 + 0xF},
      {0x2010, true, 7},           {0x201F, true, 7 + 0xF},      {0x2020, true, 100 + 0x20},
      {0x20FF, true, 100 + 0xFF},  {0x2100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    bool found = false;
    EXPECT_EQ(map->Cid(c.code, 2, found), c.cid);
    EXPECT_EQ(found, c.found);
  }
  bool found = true;
  map->Cid(0x41, 1, found);  // a one-byte code: no range of that length
  EXPECT_FALSE(found);
}

// ToUnicode entries: a string gives the code's text, an empty one (`<>`, as shaping engines
// write it for the further glyphs of a cluster) no character at all; a glyph name, a number
// or a bfrange array's entry that is no string maps nothing, so the code's text is left to
// the font's other means.
TEST(FontCMap, EmptyStringsMapToNoCharacterAndOtherValuesToNothing) {
  const auto map = CMap::Parse(
      Cmap("5 beginbfchar <0001> <0041> <0002> <> <0003> /A <0004> 65 <0005> <00660069> endbfchar "
           "2 beginbfrange <0010> <0013> [<0042> <> /B 66] <0020> <0021> <> endbfrange"));
  ASSERT_NE(map, nullptr);
  struct Case {
    uint32_t code;
    bool mapped;
    std::u16string text;
  };
  const Case cases[] = {
      {0x01, true, u"A"},  {0x02, true, u""},  {0x03, false, u""}, {0x04, false, u""},
      {0x05, true, u"fi"}, {0x10, true, u"B"}, {0x11, true, u""},  {0x12, false, u""},
      {0x13, false, u""},  {0x14, false, u""}, {0x20, true, u""},  {0x21, true, u""},
      {0x06, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::u16string text = u"unchanged";
    EXPECT_EQ(map->Unicode(c.code, 2, text), c.mapped);
    if (c.mapped) {
      EXPECT_EQ(text, c.text);
    }
  }
}

}  // namespace font_c_map_test
