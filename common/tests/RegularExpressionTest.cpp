// The pattern engine: compiling and negation, finding, groups, find-all and replacing, in
// narrow (UTF-8, byte positions) and UTF-16 (unit positions) forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <common/PageTextQuery.h>
#include <common/RegularExpression.h>
#include <host/HostError.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace regular_expression_test {

TEST(RegularExpression, NegatedPatternsAnswerTheOppositeOnlyInTheTest) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("!abc"));
  EXPECT_TRUE(re.IsNegated());
  EXPECT_EQ(re.GetPattern(), u"!abc");
  EXPECT_TRUE(re.IsMatch("xyz"));
  EXPECT_FALSE(re.IsMatch("xabcx"));
  int start = -1, length = 0;
  CString text;
  ASSERT_TRUE(re.FindMatch("xabcx", 0, 0, start, length, text));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(text, "abc");

  ASSERT_TRUE(re.Compile("!"));  // the empty pattern, negated: nothing passes
  EXPECT_FALSE(re.IsMatch(""));
  EXPECT_FALSE(re.IsMatch("anything"));

  ASSERT_TRUE(re.CompileW(u"!!a"));  // "!a", negated
  EXPECT_FALSE(re.IsMatchW(u"x!a"));
  EXPECT_TRUE(re.IsMatchW(u"a"));
}

TEST(RegularExpression, FailedCompileAfterAGoodOneLeavesNothingCompiled) {
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("abc"));
  EXPECT_FALSE(re.Compile("!(abc"));
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_TRUE(re.IsNegated());  // describes the failed pattern
  EXPECT_TRUE(re.GetPattern().empty());
  EXPECT_FALSE(re.GetErrorText().empty());
  EXPECT_FALSE(re.IsMatch("abc"));  // not even the negation answers
  int start = 0, length = 5;
  CString text = "old";
  EXPECT_FALSE(re.FindMatch("abc", 0, 0, start, length, text));
  EXPECT_EQ(start, -1);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(text.empty());
  CStringArray all{"old"};
  EXPECT_FALSE(re.FindAllText("abc", all));
  EXPECT_TRUE(all.empty());
  CString replaced;
  EXPECT_FALSE(re.ReplaceAll("x", "abc", replaced));
  EXPECT_EQ(replaced, "abc");

  // A later good compile keeps the old error text.
  const CString error = re.GetErrorText();
  ASSERT_TRUE(re.CompileW(u"b"));
  EXPECT_EQ(re.GetErrorText(), error);
  EXPECT_TRUE(re.IsUtf8());
}

TEST(RegularExpression, CopiesShareThePatternAndOutliveTheOriginal) {
  auto original = std::make_unique<CRegularExpression>();
  ASSERT_TRUE(original->Compile("b+"));
  const CRegularExpression copy = *original;
  original->Compile("x");
  original.reset();
  CStringArray found;
  EXPECT_TRUE(copy.FindAllText("abbcb", found));
  EXPECT_EQ(found, (CStringArray{"bb", "b"}));
}

