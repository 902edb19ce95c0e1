// One-shot patterns, link and path tests, and the pattern-based cleanups.
#include <gtest/gtest.h>

#include <common/RegexUtils.h>
#include <common/RegularExpression.h>
#include <platform/Unicode.h>

namespace regex_utils_test {

TEST(RegexUtils, OneShotPatterns) {
  CStringW name = u"old";
  EXPECT_TRUE(GetFormatDirective(u"(?#format=Date)\\d+", name));
  EXPECT_EQ(name, u"Date");
  // A pattern without the format comment returns false and also clears the name, so "Date" from
  // the call above must not linger.
  EXPECT_FALSE(GetFormatDirective(u"\\d+", name));
  EXPECT_TRUE(name.empty());

  EXPECT_FALSE(IsValidPattern("(a"));
  EXPECT_TRUE(IsValidPattern("!a"));
  // The range runs backwards, from "z" down to "a", which the engine refuses to compile.
  EXPECT_FALSE(IsValidPatternW(u"[z-a]"));

  CString group = "kept";
  EXPECT_FALSE(RegexGetSubMatch("(a", "a", 1, group));  // does not compile: out untouched
  EXPECT_EQ(group, "kept");
  EXPECT_FALSE(RegexGetSubMatch("(b)", "a", 1, group));  // no match: out emptied
  EXPECT_TRUE(group.empty());
  CStringW wideGroup;
  // The group has to take accented letters as word characters. If "\w" knew ASCII only, the match
  // would begin after the last accent and capture just "ve".
  EXPECT_TRUE(RegexGetSubMatchW(u"(\\w+)@", u"\u00E9l\u00E8ve@x", 1, wideGroup));
  EXPECT_EQ(wideGroup, u"\u00E9l\u00E8ve");

  EXPECT_TRUE(RegexIsMatch("!x", "abc"));
  int start = 0, length = 0;
  EXPECT_TRUE(RegexFindMatchPos("b+", "abbc", 0, 0, start, length));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 2);

  CString out;
  // Only the first of the three letters changes; replacing every match would give "bbb".
  EXPECT_TRUE(RegexReplaceFirst("a", "b", 0, "aaa", out));
  EXPECT_EQ(out, "baa");
  EXPECT_TRUE(RegexReplaceFirst("(\\d+)", "[\\1]", 0, "x12y34", out));
  EXPECT_EQ(out, "x[12]y34");
  EXPECT_TRUE(RegexReplaceFirst("A", "", PCRE_CASELESS, "xay", out));  // deleting the match
  EXPECT_EQ(out, "xy");
  // Without a match the result is a copy of the text, not an empty string as with
  // RegexGetSubMatch.
  EXPECT_FALSE(RegexReplaceFirst("q", "z", 0, "abc", out));
  EXPECT_EQ(out, "abc");
  CStringW wide = u"\U0001F600ab";
  // The text is also the output, so the result must not be built over input that is still being
  // read. "\1>" inserts group 1 in upper case and the ">" is consumed, while the two units of the
  // emoji before the match come through whole.
  EXPECT_TRUE(RegexReplaceFirstW(u"(b)", u"\\1>", 0, wide, wide));
  EXPECT_EQ(wide, u"\U0001F600aB");
}

