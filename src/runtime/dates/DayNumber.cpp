// Day numbers and their inverse.
#include "runtime/dates/DayNumber.h"

namespace {
const int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}

bool IsLeapYear(int32_t year) {
  if (year % 4 != 0) return false;
  if (year < 1582) return true;
  return year % 100 != 0 || year % 400 == 0;
}

int32_t MonthLength(int32_t year, int32_t month) {
  // Keeps a month outside the table from indexing past it.
  if (month < 1 || month > 12) return 30;
  return month == 2 && IsLeapYear(year) ? 29 : kMonthLengths[month - 1];
}

int64_t DayNumber(int32_t year, int32_t month, int32_t day) {
  if (year <= 0) return -1;
  int64_t c = int64_t(year) - 1;
  int64_t n = 365 * c + c / 4;
  // The century correction starts at 0 (c = 1583 gives 3 - 15 + 12) and first reaches -1 at c =
  // 1700.
  if (c > 1582) n += c / 400 - c / 100 + 12;
  for (int32_t m = 1; m < month && m <= 12; ++m) n += MonthLength(year, m);
  n += day;
  // Closes the calendar gap: 1582-10-15 counts to 577748 and becomes 577738, right after October
  // 4.
  if (n > kLastJulianDay) n -= 10;
  return n;
}

void DayNumberToDate(int32_t dayNumber, int32_t* year, int32_t* month, int32_t* day) {
  int32_t a = dayNumber > kLastJulianDay ? dayNumber + 10 : dayNumber;
  int32_t n = a / 365;
  int32_t b = a % 365;
  if (n > 1699) {
    b = b + a / 36500 - n / 4 - a / 146000 - 12;
  } else {
    b = b - n / 4;
  }
  // The estimate can run a year ahead. For 695058, n is 1904 and b is -365; adding 366 gives day 1
  // of 1904.
  while (b < 1) {
    b += IsLeapYear(n) ? 366 : 365;
    --n;
  }
  *year = n + 1;
  int32_t m = 1;
  while (m < 12 && b > MonthLength(*year, m)) {
    b -= MonthLength(*year, m);
    ++m;
  }
  *month = m;
  *day = b;
}
