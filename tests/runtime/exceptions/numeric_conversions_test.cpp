// Numeric conversions and 64-bit arithmetic: checked against exact integer
// models of the rules (a double is m·2^e), against literal edge cases, and
// under every rounding mode, since truncation must not follow the caller's mode.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/exceptions/NumericConversions.h"

namespace {

// Compares the conversion and arithmetic functions with models that work in integers, so that a
// rounding error in the code under test cannot hide in the expected value. For reals, Decompose
// splits the bits, Scale shifts the mantissa and the Expected functions apply the range rules to
// the resulting Magnitude. Currency values are integers counting ten-thousandths, and their
// products and quotients are checked against 128-bit models. Literal tables stand beside the
// models, and seeded random sweeps widen the coverage. The rounding mode is shared by the whole
// thread, so tests change it only through RoundingModeScope.
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr uint64_t kUInt64Max = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kTwo63 = uint64_t(1) << 63;

// ---- Exact models -------------------------------------------------------

// A finite double as mantissa · 2^exponent with its sign.
struct Decomposed {
  bool finite;
  bool negative;
  uint64_t mantissa;
  int exponent;
};

// For 1.5 the biased exponent is 1023 and the mantissa 3 · 2^51, so the exponent is -52 and the
// product is 1.5 again.
Decomposed Decompose(double x) {
  uint64_t bits;
  memcpy(&bits, &x, sizeof bits);
  // The shift leaves twelve bits with the sign on top; the mask removes the sign.
  int biased = int(bits >> 52) & 0x7ff;
  uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  Decomposed d;
  d.finite = biased != 0x7ff;
  d.negative = bits >> 63;
  // Normal numbers have an implied leading bit that is not stored; zero and subnormals have none.
  d.mantissa = biased ? fraction | (uint64_t(1) << 52) : fraction;
  // 1075 is the bias 1023 plus the 52 fraction bits. A biased exponent of 0 has the same scale as
  // 1, so the smallest subnormal, 4.9e-324, comes out as 1 · 2^-1074.
  d.exponent = (biased ? biased : 1) - 1075;
  return d;
}

// A signed magnitude; fits is false for NaN, infinities and magnitudes of 2^64 or more.
struct Magnitude {
  bool fits;
  bool negative;
  uint64_t value;
};

// mantissa · 2^shift, with a negative shift rounding the dropped bits as asked.
Magnitude Scale(bool negative, uint64_t mantissa, int shift, bool roundHalfAway) {
  if (shift >= 0) {
    // Overflow is found by shifting the limit down, before the mantissa loses bits. The test for
    // 64 comes first because shifting a 64-bit value by 64 or more is undefined. A zero mantissa
    // fits at any shift.
    if (mantissa != 0 && (shift >= 64 || mantissa > (kUInt64Max >> shift))) return {false, negative, 0};
    return {true, negative, shift >= 64 ? 0 : mantissa << shift};
  }
  int drop = -shift;
  if (drop >= 64) return {true, negative, 0};  // mantissa < 2^63 here, so never half or more
  uint64_t kept = mantissa >> drop;
  uint64_t rest = mantissa & ((uint64_t(1) << drop) - 1);
  // Half is judged on the magnitude, so ties move away from zero for both signs. For 0.03125 as
  // Currency the mantissa is 625 · 2^52 and drop is 53: kept is 312, rest is exactly half, and the
  // result is 313.
  if (roundHalfAway && rest >= (uint64_t(1) << (drop - 1))) ++kept;
  return {true, negative, kept};
}

Magnitude TruncateExactly(double x) {
  Decomposed d = Decompose(x);
  if (!d.finite) return {false, d.negative, 0};
  return Scale(d.negative, d.mantissa, d.exponent, false);
}

// x · 10000 = m · 625 · 2^(e+4); m · 625 < 2^63, so it is exact in 64 bits.
Magnitude ScaleToCurrencyExactly(double x) {
  Decomposed d = Decompose(x);
  if (!d.finite) return {false, d.negative, 0};
  return Scale(d.negative, d.mantissa * 625, d.exponent + 4, true);
}

int64_t AsInt64OrIndefinite(Magnitude m) {
  // The negative side reaches one further than the positive: a magnitude of 2^63 is valid as -2^63
  // but too large as a positive value.
  bool inRange = m.fits && (m.negative ? m.value <= kTwo63 : m.value < kTwo63);
  if (!inRange) return kInt64Min;
  // The negation is done unsigned, where 2^63 maps to itself; negating it as a signed value would
  // overflow.
  return int64_t(m.negative ? 0 - m.value : m.value);
}

int32_t ExpectedSInt32(double x) {
  Magnitude m = TruncateExactly(x);
  uint64_t limit = uint64_t(1) << 31;
  // The range is tested after truncation, so -2147483648.9 still gives -2^31, while 2147483648.0
  // is out of range.
  bool inRange = m.fits && (m.negative ? m.value <= limit : m.value < limit);
  return inRange ? int32_t(int64_t(m.negative ? 0 - m.value : m.value)) : kInt32Min;
}
int64_t ExpectedSInt64(double x) { return AsInt64OrIndefinite(TruncateExactly(x)); }
uint32_t ExpectedUInt32(double x) { return uint32_t(uint64_t(ExpectedSInt64(x))); }
uint64_t ExpectedUInt64(double x) {
  Magnitude m = TruncateExactly(x);
  // Only non-negative magnitudes below 2^64 are answered directly. The rest take the bits of the
  // signed conversion: -1.0 becomes all ones, and 2^64 becomes 2^63, the bit pattern of the
  // indefinite value.
  if (m.fits && !m.negative) return m.value;
  return uint64_t(ExpectedSInt64(x));
}
int64_t ExpectedCurrency(double x) { return AsInt64OrIndefinite(ScaleToCurrencyExactly(x)); }

// An integer magnitude rounded to 53 bits, ties to even.
double RoundToDoubleExactly(bool negative, uint64_t value) {
  int shift = 0;
  while ((value >> shift) >= (uint64_t(1) << 53)) ++shift;
  uint64_t kept = value >> shift;
  if (shift > 0) {
    uint64_t rest = value & ((uint64_t(1) << shift) - 1);
    uint64_t half = uint64_t(1) << (shift - 1);
    // With 2^53 + 1, shift is 1, kept is 2^52 and rest equals half; kept is even, so the result is
    // 2^53. With 2^53 + 3, kept is odd and the tie goes up to 2^53 + 4.
    if (rest > half || (rest == half && (kept & 1))) ++kept;
  }
  double magnitude = ldexp(double(kept), shift);  // kept ≤ 2^53: exact
  return negative ? -magnitude : magnitude;
}

// The full 128-bit product from 32-bit halves, for checking wrap-around.
struct Product128 {
  uint64_t high, low;
};
Product128 MultiplyWide(uint64_t a, uint64_t b) {
  uint64_t aLow = a & 0xffffffff, aHigh = a >> 32, bLow = b & 0xffffffff, bHigh = b >> 32;
  uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
  // Three terms below 2^32 cannot overflow 64 bits. Their sum keeps bits 32 to 63 of the product
  // in its low half and the carry into the high word above that.
  uint64_t middle = (ll >> 32) + (lh & 0xffffffff) + (hl & 0xffffffff);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xffffffff)};
}

