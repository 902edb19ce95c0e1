// The shipped pattern file: every name the switches need is there, each expression finds
// real-world examples (whole, inside a sentence) and passes over their near-misses.
#include <gtest/gtest.h>

#include <common/KeyValueFile.h>
#include <common/RegularExpression.h>
#include <engine/PatternMatchingSettings.h>
#include <platform/Unicode.h>

namespace built_in_patterns_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

const CMapStringToString& ShippedPatterns() {
  static const CMapStringToString map = [] {
    CMapStringToString patterns;
    EXPECT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    return patterns;
  }();
  return map;
}

// Every match of the named expression in the text, as the markup searches it.
CStringArray Matches(const char* name, const CString& text) {
  CRegularExpression regex;
  const auto found = ShippedPatterns().find(name);
  EXPECT_NE(found, ShippedPatterns().end()) << name;
  if (found == ShippedPatterns().end()) return {};
  EXPECT_TRUE(regex.CompileSearchTextW(Utf8ToUtf16(found->second), true, true, false))
      << name << ": " << regex.GetErrorText();
  CRegexpMatchArrayW matches;
  regex.FindAllMatchesW(Utf8ToUtf16(text), matches);
  CStringArray out;
  for (const CRegexpMatchW& m : matches) out.push_back(Utf16ToUtf8(m.Text));
  return out;
}

struct Examples {
  const char* name;
  std::vector<const char*> positives;   // each found whole, alone and inside a sentence
  std::vector<const char*> nearMisses;  // nothing found in them at all
};

const Examples kExamples[] = {
    // Dashes other than the hyphen: U+2010 to U+2015, the minus sign and the soft hyphen.
    {"SSN",
     {"507-12-3456", "078-05-1120", "219 09 9999", "614\u201320\u20138835", "473\u201138\u20111926",
      "531\u201044\u20107702", "532\u221245\u22127703", "533\u201246\u20127704",
      "534\u201447\u20147705", "535\u201548\u20157706", "536\u00AD49\u00AD7707"},
     {"000-12-3456", "666-12-3456", "912-12-3456", "507-00-3456", "507-12-0000", "1507-12-3456",
      "507-12-34567", "507-12-3456-1", "507123456", "507-123-456", "2006-11-23",
      "614\u201320\u2013883", "1614\u201320\u20138835", "614\u201320\u20138835\u20131",
      "2023\u201311\u201303", "614/20/8835"}},
    {"EIN",
     {"51-1234567", "12-3456789", "51\u20131234567", "12\u22123456789"},
     {"00-1234567", "151-1234567", "51-12345678", "51-123456", "51\u2013123456",
      "151\u20131234567"}},
    {"PHONE",
     {"(444)-333-2222", "(555) 123.4455", "555-123-4567", "555.123.4567", "555 123 4567",
      "+1 555 123 4567", "1-800-555-1234", "+44 20 7946 0958", "+44 (0)20 7946 0958",
      "+33 1 23 45 67 89", "+49 30 1234567", "+81-3-1234-5678", "+61 (2) 9876 5432",
      "(312) 555\u20110199", "312/555-0155", "646\u2013555\u20130177", "312\u2212555\u22120199",
      "+44 20\u20137946\u20130958"},
     {"555-1234", "507-12-3456", "2006-11-23", "12345555-123-45678", "1234 7654 8901 0987", "+12",
      "v2.555.123.4567", "555\u20131234", "31/555-0155", "312/555/0155", "2006/11/23",
      "192.168.100.200", "312/555-01555"}},
    {"EMAIL",
     {"john.doe@example.com", "jane+newsletter@mail.example.co.uk", "a_b-c@sub.domain.org",
      "X9@x.io"},
     {"user@localhost", "@example.com", "user@.com", "user@example", "user@example.c"}},
    {"COMPANYNAME",
     {"Acme Widgets, Inc.", "Bank of America Corp", "Johnson & Johnson LLC", "Smith Brothers Ltd.",
      "Deutsche Bank AG", "Barnes and Noble Co"},
     {"the company", "Corp", "We love Incas", "acme widgets inc"}},
    {"STREETADDRESS",
     {"123 Main Street", "1600 Pennsylvania Avenue NW", "221B Baker St.", "42 W 57th St",
      "10 Downing St"},
     {"5 apples", "Chapter 12 Section", "in 2006 the street", "page 3 of Main Street"}},
    {"POBOX",
     {"PO Box 1234", "P.O. Box 55", "P. O. Box 9", "Post Office Box 77", "po box 12"},
     {"shoebox 12", "Xbox 360", "PO Box", "box 12"}},
    {"SUITE",
     {"Suite 400", "Ste. 12B", "Apt #4", "Unit 7", "Room 101"},
     {"Suite Life", "unit testing", "Room for improvement", "Suites 4"}},
    {"CITYADDRESS",
     {"Springfield, IL 62704", "New York, NY 10001-1234", "Washington, DC 20500",
      "Salt Lake City, UT  84101"},
     {"Springfield, XX 62704", "Springfield, IL 627041", "springfield, IL 62704",
      "Springfield IL 62704"}},
    {"INBRACKETS", {"[Confidential text]", "[x]"}, {"[]", "no brackets", "[open only", "(round)"}},
    {"DATE1",
     {"2006/11/23", "2006-11-23", "11/23/2006", "23/11/2006", "23.11.2006", "1/5/2006", "11/23/06"},
     {"2006/13/45", "12/25/20061", "32/11/2006", "1.2.3.4", "3.12.34", "2006/11-23", "555-123-4567",
      "12345/11/23"}},
    {"DATE2",
     {"Nov 23, 2006", "November 23, 2006", "November 23rd, 2006", "23 November 2006",
      "23rd of Nov. 2006", "Tuesday, November 23, 2006", "May 2006", "Sept. 5, 1999"},
     {"Nov 32, 2006", "March 5", "Mayday 23, 2006", "November 23, 20061", "nov 23, 2006"}},
    {"ACCOUNTNUMBER12DIGITS",
     {"123476548901", "1234 7654 8901", "1234-7654-8901"},
     {"1234567890123", "12345678901", "1234 5678 9012 345", "12345 6789 0123 4567",
      "99123476548901234567", "1234 7654-8901 0987"}},
};

