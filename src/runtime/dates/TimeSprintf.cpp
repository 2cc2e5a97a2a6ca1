// Rendering a date with the directives of the display styles, in a work area
// of 1,024 bytes; the day and month names are the localized ones.
#include <cstdio>
#include <cstring>

#include "runtime/dates/DateImp.h"

namespace {

constexpr size_t kWorkArea = 1024;

class Output {
 public:
  // Text past 1,023 bytes is dropped, which leaves the last byte free for the terminator that Text
  // writes.
  void Append(const char* text) {
    while (*text && mLength < kWorkArea - 1) mText[mLength++] = *text++;
  }
  void AppendNumber(const char* format, long value) {
    char digits[32];
    snprintf(digits, sizeof digits, format, value);
    Append(digits);
  }
  const char* Text() {
    mText[mLength] = 0;
    return mText;
  }
  size_t Length() const { return mLength; }

 private:
  char mText[kWorkArea];
  size_t mLength = 0;
};

}  // namespace

int32_t TimeSprintf(char* buffer, int32_t bufferSize, const char* pattern, const struct tm& t) {
  Output out;
  for (const char* p = pattern; *p; ++p) {
    // A percent sign that ends the pattern is copied as it is; reading a directive after it would
    // step past the terminator.
    if (*p != '%' || !p[1]) {
      char c[2] = {*p, 0};
      out.Append(c);
      continue;
    }
    switch (*++p) {
      case 'd': out.AppendNumber("%02ld", t.tm_mday); break;
      case 'm': out.AppendNumber("%02ld", long(t.tm_mon) + 1); break;
      case 'M': out.AppendNumber("%02ld", t.tm_min); break;
      case 'S': out.AppendNumber("%02ld", t.tm_sec); break;
      case 'I': {
        // Hours 0 and 12 both show as 12, and 13 shows as 01.
        long hour = t.tm_hour % 12;
        out.AppendNumber("%02ld", hour == 0 ? 12 : hour);
        break;
      }
      case 'p': out.Append(t.tm_hour < 12 ? "AM" : "PM"); break;
      case 'Y':
        // The sign is written apart so that the padding counts digits only: year -5 gives -05.
        if (t.tm_year < 0) out.Append("-");
        out.AppendNumber("%02ld", t.tm_year < 0 ? -long(t.tm_year) : long(t.tm_year));
        break;
      // The weekday is taken from tm_wday as given, so the caller must have it right; GetString
      // works it out on its own copy first.
      case 'A': out.Append(DayName(t.tm_wday, false)); break;
      case 'a': out.Append(DayName(t.tm_wday, true)); break;
      case 'B': out.Append(MonthName(t.tm_mon + 1, false)); break;
      case 'b': out.Append(MonthName(t.tm_mon + 1, true)); break;
      case '%': out.Append("%"); break;
      // An unknown directive is copied along with its percent sign.
      default: {
        char c[3] = {'%', *p, 0};
        out.Append(c);
      }
    }
  }
  // The terminator needs a byte too, so a buffer of 1,024 holds at most 1,023 characters. When the
  // text does not fit, the buffer is left untouched.
  if (out.Length() >= size_t(bufferSize)) return 0;
  memcpy(buffer, out.Text(), out.Length() + 1);
  return int32_t(out.Length());
}
