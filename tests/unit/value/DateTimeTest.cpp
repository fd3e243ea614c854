/*
 * Checks calendar arithmetic, text output and parsing of the date and time types. Dates convert to
 * and from a signed count of days from 1970-01-01, over the years 1 to 9999. The first test pins
 * that count to known dates, and the second walks the whole range against an independent calendar.
 * The parsers return false for bad input instead of throwing.
 */
#include <gtest/gtest.h>

#include "dataset/Value.h"
#include "dataset/ValueText.h"

namespace tarlic {
namespace {

// 2000-03-01 checks by hand: 10957 days to 2000-01-01, plus 31 and 29 for a leap February, make
// 11017.
TEST(DateTest, DayCountsMatchKnownDates) {
  struct Case {
    Date date;
    int64_t days;
  } cases[] = {
      {{1970, 1, 1}, 0},        {{1969, 12, 31}, -1},
      {{2000, 3, 1}, 11017},    {{1900, 3, 1}, -25508},  // 1900 is no leap year
      {{1858, 11, 17}, -40587},                          // the Modified Julian Day epoch
      {{1, 1, 1}, -719162},     {{9999, 12, 31}, 2932896},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString());
    EXPECT_EQ(c.date.toDays(), c.days);
    EXPECT_EQ(Date::fromDays(c.days), c.date);
  }
}

TEST(DateTest, EveryDayOfTheRangeRoundTripsAndFollowsTheCalendar) {
  Date expected{1, 1, 1};
  for (int64_t d = Date{1, 1, 1}.toDays(); d <= Date{9999, 12, 31}.toDays(); ++d) {
    const Date got = Date::fromDays(d);
    // Fatal checks, because one wrong day would otherwise repeat its failure over some 3.6 million
    // steps.
    ASSERT_EQ(got, expected) << d;
    ASSERT_EQ(got.toDays(), d);
    // Step the expected date by the calendar rules.
    if (expected.day < DaysInMonth(expected.year, expected.month)) {
      ++expected.day;
    } else if (expected.month < 12) {
      ++expected.month;
      expected.day = 1;
    } else {
      ++expected.year;
      expected.month = 1;
      expected.day = 1;
    }
  }
}

TEST(DateTest, TextFormsPadYearsAndShowMicrosecondsOnlyWhenSet) {
  EXPECT_EQ((Date{1, 2, 3}).toString(), "0001-02-03");
  EXPECT_EQ((Time{7, 8, 9, 0}).toString(), "07:08:09");
  EXPECT_EQ((Time{23, 59, 59, 12}).toString(), "23:59:59.000012");
  EXPECT_EQ((Timestamp{{1850, 7, 4}, {0, 0, 0, 500000}}).toString(), "1850-07-04 00:00:00.500000");
  EXPECT_EQ(Time::fromMicros(Time{23, 59, 59, 999999}.toMicros()), (Time{23, 59, 59, 999999}));
}

TEST(DateTest, ParsingAcceptsIsoFormsAndRejectsImpossibleValues) {
  Timestamp ts;
  ASSERT_TRUE(ParseTimestampText("2020-01-02T03:04:05.123456", ts));
  EXPECT_EQ(ts, (Timestamp{{2020, 1, 2}, {3, 4, 5, 123456}}));
  ASSERT_TRUE(ParseTimestampText(" 1600-02-29 10:20 ", ts));
  EXPECT_EQ(ts, (Timestamp{{1600, 2, 29}, {10, 20, 0, 0}}));
  ASSERT_TRUE(ParseTimestampText("1899-12-30", ts));
  // A missing time part reads as midnight.
  EXPECT_EQ(ts, (Timestamp{{1899, 12, 30}, {}}));
  // A seventh fraction digit passes only as a zero; the same position holding 7 is among the
  // refused texts below, since a microsecond field could not keep it.
  ASSERT_TRUE(ParseTimestampText("2020-01-02 03:04:05.1234560", ts));  // trailing zero
  EXPECT_EQ(ts.time.microsecond, 123456u);

  for (const char* bad :
       {"", "2020-1-02", "2020-13-01", "2020-00-10", "1900-02-29", "2023-04-31", "0000-01-01",
        "2020-01-02 24:00:00", "2020-01-02 10:60", "2020-01-02 10:00:61", "2020-01-02 10:00:00.",
        "2020-01-02 10:00:00.1234567", "2020-01-02x10:00", "2020-01-02 10:00 junk"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseTimestampText(bad, ts));
  }
  Time t;
  EXPECT_TRUE(ParseTimeText("00:00:00.000001", t));
  EXPECT_EQ(t.microsecond, 1u);
  EXPECT_FALSE(ParseTimeText("25:00", t));
  Date d;
  EXPECT_TRUE(ParseDateText("2024-02-29", d));
  // A time part is refused even when it is midnight and would lose nothing.
  EXPECT_FALSE(ParseDateText("2024-02-29 00:00", d));
}

}  // namespace
}  // namespace tarlic
