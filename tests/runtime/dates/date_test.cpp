// Dates: total seconds and fields against the C library's calendar, carrying
// by normalization, the display styles, the SQL texts, parsing and the class's
// accessors.
#define _TIME_BITS 64
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "runtime/dates/DateObject.h"
#include "runtime/dates/DayNumber.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"

namespace {

// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t k1904To1970 = int64_t(24107) * 86400;

// Gives each test a new date in mDate and releases it afterwards. The helpers go through the
// public accessors, so what they write and read is subject to the date's own normalization.
class DateTest : public ::testing::Test {
 protected:
  // Runs once, before the first date is made, and replaces any value from outside. The run time
  // reads the locale's date form a single time, so a later change would not take effect in this
  // process.
  static void SetUpTestSuite() { setenv("LC_ALL", "C", 1); }  // the date program's English names
  void SetUp() override { mDate = ObjectDefinition::NewInstance(GetDateDefinition()); }
  void TearDown() override { RuntimeUnlockObject(mDate); }

  // The position in the array is the field number: 0 is the year, then month, day, hour, minute
  // and 5 the second. A time left out is written as midnight rather than kept.
  void Set(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0) {
    const int32_t values[] = {y, mo, d, h, mi, s};
    for (int32_t i = 0; i < 6; ++i) dateFieldSetter(mDate, i, values[i]);
  }
  // Reads the fields back in the order Set writes them. Out-of-range values that the date keeps,
  // such as hour 25, show up as they are.
  std::string Fields() {
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", dateFieldGetter(mDate, 0), dateFieldGetter(mDate, 1),
             dateFieldGetter(mDate, 2), dateFieldGetter(mDate, 3), dateFieldGetter(mDate, 4),
             dateFieldGetter(mDate, 5));
    return text;
  }
  double Seconds() { return dateTotalSecondsGetter(mDate, 0); }

  RuntimeObject* mDate = nullptr;
};

