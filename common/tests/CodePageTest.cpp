// Code-page conversions by Windows code page number.
#include <common/CodePage.h>
#include <gtest/gtest.h>

namespace code_page_test {

TEST(CodePage, NumbersReachTheirConverters) {
  struct Row {
    std::uint32_t codePage;
    std::u16string text;
    std::string bytes;
  };
  // Each row runs in both directions, so its text must fit its code page exactly. The 1250 literal
  // is split before "d" because a hex escape swallows every hex digit after it.
  const Row rows[] = {
      {kCodePageAnsi, u"caf\u00E9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {kCodePageUtf8, u"\u00E9", "\xC3\xA9"},
      {1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
      {1250, u"\u0141\u00F3d\u017A",
       "\xA3\xF3"
       "d\x9F"},
      {437, u"\u00E9\u2591", "\x82\xB0"},
      {932, u"\u3042\u6F22", "\x82\xA0\x8A\xBF"},
      {28591, u"\u00E9", "\xE9"},
      {20127, u"abc", "abc"},
  };
  for (const Row& r : rows) {
    bool lost = false;
    EXPECT_EQ(WideToCodePage(r.text, r.codePage, 0, &lost), r.bytes) << r.codePage;
    EXPECT_FALSE(lost) << r.codePage;
    EXPECT_EQ(CodePageToWide(r.bytes, r.codePage), r.text) << r.codePage;
  }
}

TEST(CodePage, WhatCannotBeHeldIsLostData) {
  // The flag is cleared before each conversion, so a true value comes from that call. Passing 0 as
  // the substitute gives "?".
  bool lost = false;
  EXPECT_EQ(WideToCodePage(u"a\u4E2Db", 1252, 0, &lost), "a?b");
  EXPECT_TRUE(lost);
  lost = false;
  EXPECT_EQ(WideToCodePage(u"a\u4E2Db", 1252, '#', &lost), "a#b");
  EXPECT_TRUE(lost);
  lost = false;
  // A lone surrogate has no UTF-8 form: U+FFFD takes its place as EF BF BD, and this counts as
  // lost.
  EXPECT_EQ(WideToCodePage(u"a\xD800"
                           u"b",
                           kCodePageAnsi, 0, &lost),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_TRUE(lost);
  lost = false;
  // An unknown code page gives empty text both ways.
  EXPECT_EQ(WideToCodePage(u"abc", 12345, 0, &lost), "");
  EXPECT_TRUE(lost);
  EXPECT_EQ(CodePageToWide("abc", 12345), u"");
  EXPECT_EQ(CodePageToWide("a\xFF"
                           "b",
                           kCodePageAnsi),
            u"a\uFFFDb");
}

}  // namespace code_page_test
