#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>

#include "base/date.h"

namespace rq {
namespace {

struct DateCase {
  int year, month, day, hour, minute, second;
  DateValue value;
};

void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
}

class DateTableTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTableTest, FieldsGiveValueAndBack) {
  const DateCase& c = GetParam();
  EXPECT_EQ(DateFromFields(c.year, c.month, c.day, c.hour, c.minute, c.second), c.value);
  const DateFields f = FieldsFromDate(c.value);
  EXPECT_EQ(f.year, c.year);
  EXPECT_EQ(f.month, c.month);
  EXPECT_EQ(f.day, c.day);
  EXPECT_EQ(f.hour, c.hour);
  EXPECT_EQ(f.minute, c.minute);
  EXPECT_EQ(f.second, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    KnownDates, DateTableTest,
    testing::Values(DateCase{1970, 1, 1, 0, 0, 0, 0},                  // the epoch, "no date" in a file entry
                    DateCase{1970, 1, 1, 0, 0, 1, 1},                  //
                    DateCase{2038, 1, 19, 3, 14, 7, 2147483647},       // the last second that fits
                    DateCase{1972, 2, 29, 0, 0, 0, 68169600},          // first leap day after the epoch
                    DateCase{1999, 12, 31, 23, 59, 59, 946684799},     //
                    DateCase{2000, 2, 29, 12, 0, 0, 951825600},        // divisible by 400: a leap year
                    DateCase{2000, 3, 1, 0, 0, 0, 951868800},          //
                    DateCase{2001, 9, 9, 1, 46, 40, 1000000000},       //
                    DateCase{2024, 2, 29, 0, 0, 0, 1709164800},        //
                    DateCase{1969, 12, 31, 23, 59, 59, -1},            // before 1970: negative values
                    DateCase{1901, 12, 13, 20, 45, 52, INT32_MIN}));   // the earliest value there is

TEST(DateFromFieldsTest, ValuesPastTheRangeWrapAround) {
  EXPECT_EQ(DateFromFields(2038, 1, 19, 3, 14, 8), INT32_MIN);
}

TEST(DateFromFieldsTest, MonthOutsideTheYearCarriesIntoTheYear) {
  EXPECT_EQ(DateFromFields(1970, 13, 1, 0, 0, 0), DateFromFields(1971, 1, 1, 0, 0, 0));
  EXPECT_EQ(DateFromFields(1971, 0, 31, 0, 0, 0), DateFromFields(1970, 12, 31, 0, 0, 0));
  EXPECT_EQ(DateFromFields(1980, -23, 1, 0, 0, 0), DateFromFields(1978, 1, 1, 0, 0, 0));
}

TEST(DateFromFieldsTest, ExtremeFieldsGiveSomeValueWithoutFault) {
  // Built with the undefined-behaviour sanitizer this would report an overflow.
  (void)DateFromFields(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
  (void)DateFromFields(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
  EXPECT_EQ(DateFromFields(1970, 1, 1, 0, 0, 86400), DateFromFields(1970, 1, 2, 0, 0, 0));
  EXPECT_EQ(DateFromFields(1970, 1, 2, -24, 0, 0), 0);
}

// The C library's UTC calendar is the reference for every day of the range.
void ExpectMatchesReference(int64_t seconds) {
  const DateValue value = static_cast<DateValue>(seconds);
  const time_t t = static_cast<time_t>(seconds);
  struct tm ref;
  ASSERT_NE(gmtime_r(&t, &ref), nullptr);
  const DateFields f = FieldsFromDate(value);
  ASSERT_EQ(f.year, ref.tm_year + 1900) << seconds;
  ASSERT_EQ(f.month, ref.tm_mon + 1) << seconds;
  ASSERT_EQ(f.day, ref.tm_mday) << seconds;
  ASSERT_EQ(f.hour, ref.tm_hour) << seconds;
  ASSERT_EQ(f.minute, ref.tm_min) << seconds;
  ASSERT_EQ(f.second, ref.tm_sec) << seconds;
  ASSERT_EQ(DateFromFields(f.year, f.month, f.day, f.hour, f.minute, f.second), value) << seconds;
}

TEST(DateRoundTripTest, EveryDayOfTheRange) {
  // A step one second short of a day moves through every time of day as well.
  for (int64_t s = 0; s <= INT32_MAX; s += 86399) ExpectMatchesReference(s);
  ExpectMatchesReference(INT32_MAX);
}

TEST(DateRoundTripTest, DatesBefore1970) {
  for (int64_t s = -1; s >= INT32_MIN; s -= 86399) ExpectMatchesReference(s);
  ExpectMatchesReference(INT32_MIN);
}

TEST(DateRoundTripTest, LeapDaysAndTheDaysAroundThem) {
  for (int year = 1904; year <= 2036; year += 4) {
    const DateValue leap = DateFromFields(year, 2, 29, 23, 59, 59);
    EXPECT_EQ(DateFromFields(year, 3, 1, 0, 0, 0) - leap, 1) << year;
    ExpectMatchesReference(leap);
    ExpectMatchesReference(static_cast<int64_t>(leap) - 86400);
    ExpectMatchesReference(static_cast<int64_t>(leap) + 1);
  }
  // 1970 has no 29 February: it is 1 March.
  const DateFields f = FieldsFromDate(DateFromFields(1970, 2, 29, 0, 0, 0));
  EXPECT_EQ(f.month, 3);
  EXPECT_EQ(f.day, 1);
}

}  // namespace
}  // namespace rq
