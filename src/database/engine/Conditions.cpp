// Conditions of the built-in engine, evaluated on a cursor's current record with
// the comparison of each stored type; LIKE; and the date, time, integer and
// number texts that conditions and written values share.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "database/engine/ComparisonOrders.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/Records.h"
#include "database/engine/TextCase.h"
#include "database/interface/ConditionTrees.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/text/TextEntryPoints.h"

using namespace vqdb;

namespace {

// Whether an infinity or NaN is spelt at position i, as strtod reads them
// ("inf", "infinity", "nan", in any case).
bool NamesNonFinite(const std::string& text, size_t i) {
  if (i > text.size() || text.size() - i < 3) return false;
  char word[3];
  for (int k = 0; k < 3; ++k) word[k] = char(text[i + size_t(k)] | 0x20);
  return memcmp(word, "inf", 3) == 0 || memcmp(word, "nan", 3) == 0;
}

// The decimal integer at the start of a text (see vqdbDecimalInteger); beyond
// says whether the text goes on as a number that an integer does not spell: a
// fraction or an exponent after the digits, or an infinity or NaN in their place.
__attribute__((always_inline)) inline int64_t ReadDecimalInteger(const std::string& text, bool& beyond) {
  const char* const s = text.data();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  const size_t digits = i;
  // Digits beyond the 64-bit range hold the value at its bound: a long number
  // written in a text never reads as a small one. The limits are constants, so
  // no digit pays for a 64-bit division (a call on 32-bit targets): value * 10 +
  // digit stays within bound exactly when value < bound / 10, or value ==
  // bound / 10 and digit <= bound % 10.
  const uint64_t bound = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  const uint64_t tens = uint64_t(INT64_MAX) / 10;  // the same for both bounds
  const uint64_t lastDigit = negative ? (uint64_t(INT64_MAX) + 1) % 10 : uint64_t(INT64_MAX) % 10;
  // The first nine digits fit 32 bits, far below either bound: a key's digits
  // mostly end there without a 64-bit step (two or three on 32-bit targets).
  uint32_t head = 0;
  for (const size_t headEnd = i + 9 < n ? i + 9 : n; i < headEnd && s[i] >= '0' && s[i] <= '9'; ++i)
    head = head * 10 + uint32_t(s[i] - '0');
  uint64_t value = head;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    const uint64_t digit = uint64_t(s[i] - '0');
    value = value > tens || (value == tens && digit > lastDigit) ? bound : value * 10 + digit;
  }
  beyond = (i < n && (s[i] == '.' || s[i] == 'e' || s[i] == 'E')) || (i == digits && NamesNonFinite(text, i));
  return negative ? int64_t(0 - value) : int64_t(value);
}

}  // namespace

int64_t vqdbDecimalInteger(const std::string& text) {
  bool beyond;
  return ReadDecimalInteger(text, beyond);
}

bool vqdbIntegerText(const std::string& text, int64_t& value) {
  bool beyond;
  const int64_t read = ReadDecimalInteger(text, beyond);
  if (beyond) return false;
  value = read;
  return true;
}

bool vqdbIsFractionalText(const std::string& text) {
  bool beyond;
  ReadDecimalInteger(text, beyond);
  return beyond;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether s[i, n) spells an infinity or NaN as strtod names them, and nothing more.
bool NamesNonFiniteWhole(const char* s, size_t i, size_t n) {
  static const char* const kNames[] = {"inf", "infinity", "nan"};
  for (const char* name : kNames) {
    const size_t length = strlen(name);
    if (n - i != length) continue;
    size_t k = 0;
    while (k < length && char(s[i + k] | 0x20) == name[k]) ++k;
    if (k == length) return true;
  }
  return false;
}

}  // namespace

