// The pattern switches: the expression each composes, a missing pattern name, the custom
// expression, the stored form, and the search loop over empty matches.
#include <gtest/gtest.h>

#include <common/HostOwners.h>
#include <engine/PatternMatchingSettings.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>

namespace pattern_matching_settings_test {

using qs::platform::Utf16ToUtf8;

// Each name stands for itself, so the composed expression shows its structure.
CMapStringToString NamedPatterns() {
  CMapStringToString map;
  for (const CString& name : BuiltInPatternNames()) map[name] = name;
  return map;
}

CString Composed(void (*set)(CPatternMatchingSettings&)) {
  CPatternMatchingSettings settings;
  set(settings);
  CRegularExpression regex;
  CString error;
  EXPECT_TRUE(BuildPatternExpression(settings, NamedPatterns(), regex, error)) << error;
  return Utf16ToUtf8(regex.GetPattern());
}

TEST(PatternMatchingSettings, EachSwitchComposesItsGroups) {
  const struct {
    void (*set)(CPatternMatchingSettings&);
    const char* expected;
  } cases[] = {
      {[](CPatternMatchingSettings& s) { s.MarkupSSN = true; }, "(SSN)|(EIN)"},
      {[](CPatternMatchingSettings& s) { s.MarkupPhones = true; }, "(PHONE)"},
      {[](CPatternMatchingSettings& s) { s.MarkupEmails = true; }, "(EMAIL)"},
      {[](CPatternMatchingSettings& s) { s.MarkupCompanyNames = true; }, "(COMPANYNAME)"},
      {[](CPatternMatchingSettings& s) { s.MarkupAddress = true; },
       "(STREETADDRESS)|(POBOX)|(SUITE)|(CITYADDRESS)"},
      {[](CPatternMatchingSettings& s) { s.MarkupTextInBrackets = true; }, "(INBRACKETS)"},
      {[](CPatternMatchingSettings& s) { s.MarkupDates = true; }, "(DATE1)|(DATE2)"},
      {[](CPatternMatchingSettings& s) { s.m_bMarkupAccountNumbers12digits = true; },
       "(ACCOUNTNUMBER12DIGITS)"},
      {[](CPatternMatchingSettings& s) { s.MarkupPhones = s.MarkupDates = true; },
       "(PHONE)|(DATE1)|(DATE2)"},
      // The order is fixed, whatever order the switches were set in.
      {[](CPatternMatchingSettings& s) {
         s.m_bMarkupAccountNumbers12digits = s.MarkupSSN = s.MarkupEmails = true;
       },
       "(SSN)|(EIN)|(EMAIL)|(ACCOUNTNUMBER12DIGITS)"},
      // A chosen but empty custom expression falls back to the switches.
      {[](CPatternMatchingSettings& s) { s.UseCustomPattern = s.MarkupPhones = true; }, "(PHONE)"},
      {[](CPatternMatchingSettings&) {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Composed(c.set), c.expected);
}

TEST(PatternMatchingSettings, BuiltInsAreCaseSensitiveCustomFollowsItsSwitches) {
  CMapStringToString map = NamedPatterns();
  map["EMAIL"] = "abc";
  CPatternMatchingSettings settings;
  settings.MarkupEmails = true;
  settings.MatchCase = false;  // plays no part for the built-ins
  CRegularExpression regex;
  CString error;
  ASSERT_TRUE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_FALSE(regex.IsMatchW(u"ABC"));

  settings.UseCustomPattern = true;
  settings.CustomRegExp = u"cat|dog";
  ASSERT_TRUE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_TRUE(regex.IsMatchW(u"CAT"));
  settings.MatchCase = true;
  ASSERT_TRUE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_FALSE(regex.IsMatchW(u"CAT"));
  // Whole words hold for every alternative of the custom expression.
  settings.MatchWholeWords = true;
  ASSERT_TRUE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_FALSE(regex.IsMatchW(u"hotdog catalog"));
  EXPECT_TRUE(regex.IsMatchW(u"a dog"));

  settings.CustomRegExp = u"(unclosed";
  EXPECT_FALSE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_FALSE(error.empty());
}

// A name missing from the pattern file is an error that names it; it never becomes an empty
// group, which would match the empty string everywhere and find nothing.
TEST(PatternMatchingSettings, MissingPatternNameIsAnError) {
  CMapStringToString map = NamedPatterns();
  map.erase("POBOX");
  CPatternMatchingSettings settings;
  settings.MarkupAddress = true;
  CRegularExpression regex;
  ASSERT_TRUE(regex.CompileW(u"x"));
  CString error;
  EXPECT_FALSE(BuildPatternExpression(settings, map, regex, error));
  EXPECT_NE(error.find("POBOX"), CString::npos) << error;
  EXPECT_FALSE(regex.IsCompiled());
  map["POBOX"] = "";
  EXPECT_FALSE(BuildPatternExpression(settings, map, regex, error));
}

// Expressions that can match the empty string still find their non-empty matches all
// through the text.
TEST(PatternMatchingSettings, EmptyMatchesDoNotEndTheSearch) {
  const struct {
    const char16_t* pattern;
    const char16_t* text;
    std::vector<CStringW> expected;
  } cases[] = {
      {u"(555-\\d{4})|()", u"call 555-1234 or 555-9876", {u"555-1234", u"555-9876"}},
      {u"[0-9]*", u"a1b22c333", {u"1", u"22", u"333"}},
      {u"x*", u"axxbx", {u"xx", u"x"}},
  };
  for (const auto& c : cases) {
    CPatternMatchingSettings settings;
    settings.UseCustomPattern = true;
    settings.MatchCase = true;
    settings.CustomRegExp = c.pattern;
    CRegularExpression regex;
    CString error;
    ASSERT_TRUE(BuildPatternExpression(settings, {}, regex, error)) << error;
    std::vector<CStringW> found;
    for (const CPatternMatch& match : FindPatternMatches(regex, c.text))
      found.push_back(match.Text);
    EXPECT_EQ(found, c.expected) << Utf16ToUtf8(c.pattern);
  }
}

class PatternMatchingSettingsCab : public qs::test::PlugInTest {};

TEST_F(PatternMatchingSettingsCab, StoredFormAndMissingCode) {
  CPatternMatchingSettings settings;
  EXPECT_EQ(settings.ExemptionCode, u"");
  settings.MarkupSSN = settings.MarkupDates = settings.m_bMarkupAccountNumbers12digits = true;
  settings.MatchWholeWords = true;
  settings.CustomRegExp = u"\\d+ \u00E9";
  settings.ExemptionCode = u"(b)(6)";
  settings.FontFilter.MatchFontSize = true;
  settings.FontFilter.FontSize = 8;
  CabinetOwner parent(ASCabNew());
  ASSERT_TRUE(settings.SaveToCab("Patterns", parent.get()));
  CPatternMatchingSettings loaded;
  ASSERT_TRUE(loaded.LoadFromCab("Patterns", parent.get()));
  EXPECT_TRUE(loaded.MarkupSSN && loaded.MarkupDates && loaded.m_bMarkupAccountNumbers12digits);
  EXPECT_FALSE(loaded.MarkupPhones || loaded.MarkupEmails || loaded.MatchCase);
  EXPECT_TRUE(loaded.MatchWholeWords);
  EXPECT_EQ(loaded.CustomRegExp, settings.CustomRegExp);
  EXPECT_EQ(loaded.ExemptionCode, u"(b)(6)");
  EXPECT_TRUE(loaded.FontFilter.MatchFontSize);
  EXPECT_EQ(loaded.FontFilter.FontSize, 8);

  ASCabRemove(ASCabGetCab(parent.get(), "Patterns"), "ExemptionCode");
  ASSERT_TRUE(loaded.LoadFromCab("Patterns", parent.get()));
  EXPECT_EQ(loaded.ExemptionCode, u"?");
  loaded.MarkupSSN = true;
  EXPECT_FALSE(loaded.LoadFromCab("Missing", parent.get()));
  EXPECT_FALSE(loaded.MarkupSSN);
}

}  // namespace pattern_matching_settings_test
