// Number texts. The digits come from printf and are then made independent of
// the locale; only FormatNumber puts the locale's separators back in.
#include "runtime/text/NumberFormat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "runtime/strings/UTF8.h"

namespace {

// Turns a double into text in two stages: the printf digits are first brought to one plain shape,
// then a specifier section decides how they are laid out. NumberToString needs the first stage
// alone and trims its result. FormatNumber picks a section by sign, scans it for placeholder
// counts and flags, asks for digits to match, and walks the section a second time to write them.
// Scan and that walk must agree on what counts as a placeholder, because the counts decide where
// each digit lands. Nothing is kept between calls.
std::string Printf(const char* conversion, int precision, double x) {
  char small[64];
  int n = snprintf(small, sizeof small, conversion, precision, x);
  if (n < 0) return std::string();
  if (size_t(n) < sizeof small) return std::string(small, size_t(n));
  // Fixed notation of a large value outgrows the small buffer: 1e308 alone has 309 integer digits.
  // The extra byte takes snprintf's terminator and is cut off by the resize.
  std::string big(size_t(n) + 1, '\0');
  snprintf(&big[0], big.size(), conversion, precision, x);
  big.resize(size_t(n));
  return big;
}

bool EndsWithNaN(const std::string& t) {
  if (t.size() < 3) return false;
  const char* e = t.c_str() + t.size() - 3;
  return ustrncasecmpASCII(e, "nan", 3) == 0;
}

// The length of the character at p of a specifier: one byte, or a whole UTF-8
// character when the specifier is UTF-8 text with non-ASCII bytes.
size_t CharacterLength(const std::string& spec, size_t p, bool wide) {
  if (!wide) return 1;
  const char* begin = spec.c_str() + p;
  return size_t(AdvanceUTF8(begin, spec.c_str() + spec.size(), 1) - begin);
}

bool IsWideUTF8(const string& specifier) {
  return specifier.Encoding() == kEncodingUTF8 && !specifier.ContainsOnlyASCII();
}

// What a whole section asks for, gathered before a digit is made, since precision, scaling and
// digit positions all depend on it.
struct SectionScan {
  int integerPlaceholders = 0;   // Q
  int fractionPlaceholders = 0;  // F
  bool percent = false;
  bool grouping = false;
  bool exponent = false;
};

SectionScan Scan(const std::string& section) {
  SectionScan s;
  bool fraction = false, afterE = false;
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '\\') {
      // Skipping one byte is enough even for a longer UTF-8 character: its remaining bytes are
      // 0x80 or above and match no branch.
      ++i;
    } else if ((c == '#' || c == '0') && !afterE) {
      ++(fraction ? s.fractionPlaceholders : s.integerPlaceholders);
    } else if (c == '%') {
      s.percent = true;
    } else if (c == ',') {
      s.grouping = true;
    } else if (c == '.') {
      fraction = true;
    } else if (c == 'E' || c == 'e') {
      s.exponent = true;
      // Placeholders of the exponent must not count as fraction places: 0.00E+00 has two, not
      // four.
      afterE = true;
    }
  }
  return s;
}

// The digits of the value for the section: fixed or exponent notation, without
// the trailing zeros of the fraction.
std::string SectionDigits(double x, const SectionScan& scan) {
  int F = scan.fractionPlaceholders;
  // In exponent notation the count includes the digit before the point, hence one more than F.
  string text = FormatDigits(x, !scan.exponent, scan.exponent ? F + 1 : F);
  std::string digits(text.CString(), size_t(text.Length()));
  // With a fraction the point stops the trimming: 1.50e+3 becomes 1.5e+3, and 2.00 becomes "2."
  // with its point kept. Without one, the zeros of 100 would be eaten.
  if (F > 0) {
    size_t e = scan.exponent ? digits.find('e') : std::string::npos;
    size_t end = e == std::string::npos ? digits.size() : e;
    size_t keep = end;
    while (keep > 0 && digits[keep - 1] == '0') --keep;
    digits.erase(keep, end - keep);
  }
  return digits;
}

}  // namespace