// A fixed pseudo-random sequence (splitmix64).
struct Random {
  // The seed is the whole state, so a test that fails on a drawn value fails on the same value in
  // the next run.
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// Sets a rounding mode for the length of a block and restores the earlier one on exit, including
// the early return of a failed ASSERT. The old mode is read in the initialiser, before the body
// replaces it.
class RoundingModeScope {
 public:
  explicit RoundingModeScope(int mode) : mSaved(fegetround()) { fesetround(mode); }
  ~RoundingModeScope() { fesetround(mSaved); }

 private:
  int mSaved;
};

const int kRoundingModes[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};

// ---- Double and Single to integers and Currency ------------------------

struct Truncations {
  // Holds the five results for one input, so that converting and checking can happen at different
  // times and under different rounding modes.
  int32_t sint32;
  uint32_t uint32;
  int64_t sint64;
  uint64_t uint64;
  int64_t currency;
};

Truncations ConvertDouble(double x) {
  return {RuntimeCvtReal64ToSInt32(x), RuntimeCvtReal64ToUInt32(x), RuntimeCvtReal64ToSInt64(x),
          RuntimeCvtReal64ToUInt64(x), RuntimeCvtReal64ToCurrency(x)};
}
Truncations ConvertSingle(float x) {
  return {RuntimeCvtReal32ToSInt32(x), RuntimeCvtReal32ToUInt32(x), RuntimeCvtReal32ToSInt64(x),
          RuntimeCvtReal32ToUInt64(x), RuntimeCvtReal32ToCurrency(x)};
}

void ExpectMatchesModel(const Truncations& got, double x, const char* what) {
  // The hexadecimal form shows the exact value; the short decimal form can look the same for two
  // neighbouring doubles.
  SCOPED_TRACE(testing::Message() << what << " " << std::hexfloat << x << std::defaultfloat << " (" << x << ")");
  EXPECT_EQ(got.sint32, ExpectedSInt32(x));
  EXPECT_EQ(got.uint32, ExpectedUInt32(x));
  EXPECT_EQ(got.sint64, ExpectedSInt64(x));
  EXPECT_EQ(got.uint64, ExpectedUInt64(x));
  EXPECT_EQ(got.currency, ExpectedCurrency(x));
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const double kDoubleCases[] = {
    0.0, -0.0, 0.5, -0.5, 0.9999999999999999, 1.0, -1.0, 1.5, 2.5, -2.5, 2.9, -2.9,
    0.03125, -0.03125, 0.09375, 1.23456, -1.23456, 0.00005, -0.00005, 0.00015,
    1000000.03125, 4.9e-324, -4.9e-324, 2.2250738585072014e-308,
    2147483647.0, 2147483647.9, 2147483648.0, 2147483648.5, -2147483648.0, -2147483648.9,
    -2147483649.0, 4294967295.0, 4294967295.5, 4294967296.0, -4294967296.0, 4294967296.5,
    9007199254740992.0, 9007199254740994.0,
    922337203685477.5, 922337203685477.625, -922337203685477.5, -922337203685477.625,
    9223372036854774784.0,   // the largest double below 2^63
    9223372036854775808.0,   // 2^63
    -9223372036854775808.0,  // -2^63
    -9223372036854777856.0,  // the next double below -2^63
    18446744073709549568.0,  // the largest double below 2^64
    18446744073709551616.0,  // 2^64
    -18446744073709551616.0, 1e300, -1e300, kInf, -kInf, kNaN, -kNaN,
};

TEST(NumericConversions, DoubleToIntegersFollowTheExactModelInEveryRoundingMode) {
  for (int mode : kRoundingModes) {
    std::vector<Truncations> results;
    {
      // Only the conversions run in the changed mode. The scope closes before the comparisons, so
      // the model and the printing of messages run in the caller's mode.
      RoundingModeScope scope(mode);
      for (double x : kDoubleCases) results.push_back(ConvertDouble(x));
    }
    SCOPED_TRACE(testing::Message() << "rounding mode " << mode);
    for (size_t i = 0; i < results.size(); ++i) ExpectMatchesModel(results[i], kDoubleCases[i], "double");
  }
}

TEST(NumericConversions, SingleToIntegersFollowTheExactModelInEveryRoundingMode) {
  const float cases[] = {
      0.5f, -0.5f, 1.5f, -2.5f, 2.9f, -2.9f, 0.1f, 0.03125f, -0.09375f,
      2147483520.0f,          // the largest float below 2^31
      2147483648.0f, -2147483648.0f, -2147483904.0f, 4294967040.0f, 4294967296.0f,
      922337180385280.0f,     // the largest float whose Currency fits
      922337247494144.0f,     // the next float, out of the Currency range
      9223371487098961920.0f, 9223372036854775808.0f, -9223372036854775808.0f, -9223373136366403584.0f,
      18446742974197923840.0f,  // the largest float below 2^64
      18446744073709551616.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
      std::numeric_limits<float>::denorm_min(),
  };
  for (int mode : kRoundingModes) {
    std::vector<Truncations> results;
    {
      RoundingModeScope scope(mode);
      for (float x : cases) results.push_back(ConvertSingle(x));
    }
    SCOPED_TRACE(testing::Message() << "rounding mode " << mode);
    // Widening a float to double is exact, so the double model applies.
    for (size_t i = 0; i < results.size(); ++i) ExpectMatchesModel(results[i], double(cases[i]), "single");
  }
}

TEST(NumericConversions, RandomDoublesFollowTheExactModel) {
  Random random{0x5eed};
  for (int i = 0; i < 20000; ++i) {
    uint64_t r = random.Next();
    // Exponents from 2^-20 to 2^70 cover the fractions, every boundary and the overflow.
    uint64_t biased = 1003 + (r >> 52) % 91;
    // The first draw gives the sign and exponent, the second the fraction. The biased exponent
    // stays between 1003 and 1093, so x is never subnormal, infinite or NaN.
    uint64_t bits = (r & (uint64_t(1) << 63)) | (biased << 52) | (random.Next() & ((uint64_t(1) << 52) - 1));
    double x;
    memcpy(&x, &bits, sizeof x);
    ExpectMatchesModel(ConvertDouble(x), x, "random double");
    // One bad value is enough to report; without the break a systematic error would print
    // thousands of failures.
    if (HasFailure()) break;
  }
}

// The cases the language's rules name, with their values written out.
TEST(NumericConversions, NamedEdgeCases) {
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(2.9), 2);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(-2.9), -2);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(0.03125), 313);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(-0.03125), -313);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(1.23456), 12346);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(1.5), 15000);
  // 0.1f is slightly more than 0.1, about 0.10000000149, so the scaled value is just above 1000
  // and rounds down to it.
  EXPECT_EQ(RuntimeCvtReal32ToCurrency(0.1f), 1000);
  EXPECT_EQ(RuntimeCvtCurrencyToSInt32(15000), 1);
  EXPECT_EQ(RuntimeCvtCurrencyToSInt32(-15000), -1);
  EXPECT_EQ(RuntimeMulCurrency(15000, 20000), 30000);
  EXPECT_EQ(RuntimeDivCurrency(15000, 10000), 15000);
  // Division of Currency truncates: one third is 3333 ten-thousandths, and the remaining third of
  // a unit is dropped.
  EXPECT_EQ(RuntimeDivCurrency(10000, 30000), 3333);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(4294967295.0), 4294967295u);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(4294967296.0), 0u);
  // The remainder takes the sign of the dividend, as in C++.
  EXPECT_EQ(RuntimeModSInt64(-7, 2), -1);
  // Out of range: the integer indefinite, or the low 32 bits of the 64-bit truncation.
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(2147483648.0), kInt32Min);
  EXPECT_EQ(RuntimeCvtReal64ToSInt32(kNaN), kInt32Min);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(-1.0), 0xffffffffu);
  EXPECT_EQ(RuntimeCvtReal64ToUInt32(kNaN), 0u);
  EXPECT_EQ(RuntimeCvtReal64ToSInt64(9223372036854775808.0), kInt64Min);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(9223372036854775808.0), kTwo63);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(-1.0), kUInt64Max);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(18446744073709551616.0), kTwo63);
  EXPECT_EQ(RuntimeCvtReal64ToUInt64(kNaN), kTwo63);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(922337203685477.5), 9223372036854775000);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(922337203685477.625), kInt64Min);
  EXPECT_EQ(RuntimeCvtReal64ToCurrency(kNaN), kInt64Min);
}