vqdbTextNumber vqdbReadTextNumber(const std::string& text) {
  vqdbTextNumber out;
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  if (begin == end) return out;
  // The text's own bytes: a copy is made only for the readers that need its end marked.
  const char* const s = text.data() + begin;
  const size_t n = end - begin;
  if (s[0] == '&') {
    bool invalid = true;
    const double value = n > 2 ? ValCore(string(s, uint32_t(n), kEncodingASCII), &invalid) : 0;
    if (!invalid) out.holds = true, out.number = value;
    return out;
  }
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (s[0] == '-' || s[0] == '+') ++i;
  const size_t digits = i;
  // Digits within 64 bits are read exactly; past the bound (tested without a
  // 64-bit division, as vqdbDecimalInteger does) the text is the number strtod reads.
  const uint64_t tens = uint64_t(INT64_MAX) / 10;
  const uint64_t lastDigit = negative ? (uint64_t(INT64_MAX) + 1) % 10 : uint64_t(INT64_MAX) % 10;
  // The first nine digits fit 32 bits: a key's digits mostly end there
  // without a 64-bit step (two or three on 32-bit targets).
  uint32_t head = 0;
  for (const size_t headEnd = i + 9 < n ? i + 9 : n; i < headEnd && IsDigit(s[i]); ++i)
    head = head * 10 + uint32_t(s[i] - '0');
  uint64_t value = head;
  bool beyondBound = false;
  for (; i < n && IsDigit(s[i]); ++i) {
    const uint64_t digit = uint64_t(s[i] - '0');
    if (value > tens || (value == tens && digit > lastDigit)) beyondBound = true;
    else value = value * 10 + digit;
  }
  if (i == n && i > digits && !beyondBound) {
    out.holds = out.integral = true;
    out.integer = negative ? int64_t(0 - value) : int64_t(value);
    // "-0" is the double -0.0, as strtod reads it (and a double column writes it).
    out.number = negative && value == 0 ? -0.0 : double(out.integer);
    return out;
  }
  if (i == digits && NamesNonFiniteWhole(s, i, n)) {
    out.holds = true;
    out.number = PointDecimalStrtod(std::string(s, n).c_str());
    return out;
  }
  size_t fraction = 0;
  if (i < n && s[i] == '.')
    for (++i; i < n && IsDigit(s[i]); ++i) ++fraction;
  if (i - digits == 0 || (i - digits == 1 && fraction == 0 && s[digits] == '.')) return out;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t exponent = i;
    while (i < n && IsDigit(s[i])) ++i;
    if (i == exponent) return out;
  }
  if (i != n) return out;
  out.holds = true;
  out.number = PointDecimalStrtod(std::string(s, n).c_str());
  return out;
}

vqdbTextNumber vqdbBooleanNumber(bool value) {
  vqdbTextNumber out;
  out.holds = out.integral = true;
  out.integer = value ? 1 : 0;
  out.number = value ? 1 : 0;
  return out;
}

bool vqdbBooleanOfText(const std::string& text) { return vqdbSameName(text, "true"); }

bool vqdbTruthWord(const std::string& text, bool& truth) {
  if (vqdbSameName(text, "true")) return truth = true, true;
  if (vqdbSameName(text, "false")) return truth = false, true;
  return false;
}

bool vqdbBlankText(const std::string& text) {
  if (text.size() == 1 && text[0] == '\0') return true;
  for (char c : text)
    if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
  return true;
}

bool vqdbReadTruth(const std::string& text, bool& truth) {
  if (vqdbTruthWord(text, truth)) return true;
  const vqdbTextNumber read = vqdbReadTextNumber(text);
  if (read.holds) return truth = read.number != 0, true;
  truth = false;
  return vqdbBlankText(text);
}

// The rules by which number and Boolean columns are written: a value and the
// row it wrote meet.
vqdbTextNumber vqdbComparisonGiven(const std::string& text, int32_t function, uint8_t columnType) {
  if (function == kvqdbAgainstBoolean || function == kvqdbTruth) return vqdbBooleanNumber(vqdbBooleanOfText(text));
  if (function >= kvqdbAgainstInteger && function <= kvqdbAgainstSingle) return vqdbReadTextNumber(text);
  if (columnType != kTypeBoolean) return vqdbReadTextNumber(text);
  bool truth;
  return vqdbReadTruth(text, truth) ? vqdbBooleanNumber(truth) : vqdbTextNumber();
}

int vqdbIntegerOrder(int64_t stored, const vqdbTextNumber& given) {
  if (!given.holds) return kUnordered;
  if (given.integral) return Order(stored, given.integer);
  // Every 64-bit integer is exact in a long double; NaN is unordered.
  return NumberOrder(static_cast<long double>(stored), static_cast<long double>(given.number));
}

int vqdbRealOrder(double stored, bool single, const vqdbTextNumber& given) {
  if (!given.holds) return kUnordered;
  return single ? NumberOrder(float(stored), float(given.number)) : NumberOrder(stored, given.number);
}

int32_t vqdbNumberModeOf(uint8_t type) {
  switch (type) {
    case kTypeShort:
    case kTypeLong:
    case 19: return kvqdbAgainstInteger;  // the interface's 64-bit integers
    case kTypeDouble: return kvqdbAgainstDouble;
    case kTypeSingle: return kvqdbAgainstSingle;
    case kTypeBoolean: return kvqdbAgainstBoolean;
    default: return 0;
  }
}