TEST(RegularExpression, SearchTextsAndTextQueries) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileSearchText("a.b", false, false, false));
  EXPECT_TRUE(re.IsMatch("xa.by"));
  EXPECT_FALSE(re.IsMatch("axb"));
  ASSERT_TRUE(re.CompileSearchText("cat", false, false, true));
  EXPECT_FALSE(re.IsMatch("concatenate"));
  EXPECT_TRUE(re.IsMatch("the CAT sat"));  // ignores case unless told
  ASSERT_TRUE(re.CompileSearchText("cat", false, true, true));
  EXPECT_FALSE(re.IsMatch("the CAT sat"));
  EXPECT_FALSE(re.CompileSearchText(static_cast<const char*>(nullptr), false, false, false));
  EXPECT_TRUE(re.IsCompiled());  // a null text changes nothing

  // Only a pattern is negated: a search text "!foo" looks for "!foo".
  ASSERT_TRUE(re.CompileSearchTextW(u"!foo", false, false, false));
  EXPECT_FALSE(re.IsNegated());
  EXPECT_TRUE(re.IsMatchW(u"say !foo"));
  EXPECT_FALSE(re.IsMatchW(u"bar"));
  ASSERT_TRUE(re.CompileSearchText("!foo", true, false, false));
  EXPECT_TRUE(re.IsNegated());
  EXPECT_TRUE(re.IsMatch("bar"));

  CPageTextQuery query;
  EXPECT_TRUE(query.IncludePagesBeforeFirstMatch);
  EXPECT_FALSE(query.UseRegExp || query.WholeWords || query.MatchCase || query.UseAreaFilter);
  query.Pattern = u"cat";
  query.WholeWords = true;
  ASSERT_TRUE(re.CompileTextQuery(query));
  for (const char* text : {"a cat here", "cat", "Cat at the start", "at the end: cat"})
    EXPECT_TRUE(re.IsMatch(text)) << text;
  for (const char* text : {"cat,", "concatenate", "(cat)"}) EXPECT_FALSE(re.IsMatch(text)) << text;
  query.Pattern = u"!c.t";
  query.WholeWords = false;
  ASSERT_TRUE(re.CompileTextQueryW(query));  // literal: neither negated nor a pattern
  EXPECT_TRUE(re.IsMatchW(u"x !c.t"));
  EXPECT_FALSE(re.IsMatchW(u"!cat"));
  query.UseRegExp = true;
  query.MatchCase = true;
  ASSERT_TRUE(re.CompileTextQueryW(query));
  EXPECT_TRUE(re.IsNegated());
  EXPECT_TRUE(re.IsMatchW(u"CAT"));
  EXPECT_FALSE(re.IsMatchW(u"cut"));
}

// Whole words bound the whole pattern, not only its first and last alternatives: "cat|dog"
// must not find "dog" inside "hotdog" nor "cat" inside "catalog". The bounds add no group,
// so "\\1" keeps its meaning.
TEST(RegularExpression, WholeWordSearchBoundsEveryAlternative) {
  const struct {
    const char* text;
    bool found;
  } cases[] = {{"a dog here", true}, {"cat", true},    {"hotdog", false},
               {"catalog", false},   {"dogma", false}, {"bobcat", false}};
  CRegularExpression narrow, wide, query, queryW;
  ASSERT_TRUE(narrow.CompileSearchText("cat|dog", true, false, true));
  ASSERT_TRUE(wide.CompileSearchTextW(u"cat|dog", true, false, true));
  // A text query's words are bounded by white space, the same for every alternative.
  CPageTextQuery words;
  words.Pattern = u"cat|dog";
  words.UseRegExp = words.WholeWords = true;
  ASSERT_TRUE(query.CompileTextQuery(words));
  ASSERT_TRUE(queryW.CompileTextQueryW(words));
  for (const auto& c : cases) {
    const CStringW text = qs::platform::Utf8ToUtf16(c.text);
    EXPECT_EQ(narrow.IsMatch(c.text), c.found) << c.text;
    EXPECT_EQ(wide.IsMatchW(text), c.found) << c.text;
    EXPECT_EQ(query.IsMatch(c.text), c.found) << c.text;
    EXPECT_EQ(queryW.IsMatchW(text), c.found) << c.text;
  }
  CStringW replaced;
  ASSERT_TRUE(wide.CompileSearchTextW(u"(c)at|(d)og", true, false, true));
  ASSERT_TRUE(wide.ReplaceAllW(u"[\\1\\2]", u"hotdog dog cat", replaced));
  EXPECT_EQ(replaced, u"hotdog [d] [c]");
}

