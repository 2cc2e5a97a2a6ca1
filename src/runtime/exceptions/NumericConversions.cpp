// Numeric conversions and 64-bit arithmetic for compiled code.
//
// Nothing here traps or relies on undefined behaviour:
// - a floating-point value that is NaN or does not fit the target converts to
//   what the i386 conversion instructions give, the "integer indefinite"
//   (the most negative value of the target);
// - products wrap to their low 64 bits;
// - a division or remainder by zero, and the most negative value divided by −1,
//   give 0.
// Truncation uses C++ casts, which truncate whatever the caller's rounding mode.
#include "runtime/exceptions/NumericConversions.h"

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kInt64Indefinite = std::numeric_limits<int64_t>::min();
constexpr int32_t kInt32Indefinite = std::numeric_limits<int32_t>::min();
constexpr long double kTwo63 = 9223372036854775808.0L;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr int64_t kCurrencyScale = 10000;

// Truncation toward zero to Int64. Values of long double just below −2^63 that
// would still truncate into range are not representable, so the bounds are exact.
int64_t TruncateToInt64(long double x) {
  if (x >= -kTwo63 && x < kTwo63) return int64_t(x);
  return kInt64Indefinite;  // NaN fails both comparisons
}

int64_t DivideSigned(int64_t a, int64_t b) {
  if (b == 0 || (b == -1 && a == std::numeric_limits<int64_t>::min())) return 0;
  return a / b;
}

