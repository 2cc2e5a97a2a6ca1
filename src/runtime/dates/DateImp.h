// The implementation object behind a Date: a broken-down local date and time
// (a copy of the C library's struct tm, with the full year), a GMT offset, and
// the calendar arithmetic, display texts and parsing over it.
#pragma once

#include <ctime>

#include "runtime/strings/StringStorage.h"

// Field indexes of SetField and GetField.
enum DateField : int32_t {
  kDateYear = 0,
  kDateMonth,
  kDateDay,
  kDateHour,
  kDateMinute,
  kDateSecond,
  kDateDayOfWeek,
  kDateDayOfYear,
  kDateWeekOfYear,  // read only
};

// Display styles of GetString.
enum DateStyle : int32_t { kShortDate = 0, kLongDate, kAbbreviatedDate, kShortTime, kLongTime };

class DateImp {
 public:
  virtual void Normalize() = 0;
  virtual void Initialize() = 0;
  virtual void SetField(int32_t index, int32_t value) = 0;
  virtual int32_t GetField(int32_t index) = 0;
  virtual string GetString(int32_t index) = 0;
  virtual double GetTotalSeconds() = 0;
  virtual void SetTotalSeconds(double seconds) = 0;
  virtual bool Parse(const string& text) = 0;

 protected:
  ~DateImp() = default;  // deleted as its one implementation, DateImpUnix
};

class DateImpUnix final : public DateImp {
 public:
  void Normalize() override;
  void Initialize() override;
  void SetField(int32_t index, int32_t value) override;
  int32_t GetField(int32_t index) override;
  string GetString(int32_t index) override;
  double GetTotalSeconds() override;
  void SetTotalSeconds(double seconds) override;
  bool Parse(const string& text) override;

  double mGMTOffset = 0;  // hours
  uint8_t mValid = 0;
  uint8_t mNeedsNormalization = 0;
  struct tm mTime = {};  // tm_year is the full year
};

// A new implementation with GMT offset 0 and both flags clear; it takes the
// current local time on its first use.
DateImpUnix* NewDateImpUnix();

// Renders the pattern (the directives %d %m %M %S %I %p %Y %A %a %B %b %%) into
// buffer; answers the length, or 0 when the text does not fit.
int32_t TimeSprintf(char* buffer, int32_t bufferSize, const char* pattern, const struct tm& time);

// The localized names (day 0 Sunday to 6, month 1 to 12) and the short date's
// separator, asked of the system's date program once each.
const char* DayName(int32_t day, bool abbreviated);
const char* MonthName(int32_t month, bool abbreviated);
char ShortDateSeparator();

// The first line that a shell command prints (standard output and error),
// without its line end; the empty string when it printed nothing.
string ReadCommandOutput(const char* command);