TEST(RegexUtils, LinkAndPathTests) {
  struct Case {
    bool (*test)(const CStringW&);
    const char16_t* text;
    bool expected;
  } cases[] = {
      {&HasWebLinkPrefix, u"HTTPS://example.org", true},
      {&HasWebLinkPrefix, u"www.example.org", false},
      {&HasWebLinkPrefix, u"", false},
      {&HasHttpPrefix, u"ftp://host", true},
      {&HasHttpPrefix, u"mailto:someone", false},
      {&IsValidUrl, u"http://www.example.com/path/page?id=7", true},
      {&IsValidUrl, u"mailto:jane.doe@example.com", true},
      {&IsValidUrl, u"ftp:/host.com", false},
      {&IsValidUrl, u"", false},
      {&IsFileLinkTarget, u"C:\\Reports\\summary.pdf", true},
      {&IsFileLinkTarget, u"notes.docx", true},
      {&IsFileLinkTarget, u"\\\\server\\share\\a.txt", true},
      {&IsFileLinkTarget, u"http:C:\\Reports\\summary.pdf", false},
      {&IsFileLinkTarget, u"www.example.com", false},
      {&IsFileLinkTarget, u"C:\\Reports\\summary", false},
      {&IsFileLinkTarget, u"archive.abcdef", false},
      {&IsFileLinkTarget, u"/home/jane/report.pdf", true},  // "/" separates too
      {&IsFileLinkTarget, u"docs/a.txt", true},
      {&IsFileLinkTarget, u"C:\\a\\\\b.txt", false},  // no empty path part
      {&StartsWithDriveLetter, u"  D:\\data", true},
      {&StartsWithDriveLetter, u"", false},
      {&StartsWithDriveLetter, u"\\\\server\\share", false},
      {&IsEmailAddress, u"write to jane.doe@example.com today", true},
      {&IsEmailAddress, u"\"jane@example.org\"", true},
      {&IsEmailAddress, u"jane@localhost", false},
      {&IsEmailAddress, u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.test(c.text), c.expected) << qs::platform::Utf16ToUtf8(c.text);
  // A long name without an extension is refused quickly, not after a runaway search.
  EXPECT_FALSE(IsFileLinkTarget(CStringW(5000, u'a') + u"!"));
}

TEST(RegexUtils, Cleanups) {
  // Blank lines go; single line ends stay as they are.
  CString text = "a\r\n\r\n  \r\nb\nc\r\nd";
  RemoveBlankLines(text);
  EXPECT_EQ(text, "a\r\nb\nc\r\nd");
  text = "a\n \n\nb\n";
  // The run " \n\n" after the first line end goes, and the line ends that remain here come out as
  // "\r\n", including the one that closes the text.
  RemoveBlankLines(text);
  EXPECT_EQ(text, "a\r\nb\r\n");

  CStringW wide = u"a\r\n\r\n\r\nb\r\n";
  // Unlike RemoveBlankLines, this joins lines with a single "\r" and leaves no line end at the end
  // of the text.
  CollapseBlankLinesW(wide);
  EXPECT_EQ(wide, u"a\rb");
  wide = u" \n\nx\n \t\ny\n\n";
  // Blank lines before the first text vanish entirely, and the run holding a space and a tab
  // between "x" and "y" shrinks to one "\r".
  CollapseBlankLinesW(wide);
  EXPECT_EQ(wide, u"x\ry");

  text = "Hi, there! Well-done? Yes.";
  // Each mark becomes exactly one space, so the length stays the same and ", " turns into two
  // spaces.
  PunctuationToSpace(text);
  EXPECT_EQ(text, "Hi  there  Well done  Yes ");
  // The UTF-16 twin takes the same characters, one at a time.
  wide = u"Hi, there! Well-done? Yes.'&";
  PunctuationToSpaceW(wide);
  EXPECT_EQ(wide, u"Hi  there  Well done  Yes '&");

  // The flag is the expected return value, true only when the text was shortened. "3.0" loses its
  // point along with the zero, "100" keeps its zeros because it has no point, and the inner zeros
  // of "1.0203" stay.
  struct Zeros {
    const char* in;
    const char* out;
    bool changed;
  } zeros[] = {{"12.500", "12.5", true}, {"3.0", "3", true},    {"-2.10", "-2.1", true},
               {"+5.000", "+5", true},   {"100", "100", false}, {"1.0203", "1.0203", false},
               {"7.25", "7.25", false}};
  for (const auto& z : zeros) {
    CString number = z.in;
    EXPECT_EQ(TrimTrailingZeros(number), z.changed) << z.in;
    EXPECT_EQ(number, z.out);
    CStringW wideNumber = qs::platform::Utf8ToUtf16(z.in);
    EXPECT_EQ(TrimTrailingZerosW(wideNumber), z.changed) << z.in;
    EXPECT_EQ(wideNumber, qs::platform::Utf8ToUtf16(z.out));
  }
}

TEST(RegexUtils, BackslashEscapesAreDecodedInOneScan) {
  // Decoding must consume an escaped backslash before looking at the next character; a second pass
  // over "\\n" would wrongly make a line feed. An unknown escape such as "\q" loses its backslash,
  // but "\e", a backslash at the end and one before a real line feed keep theirs.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\qb\\tc\\\\d", "aqb\tc\\d"}, {"\\\\n", "\\n"},  // an escaped backslash, then an "n"
      {"\\n\\r\\b\\f", "\n\r\b\f"},    {"\\e\\\\e", "\\e\\e"}, {"end\\", "end\\"},
      {"\\\xC3\xA9", "\xC3\xA9"},      {"a\\\nb", "a\\\nb"},
  };
  for (const auto& c : cases) {
    CString out = "old";
    DecodeBackslashEscapes(c.in, out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace regex_utils_test