TEST(RegularExpression, CaselessMatchingFoldsNonAsciiLetters) {
  CRegularExpression re;
  ASSERT_TRUE(
      re.CompileNoCase("\xC3\xA9"
                       "cole"));  // "école"
  EXPECT_TRUE(
      re.IsMatch("\xC3\x89"
                 "COLE"));                                            // "ÉCOLE"
  ASSERT_TRUE(re.CompileNoCaseW(u"\u03C3\u03BF\u03C6\u03AF\u03B1"));  // "σοφία"
  EXPECT_TRUE(re.IsMatchW(u"\u03A3\u039F\u03A6\u038A\u0391"));        // "ΣΟΦΊΑ"
  // A whole word that begins with an accented letter is still a word.
  ASSERT_TRUE(re.CompileSearchTextW(u"\u00E9tude", false, false, true));
  EXPECT_TRUE(re.IsMatchW(u"une \u00C9tude longue"));
  EXPECT_FALSE(re.IsMatchW(u"\u00E9tudes"));
  // "." is one character, not one byte.
  ASSERT_TRUE(re.Compile("^a.b$"));
  EXPECT_TRUE(
      re.IsMatch("a\xE2\x82\xAC"
                 "b"));
}

TEST(RegularExpression, FindingEdgeCases) {
  CRegularExpression re;
  int start = 0, length = 0;
  CString text;
  ASSERT_TRUE(re.Compile("^$"));
  EXPECT_TRUE(re.IsMatch(""));                                // the test runs on an empty text
  EXPECT_FALSE(re.FindMatch("", 0, 0, start, length, text));  // finding does not
  ASSERT_TRUE(re.Compile("a*"));
  EXPECT_FALSE(re.FindMatch("baaa", 0, 0, start, length, text));  // an empty match is none
  EXPECT_TRUE(re.FindMatch("baaa", 1, 0, start, length, text));
  EXPECT_EQ(text, "aaa");
  // Malformed UTF-8 in a narrow subject neither matches nor fails the search.
  ASSERT_TRUE(re.Compile("b"));
  EXPECT_TRUE(
      re.FindMatch("\xFF\xC3"
                   "ab",
                   0, 0, start, length, text));
  EXPECT_EQ(start, 3);
  // Multiline: "^" matches at each line start.
  ASSERT_TRUE(re.Compile("^b"));
  EXPECT_TRUE(re.FindMatch("a\nb", 0, 0, start, length, text));
  EXPECT_EQ(start, 2);
  EXPECT_FALSE(re.IsMatch("a\nb", PCRE_NOTBOL | PCRE_ANCHORED));
}

TEST(RegularExpression, WidePositionsCountUtf16Units) {
  CRegularExpression re;
  int start = 0, length = 0;
  CStringW text;
  ASSERT_TRUE(re.CompileW(u"x"));
  ASSERT_TRUE(re.FindMatchW(u"\u00E9\u20ACx", 2, 0, start, length, text));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 1);
  // A character outside the Basic Multilingual Plane is two units before a match too.
  const CStringW subject = u"\U0001F600x\U0001F600x";
  ASSERT_TRUE(re.FindMatchW(subject, 0, 0, start, length, text));
  EXPECT_EQ(start, 2);
  ASSERT_TRUE(re.FindMatchW(subject, 3, 0, start, length, text));
  EXPECT_EQ(start, 5);
  EXPECT_EQ(subject.substr(start, length), u"x");

  ASSERT_TRUE(re.CompileW(u"[\U0001F600]+y"));
  ASSERT_TRUE(re.FindMatchW(u"a\U0001F600\U0001F600y", 0, 0, start, length, text));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(text, u"\U0001F600\U0001F600y");

  CRegexpMatchArrayW matches;
  ASSERT_TRUE(re.CompileW(u"\\d+"));
  const CStringW digits = u"\U0001F600 12 \U0001F600\U0001F600 345";
  ASSERT_TRUE(re.FindAllMatchesW(digits, matches));
  ASSERT_EQ(matches.size(), 2u);
  for (const CRegexpMatchW& m : matches) EXPECT_EQ(digits.substr(m.Start, m.Length), m.Text);
  EXPECT_EQ(matches[1].Start, 11);

  // A lone surrogate is one unit and comes back as it was.
  const CStringW lone = CStringW{0xD800} + u"ab";
  ASSERT_TRUE(re.CompileW(u".b"));
  ASSERT_TRUE(re.FindMatchW(lone, 0, 0, start, length, text));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(text, u"ab");
}

