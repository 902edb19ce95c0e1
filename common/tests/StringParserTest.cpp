/*
 * Compares what the delimited-text parser and a map from a key to a list of values return with
 * complete expected lists, so a missing, extra or reordered entry fails. The parser cases are rows
 * of a table, pairing a text and its options with the fields they should give. One parser object
 * takes all the rows in turn, so a field left over from an earlier text would show in a later one.
 * The map test keeps one map from initialisation to release, and its later steps rely on what the
 * earlier ones stored.
 */
#include <common/StringListMap.h>
#include <common/StringParser.h>

#include <gtest/gtest.h>

#include <vector>

namespace string_parser_test {

std::vector<CStringW> Fields(const CStringParser& parser) {
  std::vector<CStringW> fields;
  for (int i = 0; i < parser.GetCount(); ++i) fields.push_back(parser.GetFieldW(i));
  return fields;
}

struct ParserCase {
  const char* name;
  // A string object and not a pointer, so that a text with a NUL inside keeps its full length.
  CStringW text;
  StringParserOptions options;
  std::vector<CStringW> expected;
};

// Changes one copy of the standard options, so a row built on it relies on the standard values for
// all the rest.
StringParserOptions With(void (*change)(StringParserOptions&)) {
  StringParserOptions options = StandardStringParserOptions();
  change(options);
  return options;
}

// A run of escapes is halved only before a quote. Three escapes and a quote give one backslash and
// a literal quote, so the comma after them separates; with two, the quote opens quoting and the
// comma stays in the field.
TEST(StringParserTest, OptionTable) {
  const StringParserOptions standard = StandardStringParserOptions();
  const StringParserOptions emptyLast =
      With([](StringParserOptions& o) { o.noEmptyLastField = 0; });
  // A merged run at the very start still leaves one empty field: ",,a" gives "" and "a".
  const StringParserOptions merge = With([](StringParserOptions& o) { o.mergeSeparators = 1; });
  // Kept quotes still protect the separator between them.
  const StringParserOptions keep = With([](StringParserOptions& o) { o.keepQuotes = 1; });
  const StringParserOptions escape = With([](StringParserOptions& o) { o.escape = '\\'; });
  const StringParserOptions noQuote = With([](StringParserOptions& o) { o.quote = 0; });
  const StringParserOptions semicolon = With([](StringParserOptions& o) { o.separator = ';'; });

  const ParserCase cases[] = {
      {"trailing separator", u"a,b,", standard, {u"a", u"b"}},
      {"trailing separator, empty last field", u"a,b,", emptyLast, {u"a", u"b", u""}},
      {"empty middle field", u"a,,b", standard, {u"a", u"", u"b"}},
      {"merged separators", u"a,,b", merge, {u"a", u"b"}},
      {"leading separators merged", u",,a", merge, {u"", u"a"}},
      {"leading separator", u",a", standard, {u"", u"a"}},
      {"only a separator", u",", emptyLast, {u"", u""}},
      {"quoted separator", u"\"x,y\",z", standard, {u"x,y", u"z"}},
      {"quoted separator, quotes kept", u"\"x,y\",z", keep, {u"\"x,y\"", u"z"}},
      {"doubled quote", u"\"a\"\"b\"", standard, {u"a\"b"}},
      {"empty quoted field", u"\"\",b", standard, {u"", u"b"}},
      // A quote anywhere toggles quoting: mid-field quoting (name="a,b") is part of the syntax.
      {"quote inside a field", u"k=\"a,b\",c", keep, {u"k=\"a,b\"", u"c"}},
      {"quote left open", u"5\" pipe,x", standard, {u"5 pipe,x"}},
      {"two escapes: quote toggles", u"\\\\\"a,b\"", escape, {u"\\a,b"}},
      {"three escapes: literal quote", u"\\\\\\\"a,b", escape, {u"\\\"a", u"b"}},
      {"escape without quote", u"a\\\\b", escape, {u"a\\\\b"}},
      {"quoting off", u"\"a,b\"", noQuote, {u"\"a", u"b\""}},
      {"other separator", u"a,b;c", semicolon, {u"a,b", u"c"}},
      {"NUL inside a field", CStringW(u"a\0b,c", 5), standard, {CStringW(u"a\0b", 3), u"c"}},
  };
  CStringParser parser;  // reused: every Parse replaces the previous fields
  for (const ParserCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parser.Parse(c.text, c.options), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Fields(parser), c.expected);
    // The character just past the last field must be a terminator. Each row expects at least one
    // field, so the last index exists.
    EXPECT_EQ(parser.GetField(parser.GetCount() - 1)[parser.GetFieldLength(parser.GetCount() - 1)],
              u'\0');
  }
}

TEST(StringParserTest, EmptyAndNullTextsGiveNoField) {
  CStringParser parser;
  // Leaves two fields behind, so the count of 0 after the null text shows that they were dropped.
  ASSERT_EQ(parser.Parse(u"a,b", StandardStringParserOptions()), 2);
  EXPECT_EQ(parser.Parse(static_cast<const char16_t*>(nullptr), StandardStringParserOptions()), 0);
  EXPECT_EQ(parser.GetCount(), 0);
  EXPECT_EQ(parser.Parse(u"", StandardStringParserOptions()), 0);
  EXPECT_EQ(parser.Parse(u"x", StandardStringParserOptions()), 1);
  parser.Free();
  EXPECT_EQ(parser.GetCount(), 0);
}

TEST(StringListMapTest, KeysGatherValuesInOrder) {
  CStringListMap map;
  StringListMapInit(map);
  StringListMapAdd(map, "x", "1");
  StringListMapAdd(map, "x", "2");
  StringListMapAdd(map, "y", "3");
  ASSERT_NE(StringListMapLookup(map, "x"), nullptr);
  EXPECT_EQ(*StringListMapLookup(map, "x"), (CStringArray{"1", "2"}));
  EXPECT_EQ(StringListMapLookup(map, "z"), nullptr);

  // Filled beforehand to show that a failed lookup empties the output.
  CStringArray values{"stale"};
  EXPECT_FALSE(StringListMapGet(map, "z", values));
  EXPECT_TRUE(values.empty());

  // Setting a key from its own list keeps the values.
  StringListMapSet(map, "x", *StringListMapLookup(map, "x"));
  EXPECT_TRUE(StringListMapGet(map, "x", values));
  EXPECT_EQ(values, (CStringArray{"1", "2"}));

  StringListMapRemove(map, "y");
  StringListMapPosition position = map.begin();
  CString key;
  EXPECT_TRUE(StringListMapGetNext(map, position, key, values));
  EXPECT_EQ(key, "x");
  // Only "x" is left, so the second step ends the walk; the failed lookups of "z" have added no
  // key.
  EXPECT_FALSE(StringListMapGetNext(map, position, key, values));
  StringListMapFree(map);
  EXPECT_TRUE(map.empty());
}

}  // namespace string_parser_test
