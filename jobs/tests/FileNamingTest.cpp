// Naming records of output files: part and rule descriptions, the rename rules, and the
// cabinet forms (defaults, limits, the older single-part form, rules not doubled on a
// second read).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <common/HostCabinet.h>
#include <common/HostOwners.h>
#include <common/MeasureUnits.h>
#include <common/StringUtils.h>
#include <host/HostCalls.h>
#include <jobs/FileNaming.h>
#include <testsupport/PlugInFixture.h>

namespace file_naming_test {

// Builds naming records in memory, asks them for their descriptions or lets them rewrite a name,
// and compares the results with literal texts. The rename tests go from a single rule to a
// settings record that runs its rules in sequence. The cabinet tests either save a filled record
// and read it back or put keys into a cabinet by hand, so that the reader meets gaps, out-of-range
// numbers and competing keys. Several reads go into a record that already holds values, because
// what the reader overwrites matters as much as what it finds.
class FileNamingTest : public qs::test::PlugInTest {};

// Only the mode differs from a newly constructed part. The value is assigned unchecked, so a test
// can also ask for modes outside the known range, such as 10 or -1.
CFileNamePart Part(ASInt32 mode) {
  CFileNamePart part;
  part.FileConstructionMode = mode;
  return part;
}

// The same field values go into the part for each mode, so a difference between two descriptions
// can come only from the mode.
TEST_F(FileNamingTest, PartDescriptions) {
  struct Case {
    ASInt32 mode;
    const char* longText;
    const char* shortText;
  };
  const Case cases[] = {
      {0, "Add incrementing number from 5 (increment by 10)", "Add number from 5"},
      {1, "Add auto-incrementing letter", "Add letter"},
      {2, "Add page range", "Add page range"},
      {3, "Add page label", "Add page label"},
      {4, "", "Add text from page"},  // the area in the host's unit, below
      {5, "Add text by search: INV-\\d+ (from page 3)", "Add text by search"},
      {6, "Custom Text: <title>", "Custom Text: <title>"},
      {7, "Add original filename", "Add original filename"},
      {8, "Rule: INV-\\d+ (from page 3)", "Match a Rule"},
      {9, "Replace INV-\\d+ using lookup table (2 entries)", "Replace Text using Lookup Table"},
      {10, "Unknown", "Unknown"},
      {-1, "Unknown", "Unknown"},
  };
  for (const Case& c : cases) {
    CFileNamePart part = Part(c.mode);
    part.StartingNumber = 5;
    part.IncrementBy = 10;
    // Page numbers are stored from zero and shown from one: the 2 here appears as "page 3" in the
    // texts above.
    part.PageNumber = 2;
    // The four sides differ so that their order in the text is visible. The description lists
    // left, right, top, bottom, which gives 10, 20, 30, 40 from this rectangle.
    part.PageRect = {ASFloatToFixed(10), ASFloatToFixed(30), ASFloatToFixed(20),
                     ASFloatToFixed(40)};  // left, top, right, bottom
    part.SearchQuery.Pattern = u"INV-\\d+";
    part.CustomText = "<title>";
    part.LookupTable = {{u"a", u"b"}, {u"c", u"d"}};
    // The expected text converts through the host's unit as well, so the test does not depend on
    // which unit is set.
    const CString area = FormatText("Add text from page 3 (%3.1f,%3.1f,%3.1f,%3.1f)",
                                    ConvertPointsToHostUnit(10), ConvertPointsToHostUnit(20),
                                    ConvertPointsToHostUnit(30), ConvertPointsToHostUnit(40));
    // An empty longText, as for mode 4, selects the computed area text, because that one cannot be
    // written as a constant.
    EXPECT_EQ(part.GetDescription(), *c.longText ? CString(c.longText) : area) << c.mode;
    EXPECT_EQ(part.GetShortDescription(), c.shortText) << c.mode;
  }
  // A new query starts as a regular expression. The cabinet tests below rely on this to tell a
  // missing query from an empty one.
  EXPECT_TRUE(CFileNamePart().SearchQuery.UseRegExp);
}

TEST_F(FileNamingTest, RenameRules) {
  struct Case {
    ASInt32 index;
    const char* in;
    const char* out;
    const char* description;
  };
  // Rule 3 turns each space into its own underscore, so two spaces give "__"; collapsing them is
  // left to rule 5. Rule 7 strips only up to the first letter or digit, which is why the dash
  // inside "a-b" stays.
  const Case cases[] = {
      {1, "A b\tc", "Abc", "Remove spaces"},
      {2, "a-b, c!", "abc", "Remove non-alphanumeric characters"},
      {3, "a b  c", "a_b__c", "Replace spaces with underscores"},
      {4, "a-b.c", "a_b_c", "Replace non-alphanumerics with underscores"},
      {5, "a__b___c_d", "a_b_c_d", "Remove duplicate underscores"},
      {6, "a  b   c d", "a b c d", "Remove duplicate spaces"},
      {7, "--_ a-b", "a-b", "Remove leading non-alphanumeric characters"},
  };
  for (const Case& c : cases) {
    CFileRenameRule rule;
    // The index alone fills in the expression, its replacement and the regex flag for these seven
    // rules.
    rule.SetPredefined(c.index);
    EXPECT_TRUE(rule.UseRegex) << c.index;
    CString out;
    EXPECT_TRUE(rule.Apply(c.in, out)) << c.index;
    EXPECT_EQ(out, c.out) << c.index;
    EXPECT_EQ(rule.GetDescription(), c.description);
  }

  // Plain replacement: case-sensitive, every occurrence, a replacement holding the search
  // text is not searched again.
  CFileRenameRule plain;
  // Index 8 keeps the caller's Search and Replace and only selects plain replacement, so both can
  // be set before SetPredefined. Index 9 does the same for expressions.
  plain.Search = "ab";
  plain.Replace = "abab";
  plain.SetPredefined(8);
  EXPECT_FALSE(plain.UseRegex);
  EXPECT_EQ(plain.GetDescription(), "Replace ab with abab");
  CString name = "xabyABzab";
  // Input and output are the same object here, so Apply must not clear its output before it has
  // finished with the input.
  EXPECT_TRUE(plain.Apply(name, name));
  EXPECT_EQ(name, "xababyABzabab");

  // Expressions: case-insensitive with group templates; no match leaves the text; an
  // expression that does not compile empties the name.
  CFileRenameRule regex;
  regex.Search = "inv-(\\w+)";
  // The ">" after the group reference is not copied into the name. It upper-cases the group:
  // "INV-ab_x" captures "ab_x" and yields "AB_X".
  regex.Replace = "\\1>";
  regex.SetPredefined(9);
  EXPECT_TRUE(regex.UseRegex);
  EXPECT_TRUE(regex.Apply("INV-ab_x", name));
  EXPECT_EQ(name, "AB_X");
  EXPECT_TRUE(regex.Apply("nothing", name));
  EXPECT_EQ(name, "nothing");
  regex.Search = "([";
  // The name still holds "nothing" from the step before, so the empty text that follows proves the
  // output was cleared, not left alone.
  EXPECT_FALSE(regex.Apply("INV-ab", name));
  EXPECT_EQ(name, "");
  CFileRenameRule none;
  none.SetPredefined(42);
  EXPECT_EQ(none.GetDescription(), "No rule defined");

  // Settings apply their rules in order, each on the previous result.
  CFileNameSettings settings;
  settings.RenameRules.resize(2);
  settings.RenameRules[0].SetPredefined(3);
  settings.RenameRules[1].SetPredefined(5);
  // Rule 3 gives "a__b" and rule 5 then "a_b". In the opposite order rule 5 would find nothing to
  // collapse and the result would stay "a__b".
  name = "a  b";
  EXPECT_TRUE(settings.ApplyRenameRules(name));
  EXPECT_EQ(name, "a_b");
}

TEST_F(FileNamingTest, SettingsCabinetRoundTripAndRereading) {
  CFileNameSettings settings;
  settings.BaseFilename = "Out";
  settings.OutPutFolder = "/tmp/out";
  settings.FileAutoPrefix = 7;
  settings.OverwriteExistingFiles = false;
  settings.UseRenamingRules = true;
  settings.MaxLength = 60;
  settings.RenameRules.resize(2);
  settings.RenameRules[0].SetPredefined(1);
  settings.RenameRules[1].SetPredefined(5);
  CFileNamePart rule = Part(kNameRule);
  rule.SearchQuery.Pattern = u"INV-\\d+";
  rule.PageNumber = 2;
  // Children are parts themselves, so this checks that the cabinet form nests. The second child
  // carries a text to show that its own fields are stored too, not just its mode.
  rule.Children = {Part(kNameLetter), Part(kNameOriginalName)};
  rule.Children[1].CustomText = "child";
  CFileNamePart lookup = Part(kNameLookupTable);
  // A comma also separates key from value in the text form of a table, as "k1,v1" in the next test
  // shows.
  lookup.LookupTable = {{u"a,b", u"c,d"}, {u"x", u"y"}};
  lookup.ReplaceMissingValues = true;
  lookup.MissingValuesText = u"none";
  // The fraction in 1.5 would be lost if the sides were stored as whole points.
  lookup.PageRect = {ASFloatToFixed(1.5), ASFloatToFixed(2), ASFloatToFixed(3), ASFloatToFixed(4)};
  settings.FileSuffixes = {rule, lookup};

  CabinetOwner cab(ASCabNew());
  ASCabPutInt(cab.get(), "Stale", 1);
  ASSERT_TRUE(settings.SaveToCab(cab.get()));
  EXPECT_FALSE(ASCabKnown(cab.get(), "Stale"));  // the writer clears the cabinet first

  // Read twice into one record: the rules are replaced, never doubled.
  CFileNameSettings read;
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  ASSERT_TRUE(read.LoadFromCab(cab.get()));
  EXPECT_EQ(read.BaseFilename, "Out");
  EXPECT_EQ(read.OutPutFolder, "/tmp/out");
  EXPECT_EQ(read.FileAutoPrefix, 7);
  EXPECT_FALSE(read.OverwriteExistingFiles);
  EXPECT_TRUE(read.UseRenamingRules);
  EXPECT_EQ(read.MaxLength, 60);
  ASSERT_EQ(read.RenameRules.size(), 2u);
  // The test gave only index 5. The expression that comes back is the one SetPredefined filled in.
  EXPECT_EQ(read.RenameRules[1].Search, "_{2,}");
  EXPECT_EQ(read.RenameRules[1].RuleIndex, 5);
  ASSERT_EQ(read.FileSuffixes.size(), 2u);
  const CFileNamePart& r = read.FileSuffixes[0];
  EXPECT_EQ(r.FileConstructionMode, kNameRule);
  EXPECT_EQ(r.SearchQuery.Pattern, u"INV-\\d+");
  EXPECT_EQ(r.PageNumber, 2);
  ASSERT_EQ(r.Children.size(), 2u);
  EXPECT_EQ(r.Children[0].FileConstructionMode, kNameLetter);
  EXPECT_EQ(r.Children[1].CustomText, "child");
  const CFileNamePart& l = read.FileSuffixes[1];
  EXPECT_EQ(l.LookupTable, lookup.LookupTable);  // commas inside keys and values survive
  EXPECT_TRUE(l.ReplaceMissingValues);
  EXPECT_EQ(l.MissingValuesText, u"none");
  EXPECT_EQ(l.PageRect.left, ASFloatToFixed(1.5));
  EXPECT_EQ(l.PageRect.bottom, ASFloatToFixed(4));
  // Two parts were stored, so the valid indexes are 0 and 1. GetPart reports anything outside that
  // range by returning false.
  CFileNamePart got;
  EXPECT_TRUE(read.GetPart(1, got));
  EXPECT_EQ(got.FileConstructionMode, kNameLookupTable);
  EXPECT_FALSE(read.GetPart(2, got));
  EXPECT_FALSE(read.GetPart(-1, got));
}

TEST_F(FileNamingTest, SettingsCabinetDefaultsAndOlderForms) {
  // An empty cabinet: the reader's defaults, which differ from a new record's in places.
  CabinetOwner empty(ASCabNew());
  CFileNameSettings read;
  // The lists start filled, so finding them empty later shows that the reader drops old entries
  // even when the cabinet has no counts.
  read.RenameRules.resize(3);
  read.FileSuffixes.resize(2);
  ASSERT_TRUE(read.LoadFromCab(empty.get()));
  EXPECT_EQ(CFileNameSettings().FileAutoPrefix, 1);
  EXPECT_EQ(CFileNameSettings().BaseFilename, "Doc");
  EXPECT_EQ(read.FileAutoPrefix, 0);
  EXPECT_EQ(read.BaseFilename, "");
  EXPECT_TRUE(read.OverwriteExistingFiles);
  EXPECT_TRUE(read.UseBookmarkTitlesToNameFiles);
  EXPECT_EQ(read.MaxLength, 100);
  EXPECT_TRUE(read.RenameRules.empty());
  EXPECT_TRUE(read.FileSuffixes.empty());

  // Out-of-range stored values; the older form with one part in the settings cabinet.
  CabinetOwner old(ASCabNew());
  ASCabPutInt(old.get(), "FileAutoPrefix", 14);
  // A mode in the settings cabinet itself, without a suffix count, makes the reader build a single
  // part from the keys beside it. The 12 is outside the known modes and falls back to kNameNumber,
  // while the valid StartingNumber is kept.
  ASCabPutInt(old.get(), "FileConstructionMode", 12);
  ASCabPutInt(old.get(), "StartingNumber", 7);
  // The outer cabinet takes over the new one, so no separate owner is needed. An empty query
  // cabinet reads the regex flag as false, whereas an absent one leaves it true, as the next block
  // checks.
  ASCabPutCab(old.get(), "SearchQuery", ASCabNew());
  ASSERT_TRUE(read.LoadFromCab(old.get()));
  EXPECT_EQ(read.FileAutoPrefix, 0);
  ASSERT_EQ(read.FileSuffixes.size(), 1u);
  EXPECT_EQ(read.FileSuffixes[0].FileConstructionMode, kNameNumber);
  EXPECT_EQ(read.FileSuffixes[0].StartingNumber, 7);
  EXPECT_FALSE(read.FileSuffixes[0].SearchQuery.UseRegExp);  // read from the cabinet

  // Missing numbered entries are skipped; a "LookupTable" sub-cabinet wins over the text.
  CabinetOwner gaps(ASCabNew());
  // The count says how many numbers to try, not how many entries exist. Of three announced
  // suffixes and two announced rules, one each is present, and the lists come back with one
  // element, not with blank fillers.
  ASCabPutInt(gaps.get(), "NumFileSuffixes", 3);
  ASCab part = ASCabNew();
  ASCabPutInt(part, "FileConstructionMode", kNameLookupTable);
  CabPutText("LookupTableText", part, u"k1,v1\n");
  CabPutTextMap("LookupTable", part, CMapStringToStringW{{u"k2", u"v2"}});
  ASCabPutCab(gaps.get(), "FileSuffix2", part);
  ASCabPutInt(gaps.get(), "NumRenameRules", 2);
  ASCab ruleCab = ASCabNew();
  CabPutString("Search", ruleCab, "x");
  ASCabPutCab(gaps.get(), "Rule1", ruleCab);
  ASSERT_TRUE(read.LoadFromCab(gaps.get()));
  ASSERT_EQ(read.FileSuffixes.size(), 1u);
  EXPECT_EQ(read.FileSuffixes[0].LookupTable, (CMapStringToStringW{{u"k2", u"v2"}}));
  EXPECT_TRUE(read.FileSuffixes[0].SearchQuery.UseRegExp);  // no query stored
  ASSERT_EQ(read.RenameRules.size(), 1u);
  EXPECT_EQ(read.RenameRules[0].Search, "x");

  // The list starts with two parts and the cabinet announces two children but holds none. The read
  // still succeeds and leaves the list empty.
  std::vector<CFileNamePart> parts(2);
  CabinetOwner list(ASCabNew());
  ASCabPutInt(list.get(), "NumChilds", 2);
  ASSERT_TRUE(LoadFileNameParts(parts, list.get()));
  EXPECT_TRUE(parts.empty());
}

}  // namespace file_naming_test
