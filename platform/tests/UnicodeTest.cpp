#include <gtest/gtest.h>
#include <platform/Unicode.h>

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
      {"\xC3", u"\uFFFD"},                   // truncated sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},           // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},       // beyond U+10FFFF
      {"a\x80" "b", u"a\uFFFDb"},            // stray continuation byte
      {"\xE2\x82x", u"\uFFFDx"},             // broken in the middle
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  EXPECT_EQ(Utf16ToUtf8(CStringW{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(CStringW{0xDC00}), "\xEF\xBF\xBD");
}