void GetLocaleSeparators(string* thousands, string* decimal, string* date, string* time) {
  const struct lconv* lc = localeconv();
  // A locale may leave its monetary fields empty, as the "C" locale does; the defaults step in
  // then.
  const char* t = lc && lc->mon_thousands_sep && *lc->mon_thousands_sep ? lc->mon_thousands_sep : ",";
  const char* d = lc && lc->mon_decimal_point && *lc->mon_decimal_point ? lc->mon_decimal_point : ".";
  if (thousands) *thousands = string(t, uint32_t(strlen(t)), kEncodingUTF8);
  if (decimal) *decimal = string(d, uint32_t(strlen(d)), kEncodingUTF8);
  if (date) *date = string("/", 1, kEncodingUTF8);
  if (time) *time = string(":", 1, kEncodingUTF8);
}

string FormatDigits(double x, bool fixed, int32_t n) {
  if (x == 0) x = 0.0;  // -0 prints as 0
  if (n < 0) n = 0;
  if (n > 400) n = 400;  // beyond every digit a double holds
  std::string t = fixed ? Printf("%.*f", n, x) : Printf("%.*e", n > 0 ? n - 1 : 0, x);
  if (!fixed) {
    // Strips every leading zero of the exponent, so 1e+05 becomes 1e+5 but 1e+00 is left as a bare
    // 1e+. FormatNumber puts that zero back.
    size_t at = t.find("e+");
    if (at == std::string::npos) at = t.find("e-");
    while (at != std::string::npos && at + 2 < t.size() && t[at + 2] == '0') t.erase(at + 2, 1);
  }
  // printf wrote the numeric locale's decimal point, which may take several
  // bytes (U+066B in Pashto); the text uses "." in its place.
  const struct lconv* lc = localeconv();
  const char* point = lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
  const size_t at = t.find(point);
  if (at != std::string::npos) t.replace(at, strlen(point), ".");
  size_t spaces = 0;
  while (spaces < t.size() && t[spaces] == ' ') ++spaces;
  t.erase(0, spaces);
  if (EndsWithNaN(t)) {
    t = "NaN";
  } else if (!t.empty() && t[0] == '-' && t.find_first_not_of("0.", 1) == std::string::npos) {
    // A negative value that rounds to nothing loses its sign: -0.001 with two places prints as
    // -0.00 and leaves as 0.00.
    t.erase(0, 1);
  }
  return string(t.c_str(), uint32_t(t.size()), kEncodingASCII);
}

string NumberToString(double x, int32_t mode, int32_t precision) {
  if (x == 0) x = 0.0;
  double magnitude = std::fabs(x);
  // NaN fails both comparisons and so takes fixed notation, as does 1000000 itself; 0.000001 goes
  // to exponent notation.
  if (mode == -1) mode = x != 0 && (magnitude > 1000000.0 || magnitude < 0.00001) ? 0 : 1;
  bool fixed = mode != 0;
  // Integer digits use up precision: 123.456 at precision 7 takes three passes and leaves four
  // places. Infinity must stay out, since dividing it never brings it below 1. A count that drops
  // below zero is raised to 0 by FormatDigits.
  if (fixed && std::isfinite(magnitude)) {
    for (double v = magnitude; v >= 1; v /= 10) --precision;
  }
  string digits = FormatDigits(x, fixed, precision);
  if (!fixed || precision == 0) return digits;
  std::string t(digits.CString(), size_t(digits.Length()));
  // Only a fraction loses its trailing zeros: an integer text keeps them.
  if (t.find('.') == std::string::npos) return digits;
  while (!t.empty() && t.back() == '0') t.pop_back();
  // With all its zeros gone the fraction may be empty: 2.000 is "2." by now and ends as 2.
  if (!t.empty() && t.back() == '.') t.pop_back();
  return string(t.c_str(), uint32_t(t.size()), kEncodingASCII);
}