// ---- Integers to Double and Currency -------------------------------------

TEST(NumericConversions, IntegersToDoubleRoundToNearestEven) {
  const int32_t signed32[] = {0, 1, -1, kInt32Min, std::numeric_limits<int32_t>::max()};
  for (int32_t v : signed32)
    EXPECT_EQ(RuntimeCvtSInt32ToReal64(v), RoundToDoubleExactly(v < 0, v < 0 ? 0 - uint64_t(int64_t(v)) : uint64_t(v)));
  EXPECT_EQ(RuntimeCvtUInt32ToReal64(0xffffffffu), 4294967295.0);

  // Above 2^63 doubles are 2048 apart, so adding 1024 or 3072 gives a tie. The second lies between
  // an odd and an even mantissa and goes up to 2^63 + 4096.
  const uint64_t values[] = {
      0, 1, (uint64_t(1) << 53) + 1, (uint64_t(1) << 53) + 3, uint64_t(kInt64Max), kTwo63,
      kTwo63 + 1024,  // a tie: stays at the even 2^63
      kTwo63 + 1025, kTwo63 + 3072, kUInt64Max, 0x123456789abcdef1ull,
  };
  for (uint64_t v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(RuntimeCvtUInt64ToReal64(v), RoundToDoubleExactly(false, v));
    // The same bits are read again as signed: from 2^63 on they stand for a negative number whose
    // magnitude is 0 - v.
    bool negative = v >= kTwo63;
    EXPECT_EQ(RuntimeCvtSInt64ToReal64(int64_t(v)), RoundToDoubleExactly(negative, negative ? 0 - v : v));
  }
}

