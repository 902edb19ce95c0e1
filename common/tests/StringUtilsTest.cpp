/*
 * Runs the string helpers on short texts and compares the exact results: clean-ups and case
 * changes made in place, splitting into arrays and sets, map merging, and sorting. Narrow texts
 * hold UTF-8 and wide ones UTF-16, so accented letters check that characters, not single units,
 * are classified. Output arrays and sets are passed on from one call to the next, which shows
 * whether a call replaces the old content or adds to it. The sorting tests set a logical order,
 * which reads digits as numbers and ignores case, against the plain ordinal one.
 */
#include <common/StringUtils.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace string_utils_test {

TEST(StringUtilsTest, NarrowCleanups) {
  struct Case {
    const char* name;
    // A plain function pointer, so helpers that need a second argument are wrapped in lambdas
    // without captures.
    void (*apply)(CString&);
    CString text;
    CString expected;
  };
  // Several rows pin down when a helper leaves the text alone. A line end at the very start does
  // not truncate, and quotes are stripped only as a pair with something between them, though a
  // straight one may pair with a curly one.
  const Case cases[] = {
      {"truncate at CR LF", TruncateAtLineEnd, "ab\r\ncd", "ab"},
      {"line end first", TruncateAtLineEnd, "\r\ncd", "\r\ncd"},
      {"no line end", TruncateAtLineEnd, "abc", "abc"},
      {"collapse spaces", CollapseSpaces, "a     b\t\tc", "a b\t\tc"},
      {"remove spaces", RemoveSpaces, " a b ", "ab"},
      {"two quotes only", StripQuotes, "\"\"", "\"\""},
      {"straight and curly quote", StripQuotes, "\"x\u201D", "x"},
      {"curly quotes", StripQuotes, "\u201Cxy\u201D", "xy"},
      {"one quote", StripQuotes, "\"xy", "\"xy"},
      {"keep letters, digits, spaces", KeepAlnumAndSpace, "Caf\u00E9 #1, n\u00B0 2!",
       "Caf\u00E9 1 n 2"},
      {"malformed byte dropped", KeepAlnumAndSpace,
       "a\xFF"
       "b",
       "ab"},
      {"controls to spaces", ControlCharsToSpace,
       "a\tb\x1F"
       "c",
       "a b c"},
      {"lower", [](CString& t) { ChangeCase(t, 1); }, "\u00C9COLE Ab", "\u00E9cole ab"},
      {"upper", [](CString& t) { ChangeCase(t, 2); }, "stra\u00DFe", "STRA\u00DFE"},
      {"title", [](CString& t) { ChangeCase(t, 3); }, "hello  BIG \u00E9cole",
       "Hello  Big \u00C9cole"},
      {"unknown kind", [](CString& t) { ChangeCase(t, 4); }, "MiXed", "MiXed"},
      {"replace non-alnum", [](CString& t) { ReplaceNonAlnum(t, '_'); }, "a-\u00E9 b",
       "a_\u00E9_b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The helpers edit in place and the row is const, so each works on a copy.
    CString text = c.text;
    c.apply(text);
    EXPECT_EQ(text, c.expected);
  }
  EXPECT_EQ(TrimRightNonAlnum("ab1.-! "), "ab1");
  EXPECT_EQ(TrimRightNonAlnum("--"), "");
  // Empty text is not a number, even though no character in it fails the digit test.
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_FALSE(IsAllDigits("12a"));
}

TEST(StringUtilsTest, WideCaseAndClasses) {
  CStringW text = u"\u00C9cole \u0130 \U0001D400";  // a supplementary letter stays whole
  MakeLowerInvariant(text);
  EXPECT_EQ(text, u"\u00E9cole i \U0001D400");
  text = u"stra\u00DFe";
  MakeUpperInvariant(text);
  EXPECT_EQ(text, u"STRA\u00DFE");  // one character for one: the length is kept
  EXPECT_EQ(CharToUpperInvariant(u'\u00E9'), u'\u00C9');
  // Half of a surrogate pair on its own has no case and comes back unchanged.
  EXPECT_EQ(CharToLowerInvariant(u'\xD835'), u'\xD835');
  // A digit has no case, so it passes both the lower and the upper test.
  EXPECT_TRUE(IsLowerInvariantW(u'5'));
  EXPECT_TRUE(IsUpperInvariantW(u'5'));
  EXPECT_FALSE(IsUpperInvariantW(u'a'));
  EXPECT_TRUE(IsAsciiW(u""));
  // 0x80 is the first value beyond ASCII.
  EXPECT_FALSE(IsAsciiW(u"a\u0080"));

  CStringW title = u"hello  big world";
  ChangeCaseW(title, 3);
  EXPECT_EQ(title, u"Hello  Big World");
  CStringW cleaned = u"\"\u00E9t\u00E9\u201D";
  StripQuotesW(cleaned);
  EXPECT_EQ(cleaned, u"\u00E9t\u00E9");
  // The literal is split because "c" is a hex digit and would otherwise be read as part of the
  // \x7F escape.
  CStringW printable =
      u"a\tb\x7F"
      u"c";
  ReplaceNonPrintableW(printable, u'?');
  EXPECT_EQ(printable, u"a?b?c");
  // The second argument is a set of characters, trimmed from the end in whatever order they occur;
  // an empty set trims nothing.
  EXPECT_EQ(TrimRightCharsW(u"abc.;.", u";."), u"abc");
  EXPECT_EQ(TrimRightCharsW(u"abc.", u""), u"abc.");
  EXPECT_EQ(TrimRightNonAlnumW(u"\u00E9t\u00E9!!"), u"\u00E9t\u00E9");
}

TEST(StringUtilsTest, Tokenisers) {
  CStringArray tokens;
  EXPECT_TRUE(TokenizeToArray(",a,,b,", ",", tokens));
  EXPECT_EQ(tokens, (CStringArray{"a", "b"}));
  EXPECT_TRUE(TokenizeToArray("x\u00B7y;z", "\u00B7;", tokens));  // a non-ASCII delimiter
  EXPECT_EQ(tokens, (CStringArray{"x", "y", "z"}));
  // With no delimiters the whole text is one token.
  EXPECT_TRUE(TokenizeToArray("a b", "", tokens));
  EXPECT_EQ(tokens, (CStringArray{"a b"}));
  // A text of delimiters alone has no token, and the answer is false.
  EXPECT_FALSE(TokenizeToArray(",,", ",", tokens));

  CStringArrayW wide;
  EXPECT_TRUE(TokenizeToArrayW(u" a  b ", u" ", wide));
  EXPECT_EQ(wide, (CStringArrayW{u"a", u"b"}));
  EXPECT_TRUE(SplitFieldsW(u"a,,b,", ',', wide, false));
  EXPECT_EQ(wide, (CStringArrayW{u"a", u"b"}));
  // The last argument keeps empty fields in the middle, but the one after the trailing comma is
  // dropped either way.
  EXPECT_TRUE(SplitFieldsW(u"a,,b,", ',', wide, true));
  EXPECT_EQ(wide, (CStringArrayW{u"a", u"", u"b"}));
  EXPECT_TRUE(SplitFieldsW(u"\"x;y\";z", ';', wide, false));
  EXPECT_EQ(wide, (CStringArrayW{u"x;y", u"z"}));

  // Nothing is removed here: the pieces joined together give the text again. A piece ends after a
  // space or after a given separator, and in "A - B" the hyphen follows a space and so begins a
  // piece of its own.
  EXPECT_TRUE(SplitAtWordStartsW(u"well-known words", u"-", wide));
  EXPECT_EQ(wide, (CStringArrayW{u"well-", u"known ", u"words"}));
  EXPECT_TRUE(SplitAtWordStartsW(u"A - B", u"-", wide));
  EXPECT_EQ(wide, (CStringArrayW{u"A ", u"- ", u"B"}));
  EXPECT_TRUE(SplitAtWordStartsW(u"x", u"-", wide));
  EXPECT_EQ(wide, (CStringArrayW{u"x"}));
  EXPECT_FALSE(SplitAtWordStartsW(u"", u"-", wide));
}

TEST(StringUtilsTest, StringSetsAndMaps) {
  // The sets are maps whose values stay empty. "old" is gone after the first call because its last
  // argument, true, clears the set; the second call passes false and adds to what is there.
  CStringSet set{{"old", ""}};
  SplitToSetA(" x , y,x", set, ',', true);
  EXPECT_EQ(set, (CStringSet{{"x", ""}, {"y", ""}}));
  SplitToSetA("z\t,\"a,b\"", set, ',', false);
  EXPECT_EQ(set, (CStringSet{{"a,b", ""}, {"x", ""}, {"y", ""}, {"z", ""}}));

  CStringSetW wideSet;
  // The empty field between the two commas is stored too, as an empty key.
  SplitToSet(u" \u00E9 ,,w", wideSet, ',', true);
  EXPECT_EQ(wideSet, (CStringSetW{{u"", u""}, {u"\u00E9", u""}, {u"w", u""}}));

  CMapStringToStringW source{{u"a", u"1"}, {u"b", u"2"}};
  CMapStringToStringW destination{{u"a", u"0"}, {u"c", u"3"}};
  // On a shared key the source wins, so "a" turns from 0 to 1, while "c" stays. The copy below
  // replaces the whole content, and "c" goes.
  MergeStringMapW(destination, source);
  EXPECT_EQ(destination, (CMapStringToStringW{{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
  CopyStringMapW(destination, source);
  EXPECT_EQ(destination, source);
  CStringW value;
  EXPECT_TRUE(LookupStringMapW(source, u"b", value));
  EXPECT_EQ(value, u"2");
  EXPECT_FALSE(LookupStringMapW(source, u"z", value));

  CStringArray keys{"stale"};
  GetSortedKeys(CMapStringToString{}, keys, 0);
  EXPECT_TRUE(keys.empty());
  GetSortedKeys(CMapStringToString{{"b", ""}, {"a", ""}, {"c", ""}}, keys, kSortDescending);
  EXPECT_EQ(keys, (CStringArray{"c", "b", "a"}));
}

TEST(StringUtilsTest, LogicalVersusOrdinalSorting) {
  // By number 2 comes before 10, but by character "1" comes before "2", so the two orders place
  // file10 differently. The capital F leads in the ordinal order because its code is lower.
  CStringArrayW logical{u"file10", u"file2", u"File1"};
  CStringArrayW ordinal = logical;
  SortStringArrayLogicalW(logical, 0);
  EXPECT_EQ(logical, (CStringArrayW{u"File1", u"file2", u"file10"}));
  SortStringArrayW(ordinal, 0);
  EXPECT_EQ(ordinal, (CStringArrayW{u"File1", u"file10", u"file2"}));
  SortStringArrayLogicalW(logical, kSortDescending);
  EXPECT_EQ(logical, (CStringArrayW{u"file10", u"file2", u"File1"}));

  // Numbers beyond 64 bits, leading zeros and punctuation before and after digits.
  CStringArrayW mixed{
      u"x100000000000000000000", u"x99999999999999999999", u"x-1", u"x007", u"x7a", u"x_"};
  SortStringArrayLogicalW(mixed, 0);
  // The hyphen sorts before digits and the underscore after them. 007 and 7 are equal as numbers,
  // so the "a" that follows puts x7a second.
  EXPECT_EQ(mixed, (CStringArrayW{u"x-1", u"x007", u"x7a", u"x99999999999999999999",
                                  u"x100000000000000000000", u"x_"}));

  CStringArray narrow{"b", "\u00E9", "B", "a"};
  SortStringArray(narrow, 0);
  // Ordinal order goes by byte value: 0x42, 0x61, 0x62, then 0xC3, the first byte of the accented
  // letter.
  EXPECT_EQ(narrow, (CStringArray{"B", "a", "b", "\u00E9"}));
}

// Strings that the logical order finds equal (case, leading zeros) must still sort the same
// from any starting order, and the comparison must be a strict weak ordering.
TEST(StringUtilsTest, LogicalOrderIsAStrictWeakOrdering) {
  const CStringArrayW strings{u"a1", u"A1", u"a01", u"A01",    u"a001b", u"a1B",
                              u"a",  u"",   u"a1a", u"\u00C9", u"e",     u"a-"};
  for (const CStringW& a : strings) {
    for (const CStringW& b : strings) {
      // Swapping the arguments must flip the sign; where both are the same string, this holds only
      // if the result is 0.
      EXPECT_EQ(CompareLogicalW(a, b) > 0, CompareLogicalW(b, a) < 0);
      for (const CStringW& c : strings) {
        // Testing "not greater" instead of "less" carries the check through equal strings as well.
        if (CompareLogicalW(a, b) <= 0 && CompareLogicalW(b, c) <= 0) {
          EXPECT_LE(CompareLogicalW(a, c), 0);
        }
      }
    }
  }
  CStringArrayW first = strings;
  SortStringArrayLogicalW(first, 0);
  CStringArrayW other = strings;
  std::reverse(other.begin(), other.end());
  for (int round = 0; round < 5; ++round) {
    // The rotations add up from round to round, because only the copy is sorted.
    std::rotate(other.begin(), other.begin() + 3, other.end());
    CStringArrayW sorted = other;
    SortStringArrayLogicalW(sorted, 0);
    EXPECT_EQ(sorted, first);
  }
  // Equal in the logical order, the ordinal order decides.
  EXPECT_EQ(CompareLogicalW(u"a01", u"A1"), 0);
  // A01 and a1 differ only in case and a leading zero, so the tie falls to the ordinal order,
  // where "A" comes before "a".
  EXPECT_LT(std::find(first.begin(), first.end(), u"A01") - first.begin(),
            std::find(first.begin(), first.end(), u"a1") - first.begin());
}

}  // namespace string_utils_test