TEST(BuiltInPatterns, EveryNameTheSwitchesNeedIsShipped) {
  for (const CString& name : BuiltInPatternNames()) {
    EXPECT_TRUE(ShippedPatterns().count(name)) << name;
  }
}

TEST(BuiltInPatterns, PositivesAreFoundWhole) {
  for (const Examples& examples : kExamples) {
    for (const char* positive : examples.positives) {
      EXPECT_EQ(Matches(examples.name, positive), CStringArray{positive})
          << examples.name << ": " << positive;
      const CString sentence = CString("Contact (see ") + positive + "), then call.";
      EXPECT_EQ(Matches(examples.name, sentence), CStringArray{positive})
          << examples.name << ": " << sentence;
    }
  }
}

TEST(BuiltInPatterns, NearMissesFindNothing) {
  for (const Examples& examples : kExamples) {
    for (const char* miss : examples.nearMisses) {
      EXPECT_EQ(Matches(examples.name, miss), CStringArray{}) << examples.name << ": " << miss;
    }
  }
}

TEST(BuiltInPatterns, SixteenDigitNumbersGiveTheirFirstTwelve) {
  EXPECT_EQ(Matches("ACCOUNTNUMBER12DIGITS", "Card 1234 7654 8901 0987 expires"),
            CStringArray{"1234 7654 8901"});
  EXPECT_EQ(Matches("ACCOUNTNUMBER12DIGITS", "1234765489010987"), CStringArray{"123476548901"});
}

// The composition of every switch at once compiles, and finds one example of each kind.
TEST(BuiltInPatterns, AllSwitchesTogetherFindEachKind) {
  CPatternMatchingSettings settings;
  settings.MarkupSSN = settings.MarkupPhones = settings.MarkupEmails = true;
  settings.MarkupCompanyNames = settings.MarkupAddress = settings.MarkupTextInBrackets = true;
  settings.MarkupDates = settings.m_bMarkupAccountNumbers12digits = true;
  CRegularExpression regex;
  CString error;
  ASSERT_TRUE(BuildPatternExpression(settings, ShippedPatterns(), regex, error)) << error;
  CRegexpMatchArrayW matches;
  regex.FindAllMatchesW(
      u"SSN 507-12-3456; call +44 20 7946 0958 or mail a+b@x.example.com "
      u"on Nov 23, 2006 [sealed].",
      matches);
  CStringArray found;
  for (const auto& m : matches) found.push_back(Utf16ToUtf8(m.Text));
  EXPECT_EQ(found, (CStringArray{"507-12-3456", "+44 20 7946 0958", "a+b@x.example.com",
                                 "Nov 23, 2006", "[sealed]"}));
}

}  // namespace built_in_patterns_test