TEST(NumericConversions, IntegersToCurrencyKeepTheLow64BitsOfTheProduct) {
  EXPECT_EQ(RuntimeCvtSInt32ToCurrency(kInt32Min), -21474836480000);
  EXPECT_EQ(RuntimeCvtSInt32ToCurrency(-3), -30000);
  EXPECT_EQ(RuntimeCvtUInt32ToCurrency(0xffffffffu), 42949672950000);
  struct Case {
    uint64_t value;
    int64_t currency;
  };
  // Expected values are the product modulo 2^64. For 922337203685478 the product is
  // 9223372036854780000, and taking 2^64 from it leaves -9223372036854771616.
  const Case cases[] = {
      {922337203685477, 9223372036854770000},
      {922337203685478, -9223372036854771616},  // wraps
      {uint64_t(kInt64Max), -10000},
      {kTwo63, 0},
      {kUInt64Max, -10000},
      {uint64_t(-5), -50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Signed and unsigned inputs share one expected value, because the low 64 bits of a product
    // depend only on the bits of its factors.
    EXPECT_EQ(RuntimeCvtSInt64ToCurrency(int64_t(c.value)), c.currency);
    EXPECT_EQ(RuntimeCvtUInt64ToCurrency(c.value), c.currency);
    // Checks the table itself against the wide multiplication, so a mistyped literal shows up
    // apart from a wrong conversion.
    EXPECT_EQ(uint64_t(c.currency), MultiplyWide(c.value, 10000).low);
  }
}

// ---- Currency to integers and Double --------------------------------------

TEST(NumericConversions, CurrencyToIntegersTruncatesTowardZero) {
  struct Case {
    Currency value;
    int64_t whole;
    // The low 32 bits of whole, read as signed. The largest Currency has the whole part
    // 922337203685477, which exceeds 32 bits and leaves 1566804069; it is not clamped to the
    // 32-bit limit.
    int32_t low32;
  };
  const Case cases[] = {
      {15000, 1, 1},       {-15000, -1, -1}, {9999, 0, 0}, {-9999, 0, 0}, {-10000, -1, -1},
      {kInt64Max, 922337203685477, 1566804069}, {kInt64Min, -922337203685477, -1566804069},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RuntimeCvtCurrencyToSInt64(c.value), c.whole);
    EXPECT_EQ(RuntimeCvtCurrencyToUInt64(c.value), uint64_t(c.whole));
    EXPECT_EQ(RuntimeCvtCurrencyToSInt32(c.value), c.low32);
    EXPECT_EQ(RuntimeCvtCurrencyToUInt32(c.value), uint32_t(c.low32));
  }
}

