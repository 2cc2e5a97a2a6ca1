// The localized day and month names and the short date's separator, each asked
// of the system's date program once per process; English stands in when the
// program prints nothing.
#include <cstdio>
#include <cstring>

#include "runtime/dates/DateImp.h"

namespace {

const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

struct NameCache {
  bool asked = false;
  string name;
};

// The first line of the command made from the template and number, or the
// first `length` bytes of the fallback.
const char* CachedName(NameCache& cache, const char* commandTemplate, int32_t number, const char* fallback,
                       uint32_t length) {
  if (!cache.asked) {
    char command[64];
    snprintf(command, sizeof command, commandTemplate, int(number));
    cache.name = ReadCommandOutput(command);
    if (cache.name.IsEmpty()) cache.name = string(fallback, length, kEncodingASCII);
    cache.asked = true;
  }
  return cache.name.CString();
}

}  // namespace

const char* DayName(int32_t day, bool abbreviated) {
  static NameCache full[7], shortNames[7];
  if (day < 0 || day > 6) return "";
  if (abbreviated) return CachedName(shortNames[day], "date -d\"1995-01-%d\" +%%a", day + 1, kDays[day], 3);
  return CachedName(full[day], "date -d\"1995-01-%d\" +%%A", day + 1, kDays[day], uint32_t(strlen(kDays[day])));
}

const char* MonthName(int32_t month, bool abbreviated) {
  static NameCache full[12], shortNames[12];
  if (month < 1 || month > 12) return "";
  const char* english = kMonths[month - 1];
  if (abbreviated) return CachedName(shortNames[month - 1], "date -d\"2005-%d-01\" +%%b", month, english, 3);
  return CachedName(full[month - 1], "date -d\"2005-%d-01\" +%%B", month, english, uint32_t(strlen(english)));
}

char ShortDateSeparator() {
  static char separator = 0;
  if (!separator) separator = strchr(ReadCommandOutput("date +%x").CString(), '.') ? '.' : '/';
  return separator;
}