int64_t RemainderSigned(int64_t a, int64_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

int64_t WrappingMultiply(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

}  // namespace

extern "C" {

double RuntimeCvtSInt32ToReal64(int32_t value) noexcept { return value; }
double RuntimeCvtUInt32ToReal64(uint32_t value) noexcept { return value; }
double RuntimeCvtSInt64ToReal64(int64_t value) noexcept { return double(value); }
double RuntimeCvtUInt64ToReal64(uint64_t value) noexcept { return double(value); }

Currency RuntimeCvtSInt32ToCurrency(int32_t value) noexcept { return int64_t(value) * kCurrencyScale; }
Currency RuntimeCvtUInt32ToCurrency(uint32_t value) noexcept { return int64_t(value) * kCurrencyScale; }
Currency RuntimeCvtSInt64ToCurrency(int64_t value) noexcept { return WrappingMultiply(value, kCurrencyScale); }
Currency RuntimeCvtUInt64ToCurrency(uint64_t value) noexcept {
  return WrappingMultiply(int64_t(value), kCurrencyScale);
}

int32_t RuntimeCvtReal64ToSInt32(double value) noexcept {
  // −2^31 − 1 and 2^31 are exact doubles; everything strictly between truncates into range.
  if (value > -2147483649.0 && value < 2147483648.0) return int32_t(value);
  return kInt32Indefinite;
}

int64_t RuntimeCvtReal64ToSInt64(double value) noexcept { return TruncateToInt64(value); }

uint32_t RuntimeCvtReal64ToUInt32(double value) noexcept { return uint32_t(uint64_t(TruncateToInt64(value))); }

uint64_t RuntimeCvtReal64ToUInt64(double value) noexcept {
  if (value >= 0 && value < kTwo64) return uint64_t(value);
  // Negative values wrap as their Int64 truncation; NaN and values too large give the indefinite.
  return uint64_t(TruncateToInt64(value));
}

Currency RuntimeCvtReal64ToCurrency(double value) noexcept {
  // A double's 53-bit mantissa times 10000 (625 × 2^4) fits the 64 bits of
  // extended precision, so the product is exact and only roundl rounds.
  return TruncateToInt64(roundl(static_cast<long double>(value) * kCurrencyScale));
}

// A Single widens to a Double exactly, so the Single forms share the Double rules.
int32_t RuntimeCvtReal32ToSInt32(float value) noexcept { return RuntimeCvtReal64ToSInt32(value); }
uint32_t RuntimeCvtReal32ToUInt32(float value) noexcept { return RuntimeCvtReal64ToUInt32(value); }
int64_t RuntimeCvtReal32ToSInt64(float value) noexcept { return RuntimeCvtReal64ToSInt64(value); }
uint64_t RuntimeCvtReal32ToUInt64(float value) noexcept { return RuntimeCvtReal64ToUInt64(value); }
Currency RuntimeCvtReal32ToCurrency(float value) noexcept { return RuntimeCvtReal64ToCurrency(value); }

// value / 10000 always fits; the 32-bit forms keep its low 32 bits.
int32_t RuntimeCvtCurrencyToSInt32(Currency value) noexcept {
  return int32_t(uint32_t(uint64_t(value / kCurrencyScale)));
}
uint32_t RuntimeCvtCurrencyToUInt32(Currency value) noexcept { return uint32_t(uint64_t(value / kCurrencyScale)); }
int64_t RuntimeCvtCurrencyToSInt64(Currency value) noexcept { return value / kCurrencyScale; }
uint64_t RuntimeCvtCurrencyToUInt64(Currency value) noexcept { return uint64_t(value / kCurrencyScale); }

namespace {

// The nearest Double to value / 10000, ties to even, in every rounding mode of
// the caller: integer division gives the quotient's leading 55 bits and whether
// anything is left, and the rounding to 53 bits is done here on integers.
// Kept out of line: its Double work needs an aligned frame, which an entry
// point must not set up (see RuntimeCvtCurrencyToReal64).
__attribute__((noinline)) double NearestQuotientByCurrencyScale(Currency value) noexcept {
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
  if (magnitude == 0) return 0.0;
  constexpr int kBits = 55;  // 53 kept, a rounding bit and one more
  auto bitLength = [](uint64_t v) { return v ? 64 - __builtin_clzll(v) : 0; };
  uint64_t significand = magnitude / uint64_t(kCurrencyScale);  // below 2^50
  uint64_t rest = magnitude % uint64_t(kCurrencyScale);
  int fractionBits = 0;
  // Up to 32 more quotient bits at a time: rest < 10000, so rest << 32 fits.
  while (bitLength(significand) < kBits) {
    int step = significand ? kBits - bitLength(significand) : 32;
    if (step > 32) step = 32;
    uint64_t shifted = rest << step;
    significand = significand << step | shifted / uint64_t(kCurrencyScale);
    rest = shifted % uint64_t(kCurrencyScale);
    fractionBits += step;
  }
  uint64_t kept = significand >> 2;
  bool roundBit = (significand >> 1) & 1;
  bool beyond = (significand & 1) || rest != 0;
  if (roundBit && (beyond || (kept & 1))) ++kept;
  // kept ≤ 2^53 converts exactly, and the scaling by a power of two is exact.
  double result = ldexp(double(kept), 2 - fractionBits);
  return negative ? -result : result;
}

}  // namespace

double RuntimeCvtCurrencyToReal64(Currency value) noexcept { return NearestQuotientByCurrencyScale(value); }

int64_t RuntimeMulSInt64(int64_t a, int64_t b) noexcept { return WrappingMultiply(a, b); }
uint64_t RuntimeMulUInt64(uint64_t a, uint64_t b) noexcept { return a * b; }
int64_t RuntimeDivSInt64(int64_t a, int64_t b) noexcept { return DivideSigned(a, b); }
uint64_t RuntimeDivUInt64(uint64_t a, uint64_t b) noexcept { return b ? a / b : 0; }
int64_t RuntimeModSInt64(int64_t a, int64_t b) noexcept { return RemainderSigned(a, b); }
uint64_t RuntimeModUInt64(uint64_t a, uint64_t b) noexcept { return b ? a % b : 0; }

Currency RuntimeMulCurrency(Currency a, Currency b) noexcept { return WrappingMultiply(a, b) / kCurrencyScale; }

Currency RuntimeDivCurrency(Currency a, Currency b) noexcept {
  return DivideSigned(WrappingMultiply(a, kCurrencyScale), b);
}
}
