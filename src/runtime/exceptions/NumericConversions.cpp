// Numeric conversions and 64-bit arithmetic for compiled code.
//
// Nothing here traps or relies on undefined behaviour:
// - a floating-point value that is NaN or does not fit the target converts to
//   what the i386 conversion instructions give, the "integer indefinite"
//   (the most negative value of the target);
// - integer products wrap to their low 64 bits;
// - a Currency product or quotient is exact whenever the result fits: the
//   intermediate (a × b, or a × 10000) is kept whole in 128 bits; only a result
//   out of range falls back to the low 64 bits of the intermediate, as before;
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

// ---- Currency products and quotients in 128 bits ------------------------
// The i386 compiler has no 128-bit integer, so the intermediate is two 64-bit
// halves, formed and divided with 32-bit limbs.

struct Wide {
  uint64_t high, low;
};

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - uint64_t(v) : uint64_t(v); }

Wide WideProduct(uint64_t a, uint64_t b) {
  uint64_t aLow = uint32_t(a), aHigh = a >> 32, bLow = uint32_t(b), bHigh = b >> 32;
  uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  uint64_t middle = (lowLow >> 32) + uint32_t(lowHigh) + uint32_t(highLow);  // below 3 · 2^32
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | uint32_t(lowLow)};
}

// n / divisor for a divisor below 2^32, limb by limb.
Wide DivideBySmall(Wide n, uint32_t divisor) {
  uint32_t limbs[4] = {uint32_t(n.high >> 32), uint32_t(n.high), uint32_t(n.low >> 32), uint32_t(n.low)};
  uint64_t rest = 0;
  for (uint32_t& limb : limbs) {
    uint64_t current = rest << 32 | limb;
    limb = uint32_t(current / divisor);
    rest = current % divisor;
  }
  return {uint64_t(limbs[0]) << 32 | limbs[1], uint64_t(limbs[2]) << 32 | limbs[3]};
}

// n / divisor when the quotient fits 64 bits (n.high < divisor): shift and subtract.
uint64_t DivideFitting(Wide n, uint64_t divisor) {
  if (n.high == 0) return n.low / divisor;
  uint64_t rest = n.high, low = n.low, quotient = 0;
  for (int i = 0; i < 64; ++i) {
    bool carry = rest >> 63;
    rest = rest << 1 | low >> 63;
    low <<= 1;
    quotient <<= 1;
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}

// The signed value of a magnitude, when it fits Int64.
bool SignedResult(bool negative, uint64_t magnitude, Currency* out) {
  if (magnitude > (negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max()))) return false;
  *out = int64_t(negative ? 0 - magnitude : magnitude);
  return true;
}

// (a × b) / 10000 truncated toward zero, when it fits.
bool ExactCurrencyProduct(Currency a, Currency b, Currency* out) {
  Wide quotient = DivideBySmall(WideProduct(Magnitude(a), Magnitude(b)), uint32_t(kCurrencyScale));
  return quotient.high == 0 && SignedResult((a < 0) != (b < 0), quotient.low, out);
}

// (a × 10000) / b truncated toward zero, when it fits (b is not 0).
bool ExactCurrencyQuotient(Currency a, Currency b, Currency* out) {
  Wide dividend = WideProduct(Magnitude(a), uint64_t(kCurrencyScale));
  uint64_t divisor = Magnitude(b);
  if (dividend.high >= divisor) return false;  // the quotient needs more than 64 bits
  return SignedResult((a < 0) != (b < 0), DivideFitting(dividend, divisor), out);
}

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

namespace {

// Kept out of line: the 64-bit locals of the exact forms want an aligned frame,
// which an entry point must not set up (see RuntimeCvtCurrencyToReal64).
__attribute__((noinline)) Currency MultiplyCurrency(Currency a, Currency b) noexcept {
  Currency exact;
  if (ExactCurrencyProduct(a, b, &exact)) return exact;
  return WrappingMultiply(a, b) / kCurrencyScale;
}

__attribute__((noinline)) Currency DivideCurrency(Currency a, Currency b) noexcept {
  Currency exact;
  if (b != 0 && ExactCurrencyQuotient(a, b, &exact)) return exact;
  return DivideSigned(WrappingMultiply(a, kCurrencyScale), b);
}

}  // namespace

Currency RuntimeMulCurrency(Currency a, Currency b) noexcept { return MultiplyCurrency(a, b); }
Currency RuntimeDivCurrency(Currency a, Currency b) noexcept { return DivideCurrency(a, b); }
}
