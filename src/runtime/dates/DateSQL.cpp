// The SQL texts of dates: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS", read and set.
// Setting checks the shape first; a text of the wrong shape raises
// UnsupportedFormatException and leaves the date as it was.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/dates/DateObject.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/strings/UStr.h"

namespace {

DateImpUnix* ImpOf(RuntimeObject* date) { return date ? reinterpret_cast<DateObject*>(date)->imp : nullptr; }

// The fields of text at a separator, counted as the language counts them: an
// empty text has none.
std::vector<std::string> Fields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

int32_t IntegerOf(const std::string& text) { return uatol(text.c_str()); }

// The year as four digits at least (a sign before a negative one), month and day as two.
std::string DateText(DateImpUnix* imp) {
  char text[48];
  int32_t year = imp->GetField(kDateYear);
  snprintf(text, sizeof text, "%s%04ld-%02ld-%02ld", year < 0 ? "-" : "", year < 0 ? -long(year) : long(year),
           long(imp->GetField(kDateMonth)), long(imp->GetField(kDateDay)));
  return text;
}

stringStorage* AsciiText(const std::string& text) {
  return stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingASCII);
}

void RaiseUnsupportedFormat() { RaiseNewException(GetUnsupportedFormatExceptionDefinition()); }

std::string TextOf(stringStorage* text) {
  return std::string(stringStorage::CString(text), size_t(stringStorage::Length(text)));
}

}  // namespace

extern "C" stringStorage* dateSQLDateGetter(RuntimeObject* date, int32_t) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return nullptr;
  }
  return AsciiText(DateText(imp));
}

extern "C" stringStorage* dateSQLDateTimeGetter(RuntimeObject* date, int32_t) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return nullptr;
  }
  char time[48];
  snprintf(time, sizeof time, " %02ld:%02ld:%02ld", long(imp->GetField(kDateHour)), long(imp->GetField(kDateMinute)),
           long(imp->GetField(kDateSecond)));
  return AsciiText(DateText(imp) + time);
}

extern "C" void dateSQLDateSetter(RuntimeObject* date, int32_t, stringStorage* text) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return;
  }
  std::vector<std::string> fields = Fields(TextOf(text), '-');
  if (fields.size() != 3) {
    RaiseUnsupportedFormat();
    return;
  }
  imp->SetField(kDateYear, IntegerOf(fields[0]));
  imp->SetField(kDateMonth, IntegerOf(fields[1]));
  imp->SetField(kDateDay, IntegerOf(fields[2].substr(0, 2)));
}

namespace {

// Kept out of the entry point: its locals may need an aligned frame, which an
// entry point must not set up.
__attribute__((noinline)) void SetSQLDateTime(DateImpUnix* imp, stringStorage* text) {
  std::vector<std::string> parts = Fields(TextOf(text), ' ');
  std::vector<std::string> day = Fields(parts.size() > 0 ? parts[0] : std::string(), '-');
  std::string timePart = parts.size() > 1 ? parts[1] : std::string();
  std::vector<std::string> time = Fields(timePart, ':');
  if (day.size() != 3 || (!timePart.empty() && time.size() != 3)) {
    RaiseUnsupportedFormat();
    return;
  }
  const int32_t values[6] = {IntegerOf(day[0]), IntegerOf(day[1]), IntegerOf(day[2]),
                             time.empty() ? 0 : IntegerOf(time[0]), time.empty() ? 0 : IntegerOf(time[1]),
                             time.empty() ? 0 : IntegerOf(time[2])};
  const DateField fields[6] = {kDateYear, kDateMonth, kDateDay, kDateHour, kDateMinute, kDateSecond};
  for (int i = 0; i < 6; ++i) imp->SetField(fields[i], values[i]);
}

}  // namespace

extern "C" void dateSQLDateTimeSetter(RuntimeObject* date, int32_t, stringStorage* text) {
  DateImpUnix* imp = ImpOf(date);
  if (!imp) {
    RaiseNilObjectException();
    return;
  }
  SetSQLDateTime(imp, text);
}
