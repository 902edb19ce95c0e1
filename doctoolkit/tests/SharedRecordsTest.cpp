// The shared records of the toolkit, wherever their folders keep them: their defaults, and
// copies that are independent of their source.
#include <gtest/gtest.h>

#include <vector>

#include <bookmarks/BookmarkTree.h>
#include <docmodel/SharedRecords.h>
#include <doctoolkit/FindTextEntry.h>
#include <doctoolkit/TextSearchRule.h>
#include <doctoolkit/ToolkitRecords.h>
#include <engine/FontStyleFilter.h>
#include <jobs/FormField.h>
#include <jobs/PageRanges.h>
#include <msgfiles/DocumentSignature.h>
#include <msgfiles/XBitArray.h>
#include <testsupport/TestFiles.h>

#include "DocTestSupport.h"

namespace shared_records_test {

// Fills the toolkit's shared records with values, then clears, copies or destroys them and looks
// at what is left. The first test starts from values other than the reset ones, so that an
// untouched field can be told from a reset one. The second changes copies at several depths and
// reads the source again, which would show storage held in common. The last follows texts through
// HashText16 into CXBitArray and on into its file, where the same hash finds the bit.
class SharedRecordsTest : public qs::test::PlugInTest {};

TEST_F(SharedRecordsTest, ResetsAndClears) {
  CRangeOfPages range;
  range.StartPage = 3;
  range.LastPage = 9;
  range.Step = 2;
  range.TransparencyLevel = 10;
  // Clear sets the three page numbers to 0 and is not a return to the defaults: only SetDefaults
  // below brings TransparencyLevel to 50.
  range.Clear();
  EXPECT_EQ(range.StartPage, 0);
  EXPECT_EQ(range.LastPage, 0);
  EXPECT_EQ(range.Step, 0);
  EXPECT_EQ(range.TransparencyLevel, 10);  // not a number of the range
  range.SetDefaults();
  EXPECT_EQ(range.TransparencyLevel, 50);

  CTextSearchRule rule;
  rule.RegExp = u"x";
  // Set to false because Reset turns it on; starting from true would prove nothing.
  rule.UseRegExp = false;
  rule.TextList.push_back(u"t");
  rule.TextMap[u"k"] = 1;
  rule.FontFilter.MatchFontName = true;
  rule.Results.emplace_back();
  rule.Reset();
  EXPECT_TRUE(rule.RegExp.empty());
  EXPECT_TRUE(rule.UseRegExp);
  EXPECT_TRUE(rule.TextList.empty());
  EXPECT_TRUE(rule.TextMap.empty());
  EXPECT_FALSE(rule.FontFilter.MatchFontName);
  EXPECT_EQ(rule.Results.size(), 1u);  // results stay

  CFontStyleFilter filter;
  filter.FontName = "Arial";
  filter.MatchFontSize = true;
  filter.FontSize = 3;
  filter.SetDefaults();
  EXPECT_TRUE(filter.FontName.empty());
  EXPECT_FALSE(filter.MatchFontSize);
  EXPECT_DOUBLE_EQ(filter.FontSize, 10.0);

  CDocInfoRecord docInfo;
  docInfo.Title = "t";
  docInfo.Keywords = "k";
  docInfo.Clear();
  EXPECT_TRUE(docInfo.Title.empty() && docInfo.Keywords.empty());

  COwnedStringMap owned;
  // The map holds plain pointers, so clearing it by itself would leak both values;
  // DestroyOwnedPtrMap has to delete them as well as empty the map.
  owned["a"] = new COwnedStringValue{"one"};
  owned["b"] = new COwnedStringValue{"two"};
  DestroyOwnedPtrMap(owned);  // frees the values (AddressSanitizer checks)
  EXPECT_TRUE(owned.empty());
}

TEST_F(SharedRecordsTest, CopiesAreIndependentOfTheirSource) {
  CGroupOfPageRanges group;
  group.Filename = "part1.pdf";
  group.Ranges.emplace_back();
  group.Ranges[0].StartPage = 4;
  group.Ranges[0].Query.PageAttributeArray = {1, 2};
  group.Properties["docprops:title"] = "First";
  CGroupOfPageRanges copy = group;
  // The changes reach the copy's vector, the vector inside its first range, its map and its text,
  // so a level shared with group would show there.
  copy.Ranges[0].StartPage = 9;
  copy.Ranges[0].Query.PageAttributeArray.push_back(3);
  copy.Ranges.emplace_back();
  copy.Properties["docprops:title"] = "Changed";
  copy.Filename = "other.pdf";
  EXPECT_EQ(group.Ranges.size(), 1u);
  EXPECT_EQ(group.Ranges[0].StartPage, 4);
  EXPECT_EQ(group.Ranges[0].Query.PageAttributeArray.size(), 2u);
  EXPECT_EQ(group.Properties["docprops:title"], "First");
  EXPECT_EQ(group.Filename, "part1.pdf");
  group.Clear();
  EXPECT_TRUE(group.Ranges.empty());
  EXPECT_EQ(group.Properties.size(), 1u);  // properties stay

  CTextSearchRule rule;
  rule.RegExp = u"inv[0-9]+";
  ASSERT_TRUE(rule.Expression.CompileW(rule.RegExp));
  rule.Results.emplace_back();
  rule.Results[0].FoundText = u"inv1";
  rule.TextList.push_back(u"not copied");
  rule.PageRange.FirstPageExpression = "l:ii";
  // The copy constructor is selective: the compiled expression and the results come along, while
  // TextList starts empty.
  CTextSearchRule copied(rule);
  EXPECT_TRUE(copied.Expression.IsCompiled());
  EXPECT_TRUE(copied.Expression.IsMatchW(u"inv42"));
  EXPECT_TRUE(copied.TextList.empty());
  copied.Results[0].FoundText = u"changed";
  copied.PageRange.FirstPageExpression = "3";
  // Freeing the copy's expression must leave the source's usable, as the match below checks; with
  // one compiled pattern between them it would be gone for both.
  copied.Expression.Free();
  EXPECT_EQ(rule.Results[0].FoundText, u"inv1");
  EXPECT_EQ(rule.PageRange.FirstPageExpression, "l:ii");
  EXPECT_TRUE(rule.Expression.IsMatchW(u"inv42"));
  std::vector<CTextSearchRule> rules(2, rule);
  EXPECT_EQ(rules[1].RegExp, u"inv[0-9]+");

  CEmbeddedFileInfo info;
  info.FileName = u"outer.pdf";
  info.Properties[u"Original Filename"] = u"outer.pdf";
  info.Children.emplace_back();
  info.Children[0].FileName = u"inner.txt";
  CEmbeddedFileInfo infoCopy;
  // Assignment to an existing record is a path of its own beside copy construction, and it too
  // must copy the nested Children.
  infoCopy = info;
  infoCopy.Children[0].FileName = u"changed";
  infoCopy.Properties[u"Original Filename"] = u"changed";
  EXPECT_EQ(info.Children[0].FileName, u"inner.txt");
  EXPECT_EQ(info.GetProperty(u"Original Filename"), u"outer.pdf");
  EXPECT_EQ(info.GetProperty(u"Missing"), u"");

  CFormField field;
  field.Name = "a.b";
  CFormField fieldCopy = field;
  fieldCopy.Name = "c";
  EXPECT_EQ(field.Name, "a.b");
}

TEST_F(SharedRecordsTest, TheBitSetHashesTextsAndPersistsWhenTold) {
  EXPECT_EQ(HashText16(u""), 0);
  EXPECT_EQ(HashText16(u"a"), 97);
  // With 97 for "a" and 98 for "b", 97 * 63 + 98 = 6209, so the order of the characters counts.
  EXPECT_EQ(HashText16(u"ab"), 6209);
  qs::test::TempFolder folder;
  const std::string target = folder / "bits.fgprint";
  {
    CXBitArray bits;
    EXPECT_FALSE(bits.TestString(u"word"));
    bits.AddString(u"word");
    // Adding a text twice sets the same bit again, which is why the count stays 1.
    bits.AddString(u"word");
    EXPECT_TRUE(bits.TestString(u"word"));
    EXPECT_TRUE(bits.TestChars(u"words", 4));
    EXPECT_EQ(bits.CountSetBits(), 1);
    bits.SetPersistenceFile(target);
  }
  const std::string bytes = qs::test::Slurp(target);
  // 8192 bytes are 65536 bits, one for each value a 16-bit hash can take. Bits count from the
  // lowest of a byte: a hash of 6209 would be bit 1 of byte 776.
  ASSERT_EQ(bytes.size(), 8192u);
  const std::uint16_t bit = HashText16(u"word");
  EXPECT_NE(bytes[bit / 8] & (1 << (bit % 8)), 0);
  { CXBitArray noTarget; }  // writes nothing
}

}  // namespace shared_records_test