TEST(NumericConversions, CurrencyToDouble) {
  struct Case {
    Currency value;
    double real;  // the nearest double to value / 10000
  };
  // The largest Currency is 922337203685477.5807. The nearest doubles end in .5 and .625, and .625
  // is closer.
  const Case cases[] = {
      {15000, 1.5}, {-5000, -0.5}, {1, 0.0001}, {-1, -0.0001}, {3, 0.0003}, {12345, 1.2345},
      {kInt64Max, 922337203685477.625}, {kInt64Min, -922337203685477.625},
  };
  for (const Case& c : cases) EXPECT_EQ(RuntimeCvtCurrencyToReal64(c.value), c.real) << c.value;
}

// A 128-bit unsigned integer as two 64-bit halves, with what the model needs.
struct U128 {
  uint64_t high, low;
  int BitLength() const {
    // The zero tests are needed because __builtin_clzll is undefined for 0.
    if (high) return 128 - __builtin_clzll(high);
    return low ? 64 - __builtin_clzll(low) : 0;
  }
  bool Bit(int i) const { return i >= 64 ? (high >> (i - 64)) & 1 : (low >> i) & 1; }
  bool AnyBelow(int i) const {  // any of bits 0 to i - 1 set, for i below 128
    if (i <= 0) return false;
    if (i < 64) return (low & ((uint64_t(1) << i) - 1)) != 0;
    return low != 0 || (high & ((uint64_t(1) << (i - 64)) - 1)) != 0;
  }
  uint64_t Bits(int from, int count) const {  // count ≤ 63 bits starting at bit from
    uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 1 | uint64_t(Bit(from + i));
    return v;
  }
};