string SelectFormatSection(int sign, const string& specifier) {
  std::string spec(specifier.CString(), size_t(specifier.Length()));
  // The replacement has no semicolon, so it serves values of every sign.
  if (ustrcasecmpASCII(spec.c_str(), "Scientific") == 0 && spec.size() == 10) spec = "-#.000000E+";
  bool wide = IsWideUTF8(specifier);
  size_t cuts[2];
  int count = 0;
  for (size_t i = 0; i < spec.size() && count < 2; ++i) {
    if (spec[i] == '\\') {
      // Lands on the last byte of the escaped character and the loop steps past it, so an escaped
      // semicolon does not end a section.
      if (i + 1 < spec.size()) i += CharacterLength(spec, i + 1, wide);
      continue;
    }
    // After two cuts the scan stops, and further semicolons stay inside the third section.
    if (spec[i] == ';') cuts[count++] = i;
  }
  size_t from = 0, to = spec.size();
  if (count > 0) {
    // Zero falls back to the first section when there are only two. With #;(#) the value -5 takes
    // (#), while 0 takes #.
    int section = sign > 0 ? 0 : sign < 0 ? 1 : (count == 1 ? 0 : 2);
    from = section == 0 ? 0 : cuts[section - 1] + 1;
    to = section < count ? cuts[section] : spec.size();
  }
  return string(spec.c_str() + from, uint32_t(to - from), specifier.Length() == 0 ? kEncodingASCII : specifier.Encoding());
}

