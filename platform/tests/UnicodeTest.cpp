#include <gtest/gtest.h>
#include <platform/Unicode.h>

#include <cstdint>

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

TEST(Unicode, RoundTripsAllPlanes) {
  const CString text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  const CStringW wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, (CStringW{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    CString in;
    CStringW out;
  } cases[] = {
      {"\xC3", u"\uFFFD"},              // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
      {"a\x80"
       "b",
       u"a\uFFFDb"},              // stray continuation byte
      {"\xE2\x82x", u"\uFFFDx"},  // broken in the middle
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(Utf16ToUtf8(CStringW{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(CStringW{0xDC00}), "\xEF\xBF\xBD");
}

// The surrogate helpers agree with the codec at the edges of the surrogate ranges and of
// the supplementary planes, and a pair is found only in the right order.
TEST(Unicode, SurrogateHelpersMatchTheCodec) {
  using namespace qs::platform;
  for (char32_t cp : {char32_t{0x10000}, char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    CStringW units;
    AppendUtf16(units, cp);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0], HighSurrogateOf(cp));
    EXPECT_EQ(units[1], LowSurrogateOf(cp));
    EXPECT_EQ(CombineSurrogates(units[0], units[1]), cp);
    EXPECT_TRUE(IsSurrogatePairAt(units, 0));
    EXPECT_FALSE(IsSurrogatePairAt(units, 1));
  }
  struct Case {
    char32_t unit;
    bool high, low;
  } cases[] = {{0xD7FF, false, false}, {0xD800, true, false}, {0xDBFF, true, false},
               {0xDC00, false, true},  {0xDFFF, false, true}, {0xE000, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsHighSurrogate(c.unit), c.high) << std::hex << static_cast<std::uint32_t>(c.unit);
    EXPECT_EQ(IsLowSurrogate(c.unit), c.low) << std::hex << static_cast<std::uint32_t>(c.unit);
    EXPECT_EQ(IsSurrogate(c.unit), c.high || c.low)
        << std::hex << static_cast<std::uint32_t>(c.unit);
  }
  EXPECT_FALSE(IsSurrogatePairAt(CStringW{0xDC00, 0xD800}, 0));  // reversed
  EXPECT_FALSE(IsSurrogatePairAt(CStringW{0xD800}, 0));          // cut off
  EXPECT_FALSE(IsSurrogatePairAt(CStringW{0xD800, u'x'}, 0));
}
