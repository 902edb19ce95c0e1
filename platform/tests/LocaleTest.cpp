/*
 * Checks what the locale queries answer while an override is set, changed in part, refused or
 * cleared. The expected texts are exact, so a test sets its override first and then reads through
 * Item, which uses the narrow form of the query. The override outlives a single call and would
 * leak into the next test, so the fixture clears it after each one. The generation number is how a
 * caller notices a change: it must rise when the answers may differ and stay put when a request is
 * refused.
 */
#include <gtest/gtest.h>
#include <platform/Locale.h>

namespace locale_test {

using qs::platform::GetUserLocaleInfo;
using qs::platform::GetUserLocaleInfoA;
using qs::platform::LocaleItem;
using qs::platform::SetUserLocaleOverride;

class LocaleTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so no override is left behind.
  void TearDown() override { SetUserLocaleOverride(nullptr); }

  // The query's result is dropped, so a failed query shows up only as a text that differs from the
  // expected one. The index matters only for the month and day names.
  static CString Item(LocaleItem item, int index = 0) {
    CString out;
    GetUserLocaleInfoA(item, out, index);
    return out;
  }
};

TEST_F(LocaleTest, FixedProfilesAnswerTheirSettings) {
  struct Case {
    const char* profile;
    // The order digit follows the short date: "0" puts the month first, "1" the day and "2" the
    // year. It is compared as text, not as a number.
    const char* order;
    const char* shortDate;
    const char* time;
    const char* march;
    const char* sunday;
  } cases[] = {
      {"en-US", "0", "M/d/yyyy", "h:mm:ss tt", "March", "Sun"},
      {"de-DE", "1", "dd.MM.yyyy", "HH:mm:ss", "M\xC3\xA4rz", "So"},
      {"ISO", "2", "yyyy-MM-dd", "HH:mm:ss", "March", "Sun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    ASSERT_TRUE(SetUserLocaleOverride(c.profile));
    EXPECT_EQ(Item(LocaleItem::DateOrder), c.order);
    EXPECT_EQ(Item(LocaleItem::ShortDatePattern), c.shortDate);
    EXPECT_EQ(Item(LocaleItem::TimePattern), c.time);
    // Names count from 1 and the week starts on Monday, so 3 is March and 7 is Sunday.
    EXPECT_EQ(Item(LocaleItem::MonthName, 3), c.march);
    EXPECT_EQ(Item(LocaleItem::AbbrevDayName, 7), c.sunday);
  }
  SetUserLocaleOverride("en-US");
  EXPECT_EQ(Item(LocaleItem::DayName, 1), "Monday");
  EXPECT_EQ(Item(LocaleItem::AbbrevMonthName, 12), "Dec");
  EXPECT_EQ(Item(LocaleItem::PmDesignator), "PM");
}

TEST_F(LocaleTest, NameIndexOutOfRangeGivesNothing) {
  SetUserLocaleOverride("en-US");
  // Starts with old text to show that a refused index empties the output rather than leaving a
  // stale name in it.
  CStringW out = u"old";
  EXPECT_FALSE(GetUserLocaleInfo(LocaleItem::MonthName, out, 0));
  EXPECT_EQ(out, u"");
  // 13 and 8 are the first indexes past December and Sunday; 0 is refused too, as counting starts
  // at 1.
  EXPECT_FALSE(GetUserLocaleInfo(LocaleItem::MonthName, out, 13));
  EXPECT_FALSE(GetUserLocaleInfo(LocaleItem::DayName, out, 8));
}

TEST_F(LocaleTest, SingleAnswersOfTheOverrideCanChange) {
  SetUserLocaleOverride(nullptr);
  // Read after the override is cleared, since clearing can raise the number itself and would hide
  // whether the item change did.
  const unsigned generation = qs::platform::UserLocaleGeneration();
  // Without an override the change starts from the en-US profile.
  ASSERT_TRUE(qs::platform::SetUserLocaleOverrideItem(LocaleItem::ShortDatePattern, u"d/M/yy"));
  EXPECT_GT(qs::platform::UserLocaleGeneration(), generation);
  EXPECT_EQ(Item(LocaleItem::ShortDatePattern), "d/M/yy");
  // Only the item that was set changes; the time pattern is still the en-US one.
  EXPECT_EQ(Item(LocaleItem::TimePattern), "h:mm:ss tt");
  ASSERT_TRUE(qs::platform::SetUserLocaleOverrideItem(LocaleItem::MonthName, u"Mars", 3));
  EXPECT_EQ(Item(LocaleItem::MonthName, 3), "Mars");
  EXPECT_FALSE(qs::platform::SetUserLocaleOverrideItem(LocaleItem::MonthName, u"x", 13));
}

TEST_F(LocaleTest, IcuLocalesGiveTheSystemsPatternLetters) {
  // ICU writes the full year as "y" and the designator as "a"; the answers use "yyyy"
  // and "tt", with plain blanks.
  ASSERT_TRUE(SetUserLocaleOverride("en_US"));
  EXPECT_EQ(Item(LocaleItem::DateOrder), "0");
  EXPECT_EQ(Item(LocaleItem::TimePattern), "h:mm:ss tt");
  EXPECT_EQ(Item(LocaleItem::DayName, 7), "Sunday");

  ASSERT_TRUE(SetUserLocaleOverride("fr-FR"));
  EXPECT_EQ(Item(LocaleItem::DateOrder), "1");
  EXPECT_EQ(Item(LocaleItem::ShortDatePattern), "dd/MM/yyyy");
  EXPECT_EQ(Item(LocaleItem::MonthName, 1), "janvier");

  ASSERT_TRUE(SetUserLocaleOverride("ja-JP"));
  EXPECT_EQ(Item(LocaleItem::DateOrder), "2");
  // A single "H" must survive the conversion: hours below ten have no leading zero here, unlike
  // "HH" in de-DE.
  EXPECT_EQ(Item(LocaleItem::TimePattern), "H:mm:ss");
}

TEST_F(LocaleTest, UnknownLocaleChangesNothing) {
  SetUserLocaleOverride("de-DE");
  const unsigned generation = qs::platform::UserLocaleGeneration();
  EXPECT_FALSE(SetUserLocaleOverride("qq-ZZ"));
  EXPECT_EQ(qs::platform::UserLocaleGeneration(), generation);
  // Still the day-first answer of de-DE, so the refused name did not drop the earlier override.
  EXPECT_EQ(Item(LocaleItem::DateOrder), "1");
  SetUserLocaleOverride(nullptr);
  EXPECT_GT(qs::platform::UserLocaleGeneration(), generation);
  EXPECT_FALSE(Item(LocaleItem::ShortDatePattern).empty());
}

}  // namespace locale_test