string FormatNumber(double x, const string& specifier) {
  uint32_t encoding = specifier.Length() == 0 ? uint32_t(kEncodingASCII) : specifier.Encoding();
  // The scan below reads bytes: a specifier in UTF-16 or UTF-32 is read as
  // UTF-8, and the text it gives goes back into the specifier's encoding.
  // Bytes that do not convert stay as they are, read byte by byte.
  auto isWide = [](uint32_t e) { return (e & 0x100) && e != kEncodingUTF8; };
  if (isWide(encoding)) {
    string utf8 = specifier.GetUTF8String();
    if (!isWide(utf8.Encoding())) {
      // The twin is no longer wide, so this recursion goes one level deep.
      string text = FormatNumber(x, utf8);
      return text.IsEmpty() ? text : ConvertEncoding(text, encoding);
    }
  }
  // The sign is settled before scaling and rounding; NaN counts as zero here.
  int sign = std::isnan(x) || x == 0 ? 0 : x < 0 ? -1 : 1;
  string sectionText = SelectFormatSection(sign, specifier);
  std::string section(sectionText.CString(), size_t(sectionText.Length()));
  if (section.empty()) return string();
  // From here on the digits carry no sign. Only a + or - in the section shows one, so -5 through a
  // plain # gives 5.
  if (sign < 0) x = -x;
  SectionScan scan = Scan(section);
  // Scaling comes before the digits are made, so rounding applies to the percentage: 0.1234 in
  // #.0% gives 12.3%.
  if (scan.percent) x *= 100;
  std::string digits = SectionDigits(x, scan);

  size_t ePos = digits.find('e');
  bool exponent = scan.exponent && ePos != std::string::npos;
  // E is where the mantissa ends, and D below is how many digits stand before its point. For
  // 1234.5 they are 6 and 4.
  const int E = int(ePos == std::string::npos ? digits.size() : ePos);
  if (exponent) {
    // FormatDigits leaves an exponent of zero without digits, so 1.5e+ becomes 1.5e+0 here.
    if (digits.back() == 'e') digits += "+0";
    else if (digits.back() == '+' || digits.back() == '-') digits += '0';
  }
  size_t point = digits.find('.');
  const int D = point == std::string::npos || int(point) > E ? E : int(point);
  const int Q = scan.integerPlaceholders;

  string thousandsSep, decimalSep;
  GetLocaleSeparators(&thousandsSep, &decimalSep, nullptr, nullptr);
  // Separators in the result's encoding; an ASCII result becomes UTF-8 when a
  // separator of the locale is not ASCII (a narrow no-break space, say).
  bool wideResult = false;
  auto separator = [&](const string& s) {
    if (encoding == kEncodingASCII || encoding == kEncodingUTF8) {
      wideResult = wideResult || !s.ContainsOnlyASCII();
      return std::string(s.CString(), size_t(s.Length()));
    }
    string converted = ConvertEncoding(s, encoding);
    return std::string(converted.CString(), size_t(converted.Length()));
  };
  const std::string thousands = separator(thousandsSep), decimal = separator(decimalSep);

  std::string out;
  bool wide = IsWideUTF8(specifier);
  bool fraction = false, wroteDigit = false, wroteExponent = false;
  int P = 0;
  // Bounded by E, so that a fraction placeholder cannot pick up characters of the exponent.
  auto digitExists = [&](int i) { return i >= 0 && i < E; };
  for (size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '#' || c == '0') {
      // The whole exponent was written at the E, so its placeholders add nothing: 12345 in
      // 0.00E+00 gives 1.23E+4.
      if (wroteExponent) continue;
      if (!fraction) {
        if (P == 0 && D > Q) {
          // With more digits than placeholders, the first one writes the surplus along with its
          // own digit. 12345 in ## gives 1234 here and 5 at the second placeholder.
          for (int k = 0; k <= D - Q; ++k) {
            if (scan.grouping && k > 0 && (D - k) % 3 == 0) out += thousands;
            out += digits[size_t(k)];
          }
          wroteDigit = true;
        } else {
          // Negative while placeholders outnumber digits: 7 in 000 runs through -2, -1 and 0 and
          // gives 007, where ### writes just the 7.
          int index = D - Q + P;
          bool writes = digitExists(index) || c == '0';
          if (writes) {
            // Q - P counts the integer digits from this one to the point: 1234 in #,### gets its
            // separator before the 2. wroteDigit keeps a separator from leading the number.
            if (scan.grouping && wroteDigit && (Q - P) % 3 == 0) out += thousands;
            out += digitExists(index) ? digits[size_t(index)] : '0';
            wroteDigit = true;
          }
        }
      } else {
        // The 1 steps over the point. Zeros trimmed by SectionDigits no longer exist here, so 0
        // restores them and # leaves them out.
        int index = D + 1 + P;
        if (digitExists(index)) out += digits[size_t(index)];
        else if (c == '0') out += '0';
      }
      ++P;
    } else if (c == '+') {
      if (sign < 0) out += '-';
      else if (sign > 0) out += '+';
    } else if (c == '-') {
      if (sign < 0) out += '-';
    } else if (c == '%' || c == '(' || c == ')') {
      // These print without a backslash; a character that no branch takes, such as a comma or the
      // letter x, is dropped.
      out += c;
    } else if (c == '.') {
      if (fraction) continue;
      out += decimal;
      fraction = true;
      // P now counts fraction placeholders.
      P = 0;
    } else if ((c == 'E' || c == 'e') && exponent) {
      out += c;
      std::string value = digits.substr(size_t(E) + 1);
      // The sign after E governs the exponent: + shows it either way, - shows it only when
      // negative. It is consumed here, or the loop would write the number's own sign for it.
      char next = i + 1 < section.size() ? section[i + 1] : '\0';
      if (next == '+') {
        if (value.empty() || (value[0] != '+' && value[0] != '-')) value.insert(0, 1, '+');
        ++i;
      } else if (next == '-') {
        if (!value.empty() && value[0] == '+') value.erase(0, 1);
        ++i;
      }
      out += value;
      wroteExponent = true;
    } else if (c == '\\') {
      if (i + 1 < section.size()) {
        size_t n = CharacterLength(section, i + 1, wide);
        out.append(section, i + 1, n);
        i += n;
      }
    }
  }
  // Both separators were examined up front, so a non-ASCII one changes the mark even if the
  // section wrote neither.
  return string(out.c_str(), uint32_t(out.size()), wideResult && encoding == kEncodingASCII ? kEncodingUTF8 : encoding);
}
