// The calendar of dates: day numbers counting 0001-01-01 as day 1, in the
// Julian calendar up to 1582-10-04 and the Gregorian from 1582-10-15 on.
#pragma once

#include <cstdint>

constexpr int32_t kLastJulianDay = 577737;    // 1582-10-04
constexpr int32_t kDayNumberOf1904 = 695058;  // 1904-01-01

// Every fourth year before 1582; from 1582 on, not the centuries unless divisible by 400.
bool IsLeapYear(int32_t year);
// Month 1 to 12.
int32_t MonthLength(int32_t year, int32_t month);
// The day number of a date (month 1 to 12, day within the month); -1 for a year
// of 0 or less. Worked out in 64 bits: a date far in the future stays after
// every earlier one.
int64_t DayNumber(int32_t year, int32_t month, int32_t day);
// The date of a day number of 1 or more (month 1 to 12).
void DayNumberToDate(int32_t dayNumber, int32_t* year, int32_t* month, int32_t* day);