// Long division by a divisor below 2^32, limb by limb.
U128 Divide(U128 n, uint32_t divisor, uint32_t& remainder) {
  uint32_t limbs[4] = {uint32_t(n.high >> 32), uint32_t(n.high), uint32_t(n.low >> 32), uint32_t(n.low)};
  uint64_t rest = 0;
  for (uint32_t& limb : limbs) {
    // The rest carried over is below the divisor, so current is below divisor · 2^32. It therefore
    // fits 64 bits, and its quotient fits the 32-bit limb that it overwrites.
    uint64_t current = rest << 32 | limb;
    limb = uint32_t(current / divisor);
    rest = current % divisor;
  }
  remainder = uint32_t(rest);
  return {uint64_t(limbs[0]) << 32 | limbs[1], uint64_t(limbs[2]) << 32 | limbs[3]};
}

// The nearest double to v / 10000, ties to even, from integers alone: the
// quotient of |v| · 2^s by 10000 with enough bits, rounded to 53 of them.
double NearestDoubleToCurrency(Currency v) {
  bool negative = v < 0;
  // Negating in unsigned arithmetic gives 2^63 for the most negative Currency, which has no
  // positive signed counterpart.
  uint64_t m = negative ? 0 - uint64_t(v) : uint64_t(v);
  // Zero has no leading bit to normalise, and the count of leading zeros below is undefined for
  // it.
  if (m == 0) return 0.0;
  // |v| shifted up to bit 127: the quotient then has at least 113 bits.
  int shift = 64 + __builtin_clzll(m);
  uint32_t remainder;
  // The shift is at least 64, so all of |v| lands in the high half. For v = 1 the shift is 127 and
  // the quotient has 114 bits, of which 61 are dropped.
  U128 q = Divide(U128{m << (shift - 64), 0}, 10000, remainder);
  int length = q.BitLength();
  int drop = length - 53;
  uint64_t kept = q.Bits(drop, 53);
  bool roundBit = q.Bit(drop - 1);
  // A nonzero remainder counts as a bit below the quotient. Without it, a value just above the
  // midpoint would pass for a tie and could round down to even.
  bool sticky = q.AnyBelow(drop - 1) || remainder != 0;
  if (roundBit && (sticky || (kept & 1))) ++kept;
  // Rounding up can carry kept to 2^53, which a double still holds exactly. Scaling by a power of
  // two is exact here too, so this model gives the same answer in any rounding mode.
  double magnitude = ldexp(double(kept), drop - shift);
  return negative ? -magnitude : magnitude;
}

TEST(NumericConversions, CurrencyToDoubleIsTheNearestDoubleUnderEveryRoundingMode) {
  std::vector<Currency> values = {1, 3, 9999, 10001, 123456789, (Currency(1) << 53) + 1, kInt64Max, kInt64Min,
                                  kInt64Max - 5000, -(Currency(1) << 62) - 7};
  Random random{20261212};
  // The growing shift spreads the magnitudes from 64 bits down to 5, so small amounts are tested
  // as well as huge ones.
  for (int i = 0; i < 20000; ++i) values.push_back(Currency(random.Next() >> (i % 60)) * (i % 2 ? 1 : -1));
  for (int mode : kRoundingModes) {
    // Unlike the truncation tests, the scope stays open during the comparison; the expected value
    // does not depend on the mode.
    RoundingModeScope scope(mode);
    for (Currency v : values) {
      ASSERT_EQ(RuntimeCvtCurrencyToReal64(v), NearestDoubleToCurrency(v)) << v << " in rounding mode " << mode;
    }
  }
}

// ---- 64-bit and Currency arithmetic ----------------------------------------

