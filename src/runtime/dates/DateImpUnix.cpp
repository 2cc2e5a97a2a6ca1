// The date implementation: field reads and writes with month and day carried
// by normalization, seconds since 1904, display texts and parsing.
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/dates/DateImp.h"
#include "runtime/dates/DayNumber.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

constexpr const char* kSource = "../Universal/DateImp/DateImpUnix";
constexpr double kSecondsPerDay = 86400;
// Dates are kept within some 700,000 years either side of 1904 so that day
// numbers and years stay in 32 bits: setting TotalSeconds clamps to these days,
// and so do field writes, within years and months that cover them.
constexpr int64_t kDayLimit = int64_t(1) << 28;
constexpr int64_t kYearLimit = kDayLimit / 365 + 1;

// The patterns of ParseDate, in the order they are tried.
const char* const kParsePatterns[] = {
    "%m/%d/%C%y", "%m/%d/%y", "%m-%d-%C%y", "%m-%d-%y", "%m.%d.%C%y", "%m.%d.%y", "%d%b%C%y",
    "%d%b%y",     "%d %b %C%y", "%d %b %y", "%d.%b.%C%y", "%d.%b.%y", "%b %d, %C%y", "%b %d, %y",
    "%b %d %C%y", "%b %d %y",   "%a, %b %d, %C%y", "%a, %b %d, %y", "%a %b %d %C%y", "%a %b %d %y",
};

// strptime reads the year's digits in pieces and takes any day up to 31: a
// match stands only when it read the year whole (four digits for a century and
// a year, and no digit right after the year) and the month has the day.
bool WholeYearAndRealDay(const char* text, const char* end, const char* pattern, const struct tm& parsed) {
  if (isdigit(static_cast<unsigned char>(*end))) return false;
  if (strstr(pattern, "%C%y")) {
    const char* digits = end;
    while (digits > text && isdigit(static_cast<unsigned char>(digits[-1]))) --digits;
    if (end - digits != 4) return false;
  }
  return parsed.tm_mday <= MonthLength(parsed.tm_year + 1900, parsed.tm_mon + 1);
}

// The patterns in the order the locale reads them: where ShortDate writes the
// day first (with dots), dotted numbers are read day first, so that a date's
// ShortDate reads back as that date, then month first (12.25.2005) as elsewhere.
const std::vector<const char*>& ParsePatterns() {
  static const std::vector<const char*> monthFirst(std::begin(kParsePatterns), std::end(kParsePatterns));
  static const std::vector<const char*> dayFirst = [] {
    std::vector<const char*> patterns{"%d.%m.%C%y", "%d.%m.%y"};
    patterns.insert(patterns.end(), std::begin(kParsePatterns), std::end(kParsePatterns));
    return patterns;
  }();
  return ShortDateSeparator() == '.' ? dayFirst : monthFirst;
}

int64_t DayNumberOf(const struct tm& t) { return DayNumber(t.tm_year, t.tm_mon + 1, t.tm_mday); }

// A field value taken into -limit..limit.
int32_t Bounded(int64_t value, int64_t limit) { return int32_t(value < -limit ? -limit : value > limit ? limit : value); }

}  // namespace

DateImpUnix* NewDateImpUnix() { return new DateImpUnix(); }

void DateImpUnix::Initialize() {
  if (mValid) return;
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  mTime = local;
  mTime.tm_year += 1900;
  mValid = 1;
}

// Months carry into years; days carry month by month, by the lengths of the
// months they pass. Hours, minutes and seconds are not carried.
void DateImpUnix::Normalize() {
  if (!mNeedsNormalization) return;
  struct tm& t = mTime;
  bool changed = true;
  while (changed) {
    changed = false;
    if (t.tm_mon > 11 || t.tm_mon < 0) {
      int64_t month = t.tm_mon;
      int64_t years = month >= 0 ? month / 12 : -((11 - month) / 12);
      t.tm_year = int32_t(t.tm_year + years);
      t.tm_mon = int32_t(month - 12 * years);
      changed = true;
    }
    if (t.tm_mday <= 0) {
      if (--t.tm_mon < 0) {
        t.tm_mon = 11;
        --t.tm_year;
      }
      t.tm_mday += MonthLength(t.tm_year, t.tm_mon + 1);
      changed = true;
    } else if (t.tm_mday > MonthLength(t.tm_year, t.tm_mon + 1)) {
      t.tm_mday -= MonthLength(t.tm_year, t.tm_mon + 1);
      if (++t.tm_mon > 11) {
        t.tm_mon = 0;
        ++t.tm_year;
      }
      changed = true;
    }
  }
  // Carried writes may still pass the last day that TotalSeconds reaches (years
  // of 0 or less all have the first); such a date becomes that day.
  if (DayNumberOf(t) - kDayNumberOf1904 > kDayLimit) {
    int32_t year, month, day;
    DayNumberToDate(int32_t(kDayNumberOf1904 + kDayLimit), &year, &month, &day);
    t.tm_year = year;
    t.tm_mon = month - 1;
    t.tm_mday = day;
  }
  mNeedsNormalization = 0;
}