bool vqdbTextHoldsAgainst(int32_t op, int32_t mode, const std::string& value, const vqdbTextNumber& given) {
  if (mode == kvqdbAgainstBoolean) {
    bool truth;
    if (!vqdbReadTruth(value, truth) || !given.holds) return Holds(op, kUnordered);
    return Holds(op, Order<int64_t>(truth ? 1 : 0, given.integer));
  }
  const vqdbTextNumber read = vqdbReadTextNumber(value);
  if (!read.holds || !given.holds) return Holds(op, kUnordered);
  switch (mode) {
    case kvqdbAgainstInteger:
      if (given.integral) return Holds(op, Reversed(vqdbIntegerOrder(given.integer, read)));
      return HoldsForNumbers(op, read.number, given.number);
    case kvqdbAgainstDouble: return HoldsForNumbers(op, read.number, given.number);
    case kvqdbAgainstSingle: return HoldsForNumbers(op, float(read.number), float(given.number));
    default: return false;
  }
}

namespace {

// The shortest decimal text that reads back as the same float or double.
template <typename T>
std::string ShortestText(T value, int from, int to) {
  char buffer[64];
  for (int precision = from; precision <= to; ++precision) {
    PointDecimalPrintG(buffer, sizeof buffer, precision, double(value));
    if (T(PointDecimalStrtod(buffer)) == value) break;
  }
  return buffer;
}

}  // namespace

std::string vqdbNumberText(float value) { return ShortestText(value, 6, 9); }
std::string vqdbNumberText(double value) { return ShortestText(value, 15, 17); }

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// The fields of a text split at a separator (an empty text is one empty field).
std::vector<std::string> Fields(const std::string& text, char separator) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

}  // namespace

bool vqdbParseDate(const std::string& text, int64_t out[3]) {
  std::string word = Fields(Trimmed(text), ' ')[0];
  std::vector<std::string> parts = Fields(word, '-');
  if (parts.size() != 3) return false;
  for (int i = 0; i < 3; ++i) out[i] = vqdbDecimalInteger(parts[size_t(i)]);
  return true;
}

bool vqdbParseTime(const std::string& text, int64_t out[3]) {
  std::vector<std::string> words = Fields(Trimmed(text), ' ');
  std::vector<std::string> parts = Fields(words.size() > 1 ? words[1] : words[0], ':');
  if (parts.size() != 2 && parts.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) out[i] = i < parts.size() ? vqdbDecimalInteger(parts[i]) : 0;
  return true;
}

int vqdbDateTimeOrder(bool date, const uint8_t* stored, const std::string& text) {
  int64_t given[3] = {0, 0, 0};
  if (date ? !vqdbParseDate(text, given) : !vqdbParseTime(text, given)) given[0] = given[1] = given[2] = 0;
  for (int i = 0; i < 3; ++i)
    if (int c = Order(int64_t(GetU16(stored + 2 * i)), given[i])) return c;
  return 0;
}

// Greedy matching with one backtrack point: the latest "%" takes one more byte
// whenever the rest fails. A later "%" makes any earlier split final, so the
// walk is linear in value times pattern instead of trying every split.
bool vqdbMatchLike(const uint8_t* value, size_t n, const uint8_t* pattern, size_t m) {
  size_t v = 0, p = 0;
  size_t starPattern = SIZE_MAX, starValue = 0;
  while (v < n) {
    ++db_work::likeSteps;
    if (p < m && pattern[p] == '%') {
      starPattern = ++p;
      starValue = v;
    } else if (p < m && (pattern[p] == '_' || pattern[p] == value[v])) {
      ++p;
      ++v;
    } else if (starPattern != SIZE_MAX) {
      p = starPattern;
      v = ++starValue;
    } else {
      return false;
    }
  }
  while (p < m && pattern[p] == '%') ++p;
  return p == m;
}