TEST_F(DateTest, TotalSecondsAtTheEdges) {
  struct Case {
    int32_t y, mo, d, h, mi, s;
    double seconds;
  };
  // The edges are the zero point, the second before it (negative), and 2^32 seconds, one more than
  // an unsigned 32-bit count can hold. The two 1582 rows have adjacent day numbers although ten
  // calendar dates lie between them.
  const Case cases[] = {
      {1904, 1, 1, 0, 0, 0, 0},
      {1904, 1, 2, 0, 0, 0, 86400},
      {1903, 12, 31, 23, 59, 59, -1},
      {2040, 2, 6, 6, 28, 16, 4294967296.0},
      {1582, 10, 15, 0, 0, 0, double(577738 - kDayNumberOf1904) * 86400},
      {1582, 10, 4, 0, 0, 0, double(577737 - kDayNumberOf1904) * 86400},
  };
  for (const Case& c : cases) {
    Set(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(Seconds(), c.seconds) << c.y << "-" << c.mo << "-" << c.d;
    // Moves the date to 1904-01-01 first, so that the fields checked below must come from the next
    // write and cannot be left over from Set.
    dateTotalSecondsSetter(mDate, 0, 0);
    dateTotalSecondsSetter(mDate, 0, c.seconds);
    char expected[64];
    snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(Fields(), expected);
  }
  dateTotalSecondsSetter(mDate, 0, 1.75);  // fractions of a second are dropped
  EXPECT_EQ(Fields(), "1904-01-01 00:00:01");
}

// Total seconds and fields agree with gmtime over 1582 to 2100 (the Gregorian
// part), at random instants.
TEST_F(DateTest, TotalSecondsAgreeWithTheCLibrary) {
  // The fixed seed gives the same instants on every run, so a failure can be repeated from the
  // printed value.
  std::mt19937_64 random(1904);
  struct tm lowTm = {}, highTm = {};
  // In struct tm the year counts from 1900 and the month from 0, so month 9 is October.
  lowTm.tm_year = 1582 - 1900, lowTm.tm_mon = 9, lowTm.tm_mday = 15;
  highTm.tm_year = 2100 - 1900, highTm.tm_mon = 11, highTm.tm_mday = 31;
  int64_t low = int64_t(timegm(&lowTm)), high = int64_t(timegm(&highTm));
  for (int i = 0; i < 20000; ++i) {
    // Takes in low but not high. Values before 1970 are negative, so the sum is done in signed 64
    // bits.
    int64_t unix = low + int64_t(random() % uint64_t(high - low));
    time_t t = time_t(unix);
    struct tm g;
    gmtime_r(&t, &g);
    // Moves the zero point from 1970 to 1904: Unix time 0 becomes 24107 * 86400 = 2082844800. A
    // double holds whole numbers of this size exactly, which is why the comparisons can ask for
    // equality.
    dateTotalSecondsSetter(mDate, 0, double(unix + k1904To1970));
    ASSERT_EQ(dateFieldGetter(mDate, 0), g.tm_year + 1900) << unix;
    ASSERT_EQ(dateFieldGetter(mDate, 1), g.tm_mon + 1) << unix;
    ASSERT_EQ(dateFieldGetter(mDate, 2), g.tm_mday) << unix;
    ASSERT_EQ(dateFieldGetter(mDate, 3), g.tm_hour) << unix;
    ASSERT_EQ(dateFieldGetter(mDate, 4), g.tm_min) << unix;
    ASSERT_EQ(dateFieldGetter(mDate, 5), g.tm_sec) << unix;
    // tm_wday counts from 0 for Sunday, while the date counts from 1, so Saturday is 7.
    ASSERT_EQ(dateFieldGetter(mDate, kDateDayOfWeek), g.tm_wday + 1) << unix;
    // 1582 lost ten days in October, which the proleptic calendar keeps.
    if (g.tm_year + 1900 > 1582) {
      ASSERT_EQ(dateFieldGetter(mDate, kDateDayOfYear), g.tm_yday + 1) << unix;
    }
    // The opposite direction: the C library's fields go in, and the seconds worked out from them
    // must be the instant the round began with.
    Set(g.tm_year + 1900, g.tm_mon + 1, g.tm_mday, g.tm_hour, g.tm_min, g.tm_sec);
    ASSERT_EQ(Seconds(), double(unix + k1904To1970));
  }
}

TEST_F(DateTest, NormalizationCarriesMonthsAndDays) {
  struct Case {
    int32_t y, mo, d;
    int32_t field, value;
    const char* expected;
  };
  // Month -13 of 2005 counts back through month 0, December 2004, and month -12, December 2003, to
  // November 2003. January 31 moved to month 2 is February 31, three days past the 28th, so it
  // becomes March 3. Day 0 is the last day of the month before.
  const Case cases[] = {
      {2005, 1, 31, kDateDay, 32, "2005-02-01 00:00:00"},
      {2005, 1, 31, kDateMonth, 13, "2006-01-31 00:00:00"},
      {2005, 3, 10, kDateDay, 0, "2005-02-28 00:00:00"},
      {2005, 1, 10, kDateDay, -1, "2004-12-30 00:00:00"},
      {2005, 5, 10, kDateMonth, -13, "2003-11-10 00:00:00"},
      {2005, 1, 31, kDateMonth, 2, "2005-03-03 00:00:00"},
      {2004, 1, 1, kDateDay, 366, "2004-12-31 00:00:00"},
      {2005, 1, 1, kDateHour, 25, "2005-01-01 25:00:00"},  // hours are not carried
  };
  for (const Case& c : cases) {
    Set(c.y, c.mo, c.d);
    dateFieldSetter(mDate, c.field, c.value);
    EXPECT_EQ(Fields(), c.expected) << "field " << c.field << " = " << c.value;
  }
  // The hour field stays at 25, yet the seconds count it in full: 25 * 3600 = 90000, which is one
  // hour into the next day.
  Set(2005, 1, 1, 25);
  EXPECT_EQ(Seconds(), double(DayNumber(2005, 1, 1) - kDayNumberOf1904) * 86400 + 25 * 3600);
}

// Writes far outside the calendar: the date goes to the end of the range that
// setting TotalSeconds keeps to (2^28 days either side of 1904), so it still
// sorts after (or before) every date within it, and no arithmetic overflows.
TEST_F(DateTest, FarFieldWritesKeepTheDateInOrder) {
  // 2^28 is 268435456 days, roughly 735000 years, so the year 700000 used below still lies inside
  // the range.
  const double limit = double(int64_t(1) << 28) * 86400;
  Set(700000, 1, 1);
  const double farButInRange = Seconds();
  Set(1, 1, 1);
  const double firstDay = Seconds();
  struct Case {
    int32_t field, value;
    bool later;
  };
  // Year 5883516 is chosen for its day number: at 365.2425 days a year it comes to about 2.149
  // billion, just past what a signed 32-bit integer holds. The largest day and month values and
  // the lowest ones, written as -2147483647 - 1, push the carrying itself to its ends.
  const Case cases[] = {
      {kDateYear, 5883516, true},
      {kDateYear, 100000000, true},
      {kDateDay, 2147483647, true},
      {kDateMonth, -2147483647 - 1, false},
      {kDateYear, -2147483647 - 1, false},
      {kDateMonth, 2147483647, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << c.value);
    Set(2000, 1, 1);
    dateFieldSetter(mDate, c.field, c.value);
    const double seconds = Seconds();
    if (c.later) {
      // Strictly later than a date well inside the range, but not beyond the limit: a result that
      // wrapped round would fail the first check and an unclamped one the second.
      EXPECT_GT(seconds, farButInRange);
      EXPECT_LE(seconds, limit);
    } else {
      EXPECT_LT(seconds, firstDay);
      EXPECT_GE(seconds, -limit);
    }
    // The results are not compared, since the calls only have to cope with a date at the end of
    // the range.
    dateFieldGetter(mDate, kDateDayOfWeek);
    dateFieldGetter(mDate, kDateDayOfYear);
    // Reading the fields back and writing them gives the same instant.
    const int32_t y = dateFieldGetter(mDate, 0), mo = dateFieldGetter(mDate, 1), d = dateFieldGetter(mDate, 2);
    // Set writes midnight, so equality also needs the limited instant to fall on a whole day.
    Set(y, mo, d);
    EXPECT_EQ(Seconds(), seconds);
  }
}

TEST_F(DateTest, CalendarFacts) {
  Set(1582, 10, 15);
  double after = Seconds();
  EXPECT_EQ(dateFieldGetter(mDate, kDateDayOfWeek), 6);  // a Friday
  Set(1582, 10, 4);
  // October 4, the last Julian day, is followed directly by October 15, the first Gregorian one,
  // so the two are a single day apart.
  EXPECT_EQ(after - Seconds(), 86400);
  // 1700 is divisible by 100 but not by 400, so its February has 28 days and the 29th carries into
  // March. 1500 comes before the change of calendar, where every fourth year is a leap year.
  Set(1700, 2, 29);
  EXPECT_EQ(Fields(), "1700-03-01 00:00:00");
  Set(1500, 2, 29);
  EXPECT_EQ(Fields(), "1500-02-29 00:00:00");
  // Week 1 is the one holding January 1, however short. That day was a Saturday in 2011, so the
  // 6th is already in week 2. ISO numbering would put January 1 in week 52 of 2010 and the 6th in
  // week 1.
  Set(2011, 1, 1);
  EXPECT_EQ(dateFieldGetter(mDate, kDateWeekOfYear), 1);
  Set(2011, 1, 6);
  EXPECT_EQ(dateFieldGetter(mDate, kDateWeekOfYear), 2);
  Set(2016, 1, 6);
  EXPECT_EQ(dateFieldGetter(mDate, kDateWeekOfYear), 2);
  // For this date in year 0 the weekday 0 and the day of the year -1 are answers no real date
  // gives, as both counts start at 1. The week still reads 1.
  Set(0, 6, 1);
  EXPECT_EQ(dateFieldGetter(mDate, kDateDayOfWeek), 0);
  EXPECT_EQ(dateFieldGetter(mDate, kDateDayOfYear), -1);
  EXPECT_EQ(dateFieldGetter(mDate, kDateWeekOfYear), 1);
}

TEST_F(DateTest, DisplayStyles) {
  struct Case {
    int32_t h, mi, s;
    int32_t style;
    const char* expected;
  };
  // The clock has 12 hours and no hour 0: half past midnight is 12:30 AM, and 13:05 is 01:05 PM.
  // Style 5 is none of the known ones and gives an empty text.
  const Case cases[] = {
      {0, 30, 0, kShortTime, "12:30 AM"},
      {12, 30, 0, kShortTime, "12:30 PM"},
      {13, 5, 9, kShortTime, "01:05 PM"},
      {13, 5, 9, kLongTime, "01:05:09 PM"},
      {9, 0, 0, kLongDate, "Monday, March 07, 2005"},
      {9, 0, 0, kAbbreviatedDate, "Mon, Mar 07, 2005"},
      {9, 0, 0, kShortDate, "03/07/2005"},
      {9, 0, 0, 5, ""},
  };
  for (const Case& c : cases) {
    Set(2005, 3, 7, c.h, c.mi, c.s);
    stringStorage* text = dateStringGetter(mDate, c.style);
    // The getter may return nil for an empty text, which has no encoding to look at.
    if (text) {
      EXPECT_EQ(stringStorage::Encoding(text), kEncodingUTF8);
    }
    EXPECT_EQ(TakeText(text), c.expected) << "style " << c.style;
  }
  // A year below 100 is written as it stands, with neither padding nor a century.
  Set(45, 12, 1);
  EXPECT_EQ(TakeText(dateStringGetter(mDate, kShortDate)), "12/01/45");
}

TEST_F(DateTest, TimeSprintfStopsWhenTheBufferIsTooSmall) {
  struct tm t = {};
  // TimeSprintf takes the full year in tm_year, not the years since 1900 that the C library
  // expects, so strftime could not replace it with the same argument. The month still counts from
  // 0: 2 prints as 03.
  t.tm_year = 2005, t.tm_mon = 2, t.tm_mday = 7;
  char buffer[11];
  // The text has 10 characters and needs an 11th byte for the terminator. With a size of 10 it
  // does not fit, and the result is 0, as with strftime.
  EXPECT_EQ(TimeSprintf(buffer, 11, "%m/%d/%Y", t), 10);
  EXPECT_STREQ(buffer, "03/07/2005");
  EXPECT_EQ(TimeSprintf(buffer, 10, "%m/%d/%Y", t), 0);
  EXPECT_EQ(TimeSprintf(buffer, 11, "100%%", t), 4);
  EXPECT_STREQ(buffer, "100%");
  // A negative year keeps its sign and is not padded to four digits.
  t.tm_year = -44;
  EXPECT_EQ(TimeSprintf(buffer, 11, "%Y", t), 3);
  EXPECT_STREQ(buffer, "-44");
}

TEST_F(DateTest, SQLTextsRoundTrip) {
  Set(2005, 3, 7, 8, 9, 10);
  EXPECT_EQ(TakeText(dateSQLDateGetter(mDate, 0)), "2005-03-07");
  stringStorage* full = dateSQLDateTimeGetter(mDate, 0);
  EXPECT_EQ(stringStorage::Encoding(full), kEncodingASCII);
  EXPECT_EQ(TakeText(full), "2005-03-07 08:09:10");
  // The year 0033 must stay the year 33 and come back with its leading zeros; it is not taken as a
  // short form of 2033.
  for (const char* text : {"1999-12-31 23:59:58", "0033-01-02 03:04:05", "2100-02-28 00:00:00"}) {
    string s(text);
    dateSQLDateTimeSetter(mDate, 0, s.Storage());
    EXPECT_EQ(TakeText(dateSQLDateTimeGetter(mDate, 0)), text);
  }
  // A text without a clock part is accepted here too and leaves the date at midnight.
  string dateOnly("2005-03-07");
  dateSQLDateTimeSetter(mDate, 0, dateOnly.Storage());
  EXPECT_EQ(Fields(), "2005-03-07 00:00:00");
  // A clock other than midnight shows that the date-only setter leaves hours, minutes and seconds
  // alone.
  Set(2001, 1, 1, 4, 5, 6);
  string withClock("2010-11-12T13:14");  // the day takes its first two characters
  dateSQLDateSetter(mDate, 0, withClock.Storage());
  EXPECT_EQ(Fields(), "2010-11-12 04:05:06");
}

TEST_F(DateTest, InvalidSQLTextsRaiseAndChangeNothing) {
  // The date part needs exactly three pieces, so two or four fail. A time may be absent, but once
  // begun it needs its seconds: "10:30" is refused.
  const struct {
    bool withTime;
    const char* text;
  } cases[] = {
      {false, "2005-3"}, {false, ""}, {false, "2005-03-07-01"}, {true, "2005-03"}, {true, "2005-03-07 10:30"},
      {true, ""},
  };
  // Set once for all cases, so a change made by one invalid text would show in that case and the
  // later ones.
  Set(2001, 2, 3, 4, 5, 6);
  for (const auto& c : cases) {
    RaiseCapture raises;
    string s(c.text);
    if (c.withTime) dateSQLDateTimeSetter(mDate, 0, s.Storage());
    else dateSQLDateSetter(mDate, 0, s.Storage());
    // Comparing the whole list also checks that a text raises once and not several times.
    EXPECT_EQ(raises.classNames(), std::vector<std::string>{"UnsupportedFormatException"}) << c.text;
    EXPECT_EQ(Fields(), "2001-02-03 04:05:06") << c.text;
  }
}

// Numeric forms are month first in this locale: "7.4.1999" is July 4, and "25.12.2005" fails
// because there is no month 25. A clock after the date is accepted but dropped, leaving midnight.
TEST_F(DateTest, ParsingTable) {
  const struct {
    const char* text;
    const char* expected;  // nil: no pattern matches
  } cases[] = {
      {"12/25/2005", "2005-12-25 00:00:00"},
      {"Dec 25, 2005", "2005-12-25 00:00:00"},
      {"12/25/2005 10:30", "2005-12-25 00:00:00"},
      {"12-25-05", "2005-12-25 00:00:00"},
      {"7.4.1999", "1999-07-04 00:00:00"},
      {"25Dec2005", "2005-12-25 00:00:00"},
      {"25 Dec 2005", "2005-12-25 00:00:00"},
      {"Sun, Dec 25, 2005", "2005-12-25 00:00:00"},
      {"Sun Dec 25 2005", "2005-12-25 00:00:00"},
      {"25.12.2005", nullptr},
      {"hello", nullptr},
      {"", nullptr},
      // A day the month lacks is no date, in every form; the last days are.
      {"2/30/2005", nullptr},
      {"4/31/2005", nullptr},
      {"2-29-05", nullptr},
      {"31 Nov 2005", nullptr},
      {"Feb 29, 2005", nullptr},
      {"Fri, Sep 31, 2005", nullptr},
      {"2/29/1700", nullptr},  // no leap year: a century not divisible by 400
      {"2/29/2004", "2004-02-29 00:00:00"},
      {"2/29/2000", "2000-02-29 00:00:00"},
      {"2/29/1500", "1500-02-29 00:00:00"},  // every fourth year before 1582
      {"4/30/2005", "2005-04-30 00:00:00"},
      {"Jan 31, 2005", "2005-01-31 00:00:00"},
      // A year cut short, or run on, is no year; one or two digits stay a year.
      {"12/25/205", nullptr},
      {"12-25-205", nullptr},
      {"12.25.205", nullptr},
      {"25 Dec 205", nullptr},
      {"Dec 25, 205", nullptr},
      {"12/25/20055", nullptr},
      {"12/25/5", "2005-12-25 00:00:00"},
      {"Dec 25, 05", "2005-12-25 00:00:00"},
  };
  for (const auto& c : cases) {
    RuntimeObject* value = mDate;
    // The unlock at the end of the round releases whatever value points to. After a failed parse
    // that is still mDate, so it needs this extra lock to survive until TearDown.
    RuntimeLockObject(value);
    string text(c.text);
    int32_t parsed = parseDate(text.Storage(), &value);
    EXPECT_EQ(parsed, c.expected ? 1 : 0) << c.text;
    if (c.expected) {
      // A successful parse hands back another object; the date passed in is not rewritten.
      EXPECT_NE(value, mDate);
      char fields[64];
      snprintf(fields, sizeof fields, "%04d-%02d-%02d %02d:%02d:%02d", dateFieldGetter(value, 0),
               dateFieldGetter(value, 1), dateFieldGetter(value, 2), dateFieldGetter(value, 3),
               dateFieldGetter(value, 4), dateFieldGetter(value, 5));
      EXPECT_STREQ(fields, c.expected) << c.text;
    } else {
      EXPECT_EQ(value, mDate) << "the argument is left alone";
    }
    RuntimeUnlockObject(value);
  }
}

TEST_F(DateTest, OffsetsComparisonAndNil) {
  EXPECT_EQ(dateGMTOffsetGetter(mDate, 0), 0);
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // A new date holds the present local time; the year is the part compared here.
  EXPECT_EQ(dateFieldGetter(mDate, 0), local.tm_year + 1900);
  Set(2005, 3, 7, 8);
  double before = Seconds();
  // Changing the offset moves the date's clock along: from 0 to 2 adds 2 * 3600 = 7200 seconds, so
  // 8:00 becomes 10:00.
  dateGMTOffsetSetter(mDate, 0, 2);
  EXPECT_EQ(Seconds(), before + 7200);
  EXPECT_EQ(dateGMTOffsetGetter(mDate, 0), 2);

  RuntimeObject* later = NewDateFromFields(2005, 3, 7, 11, 0, 0);
  // mDate now stands at 10:00, one hour before later. A nil date sorts before a real one, and two
  // nil dates are equal.
  EXPECT_EQ(DateCompare(mDate, later), -1);
  EXPECT_EQ(DateCompare(later, mDate), 1);
  EXPECT_EQ(DateCompare(later, later), 0);
  EXPECT_EQ(DateCompare(nullptr, later), -1);
  EXPECT_EQ(DateCompare(later, nullptr), 1);
  EXPECT_EQ(DateCompare(nullptr, nullptr), 0);
  EXPECT_EQ(TakeText(DateToSQLDateTime(later)), "2005-03-07 11:00:00");
  RuntimeUnlockObject(later);

  string sql("2010-01-02 03:04:05");
  RuntimeObject* fromSQL = NewDateFromSQLDateTime(sql.Storage());
  EXPECT_EQ(TakeText(DateToSQLDateTime(fromSQL)), "2010-01-02 03:04:05");
  RuntimeUnlockObject(fromSQL);

  // With a nil date the getters answer 0 and the setters do nothing.
  EXPECT_EQ(dateTotalSecondsGetter(nullptr, 0), 0);
  dateTotalSecondsSetter(nullptr, 0, 5);
  EXPECT_EQ(dateGMTOffsetGetter(nullptr, 0), 0);
  dateGMTOffsetSetter(nullptr, 0, 5);
  // Capturing starts here, so the three alerts are those of the nil conversion and of the two
  // accesses to field 9, in call order. Index 1 is therefore the setter's report and index 2 the
  // getter's.
  AlertCapture alerts;
  EXPECT_EQ(DateToSQLDateTime(nullptr), nullptr);
  dateFieldSetter(mDate, 9, 1);
  dateFieldGetter(mDate, 9);
  ASSERT_EQ(alerts.count(), 3u);
  EXPECT_EQ(alerts.reports()[1].line, 137);
  EXPECT_EQ(alerts.reports()[2].line, 96);
}

TEST_F(DateTest, TheDateProgramIsRunAndCollected) {
  // Only the first line of the output is returned, and error output is read as well. A command
  // that prints nothing gives an empty text.
  EXPECT_EQ(TakeText(ReadCommandOutput("echo first; echo second").ExtractStringStorage()), "first");
  EXPECT_EQ(TakeText(ReadCommandOutput("echo to-error 1>&2").ExtractStringStorage()), "to-error");
  EXPECT_TRUE(ReadCommandOutput("true").IsEmpty());
  for (int i = 0; i < 3; ++i) ReadCommandOutput("true");
  // waitpid returns 0 while a child is still running and a process id for one that ended
  // uncollected. Only -1 with ECHILD means there are no children at all, so each call above must
  // have waited for its own.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left behind
  EXPECT_EQ(errno, ECHILD);
}

// The host ignores SIGXFSZ; the date program's shell gets the default back.
TEST_F(DateTest, TheDateProgramDoesNotIgnoreSIGXFSZ) {
  struct sigaction ignore = {}, previous = {};
  // An ignored signal stays ignored across fork and exec, unlike one with a handler, so the child
  // would inherit this unless ReadCommandOutput resets it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  // /proc/self is the process that opens it, here grep, so the line shows what a command started
  // this way inherits.
  std::string line = TakeText(ReadCommandOutput("grep SigIgn /proc/self/status").ExtractStringStorage());
  // Restored before the assertions, since a failing ASSERT leaves the test at once and later tests
  // would run with the signal ignored.
  sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_EQ(line.substr(0, 7), "SigIgn:") << line;
  unsigned long long mask = strtoull(line.c_str() + 7, nullptr, 16);
  // Signal n is bit n - 1 of the hexadecimal mask. Where SIGXFSZ is 25, that is bit 24.
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << line;
}


// The dates of some years whose ShortDate does not read back through ParseDate
// as that date, the first few reported.
int ShortDatesNotReadBack() {
  RuntimeObject* date = ObjectDefinition::NewInstance(GetDateDefinition());
  int wrong = 0;
  for (int32_t year : {1999, 2005, 2031}) {
    // Every day of 2005 is tried, and each eleventh day of the other two years. None of the three
    // is a leap year, so 365 is the last day.
    for (int32_t day = 1; day <= 365; day += year == 2005 ? 1 : 11) {
      dateFieldSetter(date, 0, year);
      dateFieldSetter(date, 1, 1);
      // The day of the year is written as a day of January and carries into its month: day 60
      // becomes March 1.
      dateFieldSetter(date, 2, day);
      const int32_t month = dateFieldGetter(date, 1), dayOfMonth = dateFieldGetter(date, 2);
      const string text = string::Adopt(dateStringGetter(date, kShortDate));
      RuntimeObject* read = nullptr;
      // The fields are read only after a successful parse, because read is still nil otherwise.
      const bool same = parseDate(text.Storage(), &read) && dateFieldGetter(read, 0) == year &&
                        dateFieldGetter(read, 1) == month && dateFieldGetter(read, 2) == dayOfMonth;
      // The count goes on after the third report, so the result is the full number while the log
      // stays short.
      if (!same && ++wrong <= 3) ADD_FAILURE() << text.CString() << " is " << year << "-" << month << "-" << dayOfMonth;
      if (read) RuntimeUnlockObject(read);
    }
  }
  RuntimeUnlockObject(date);
  return wrong;
}

// Under the day-first locales de_DE and fr_FR, each in a child process that
// reads the locale's date form afresh (the run time reads it once, so this runs
// before the test below in the suite's own process).
TEST(ShortDate, ReadsBackInDayFirstLocales) {
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    // The child starts with a copy of this process's state, and its change of LC_ALL ends with it,
    // so the parent and the other locale are not affected.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      setenv("LC_ALL", locale, 1);
      RuntimeObject* date = ObjectDefinition::NewInstance(GetDateDefinition());
      dateFieldSetter(date, 0, 2005);
      dateFieldSetter(date, 1, 4);
      dateFieldSetter(date, 2, 3);
      // April 3 has different day and month numbers, so the text tells the order: day first gives
      // 03.04.
      const bool dotted = TakeText(dateStringGetter(date, kShortDate)) == "03.04.2005";
      RuntimeUnlockObject(date);
      // Status 77 tells the parent to skip. Only the German form is tested for this, as the dots
      // are what it is recognized by.
      if (std::string(locale) == "de_DE.UTF-8" && !dotted) _exit(77);  // the form was read before
      // Failures noted in the child stay in its own memory, so the exit status has to carry the
      // result. _exit also keeps the child from going on with the remaining tests.
      _exit(ShortDatesNotReadBack() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this must hold before WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status)) << locale << " status " << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the locale's date form was read earlier in this process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << locale;
  }
}

// The same under the locale of the tests, month first; what ParseDate read
// before still reads the same.
TEST(ShortDate, ReadsBackAsItsDateInThisLocale) {
  EXPECT_EQ(ShortDatesNotReadBack(), 0);
  struct Kept {
    const char* text;
    int32_t year, month, day;
  };
  const Kept kept[] = {{"12/25/2005", 2005, 12, 25}, {"12.25.2005", 2005, 12, 25}, {"Dec 25, 2005", 2005, 12, 25},
                       {"25 Dec 2005", 2005, 12, 25}, {"3-4-2005", 2005, 3, 4}};
  for (const Kept& k : kept) {
    // Starts as nil, so the checks and the unlock below apply only if a date was produced.
    RuntimeObject* read = nullptr;
    const string text(k.text);
    EXPECT_TRUE(parseDate(text.Storage(), &read)) << k.text;
    if (read)
      EXPECT_EQ((std::vector<int32_t>{dateFieldGetter(read, 0), dateFieldGetter(read, 1), dateFieldGetter(read, 2)}),
                (std::vector<int32_t>{k.year, k.month, k.day}))
          << k.text;
    if (read) RuntimeUnlockObject(read);
  }
}

}  // namespace