void DateImpUnix::SetField(int32_t index, int32_t value) {
  Initialize();
  mNeedsNormalization = 1;
  switch (index) {
    case kDateYear: mTime.tm_year = 1904 + Bounded(int64_t(value) - 1904, kYearLimit); break;
    case kDateMonth: mTime.tm_mon = Bounded(int64_t(value) - 1, 12 * kYearLimit); break;
    case kDateDay: mTime.tm_mday = Bounded(value, kDayLimit); break;
    case kDateHour: mTime.tm_hour = value; break;
    case kDateMinute: mTime.tm_min = value; break;
    case kDateSecond: mTime.tm_sec = value; break;
    case kDateDayOfWeek: mTime.tm_wday = Bounded(int64_t(value) - 1, INT32_MAX); break;
    case kDateDayOfYear: mTime.tm_yday = Bounded(int64_t(value) - 1, INT32_MAX); break;
    default: ReportFailedAssertion(kSource, 137, "0");
  }
}

int32_t DateImpUnix::GetField(int32_t index) {
  Initialize();
  Normalize();
  int64_t dayNumber = DayNumberOf(mTime);
  // Years of 0 or less lie outside the calendar: their derived fields are fixed.
  int32_t dayOfYear = dayNumber < 0 ? -1 : int32_t(dayNumber - DayNumber(mTime.tm_year, 1, 1) + 1);
  switch (index) {
    case kDateYear: return mTime.tm_year;
    case kDateMonth: return mTime.tm_mon + 1;
    case kDateDay: return mTime.tm_mday;
    case kDateHour: return mTime.tm_hour;
    case kDateMinute: return mTime.tm_min;
    case kDateSecond: return mTime.tm_sec;
    case kDateDayOfWeek: return dayNumber < 0 ? 0 : int32_t(((dayNumber % 7) + 5) % 7 + 1);
    case kDateDayOfYear: return dayOfYear;
    case kDateWeekOfYear: return (dayOfYear + 1) / 7 + 1;
    default: ReportFailedAssertion(kSource, 96, "0"); return 0;
  }
}

double DateImpUnix::GetTotalSeconds() {
  Initialize();
  Normalize();
  double days = double(DayNumberOf(mTime)) - kDayNumberOf1904;
  return days * kSecondsPerDay + double(mTime.tm_hour) * 3600 + double(mTime.tm_min) * 60 + double(mTime.tm_sec);
}

void DateImpUnix::SetTotalSeconds(double seconds) {
  if (std::isnan(seconds)) seconds = 0;
  double days = std::floor(seconds / kSecondsPerDay);
  if (days > double(kDayLimit)) days = double(kDayLimit);
  if (days < -double(kDayLimit)) days = -double(kDayLimit);
  double rest = seconds - days * kSecondsPerDay;
  if (!(rest >= 0)) rest = 0;
  if (rest >= kSecondsPerDay) rest = kSecondsPerDay - 1;
  int32_t within = int32_t(rest);
  int32_t year, month, day;
  DayNumberToDate(kDayNumberOf1904 + int32_t(days), &year, &month, &day);
  mTime.tm_year = year;
  mTime.tm_mon = month - 1;
  mTime.tm_mday = day;
  mTime.tm_hour = within / 3600;
  mTime.tm_min = within / 60 % 60;
  mTime.tm_sec = within % 60;
  int64_t dayNumber = DayNumberOf(mTime);
  if (dayNumber > 0) {
    mTime.tm_wday = int32_t(((dayNumber % 7) + 5) % 7);
    mTime.tm_yday = int32_t(dayNumber - DayNumber(year, 1, 1));
  }
  mValid = 1;
  mNeedsNormalization = 0;
}

string DateImpUnix::GetString(int32_t index) {
  Initialize();
  Normalize();
  const char* pattern;
  switch (index) {
    case kShortDate: pattern = ShortDateSeparator() == '.' ? "%d.%m.%Y" : "%m/%d/%Y"; break;
    case kLongDate: pattern = "%A, %B %d, %Y"; break;
    case kAbbreviatedDate: pattern = "%a, %b %d, %Y"; break;
    case kShortTime: pattern = "%I:%M %p"; break;
    case kLongTime: pattern = "%I:%M:%S %p"; break;
    default: return string();
  }
  struct tm t = mTime;
  int64_t dayNumber = DayNumberOf(t);
  t.tm_wday = dayNumber < 0 ? 0 : int32_t(((dayNumber % 7) + 5) % 7);
  char text[1024];
  int32_t length = TimeSprintf(text, int32_t(sizeof text), pattern, t);
  return string(text, uint32_t(length), GetSystemEncoding());
}

bool DateImpUnix::Parse(const string& text) {
  string local = ConvertEncoding(text, GetSystemEncoding());
  const char* source = local.CString();
  struct tm parsed;
  memset(&parsed, 0, sizeof parsed);
  for (const char* pattern : ParsePatterns()) {
    const char* end = strptime(source, pattern, &parsed);
    if (!end || !WholeYearAndRealDay(source, end, pattern, parsed)) continue;
    mTime.tm_year = parsed.tm_year + 1900;
    mTime.tm_mon = parsed.tm_mon;
    mTime.tm_mday = parsed.tm_mday;
    mTime.tm_hour = mTime.tm_min = mTime.tm_sec = 0;
    mValid = 1;
    mNeedsNormalization = 1;
    return true;
  }
  return false;
}
