// Sort keys as bytes: a row's keys and columns written so that comparing two
// such byte strings with memcmp (the shorter first on a common prefix) gives
// exactly CompareSQLRows' order. The sorter builds one per row and never decodes
// a value while it sorts or merges.
//
// Every value's encoding is prefix-free (no encoding is the start of another),
// so the first value that differs decides at its first differing byte, and a
// descending key is its encoding with every byte inverted.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/engine/Keys.h"
#include "database/sql/SortedResults.h"

namespace {

// The first byte: NULL, numbers, texts, the rest (CompareSQLValues' ranks).
constexpr char kRankNull = 1, kRankNumber = 2, kRankText = 3, kRankOther = 4;
// The second byte of a number: its class, in value order.
constexpr char kMinusInfinity = 0, kNegative = 1, kZero = 2, kPositive = 3, kPlusInfinity = 4, kNotANumber = 5;

bool IsIntegerCode(uint8_t t) { return t == kColumnInt16 || t == kColumnInt32 || t == kColumnInt64; }

// Values are written through a pointer into room reserved beforehand: a value
// takes at most its bytes twice and 14 more.
size_t MostBytes(const FieldValue& v) { return 14 + 2 * size_t(v.data ? std::max(v.length, 0) : 0); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the magnitude is written byte-swapped");

// |x| = m · 2^e with m in [0.5, 1): the exponent and the 64 bits of m (the top
// one set). Equal numbers give equal bytes whatever their type code, and every
// integer and double is exact in this form, as in the comparison's long double.
// A negative number's bytes are inverted, so that a larger magnitude sorts first.
inline char* PutMagnitude(char* out, int exponent, uint64_t mantissa, bool negative) {
  *out++ = negative ? kNegative : kPositive;
  const uint16_t flip16 = negative ? 0xFFFF : 0;
  const uint64_t flip64 = negative ? ~uint64_t(0) : 0;
  const uint16_t e = __builtin_bswap16(uint16_t(uint16_t(exponent + 0x4000) ^ flip16));
  const uint64_t m = __builtin_bswap64(mantissa ^ flip64);
  memcpy(out, &e, 2);
  memcpy(out + 2, &m, 8);
  return out + 10;
}

int BitLength(uint64_t x) { return 64 - __builtin_clzll(x); }

__attribute__((always_inline)) inline char* PutNumber(char* out, const FieldValue& v) {
  if (IsIntegerCode(v.type)) {
    const int64_t i = SQLIntegerValue(v);
    if (i == 0) {
      *out++ = kZero;
      return out;
    }
    const uint64_t magnitude = i < 0 ? 0 - uint64_t(i) : uint64_t(i);
    const int length = BitLength(magnitude);
    return PutMagnitude(out, length, magnitude << (64 - length), i < 0);
  }
  const double d = FieldDouble(v);
  if (std::isnan(d)) {
    *out++ = kNotANumber;
  } else if (std::isinf(d)) {
    *out++ = d < 0 ? kMinusInfinity : kPlusInfinity;
  } else if (d == 0) {
    *out++ = kZero;  // -0 too: it equals 0
  } else {
    uint64_t bits;
    memcpy(&bits, &d, 8);
    const int biased = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    if (biased != 0) return PutMagnitude(out, biased - 1022, (uint64_t(1) << 63) | (fraction << 11), d < 0);
    // Subnormal: fraction · 2^-1074.
    const int length = BitLength(fraction);
    return PutMagnitude(out, length - 1074, fraction << (64 - length), d < 0);
  }
  return out;
}

// Bytes in order, then the shorter first: a 0 byte is written 0 0xFF, the end 0 0.
char* PutTerminated(char* out, const uint8_t* data, int32_t length, const uint8_t* table) {
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = table ? table[data[i]] : data[i];
    *out++ = char(c);
    if (c == 0) *out++ = char(0xFF);
  }
  *out++ = '\0';
  *out++ = '\0';
  return out;
}

inline char* PutValue(char* out, const FieldValue& v) {
  const int32_t length = v.data ? std::max(v.length, 0) : 0;
  switch (v.type) {
    case kColumnNull: *out++ = kRankNull; return out;
    case kColumnInt16:
    case kColumnInt32:
    case kColumnInt64:
    case kColumnSingle:
    case kColumnDouble: *out++ = kRankNumber; return PutNumber(out, v);
    case kColumnText:
    case kColumnLongText: *out++ = kRankText; return PutTerminated(out, v.data, length, vqdb::kCollation);
    default:
      *out++ = kRankOther;
      *out++ = char(v.type);
      return PutTerminated(out, v.data, length, nullptr);
  }
}

char* PutKeyValue(char* out, const FieldValue& v, bool descending) {
  char* end = PutValue(out, v);
  if (descending)
    for (char* p = out; p < end; ++p) *p = char(~uint8_t(*p));
  return end;
}

bool AlsoAKey(size_t column, const std::vector<SQLSortKey>& keys) {
  for (const SQLSortKey& key : keys)
    if (key.column >= 0 && size_t(key.column) == column) return true;
  return false;
}

}  // namespace

size_t SQLSortKeyBound(const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys) {
  size_t bound = 0;
  for (const SQLSortKey& key : keys)
    if (key.column >= 0 && size_t(key.column) < count) bound += MostBytes(values[size_t(key.column)]);
  for (size_t i = 0; i < count; ++i) bound += MostBytes(values[i]);
  return bound;
}

char* PutSQLSortKey(char* out, const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys,
                    const std::vector<bool>* leftOut) {
  for (const SQLSortKey& key : keys)
    if (key.column >= 0 && size_t(key.column) < count)
      out = PutKeyValue(out, values[size_t(key.column)], key.descending);
  // A column that is also a key is equal by the time the columns are compared.
  for (size_t i = 0; i < count; ++i) {
    if (leftOut && i < leftOut->size() && (*leftOut)[i]) continue;
    if (!AlsoAKey(i, keys)) out = PutKeyValue(out, values[i], false);
  }
  return out;
}

void AppendSQLSortKey(const FieldValue* values, size_t count, const std::vector<SQLSortKey>& keys, std::string& out) {
  const size_t start = out.size();
  out.resize(start + SQLSortKeyBound(values, count, keys));
  char* end = PutSQLSortKey(&out[start], values, count, keys);
  out.resize(size_t(end - &out[0]));
}
