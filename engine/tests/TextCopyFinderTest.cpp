// Where a removed text is written again: compared as people write a value (letter case,
// blanks, punctuation, compatibility forms), on word boundaries, both ways (the place holds
// the removed text, or a written place is part of it), and shown as a report shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/TextCopyFinder.h>
#include <platform/Unicode.h>

namespace text_copy_finder_test {

using qs::platform::Utf16ToUtf8;

struct Case {
  const char16_t* removed;
  const char16_t* place;
  bool written;           // the place allows a whole text inside a removed one
  const char16_t* shown;  // nullptr: no copy
};

std::string Trace(const Case& c) { return Utf16ToUtf8(c.removed) + " / " + Utf16ToUtf8(c.place); }

TEST(TextCopyFinder, FindsAValueAsPeopleWriteItAndOnlyOnWordBoundaries) {
  const std::vector<Case> cases = {
      // The place holds the value: case, blanks and punctuation do not count.
      {u"L. Sauvage", u"Statement of L. Sauvage", false, u"Statement of L. Sauvage"},
      {u"L. Sauvage", u"L.SAUVAGE-", false, u"L.SAUVAGE-"},
      {u"L. Sauvage", u"Statement_of_L._Sauvage", false, u"Statement_of_L._Sauvage"},
      {u"L. Sauvage", u"Call L.  Sauvage\r\nat once", false, u"Call L. Sauvage at once"},
      {u"219-09-9999", u"219 09 9999", false, u"219 09 9999"},
      {u"219-09-9999", u"ssn219099999", false, u"ssn219099999"},
      {u"lena.vasquez@example.org", u"Contact LENA.VASQUEZ@EXAMPLE.ORG", false,
       u"Contact LENA.VASQUEZ@EXAMPLE.ORG"},
      // Compatibility forms: full-width letters and digits, a ligature, a composed letter
      // against a decomposed one, a typographic apostrophe.
      {u"Lena Vasquez", u"\uFF2C\uFF45\uFF4E\uFF41 Vasquez", false,
       u"\uFF2C\uFF45\uFF4E\uFF41 Vasquez"},
      {u"Griffin", u"Dr. Gri\uFB03n", false, u"Dr. Gri\uFB03n"},
      {u"Zo\u00EB Lef\u00E8vre", u"for Zoe\u0308 Lefe\u0300vre", false,
       u"for Zo\u00EB Lef\u00E8vre"},
      {u"O'Rourke", u"O\u2019ROURKE", false, u"O\u2019ROURKE"},
      // Digits of another script, by their values.
      {u"219-09-9999", u"\u0662\u0661\u0669 \u0660\u0669 \u0669\u0669\u0669\u0669", false,
       u"\u0662\u0661\u0669 \u0660\u0669 \u0669\u0669\u0669\u0669"},
      // Not on a boundary: a letter goes on with a letter, a digit with a digit.
      {u"L. Sauvage", u"Statement of L. Sauvageot", true, nullptr},
      {u"Ann Lee", u"Joann Leeds", true, nullptr},
      {u"579-26-3381", u"579-26-33812", false, nullptr},
      {u"579-26-3381", u"1579-26-3381", false, nullptr},
      // A letter beside a digit, or anything between them, is a boundary.
      {u"579-26-3381", u"SSN579-26-3381", false, u"SSN579-26-3381"},
      {u"Brandt", u"Brandt3 (counsel)", false, u"Brandt3 (counsel)"},
      // Scripts without blanks between words need no boundary.
      {u"\u5C71\u7530\u592A\u90CE", u"\u62C5\u5F53\u306F\u5C71\u7530\u592A\u90CE\u3067\u3059",
       false, u"\u62C5\u5F53\u306F\u5C71\u7530\u592A\u90CE\u3067\u3059"},
      {u"\u5F20\u4F1F", u"\u8054\u7CFB\u4EBA\u5F20\u4F1F", false,
       u"\u8054\u7CFB\u4EBA\u5F20\u4F1F"},
      // Too short to look for.
      {u"Al", u"Al", true, nullptr},
      {u"(b)(6)", u"(b)(6)", true, nullptr},
      // A written place that is part of a removed text (a heading removed with its
      // paragraph), on boundaries and four letters or digits at least; a name or a script
      // is not looked for that way.
      {u"Statement of L. Sauvage. The witness saw", u"Statement of L. Sauvage", true,
       u"Statement of L. Sauvage"},
      {u"Statement of L. Sauvage. The witness saw", u"Statement of L. Sauvage", false, nullptr},
      {u"Statement of L. Sauvage. The witness saw", u"witness", true, u"witness"},
      {u"Statement of L. Sauvage. The witness saw", u"wit", true, nullptr},
      {u"Statement of L. Sauvage. The witness saw", u"itne", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c));
    CTextCopyFinder finder;
    finder.AddRemovedText(c.removed, 0);
    const std::vector<CTextCopyFinder::Copy> copies = finder.FindIn({c.place}, {c.written});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Found, c.shown != nullptr);
    if (c.shown != nullptr && copies[0].Found) {
      EXPECT_EQ(Utf16ToUtf8(copies[0].Shown), Utf16ToUtf8(c.shown));
    }
  }
}

