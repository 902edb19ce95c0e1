/*
 * Checks that text escaped for XML, string literals, character references, separated fields and
 * string maps comes out exactly as expected and, where a reverse function exists, reads back. The
 * functions edit the string they are given, so a test passes one variable through escape and
 * unescape, and the loops copy each case first. Decoding is a single pass whose output is not read
 * again. The map format relies on escaping: one line holds one entry, so breaks and commas inside
 * keys and values must not appear raw.
 */
#include <common/Escaping.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace escaping_test {

TEST(EscapingTest, XmlAndStringLiterals) {
  // The ampersand is escaped even where the text already looks like an entity. Without that, the
  // unescape below would turn the input into "a<".
  CStringW text = u"a&lt;";
  EscapeXmlW(text);
  EXPECT_EQ(text, u"a&amp;lt;");
  UnescapeXmlW(text);
  EXPECT_EQ(text, u"a&lt;");

  // Curly quotes and the em dash become plain ASCII characters, so this round trip does not
  // restore them: unescaping gives straight quotes and "-".
  text = u"<\u201Cq\u201D \"r\" it\u2019s 'x' \u2014>";
  EscapeXmlW(text);
  EXPECT_EQ(text, u"&lt;&quot;q&quot; &quot;r&quot; it&apos;s &apos;x&apos; -&gt;");
  UnescapeXmlW(text);
  EXPECT_EQ(text, u"<\"q\" \"r\" it's 'x' ->");

  text = u"&amp;quot;";  // unescaped once, not twice
  UnescapeXmlW(text);
  EXPECT_EQ(text, u"&quot;");

  CString narrow = "a&b <\u201Cc\u201D> \u2019d' \u2014 \u2013";  // the en dash stays whole
  EscapeXml(narrow);
  EXPECT_EQ(narrow, "a&amp;b &lt;&quot;c&quot;&gt; &apos;d&apos; - \u2013");

  text = u"a\"b\\c\nd\re\tf\b";
  EscapeStringLiteralW(text);
  EXPECT_EQ(text, u"a\\\"b\\\\c\\nd\\re\\tf\\b");
}

TEST(EscapingTest, CharacterReferences) {
  // The byte 0xE9 must be written as 233. Where char is signed it holds -23, so the number has to
  // come from the unsigned value.
  CString narrow = "caf\xE9";
  EXPECT_EQ(ReplaceCharWithEntity('\xE9', narrow), 1);
  EXPECT_EQ(narrow, "caf&#233;");
  CStringW wide = u"a,b,c";
  EXPECT_EQ(ReplaceCharWithEntityW(u',', wide), 2);
  EXPECT_EQ(wide, u"a&#44;b&#44;c");

  struct WideCase {
    CStringW text;
    CStringW expected;
    int count;
  };
  // The highest code point is 1114111, so 1114112 and the twenty-digit number stay as text and are
  // not counted. Reference 0 is counted but adds no character.
  const WideCase wideCases[] = {
      {u"&#44;x", u",x", 1},
      {u"a&#65;b&#65;", u"aAbA", 2},
      {u"&#x41;", u"&#x41;", 0},
      {u"&#38;#65;", u"&#65;", 1},  // what a reference gives is not read again
      {u"&#38;&#35;65;", u"&#65;", 2},
      {u"&#;&#65&# 65;&#-1;", u"&#;&#65&# 65;&#-1;", 0},
      {u"&&#65;", u"&A", 1},
      {u"&#128512;", u"\U0001F600", 1},
      {u"&#1114112;&#99999999999999999999;", u"&#1114112;&#99999999999999999999;", 0},
      {u"a&#0;b", u"ab", 1},
  };
  for (const WideCase& c : wideCases) {
    CStringW text = c.text;
    EXPECT_EQ(DecodeNumericEntitiesW(text), c.count);
    EXPECT_EQ(text, c.expected);
  }

  struct NarrowCase {
    CString text;
    CString expected;
    int count;
  };
  const NarrowCase narrowCases[] = {
      {"&#8364;", "&#8364;", 0},  // four digits are no reference here
      {"&#65;&#66;", "AB", 2},
      {"&#38;#65;", "&#65;", 1},
      {"&#233;t&#233;", "\u00E9t\u00E9", 2},  // the character in UTF-8
      {"a&#0;b", "ab", 1},
  };
  for (const NarrowCase& c : narrowCases) {
    CString text = c.text;
    EXPECT_EQ(DecodeNumericReferences(text), c.count);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(EscapingTest, QuotingAField) {
  // A field is quoted if it holds the separator, a quote or a line break, and inner quotes are
  // doubled. The same "a;b" is quoted for ';' but not for ','.
  const std::tuple<CString, char, CString> cases[] = {
      {"a\"b", ',', "\"a\"\"b\""}, {"a;b", ';', "\"a;b\""},   {"a;b", ',', "a;b"},
      {"ab", ',', "ab"},           {"a\nb", ',', "\"a\nb\""}, {"a\rb", ',', "\"a\rb\""},
  };
  for (const auto& [text, separator, expected] : cases) {
    CString field = text;
    QuoteFieldIfNeeded(field, separator);
    EXPECT_EQ(field, expected);
  }
  CStringW wide = u"x\ty";
  QuoteFieldIfNeededW(wide, u'\t');
  EXPECT_EQ(wide, u"\"x\ty\"");
}

TEST(EscapingTest, StringMapTextRoundTrips) {
  const CMapStringToStringW map{
      {u",x", u"plain"},
      {u"amp&#44;", u"5\" pipe"},
      {u"lines", u"one\r\ntwo\nthree\r"},
      {u"empty", u""},
      {u"", u"empty key"},
      {u"&", u"&#38;"},
      {u" spaced ", u"\u00E9,\u00E9"},
  };
  CStringW text;
  FormatStringMapW(map, text);
  EXPECT_NE(text.find(u"&#44;x,plain\n"), CStringW::npos);
  // The "lines" value holds three breaks, yet each entry may add just one newline.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), static_cast<long>(map.size()));
  EXPECT_EQ(text.find(u'"'), CStringW::npos);
  EXPECT_EQ(text.find(u'\r'), CStringW::npos);

  // The stale entry must vanish: parsing replaces the map's contents instead of adding to them.
  CMapStringToStringW back{{u"stale", u"1"}};
  ParseStringMapW(back, text);
  EXPECT_EQ(back, map);
}

TEST(EscapingTest, ReadsStringMapsWrittenBefore) {
  // Earlier maps escaped only the comma; quoted fields typed by hand still read.
  const CStringW text =
      u"a&#44;b,R&D\r\n\r\n"
      u"no comma here\n"
      u"dup,first\n"
      u"\"q,1\",\"v,1\",ignored\n"
      u"dup,second\n"
      u"empty,\n";
  CMapStringToStringW map;
  ParseStringMapW(map, text);
  EXPECT_EQ(map, (CMapStringToStringW{
                     {u"a,b", u"R&D"}, {u"dup", u"second"}, {u"q,1", u"v,1"}, {u"empty", u""}}));
  ParseStringMapW(map, u"");
  EXPECT_TRUE(map.empty());
}

}  // namespace escaping_test
