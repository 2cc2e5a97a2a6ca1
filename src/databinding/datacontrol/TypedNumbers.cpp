// Numbers and truth values typed into bound fields: the database's decimal
// form, or the user's locale's with its decimal point made ".", and nothing the
// engine or the language would read otherwise; the truths a check box reads.
#include "databinding/datacontrol/TypedNumbers.h"

#include <clocale>
#include <cstring>
#include <string>

#include "database/interface/EngineInterface.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/strings/UStr.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// What may follow a number: white space, line ends included (a pasted line, a
// field of several lines).
bool IsTrailingSpace(char c) { return IsBlank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool At(const std::string& s, size_t i, const std::string& mark) {
  return !mark.empty() && s.compare(i, mark.size(), mark) == 0;
}

// Reads the whole text as one decimal number written with the point given and,
// when group is not empty, the integer part's digits in groups of three after
// the first one to three: blanks (space, tab), an optional sign, digits with an
// optional point and fraction (a digit at least), an optional exponent, white
// space. The engine reads such a text, and only such a one, as the number it
// shows: hexadecimal, infinities, other leading white space and text after the
// number it reads otherwise or not at all. The number goes to plain in the
// database's form ("." for the point, no groups); grouped tells whether groups
// were read.
bool ReadDecimal(const std::string& s, const std::string& point, const std::string& group, std::string& plain,
                 bool& grouped) {
  plain.clear();
  grouped = false;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) plain += s[i++];
  size_t digits = 0, run = 0;
  for (; i < n; ++i) {
    if (IsDigit(s[i])) {
      plain += s[i];
      ++digits, ++run;
    } else if (At(s, i, group) && run > 0 && (grouped ? run == 3 : run <= 3)) {
      grouped = true;
      run = 0;
      i += group.size() - 1;
    } else {
      break;
    }
  }
  if (grouped && run != 3) return false;
  if (At(s, i, point)) {
    plain += '.';
    for (i += point.size(); i < n && IsDigit(s[i]); ++i, ++digits) plain += s[i];
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    size_t exponent = 0;
    for (; i < n && IsDigit(s[i]); ++i, ++exponent) plain += s[i];
    if (exponent == 0) return false;
  }
  while (i < n && IsTrailingSpace(s[i])) ++i;
  return i == n;
}

// Whether the whole text names an infinity or NaN as the engine reads one in a
// floating-point column: blanks, an optional sign, "inf", "infinity" or "nan"
// in any case, white space.
bool NamesNonFinite(const std::string& s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t end = i;
  while (end < n && ((s[end] | 0x20) >= 'a' && (s[end] | 0x20) <= 'z')) ++end;
  std::string word;
  for (size_t k = i; k < end; ++k) word += char(s[k] | 0x20);
  if (word != "inf" && word != "infinity" && word != "nan") return false;
  while (end < n && IsTrailingSpace(s[end])) ++end;
  return end == n;
}

std::string LocaleMark(const char* mark, const char* fallback) { return mark && *mark ? mark : fallback; }

}  // namespace

bool IsNumberColumn(int32_t type) {
  switch (type) {
    case kColumnInt16:
    case kColumnInt32:
    case kColumnSingle:
    case kColumnDouble:
    case kColumnCurrency:
    case kColumnInt64: return true;
    default: return false;
  }
}

bool IsFloatingColumn(int32_t type) { return type == kColumnSingle || type == kColumnDouble; }

bool TypedNumberText(const string& typed, string& text, bool floating) {
  text = typed;
  // Text in a Unicode encoding other than UTF-8 is read as UTF-8.
  const bool wide = (typed.Encoding() & 0x100) && typed.Encoding() != kEncodingUTF8;
  const string utf8 = wide ? typed.GetUTF8String() : typed;
  const std::string bytes(utf8.CString(), size_t(utf8.Length()));
  size_t blank = 0;
  while (blank < bytes.size() && IsTrailingSpace(bytes[blank])) ++blank;
  if (blank == bytes.size()) return true;
  if (floating && NamesNonFinite(bytes)) {
    text = utf8;
    return true;
  }

  std::string database, local;
  bool grouped = false;
  const bool inDatabaseForm = ReadDecimal(bytes, ".", "", database, grouped);
  const struct lconv* lc = localeconv();
  const std::string point = LocaleMark(lc ? lc->decimal_point : nullptr, ".");
  std::string group = LocaleMark(lc ? lc->thousands_sep : nullptr, "");
  if (group == point) group.clear();
  const bool localeDiffers = point != "." || !group.empty();
  const bool inLocaleForm = localeDiffers && ReadDecimal(bytes, point, group, local, grouped);
  // The user's locale reads the text as the language's own CDbl does ("1.5"
  // is 15 in German, its point a group mark there): a text that reads as
  // another number there than in the database's form is stored as neither.
  const double language = runCDbl(utf8.Storage());
  if (inDatabaseForm) {
    if (localeDiffers && PointDecimalStrtod(database.c_str()) != language) return false;
    text = utf8;
    return true;
  }
  // Groups alone make no number of the database's: refused rather than guessed.
  if (!inLocaleForm || grouped || PointDecimalStrtod(local.c_str()) != language) return false;
  text = string(local.c_str(), uint32_t(local.size()), kEncodingASCII);
  return true;
}

bool FieldIsTrue(const string& v) {
  if (v.IsEmpty()) return false;
  if (v.Compare(string("true")) == 0 || v.Compare(string("t")) == 0) return true;
  return uatol(v.CString()) != 0;
}

bool TypedTruthText(const string& typed, string& text) {
  const string utf8 = typed.GetUTF8String();
  const std::string bytes(utf8.CString(), size_t(utf8.Length()));
  size_t end = bytes.size();
  while (end > 0 && IsTrailingSpace(bytes[end - 1])) --end;
  std::string word;
  for (size_t i = 0; i < end; ++i) word += char(bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] | 0x20 : bytes[i]);
  bool truth;
  if (word.empty() || word == "false" || word == "f") {
    truth = false;
  } else if (word == "true" || word == "t") {
    truth = true;
  } else {
    // An integer, blanks before it: true when it is not 0, as a check box reads it.
    size_t i = 0;
    while (i < word.size() && IsBlank(word[i])) ++i;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    if (i == word.size()) return false;
    truth = false;
    for (; i < word.size(); ++i) {
      if (!IsDigit(word[i])) return false;
      truth = truth || word[i] != '0';
    }
    // The check box reads the integer in 32 bits after spaces alone: one it
    // reads as another truth (a tab before it, 2^32) is no truth it shows.
    if (truth != FieldIsTrue(string(word.c_str()))) return false;
  }
  text = string(truth ? "true" : "false");
  return true;
}