// Many removed texts and many places are each read once; every place gets its own answer,
// and the first removed text it holds.
TEST(TextCopyFinder, AnswersEachPlaceWithTheRemovedTextItHolds) {
  CTextCopyFinder finder;
  EXPECT_TRUE(finder.AddRemovedText(u"Priya Raman", 0));
  EXPECT_TRUE(finder.AddRemovedText(u"(415) 555-0142", 2));
  EXPECT_FALSE(finder.AddRemovedText(u"PRIYA  RAMAN", 3));  // the same value, kept once
  EXPECT_FALSE(finder.AddRemovedText(u"-- ", 3));
  EXPECT_EQ(finder.RemovedCount(), 2u);
  const std::vector<CStringW> places = {u"Call 415 555 0142", u"Nothing here", u"priya raman", u"",
                                        u"Raman spectroscopy"};
  const auto copies = finder.FindIn(places, std::vector<bool>(places.size(), true));
  ASSERT_EQ(copies.size(), places.size());
  EXPECT_TRUE(copies[0].Found);
  EXPECT_EQ(finder.RemovedPage(copies[0].Removed), 2);
  EXPECT_FALSE(copies[1].Found);
  EXPECT_TRUE(copies[2].Found);
  EXPECT_EQ(Utf16ToUtf8(finder.RemovedText(copies[2].Removed)), "Priya Raman");
  EXPECT_FALSE(copies[3].Found);
  // "Raman spectroscopy" is not part of the name, nor holds it.
  EXPECT_FALSE(copies[4].Found);
}

TEST(TextCopyFinder, ShowsALongTextAroundTheCopy) {
  const CStringW head(100, u'a');
  const CStringW tail(100, u'z');
  struct Shown {
    CStringW text;
    const char* expected;
  };
  const std::vector<Shown> cases = {
      // Short: whole, its blanks and line ends one blank each.
      {u"  var ssn =\r\n\t'219-09-9999';  ", "var ssn = '219-09-9999';"},
      // Long: 30 characters either side of the copy, cut where it was cut.
      {head + u" 219-09-9999 " + tail,
       "...aaaaaaaaaaaaaaaaaaaaaaaaaaaaa 219-09-9999 zzzzzzzzzzzzzzzzzzzzzzzzzzzzz..."},
      {u"219-09-9999 " + tail, "219-09-9999 zzzzzzzzzzzzzzzzzzzzzzzzzzzzz..."},
  };
  for (const Shown& c : cases) {
    CTextCopyFinder finder;
    finder.AddRemovedText(u"219-09-9999", 0);
    const auto copies = finder.FindIn({c.text}, {false});
    ASSERT_TRUE(copies[0].Found);
    EXPECT_EQ(Utf16ToUtf8(copies[0].Shown), c.expected);
  }
  // A copy longer than what is shown is cut at its end; surrogate pairs stay whole.
  const CStringW emoji = u"\U0001F600";
  CStringW longValue;
  for (int i = 0; i < 100; ++i) longValue += emoji;
  const CStringW excerpt = CTextCopyFinder::Excerpt(u"x " + longValue + u" y", 2, 200);
  EXPECT_EQ(excerpt, u"x " + longValue.substr(0, 160) + u"...");
}

}  // namespace text_copy_finder_test
