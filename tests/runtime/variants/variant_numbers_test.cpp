// Numbers held in variants: every numeric kind through its own text and back
// in several locales, unsigned values ordered and combined by their value, and
// the integer readings of a text agreeing with one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/numbers/NumberTexts.h"
#include "variant_test_support.h"

namespace variant_numbers {

// ---- Through String and back, under each locale --------------------------

// One value of one kind: how to box it, how to read a variant back as that kind
// (as the bits it holds), and the bits expected.
struct KindValue {
  const char* kind;
  std::function<RuntimeObject*()> make;
  std::function<uint64_t(RuntimeObject*)> read;
  uint64_t bits;
};

template <typename T>
uint64_t BitsOf(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

std::vector<KindValue> KindValues() {
  std::vector<KindValue> values;
  for (int32_t x : {0, 7, -42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
    values.push_back({"Int32", [x] { return Int32ToVariant(x); }, [](RuntimeObject* v) { return BitsOf(VariantToInt32(v)); },
                      BitsOf(x)});
  for (uint32_t x : {0u, 2147483648u, 4294967295u})
    values.push_back({"UInt32", [x] { return UInt32ToVariant(x); },
                      [](RuntimeObject* v) { return BitsOf(VariantToUInt32(v)); }, BitsOf(x)});
  for (int64_t x : {int64_t(-1), int64_t(9007199254740993), std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()})
    values.push_back({"Int64", [x] { return Int64ToVariant(x); }, [](RuntimeObject* v) { return BitsOf(VariantToInt64(v)); },
                      BitsOf(x)});
  for (uint64_t x : {uint64_t(1) << 63, std::numeric_limits<uint64_t>::max(), uint64_t(4294967296)})
    values.push_back({"UInt64", [x] { return UInt64ToVariant(x); },
                      [](RuntimeObject* v) { return BitsOf(VariantToUInt64(v)); }, BitsOf(x)});
  for (float x : {1.5f, -0.1f, 3.4028235e38f, 1e-30f, 16777217.0f})
    values.push_back({"Single", [x] { return SingleToVariant(x); },
                      [](RuntimeObject* v) { return BitsOf(VariantToSingle(v)); }, BitsOf(x)});
  for (double x : {1.5, -2.25, 0.1, 1e300, -4.9e-324, 123456789.125, 1e21, 1.0 / 3})
    values.push_back({"Double", [x] { return DoubleToVariant(x); },
                      [](RuntimeObject* v) { return BitsOf(VariantToDouble(v)); }, BitsOf(x)});
  // Currency texts are exact: 16 to 19 digits and both limits come back.
  for (Currency x : {Currency(15000), Currency(-1), Currency(-5000), Currency(123456789012345), Currency(10000),
                     Currency(1234567890123456), Currency(-9999999999999999), Currency(1000000000000000001),
                     std::numeric_limits<Currency>::max(), std::numeric_limits<Currency>::min()})
    values.push_back({"Currency", [x] { return CurrencyToVariant(x); },
                      [](RuntimeObject* v) { return BitsOf(VariantToCurrency(v)); }, BitsOf(x)});
  for (uint32_t x : {0u, 0x00FF80u, 0xFFFFFFu, 0x1234567u, 0xFF000000u, 0xFFFFFFFFu})
    values.push_back({"Color", [x] { return ColorToVariant(x); }, [](RuntimeObject* v) { return BitsOf(VariantToColor(v)); },
                      BitsOf(x)});
  return values;
}

class EveryLocale : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    mSaved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed (scripts/setup.sh makes it)";
  }
  void TearDown() override { setlocale(LC_ALL, mSaved.c_str()); }
  std::string mSaved;
};

TEST_P(EveryLocale, EveryNumericKindReadsBackItsOwnText) {
  for (const KindValue& c : KindValues()) {
    Owned v(c.make());
    std::string text = TextOf(v);
    Owned back = BoxText(text.c_str());
    EXPECT_EQ(c.read(back), c.bits) << c.kind << " through \"" << text << "\"";
  }
}

// A text reads the same in every locale, with "." as its decimal point; the
// locale's own point ends the number as any other character does.
TEST_P(EveryLocale, TextsReadWithThePointInEveryLocale) {
  const std::string point = localeconv()->decimal_point;
  struct Case {
    std::string text;
    double number;
  };
  const Case cases[] = {
      {"1.5", 1.5}, {"-2.25e2", -225}, {"+0.5E-1", 0.05}, {"1.500", 1.5}, {"7", 7},
      {" 2.75", 2.75},
      {"1" + point + "5", point == "." ? 1.5 : 1},   // the locale's own point
  };
  for (const Case& c : cases) {
    Owned v = BoxText(c.text.c_str());
    EXPECT_EQ(VariantToDouble(v), c.number) << c.text;
    EXPECT_EQ(VariantToSingle(v), float(c.number)) << c.text;
    EXPECT_EQ(VariantToCurrency(v), RuntimeCvtReal64ToCurrency(c.number)) << c.text;
    EXPECT_EQ(VariantToInt64(v), int64_t(c.number)) << c.text;
    EXPECT_EQ(VariantToInt32(v), int32_t(c.number)) << c.text;
  }
}

// Texts read by the language's number grammar alone, as every kind, by Val and
// by CDbl: words that begin like "inf" or "nan" and hexadecimal forms hold no
// number (0); integers out of the Integer range give Integer what their Double
// gives, while Int64 and UInt64 keep every digit.
TEST_P(EveryLocale, EveryKindReadsTextsByTheNumberGrammarAlone) {
  const int32_t indefinite = RuntimeCvtReal64ToSInt32(1e300);
  struct Case {
    const char* text;
    double number;
    int32_t integer;
    int64_t whole;
  };
  const Case cases[] = {
      {"information", 0, 0, 0},
      {"Info", 0, 0, 0},
      {"Nancy", 0, 0, 0},
      {"nano", 0, 0, 0},
      {"-infinite", 0, 0, 0},
      {"0x1A", 0, 0, 0},
      {"0x1F", 0, 0, 0},
      {"0x1p3", 0, 0, 0},
      {" +nan1", 0, 0, 0},
      {"5000000000", 5e9, indefinite, 5000000000},
      {"4294967301", 4294967301.0, indefinite, 4294967301},
      {"1e10", 1e10, indefinite, 10000000000},
      {"-2147483649", -2147483649.0, indefinite, -2147483649},
      {"2147483647", 2147483647, 2147483647, 2147483647},
      {"9007199254740993.0", 9007199254740992.0, indefinite, 9007199254740993},
      {"-9223372036854775807.9", -9223372036854775807.0, indefinite, -9223372036854775807},
      // Past 64 bits with a point: out of range as the Double, not its low 64 bits.
      {"99999999999999999999.5", 1e20, indefinite, INT64_MIN},
      {"-18446744073709551621.0", -18446744073709551621.0, indefinite, INT64_MIN},
      {"12abc", 12, 12, 12},
      {"-7.9x", -7.9, -7, -7},
      {"1e", 1, 1, 1},
      {"2e+", 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Owned v = BoxText(c.text);
    EXPECT_EQ(VariantToDouble(v), c.number);
    EXPECT_EQ(VariantToInt32(v), c.integer);
    EXPECT_EQ(VariantToInt64(v), c.whole);
    EXPECT_EQ(VariantToUInt64(v), uint64_t(c.whole));
    stringStorage* record = stringStorage::FromBytes(c.text, uint32_t(std::strlen(c.text)), kEncodingUTF8);
    EXPECT_EQ(StringVal(record), c.number);
    // CDbl reads the locale's separators first: only texts without any are the same everywhere.
    if (!std::strpbrk(c.text, ".,")) EXPECT_EQ(runCDbl(record), c.number);
    stringStorage::RemoveReference(record);
  }
  // The values the run time writes for infinities and NaN, and the texts
  // IsNumeric takes for them, read back as them.
  auto val = [](const char* text) {
    stringStorage* record = stringStorage::FromBytes(text, uint32_t(std::strlen(text)), kEncodingUTF8);
    const double value = StringVal(record);
    stringStorage::RemoveReference(record);
    return value;
  };
  for (const char* text : {"inf", "-INF", "+Inf", " inf", "Inf(001)"}) {
    Owned v = BoxText(text);
    if (std::isalpha(static_cast<unsigned char>(text[0]))) EXPECT_TRUE(RuntimeIsNumeric(v)) << text;
    EXPECT_TRUE(std::isinf(VariantToDouble(v))) << text;
    EXPECT_TRUE(std::isinf(val(text))) << text;
  }
  for (const char* text : {"NaN", "nan", "NaN(021)"}) {
    Owned v = BoxText(text);
    EXPECT_TRUE(RuntimeIsNumeric(v)) << text;
    EXPECT_TRUE(std::isnan(VariantToDouble(v))) << text;
    EXPECT_TRUE(std::isnan(val(text))) << text;
  }
  for (const char* text : {"NaN(21)", "Inf(0012)", "nan(abc)"}) {
    Owned v = BoxText(text);
    EXPECT_EQ(VariantToDouble(v), 0) << text;
  }
}

// Amounts read as Currency by their decimals, not through a Double: 16 to 19
// digits keep every one, a fifth decimal rounds half away from zero, and the
// limits are reached exactly.
TEST_P(EveryLocale, CurrencyTextsReadByTheirDecimals) {
  struct Case {
    const char* text;
    Currency amount;
  };
  const Case cases[] = {
      {"123456789012.3456", 1234567890123456},
      {"-123456789012.3456", -1234567890123456},
      {"999999999999.9999", 9999999999999999},
      {"100000000000000.0001", 1000000000000000001},
      {"922337203685477.5807", std::numeric_limits<Currency>::max()},
      {"-922337203685477.5808", std::numeric_limits<Currency>::min()},
      {"0.00005", 1},
      {"-0.00005", -1},
      {"0.00004999", 0},
      {"1.23456", 12346},
      {" +7.5abc", 75000},
      {"12", 120000},
      {"1e3", 10000000},
      {"&h10", 160000},
      {"information", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    Owned v = BoxText(c.text);
    EXPECT_EQ(VariantToCurrency(v), c.amount) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(CGermanFrenchTurkish, EveryLocale,
                         testing::Values("C", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"));

// ---- Unsigned values by their value ---------------------------------------

// A whole number of any kind and its exact value (long double holds 64 bits).
struct WholeSample {
  const char* name;
  std::function<RuntimeObject*()> make;
  long double value;
};

std::vector<WholeSample> WholeSamples() {
  const long double two31 = 2147483648.0L, two32 = 4294967296.0L, two63 = 9223372036854775808.0L;
  return {
      {"UInt32 2^31", [] { return UInt32ToVariant(2147483648u); }, two31},
      {"UInt32 2^32-1", [] { return UInt32ToVariant(4294967295u); }, two32 - 1},
      {"UInt32 5", [] { return UInt32ToVariant(5); }, 5},
      {"UInt32 0", [] { return UInt32ToVariant(0); }, 0},
      {"UInt64 2^63", [] { return UInt64ToVariant(uint64_t(1) << 63); }, two63},
      {"UInt64 2^64-1", [] { return UInt64ToVariant(~uint64_t(0)); }, 2 * two63 - 1},
      {"UInt64 2^32", [] { return UInt64ToVariant(uint64_t(1) << 32); }, two32},
      {"UInt64 1", [] { return UInt64ToVariant(1); }, 1},
      {"Int32 -1", [] { return Int32ToVariant(-1); }, -1},
      {"Int32 min", [] { return Int32ToVariant(std::numeric_limits<int32_t>::min()); }, -two31},
      {"Int32 1", [] { return Int32ToVariant(1); }, 1},
      {"Int64 -2^63", [] { return Int64ToVariant(std::numeric_limits<int64_t>::min()); }, -two63},
      {"Int64 2^32", [] { return Int64ToVariant(int64_t(1) << 32); }, two32},
      {"Int64 2^63-1", [] { return Int64ToVariant(std::numeric_limits<int64_t>::max()); }, two63 - 1},
      {"Int64 -5", [] { return Int64ToVariant(-5); }, -5},
  };
}

// The value's two's complement bits (long double converts exactly below 2^64).
uint64_t TwosComplement(long double x) { return x < 0 ? uint64_t(int64_t(x)) : uint64_t(x); }

int32_t Sign(long double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

TEST(UnsignedVariants, EveryPairComparesByValue) {
  std::vector<WholeSample> samples = WholeSamples();
  for (const WholeSample& x : samples) {
    for (const WholeSample& y : samples) {
      Owned a(x.make()), b(y.make());
      EXPECT_EQ(Sign(VariantCompare(a, b)), Sign(x.value - y.value)) << x.name << " against " << y.name;
      EXPECT_EQ(VariantEqual(a, b) != 0, x.value == y.value) << x.name << " = " << y.name;
    }
  }
}

TEST(UnsignedVariants, SortByValue) {
  std::vector<WholeSample> samples = WholeSamples();
  std::vector<std::pair<Owned, long double>> boxes;
  for (const WholeSample& s : samples) boxes.emplace_back(Owned(s.make()), s.value);
  std::sort(boxes.begin(), boxes.end(),
            [](const auto& x, const auto& y) { return VariantCompare(x.first, y.first) < 0; });
  for (size_t i = 1; i < boxes.size(); ++i) EXPECT_LE(boxes[i - 1].second, boxes[i].second) << "at " << i;
}

// Two unsigned operands give an unsigned result of their width, wrapping as
// unsigned; a mixed pair keeps the signed box. Integer division and modulo take
// their operands by value.
TEST(UnsignedVariants, ArithmeticByValue) {
  std::vector<WholeSample> samples = WholeSamples();
  const long double two32 = 4294967296.0L, two64 = 18446744073709551616.0L;
  auto wrapped = [](long double x, long double modulus) {
    long double r = std::fmod(x, modulus);
    return r < 0 ? r + modulus : r;
  };
  for (const WholeSample& x : samples) {
    for (const WholeSample& y : samples) {
      Owned a(x.make()), b(y.make());
      bool wide = VarType(a) == kVarLong || VarType(b) == kVarLong;
      bool bothUnsigned = IsUnsignedVariant(a) && IsUnsignedVariant(b);
      long double modulus = wide ? two64 : two32;  // of the result's width
      // The unsigned reading of the result's bits at its width.
      auto bitsOf = [&](RuntimeObject* r) -> long double {
        return wide ? (long double)VariantToUInt64(r) : (long double)VariantToUInt32(r);
      };
      auto valueOf = [&](RuntimeObject* r) -> long double {
        if (IsUnsignedVariant(r)) return bitsOf(r);
        return wide ? (long double)VariantToInt64(r) : (long double)VariantToInt32(r);
      };
      SCOPED_TRACE(std::string(x.name) + " with " + y.name);
      struct Op {
        const char* name;
        RuntimeObject* (*apply)(RuntimeObject*, RuntimeObject*);
        long double exact;  // exact except for products past 64 bits
        uint64_t bits;      // the exact result's low 64 bits
      };
      uint64_t xb = TwosComplement(x.value), yb = TwosComplement(y.value);
      long double q = y.value == 0 ? 0 : std::trunc(x.value / y.value);
      long double r = y.value == 0 ? 0 : x.value - q * y.value;
      const Op ops[] = {{"+", VariantAdd, x.value + y.value, xb + yb},
                        {"-", VariantSubtract, x.value - y.value, xb - yb},
                        {"*", VariantMultiply, x.value * y.value, xb * yb},
                        {"\\", VariantIntegerDivide, q, uint64_t(wrapped(q, two64))},
                        {"Mod", VariantModulo, r, uint64_t(wrapped(r, two64))}};
      for (const Op& op : ops) {
        Owned result(op.apply(a, b));
        EXPECT_EQ(IsUnsignedVariant(result), bothUnsigned) << op.name;
        EXPECT_EQ(VarType(result), wide ? kVarLong : kVarInteger) << op.name;
        EXPECT_EQ(bitsOf(result), (long double)(wide ? op.bits : uint32_t(op.bits))) << op.name;
        // An exact result that the result's type can hold is that value.
        bool representable = bothUnsigned ? op.exact >= 0 && op.exact < modulus
                                          : op.exact >= -modulus / 2 && op.exact < modulus / 2;
        if (representable) EXPECT_EQ(valueOf(result), op.exact) << op.name;
      }
    }
  }
}

// Powers with an unsigned operand take it by value; two unsigned operands give
// an unsigned result.
TEST(UnsignedVariants, PowersByValue) {
  struct Case {
    const char* name;
    Owned a, b;
    bool isUnsigned;
    int32_t type;
    uint64_t bits;
  };
  const Case cases[] = {
      {"UInt32 2^31 ^ 1", Owned(UInt32ToVariant(2147483648u)), Owned(UInt32ToVariant(1)), true, kVarInteger,
       2147483648u},
      {"UInt32 2^16 ^ UInt32 2 wraps", Owned(UInt32ToVariant(65536)), Owned(UInt32ToVariant(2)), true, kVarInteger, 0},
      {"UInt32 3 ^ UInt32 20", Owned(UInt32ToVariant(3)), Owned(UInt32ToVariant(20)), true, kVarInteger, 3486784401u},
      {"UInt64 2^32 ^ UInt32 1", Owned(UInt64ToVariant(uint64_t(1) << 32)), Owned(UInt32ToVariant(1)), true, kVarLong,
       uint64_t(1) << 32},
      {"UInt64 2 ^ UInt64 63", Owned(UInt64ToVariant(2)), Owned(UInt64ToVariant(63)), true, kVarLong, uint64_t(1) << 63},
      {"UInt32 2^31 ^ Int64 1", Owned(UInt32ToVariant(2147483648u)), Owned(Int64ToVariant(1)), false, kVarLong,
       2147483648u},
      {"Int32 -2 ^ UInt32 3", Owned(Int32ToVariant(-2)), Owned(UInt32ToVariant(3)), false, kVarInteger,
       uint64_t(uint32_t(-8))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned result(VariantPower(c.a, c.b));
    EXPECT_EQ(IsUnsignedVariant(result), c.isUnsigned);
    EXPECT_EQ(VarType(result), c.type);
    EXPECT_EQ(c.type == kVarLong ? VariantToUInt64(result) : VariantToUInt32(result), c.bits);
  }
}

// ---- One integer reading of a text ----------------------------------------

TEST(TextIntegers, EveryIntegerReadingAgrees) {
  struct Case {
    const char* text;
    int64_t whole;
  };
  const Case cases[] = {
      {" 42", 42},
      {"1.5e3", 1500},
      {"+7", 7},
      {"-7.9", -7},
      {"12abc", 12},
      {"1,000", 1},
      {"abc", 0},
      {"", 0},
      {"3000000000", 3000000000},
      {"9007199254740993", 9007199254740993},  // beyond a Double's 53 bits
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"18446744073709551615", -1},            // 64 bits wrap
      {"&hFFFFFFFF", 4294967295},
      {"&hFFFFFFFFFFFFFFFF", -1},
      {"&b101", 5},
      {"&o17", 15},
      {"1e10", 10000000000},
      {"-0", 0},
  };
  for (const Case& c : cases) {
    Owned v = BoxText(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VariantToInt64(v), c.whole);
    EXPECT_EQ(VariantToUInt64(v), uint64_t(c.whole));
    // Integer gives what the Double of the text gives, never the low 32 bits
    // of a number out of its range.
    EXPECT_EQ(VariantToInt32(v), RuntimeCvtReal64ToSInt32(VariantToDouble(v)));
    EXPECT_EQ(VariantToUInt32(v), uint32_t(uint64_t(c.whole)));
    EXPECT_EQ(VariantToColor(v), uint32_t(uint64_t(c.whole)));
  }
}

// A text that is no plain run of digits is the number it reads as: its UInt64
// is that Double's, up to 2^64 (1e19 is no integer indefinite).
TEST(TextIntegers, UnsignedReadingOfAFractionOrExponentIsTheDoubles) {
  for (const char* text : {"1e19", "1.5e19", "9.3e18", "1.8e19", " 1.2e19", "9223372036854775808.5", "3.7", "-2.5",
                           "0.5", "4294967296.5"}) {
    SCOPED_TRACE(text);
    Owned v = BoxText(text);
    Owned d(DoubleToVariant(VariantToDouble(v)));
    EXPECT_EQ(VariantToUInt64(v), VariantToUInt64(d));
  }
}

}  // namespace variant_numbers