TEST(NumericConversions, Int64MultiplyKeepsTheLow64Bits) {
  struct Case {
    uint64_t a, b, product;
  };
  const Case cases[] = {
      {3, 4, 12},
      {uint64_t(-3), 4, uint64_t(-12)},
      {uint64_t(-1), uint64_t(-1), 1},
      {uint64_t(kInt64Max), 2, uint64_t(-2)},
      {kTwo63, uint64_t(-1), kTwo63},
      {uint64_t(1) << 32, uint64_t(1) << 32, 0},
      {0x100000001ull, 0xffffffffull, kUInt64Max},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuntimeMulUInt64(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(RuntimeMulSInt64(int64_t(c.a), int64_t(c.b)), int64_t(c.product)) << c.a << " * " << c.b;
  }
  Random random{42};
  for (int i = 0; i < 1000; ++i) {
    // Shifting b by 0 to 63 mixes products that fit 64 bits with products that wrap.
    uint64_t a = random.Next(), b = random.Next() >> (i % 64);
    uint64_t low = MultiplyWide(a, b).low;
    ASSERT_EQ(RuntimeMulUInt64(a, b), low) << a << " * " << b;
    ASSERT_EQ(uint64_t(RuntimeMulSInt64(int64_t(a), int64_t(b))), low) << a << " * " << b;
  }
}

TEST(NumericConversions, Int64DivisionNeverTraps) {
  struct SignedCase {
    int64_t a, b, quotient, remainder;
  };
  // In the rows with an ordinary result, a equals b · quotient + remainder: -7 is 2 · -3 - 1. In
  // the rows marked as overflow or division by zero, both answers are 0.
  const SignedCase signedCases[] = {
      {7, 2, 3, 1},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {kInt64Min, 1, kInt64Min, 0},
      {kInt64Min, 2, -(int64_t(1) << 62), 0},
      {kInt64Min, kInt64Max, -1, -1},
      {kInt64Max, -1, -kInt64Max, 0},
      {kInt64Min, -1, 0, 0},  // would overflow: 0, no trap
      {5, 0, 0, 0},           // division by zero: 0, no trap
      {kInt64Min, 0, 0, 0},
      {0, 0, 0, 0},
  };
  for (const SignedCase& c : signedCases) {
    EXPECT_EQ(RuntimeDivSInt64(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(RuntimeModSInt64(c.a, c.b), c.remainder) << c.a << " mod " << c.b;
  }
  struct UnsignedCase {
    uint64_t a, b, quotient, remainder;
  };
  const UnsignedCase unsignedCases[] = {
      {kUInt64Max, 2, uint64_t(kInt64Max), 1},
      {kTwo63, 3, 3074457345618258602ull, 2},
      {1, kUInt64Max, 0, 1},
      {kUInt64Max, kUInt64Max, 1, 0},
      {kUInt64Max, 0, 0, 0},
  };
  for (const UnsignedCase& c : unsignedCases) {
    EXPECT_EQ(RuntimeDivUInt64(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    EXPECT_EQ(RuntimeModUInt64(c.a, c.b), c.remainder) << c.a << " mod " << c.b;
  }
}

// Currency × and /: the exact result whenever it fits, whatever the size of the
// intermediate; a result out of range keeps the old low-64-bit answer.
TEST(NumericConversions, CurrencyArithmetic) {
  struct Case {
    Currency a, b, product, quotient;
  };
  constexpr Currency kUnit = 10000;
  // Operands and results are raw ten-thousandths, and both operations truncate toward zero. The
  // row with 2^32 twice has the product 2^64, whose low 64 bits are 0, yet it expects 2^64 / 10000
  // = 1844674407370955: the full product must be divided, not the wrapped one.
  const Case cases[] = {
      {15000, 20000, 30000, 7500},
      {-15000, 20000, -30000, -7500},
      {10000, 30000, 30000, 3333},
      {-10000, 30000, -30000, -3333},
      {1, 1, 0, 10000},
      {-10000, 9999, -9999, -10001},
      // 1,000,000 × 100,000 and 100,000,000,000 / 2: the scaled intermediates pass 64 bits.
      {1000000 * kUnit, 100000 * kUnit, 100000000000 * kUnit, 10 * kUnit},
      {100000000000 * kUnit, 2 * kUnit, 200000000000 * kUnit, 50000000000 * kUnit},
      {-123456789 * kUnit + 1, 987654 * kUnit, -1219325914829072346, -1250000},
      {int64_t(1) << 32, int64_t(1) << 32, 1844674407370955, 10000},
      {kInt64Min, -1, 922337203685477, 0},             // quotient out of range: the low 64 bits, 0
      {kInt64Max, kInt64Max, 0, 10000},               // product out of range: as before
      {922337203685478, 10000, 922337203685478, 922337203685478},
      {int64_t(1) << 59, -1, -57646075230342, 0},      // quotient out of range: the scaled minimum, 0
      {kInt64Min, kUnit, kInt64Min, kInt64Min},        // the most negative result fits
      {15000, 0, 0, 0},                                // division by zero: 0, no trap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuntimeMulCurrency(c.a, c.b), c.product) << c.a << " * " << c.b;
    EXPECT_EQ(RuntimeDivCurrency(c.a, c.b), c.quotient) << c.a << " / " << c.b;
  }
}

// A bit-serial model of 128-bit arithmetic, sharing nothing with the run time's limbs.
struct Bits128 {
  uint64_t high = 0, low = 0;
  Bits128 Shifted(int n) const {  // n < 64
    // A shift by 0 is answered apart, because low >> 64 would be undefined.
    if (n == 0) return *this;
    return {high << n | low >> (64 - n), low << n};
  }
  bool NotBelow(const Bits128& o) const { return high != o.high ? high > o.high : low >= o.low; }
  Bits128 Plus(const Bits128& o) const {
    uint64_t l = low + o.low;
    // An unsigned sum smaller than one of its terms has wrapped, so the comparison yields the
    // carry.
    return {high + o.high + (l < low), l};
  }
  Bits128 Minus(const Bits128& o) const { return {high - o.high - (low < o.low), low - o.low}; }
};

// Adds a copy of a, shifted by i, for each set bit i of b. Two 64-bit factors give at most 128
// bits, so the sum cannot overflow.
Bits128 ModelProduct(uint64_t a, uint64_t b) {
  Bits128 sum;
  for (int i = 0; i < 64; ++i)
    if ((b >> i) & 1) sum = sum.Plus(Bits128{0, a}.Shifted(i));
  return sum;
}

// Long division in base two: each step brings down one bit of n and subtracts the divisor if it
// fits. The rest stays below the divisor between steps, so its shifted value needs at most 65
// bits. The divisor must not be 0.
Bits128 ModelQuotient(Bits128 n, uint64_t divisor) {
  Bits128 rest, quotient;
  const Bits128 d{0, divisor};
  for (int i = 127; i >= 0; --i) {
    rest = rest.Shifted(1);
    rest.low |= (i >= 64 ? n.high >> (i - 64) : n.low >> i) & 1;
    quotient = quotient.Shifted(1);
    if (rest.NotBelow(d)) {
      rest = rest.Minus(d);
      quotient.low |= 1;
    }
  }
  return quotient;
}

bool FitsInt64(bool negative, Bits128 magnitude) {
  return magnitude.high == 0 && magnitude.low <= (negative ? kTwo63 : uint64_t(kInt64Max));
}

// The exact signed result, or the fallback when it does not fit Int64.
Currency SignedOr(bool negative, Bits128 magnitude, Currency fallback) {
  if (!FitsInt64(negative, magnitude)) return fallback;
  return int64_t(negative ? 0 - magnitude.low : magnitude.low);
}

uint64_t MagnitudeOf(int64_t v) { return v < 0 ? 0 - uint64_t(v) : uint64_t(v); }

TEST(NumericConversions, CurrencyArithmeticFollowsExact128BitModel) {
  Random random{20261216};
  int fitting = 0, outOfRange = 0;
  for (int i = 0; i < 4000; ++i) {
    // The random shift varies the length of the operand, so that small and large values meet;
    // unshifted draws would nearly all be close to 64 bits long.
    Currency a = Currency(random.Next() >> (random.Next() % 64)) * (random.Next() & 1 ? 1 : -1);
    Currency b = Currency(random.Next() >> (random.Next() % 64)) * (random.Next() & 1 ? 1 : -1);
    bool negative = (a < 0) != (b < 0);
    Bits128 product = ModelQuotient(ModelProduct(MagnitudeOf(a), MagnitudeOf(b)), 10000);
    // The fallback for a product that does not fit: multiplied unsigned, where wrapping is
    // defined, then divided as signed.
    Currency wrapped = int64_t(uint64_t(a) * uint64_t(b)) / 10000;
    (FitsInt64(negative, product) ? fitting : outOfRange) += 1;
    ASSERT_EQ(RuntimeMulCurrency(a, b), SignedOr(negative, product, wrapped)) << a << " * " << b;
    // Neither the model nor the plain division below can take a zero divisor; the literal table
    // covers that case.
    if (b == 0) continue;
    Bits128 quotient = ModelQuotient(ModelProduct(MagnitudeOf(a), 10000), MagnitudeOf(b));
    int64_t scaled = int64_t(uint64_t(a) * 10000u);
    // The most negative value divided by -1 overflows and can trap the test itself, so the
    // expected 0 is set without dividing.
    Currency old = (b == -1 && scaled == kInt64Min) ? 0 : scaled / b;
    (FitsInt64(negative, quotient) ? fitting : outOfRange) += 1;
    ASSERT_EQ(RuntimeDivCurrency(a, b), SignedOr(negative, quotient, old)) << a << " / " << b;
  }
  // The operands reach both sides of the range.
  EXPECT_GT(fitting, 1000);
  // Both counts must be substantial, or the sweep could pass while hardly testing the exact
  // results or the fallback.
  EXPECT_GT(outOfRange, 1000);
}

}  // namespace