TEST(RegularExpression, FindAllPassesOverEmptyMatches) {
  CRegularExpression re;
  CStringArray found;
  ASSERT_TRUE(re.Compile("a*"));
  EXPECT_TRUE(re.FindAllText("baaa", found));
  EXPECT_EQ(found, CStringArray{"aaa"});
  CRegexpMatchArray matches;
  ASSERT_TRUE(re.FindAllMatches("xaxxaa", matches));
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[1].Start, 4);
  EXPECT_EQ(matches[1].Length, 2);
  CStringArrayW wide;
  ASSERT_TRUE(re.CompileW(u"\\b"));  // only empty matches: nothing, and no endless loop
  EXPECT_FALSE(re.FindAllTextW(u"a b", wide));
  EXPECT_TRUE(wide.empty());
}

TEST(RegularExpression, GroupsAndNamedGroups) {
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(?<year>\\d{4})-(?<month>\\d\\d)(x)?(?<day>-\\d\\d)?"));
  int start = 0, length = 0;
  CStringW text;
  CStringArrayW groups{u"old"};
  ASSERT_TRUE(
      re.FindMatchGroupsW(u"on \U0001F600 2024-05 then", 0, 0, start, length, text, groups));
  EXPECT_EQ(start, 6);
  EXPECT_EQ(text, u"2024-05");
  EXPECT_EQ(groups, (CStringArrayW{u"2024", u"05"}));  // groups that took no part are left out

  CMapStringToStringW named{{u"old", u"x"}};
  ASSERT_TRUE(re.FindMatchNamedW(u"2024-05-17", 0, 0, start, length, text,
                                 {u"day", u"nosuch", u"year"}, named));
  EXPECT_EQ(named, (CMapStringToStringW{{u"day", u"-17"}, {u"year", u"2024"}}));

  CString group = "old";
  ASSERT_TRUE(re.Compile("(a)(b)?c"));
  EXPECT_TRUE(re.GetSubMatch("xac", 0, 1, group));
  EXPECT_EQ(group, "a");
  EXPECT_TRUE(re.GetSubMatch("xac", 0, 2, group));  // matched, group 2 took no part
  EXPECT_TRUE(group.empty());
  EXPECT_TRUE(re.GetSubMatchAt("ac abc", 1, 0, 2, group));
  EXPECT_EQ(group, "b");
  EXPECT_FALSE(re.GetSubMatch("xyz", 0, 1, group));
  CStringArray subs;
  EXPECT_TRUE(re.GetSubMatches("abc", 0, subs));
  EXPECT_EQ(subs, (CStringArray{"a", "b"}));
  CStringW wideGroup;
  ASSERT_TRUE(re.CompileW(u"(\U0001F600+)"));
  EXPECT_TRUE(re.GetSubMatchAtW(u"\U0001F600a\U0001F600\U0001F600", 1, 0, 1, wideGroup));
  EXPECT_EQ(wideGroup, u"\U0001F600\U0001F600");
}

TEST(RegularExpression, MoreThanNinetyNineGroups) {
  std::string pattern;
  for (int i = 1; i <= 120; ++i) pattern += "(" + std::to_string(i % 10) + ")";
  std::string subject;
  for (int i = 1; i <= 120; ++i) subject += std::to_string(i % 10);
  CRegularExpression re;
  ASSERT_TRUE(re.Compile(pattern));
  CStringArray subs;
  ASSERT_TRUE(re.GetSubMatches(subject, 0, subs));
  EXPECT_EQ(subs.size(), 99u);  // the vector holds the whole match and 99 groups
  CString group;
  EXPECT_TRUE(re.GetSubMatch(subject, 0, 99, group));
  EXPECT_EQ(group, "9");
  EXPECT_TRUE(re.GetSubMatch(subject, 0, 100, group));
  EXPECT_TRUE(group.empty());
  CStringW wide = qs::platform::Utf8ToUtf16(subject);
  int start = 0, length = 0;
  CStringW text;
  CStringArrayW groups;
  ASSERT_TRUE(re.FindMatchGroupsW(wide, 0, 0, start, length, text, groups));
  EXPECT_EQ(groups.size(), 99u);
  EXPECT_EQ(text, wide);
}