namespace {

int CompareBytes(const uint8_t* a, size_t an, const uint8_t* b, size_t bn) {
  int c = memcmp(a, b, an < bn ? an : bn);
  if (c) return c < 0 ? -1 : 1;
  return Order(an, bn);
}

string Text(const uint8_t* bytes, size_t n) { return string(reinterpret_cast<const char*>(bytes), uint32_t(n), kEncodingASCII); }
const uint8_t* Bytes(const string& s) { return reinterpret_cast<const uint8_t*>(s.CString()); }
string Converted(const string& s, int32_t function) {
  return vqdbTextCase(Bytes(s), size_t(s.Length()), function != 3);
}

// Texts and blobs: by the node's function (0 exact, 1 ignoring case, 2 the value in
// upper case, 3 in lower case); any other function is false.
bool CompareText(const vqdbConditionNode& node, const uint8_t* bytes, size_t n) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(node.text.data());
  const size_t textLength = node.text.size();
  if (node.function >= kvqdbAgainstInteger && node.function <= kvqdbAgainstBoolean)
    return node.op <= 5 && vqdbTextHoldsAgainst(node.op, node.function,
                                                std::string(reinterpret_cast<const char*>(bytes), n), node.given);
  if (node.function < 0 || node.function > 3) return false;
  if (node.op == 6 || node.op == 7) {
    bool match;
    if (node.function == 0) {
      match = vqdbMatchLike(bytes, n, text, textLength);
    } else {
      string value = Converted(Text(bytes, n), node.function == 1 ? 2 : node.function);
      string pattern = node.function == 1 ? Converted(Text(text, textLength), 2) : Text(text, textLength);
      match = vqdbMatchLike(Bytes(value), size_t(value.Length()), Bytes(pattern), size_t(pattern.Length()));
    }
    return node.op == 6 ? match : !match;
  }
  int order;
  if (node.function == 0) {
    order = CompareBytes(bytes, n, text, textLength);
  } else if (node.function == 1) {
    // Read as UPPER() reads them, so that it meets what LIKE ignoring case meets.
    const string value = vqdbCaseReadText(bytes, n), given = vqdbCaseReadText(text, textLength);
    order = RuntimeStringCompare(value.Storage(), given.Storage());
  } else {
    string value = Converted(Text(bytes, n), node.function);
    order = CompareBytes(Bytes(value), size_t(value.Length()), text, textLength);
  }
  return Holds(node.op, order);
}

// In line: one comparison per row a condition meets.
__attribute__((always_inline)) inline bool Compare(vqdbCursor& cursor, const vqdbConditionNode& node) {
  // A column a rollback took away (index -1) reads as NULL.
  FoundColumn column = node.columnIndex < 0 ? FoundColumn() : cursor.table->GetColumn(uint8_t(node.columnIndex));
  if (node.op == 8) return column.type == 0;
  if (node.op == 9) return column.type != 0;
  if (node.op > 7) return false;
  const bool like = node.op == 6 || node.op == 7;
  // Integer columns, the most compared (keys, counts, ids), are tested first.
  if (column.type == kTypeShort || column.type == kTypeLong) {
    if (like) return false;
    int64_t stored = column.type == kTypeShort ? int16_t(GetU16(column.value)) : int32_t(GetU32(column.value));
    if (node.function == kvqdbAgainstSingle) return Holds(node.op, vqdbRealOrder(double(stored), true, node.given));
    return Holds(node.op, node.given.integral ? Order(stored, node.given.integer) : vqdbIntegerOrder(stored, node.given));
  }
  switch (column.type) {
    case kTypeSingle:
    case kTypeDouble: {
      if (like) return false;
      Value stored = ColumnValue(column);
      // A single column compares in single precision, so the text that wrote a
      // value finds it again; so does any number against a Single.
      if (column.type == kTypeSingle) return Holds(node.op, vqdbRealOrder(stored.single, true, node.given));
      return Holds(node.op, vqdbRealOrder(stored.dbl, node.function == kvqdbAgainstSingle, node.given));
    }
    case kTypeDate:
    case kTypeTime: {
      if (like) return false;
      return Holds(node.op, vqdbDateTimeOrder(column.type == kTypeDate, column.value, node.text));
    }
    case kTypeBoolean: {
      if (like) return false;
      // 1 or 0 against the text's Boolean or another column's number.
      return Holds(node.op, vqdbIntegerOrder(*column.value ? 1 : 0, node.given));
    }
    case kTypeText:
    case kTypeBinary: return CompareText(node, column.value, column.length);
    case kTypeLongText:
    case kTypeLongBinary: {
      std::unique_ptr<std::vector<uint8_t>> blob = vqdbReadBlob(*cursor.database->File(), GetU32(column.value));
      static const uint8_t kNone = 0;
      return blob ? CompareText(node, blob->data(), blob->size()) : CompareText(node, &kNone, 0);
    }
    default: return false;
  }
}

}  // namespace

bool vqdbEvaluateCondition(vqdbCursor& cursor, const vqdbConditionNode* node) {
  // Most conditions are one comparison: decided here, without the tree's walk.
  if (!node) return true;
  if (!condition_trees::IsJunction(node->op)) return node->op >= 0 && node->op <= 9 && Compare(cursor, *node);
  return condition_trees::EvaluateTree(node, [&cursor](const vqdbConditionNode& leaf) {
    return leaf.op >= 0 && leaf.op <= 9 && Compare(cursor, leaf);
  });
}

void vqdbConditionNode::DismantleChildren() { condition_trees::DismantleChildren(*this); }
