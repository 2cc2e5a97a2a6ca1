// The calendar against an independent one: the C library's proleptic Gregorian
// time arithmetic (64-bit time) for every day from 1582-10-15 to 2100, and the
// Julian reckoning before it by the standard Julian day formula.
#define _TIME_BITS 64
#include <gtest/gtest.h>

#include <ctime>

#include "runtime/dates/DayNumber.h"

namespace {

// Checks DayNumber and its inverse DayNumberToDate against two outside reckonings that meet at the
// calendar change, where 1582-10-04 is day 577737 and 1582-10-15 is the very next number. The
// first test pins these anchors as literals. The two sweeps take them as their origin: the
// Gregorian one counts up from 577738, the Julian one subtracts a fixed offset. Both turn each
// number back into a date, which catches a day that is numbered correctly but decoded wrongly.
constexpr int64_t kSecondsPerDay = 86400;

// Julian day number of a date in the Julian calendar.
int64_t JulianCalendarJDN(int64_t y, int64_t m, int64_t d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last. For 1582-10-04, a is 0, yy 6382 and mm 7, giving 2299160.
  int64_t a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
}

TEST(DayNumber, BoundariesOfTheCalendars) {
  EXPECT_EQ(DayNumber(1, 1, 1), 1);
  EXPECT_EQ(DayNumber(1582, 10, 4), 577737);
  EXPECT_EQ(DayNumber(1582, 10, 15), 577738);
  EXPECT_EQ(DayNumber(1904, 1, 1), kDayNumberOf1904);
  EXPECT_EQ(DayNumber(0, 1, 1), -1);
  EXPECT_EQ(DayNumber(-4, 1, 1), -1);
  EXPECT_TRUE(IsLeapYear(1500));
  EXPECT_FALSE(IsLeapYear(1700));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(MonthLength(1700, 2), 28);
  EXPECT_EQ(MonthLength(1500, 2), 29);
}

TEST(DayNumber, GregorianDaysAgreeWithTheCLibrary) {
  struct tm start = {};
  start.tm_year = 1582 - 1900;
  start.tm_mon = 9;
  start.tm_mday = 15;
  int64_t first = int64_t(timegm(&start)) / kSecondsPerDay;
  int32_t expected = 577738;
  // The loop has no bound of its own: the break on the first day of 2101 ends it.
  for (int64_t day = first;; ++day, ++expected) {
    time_t t = time_t(day * kSecondsPerDay);
    struct tm g;
    ASSERT_NE(gmtime_r(&t, &g), nullptr);
    int32_t y = g.tm_year + 1900, m = g.tm_mon + 1, d = g.tm_mday;
    if (y > 2100) break;
    ASSERT_EQ(DayNumber(y, m, d), expected) << y << "-" << m << "-" << d;
    int32_t by, bm, bd;
    DayNumberToDate(expected, &by, &bm, &bd);
    ASSERT_EQ(by * 10000 + bm * 100 + bd, y * 10000 + m * 100 + d) << "day " << expected;
  }
}

TEST(DayNumber, JulianDaysFollowTheJulianDayFormula) {
  const int64_t offset = JulianCalendarJDN(1582, 10, 4) - 577737;
  for (int32_t y : {1, 4, 100, 300, 1000, 1500, 1581, 1582}) {
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= MonthLength(y, m); ++d) {
        // This leaves only the day loop, so November and December 1582 each stop at their first
        // day.
        if (y == 1582 && (m > 10 || (m == 10 && d > 4))) break;
        int32_t n = DayNumber(y, m, d);
        ASSERT_EQ(n, JulianCalendarJDN(y, m, d) - offset) << y << "-" << m << "-" << d;
        int32_t by, bm, bd;
        DayNumberToDate(n, &by, &bm, &bd);
        ASSERT_EQ(by * 10000 + bm * 100 + bd, y * 10000 + m * 100 + d);
      }
    }
  }
}

TEST(DayNumber, InverseHoldsFarBeyond2100) {
  for (int32_t n = DayNumber(2100, 1, 1); n < DayNumber(100000, 1, 1); n += 997) {
    int32_t y, m, d;
    DayNumberToDate(n, &y, &m, &d);
    ASSERT_EQ(DayNumber(y, m, d), n);
  }
}

}  // namespace