TEST(RegularExpression, ReplacementTemplates) {
  struct Case {
    const char* pattern;
    const char* replacement;
    const char* subject;
    const char* expected;
  } cases[] = {
      {"(abc)", "\\1>", "abc", "ABC"},
      {"(ABC)", "\\1<", "ABC", "abc"},
      {"(a)", "\\\\", "a", "\\"},
      {"(a)", "x\\", "a", "x"},
      {"(a)", "\\12", "a", "a2"},    // one digit: group 1, then "2"
      {"(a)", "[\\5>]", "a", "[]"},  // no such group; the ">" is consumed
      {"(a)", "\\n\\r\\t\\q", "a", "\n\r\tq"},
      {"(a)(b)?", "<\\2<>", "a", "<>"},  // a group that took no part
      {"(\xC3\xA9t\xC3\xA9)", "\\1>", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // "été"
  };
  for (const auto& c : cases) {
    CRegularExpression re;
    ASSERT_TRUE(re.Compile(c.pattern)) << c.pattern;
    CString out;
    re.ReplaceAll(c.replacement, c.subject, out);
    EXPECT_EQ(out, c.expected) << c.pattern << " by " << c.replacement;
    CStringW wideOut;
    re.ReplaceAllW(qs::platform::Utf8ToUtf16(c.replacement), qs::platform::Utf8ToUtf16(c.subject),
                   wideOut);
    EXPECT_EQ(wideOut, qs::platform::Utf8ToUtf16(c.expected)) << c.pattern << " (UTF-16)";
  }
}

TEST(RegularExpression, ReplaceAllWorksOnTheOneText) {
  CRegularExpression re;
  CString out;
  ASSERT_TRUE(re.Compile("a"));
  EXPECT_FALSE(re.ReplaceAll("", "aa", out));  // an empty result
  EXPECT_EQ(out, "");
  EXPECT_TRUE(re.ReplaceAll("", "xay", out));
  EXPECT_EQ(out, "xy");
  EXPECT_FALSE(re.ReplaceAll("b", "xyz", out));
  EXPECT_EQ(out, "xyz");
  // The anchor matches at the text's start only, not at the start of what is left.
  ASSERT_TRUE(re.Compile("^a"));
  EXPECT_TRUE(re.ReplaceAll("", "aaab", out));
  EXPECT_EQ(out, "aab");
  ASSERT_TRUE(re.Compile("(?<=a)b"));
  EXPECT_TRUE(re.ReplaceAll("x", "abab", out));
  EXPECT_EQ(out, "axax");
  // The text and the result may be the same string.
  CString text = "a-b-c";
  ASSERT_TRUE(re.Compile("(\\w)"));
  EXPECT_TRUE(re.ReplaceAll("[\\1]", text, text));
  EXPECT_EQ(text, "[a]-[b]-[c]");
  // Empty matches are not replaced and do not end the replacing.
  ASSERT_TRUE(re.Compile("x*"));
  EXPECT_TRUE(re.ReplaceAll("-", "axxbx", out));
  EXPECT_EQ(out, "a-b-");

  CStringW wide = u"\U0001F600ab\U0001F600ab";
  ASSERT_TRUE(re.CompileW(u"a(b)"));
  EXPECT_TRUE(re.ReplaceAllW(u"\\1>", wide, wide));
  EXPECT_EQ(wide, u"\U0001F600B\U0001F600B");
  ASSERT_TRUE(re.CompileW(u"^\\w"));
  EXPECT_TRUE(re.ReplaceAllW(u"_", u"ab\ncd", wide));
  EXPECT_EQ(wide, u"_b\n_d");

  ASSERT_TRUE(re.Compile("(\\d+)"));
  EXPECT_TRUE(re.ExpandReplacement("n=\\1", "a1b22", 2, out));
  EXPECT_EQ(out, "n=22");
  EXPECT_FALSE(re.ExpandReplacement("n=\\1", "abc", 0, out));
  EXPECT_EQ(out, "abc");
  ASSERT_TRUE(re.CompileW(u"(\\d+)"));
  CStringW wideOut;
  EXPECT_TRUE(re.ExpandReplacementW(u"[\\1]", u"\U0001F6007", 2, wideOut));
  EXPECT_EQ(wideOut, u"[7]");
}

TEST(RegularExpression, EscapingAndCapturedTexts) {
  EXPECT_EQ(EscapeRegexText("[]\\^$.|?*+(){}:!a"),
            "\\[\\]\\\\\\^\\$\\.\\|\\?\\*\\+\\(\\)\\{\\}\\:!a");
  EXPECT_EQ(EscapeRegexTextW(u"\u00E9.\U0001F600"), u"\u00E9\\.\U0001F600");

  const std::string subject = "x\xC3\xA9y";
  const std::size_t offsets[] = {
      0, 4, 1, 3, static_cast<std::size_t>(-1), static_cast<std::size_t>(-1), 2, 2};
  CStringArrayW out{u"kept"};
  EXPECT_TRUE(CollectCapturedTextsW(subject, offsets, 4, out));
  EXPECT_EQ(out, (CStringArrayW{u"kept", u"x\u00E9y", u"\u00E9"}));
}

// A search that needs more backtracking than the engine allows is an error, never "no
// match": a search for content to remove must not take an unfinished search for an absent
// one. "(a+)+$" on a long run of "a" followed by "b" backtracks exponentially.
class RegularExpressionLimitTest : public qs::test::PlugInTest {};

TEST_F(RegularExpressionLimitTest, AnExceededMatchLimitRaisesInEveryForm) {
  const CString narrow = CString(40, 'a') + "b";
  const CStringW wide = qs::platform::Utf8ToUtf16(narrow);
  for (const char* pattern : {"(a+)+$", "!(a+)+$"}) {
    SCOPED_TRACE(pattern);
    CRegularExpression re;
    ASSERT_TRUE(re.Compile(pattern));
    int start = 0, length = 0;
    CString text;
    CStringW textW;
    CStringArray all;
    CStringArrayW allW;
    CRegexpMatchArrayW matchesW;
    CString replaced;
    EXPECT_THROW(re.IsMatch(narrow), HostError);
    EXPECT_THROW(re.IsMatchW(wide), HostError);
    EXPECT_THROW(re.FindMatch(narrow, 0, 0, start, length, text), HostError);
    EXPECT_THROW(re.FindMatchW(wide, 0, 0, start, length, textW), HostError);
    EXPECT_THROW(re.GetSubMatch(narrow, 0, 1, text), HostError);
    EXPECT_THROW(re.FindAllText(narrow, all), HostError);
    EXPECT_THROW(re.FindAllTextW(wide, allW), HostError);
    EXPECT_THROW(re.FindAllMatchesW(wide, matchesW), HostError);
    EXPECT_THROW(re.ReplaceAll("x", narrow, replaced), HostError);
  }
  // The same pattern over a text it settles quickly still answers.
  CRegularExpression re;
  ASSERT_TRUE(re.Compile("(a+)+$"));
  EXPECT_TRUE(re.IsMatch("aaab\naaaa"));
  EXPECT_FALSE(re.IsMatch("aab"));
}

// A pattern's later runs go through faster forms (machine code; a 16-bit form for UTF-16
// text): each operation, run again and again on one compiled pattern, answers as its first
// run did, in the caller's units.
// (A run the engine gave up on raises through the host.)
class RegularExpressionRunsTest : public qs::test::PlugInTest {};

TEST_F(RegularExpressionRunsTest, LaterRunsAnswerAsTheFirst) {
  struct Found {
    int start;
    CStringW text;
    bool operator==(const Found&) const = default;
  };
  struct Case {
    const char16_t* pattern;
    int options;
    CStringW subject;
    int from;                // FindMatchW's start
    std::vector<Found> all;  // every match; the first one at or after `from` is `all[first]`
    size_t first;
    const char16_t* replaced;  // ReplaceAllW with "[\\0]"
  };
  const CStringW lone = CStringW{0xD800} + u"ab" + CStringW{0xDC00} + u"b";
  const CStringW alternating = [] {
    CStringW text;
    for (int i = 0; i < 1000; ++i) text += u"ba";
    return text;
  }();
  const Case cases[] = {
      // A start inside a surrogate pair searches from the pair's end.
      {u"x",
       0,
       u"\U0001F600x\U0001F600x",
       1,
       {{2, u"x"}, {5, u"x"}},
       0,
       u"\U0001F600[x]\U0001F600[x]"},
      {u"[\U0001F600]+y",
       0,
       u"a\U0001F600\U0001F600y",
       0,
       {{1, u"\U0001F600\U0001F600y"}},
       0,
       u"a[\U0001F600\U0001F600y]"},
      // A lone surrogate is one character that "." matches, and comes back as it was.
      {u".b", 0, lone, 2, {{1, u"ab"}, {3, CStringW{0xDC00} + u"b"}}, 1, nullptr},
      {u"\u00C9T\u00C9",
       PCRE_CASELESS,
       u"L'\u00E9t\u00E9 \U0001D400 \u00C9T\u00C9",
       3,
       {{2, u"\u00E9t\u00E9"}, {9, u"\u00C9T\u00C9"}},
       1,
       u"L'[\u00E9t\u00E9] \U0001D400 [\u00C9T\u00C9]"},
      // "\\C" is one byte of the UTF-8 form, never one UTF-16 unit.
      {u"a\\Cb", 0, u"a\u00E9b axb", 0, {{4, u"axb"}}, 0, u"a\u00E9b [axb]"},
      // Deeper than the machine code's stack: the interpreter answers.
      {u"^(?:(a)|b)*$", 0, alternating, 0, {{0, alternating}}, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(c.pattern));
    CRegularExpression re;
    ASSERT_TRUE(re.CompileW(c.pattern, c.options));
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(run);
      EXPECT_TRUE(re.IsMatchW(c.subject));
      EXPECT_TRUE(re.IsMatch(qs::platform::Utf16ToUtf8(c.subject)));
      int start = 0, length = 0;
      CStringW text;
      ASSERT_TRUE(re.FindMatchW(c.subject, c.from, 0, start, length, text));
      EXPECT_EQ((Found{start, text}), c.all[c.first]);
      EXPECT_EQ(length, static_cast<int>(text.size()));
      CRegexpMatchArrayW matches;
      ASSERT_TRUE(re.FindAllMatchesW(c.subject, matches));
      std::vector<Found> all;
      for (const CRegexpMatchW& m : matches) all.push_back({m.Start, m.Text});
      EXPECT_EQ(all, c.all);
      CStringW replaced;
      EXPECT_TRUE(re.ReplaceAllW(u"[\\0]", c.subject, replaced));
      if (c.replaced != nullptr) {
        EXPECT_EQ(replaced, c.replaced);
      }
    }
  }

  // Groups and names come from the 16-bit form as from the first run.
  CRegularExpression re;
  ASSERT_TRUE(re.CompileW(u"(?<year>\\d{4})-(\\d\\d)(x)?"));
  const CStringW subject = u"\U0001F600 2024-05 1999-12x";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    int start = 0, length = 0;
    CStringW text;
    CStringArrayW groups;
    ASSERT_TRUE(re.FindMatchGroupsW(subject, 4, 0, start, length, text, groups));
    EXPECT_EQ(start, 11);
    EXPECT_EQ(groups, (CStringArrayW{u"1999", u"12", u"x"}));
    CMapStringToStringW named;
    ASSERT_TRUE(re.FindMatchNamedW(subject, 0, 0, start, length, text, {u"year", u"month"}, named));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(named.size(), 1u);
    EXPECT_EQ(named[u"year"], u"2024");
    CStringW group;
    EXPECT_TRUE(re.GetSubMatchAtW(subject, 4, 0, 2, group));
    EXPECT_EQ(group, u"12");
    EXPECT_TRUE(re.ExpandReplacementW(u"\\2/\\1", subject, 0, text));
    EXPECT_EQ(text, u"05/2024");
  }
}

}  // namespace regular_expression_test
