// Bin, Hex and Oct of every argument type, the variant forms, and the grammar
// that classifies numeric text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../variants/variant_test_support.h"
#include "runtime/globals/NumberFunctions.h"
#include "runtime/globals/TimeFunctions.h"
#include "runtime/text/DigitStrings.h"
#include "support/RaiseCapture.h"
#include "support/StringText.h"

extern "C" {
// Checks the number formatters through their C entry points, then the classifier of numeric text
// and the microsecond clock. Tables pair an input with its expected text or class, and the variant
// tests also count the exceptions raised. The parameter types declared here must agree with the
// definitions, because a C symbol name carries no types for the linker to compare.
stringStorage* RuntimeBin(int32_t);
stringStorage* RuntimeHex(int32_t);
stringStorage* RuntimeOct(int32_t);
stringStorage* RuntimeHexInt8(int8_t);
stringStorage* RuntimeBinUInt8(uint8_t);
stringStorage* RuntimeOctInt16(int16_t);
stringStorage* RuntimeHexUInt16(uint16_t);
stringStorage* RuntimeBinUInt32(uint32_t);
stringStorage* RuntimeHexInt64(int64_t);
stringStorage* RuntimeOctUInt64(uint64_t);
stringStorage* RuntimeBinDouble(double);
stringStorage* RuntimeHexSingle(float);
stringStorage* RuntimeOctDouble(double);
}

namespace number_functions_test {

// The formatter is a plain function pointer, so the lambdas of the table cannot capture anything.
// Each call is made when the test runs, not when the table is initialised.
struct DigitCase {
  const char* what;
  stringStorage* (*format)();
  const char* expected;
};

// Octal widths are not multiples of three bits: sixteen ones are five groups of three and one bit
// over, giving 1 and five sevens, and 64 ones give 1 and 21 sevens. For -2.7 the fraction is
// dropped first, and -2 in 32 bits is 31 ones and a zero. 0x80000000 is 2 times 8 to the tenth,
// hence 2 and ten zeros.
const DigitCase kDigitCases[] = {
    {"Hex(-1)", [] { return RuntimeHex(-1); }, "FFFFFFFF"},
    {"HexInt64(-1)", [] { return RuntimeHexInt64(-1); }, "FFFFFFFFFFFFFFFF"},
    {"BinUInt8(5)", [] { return RuntimeBinUInt8(5); }, "101"},
    {"Bin(0)", [] { return RuntimeBin(0); }, "0"},
    {"Oct(8)", [] { return RuntimeOct(8); }, "10"},
    {"HexInt8(-1) is one byte", [] { return RuntimeHexInt8(-1); }, "FF"},
    {"OctInt16(-1) is sixteen bits", [] { return RuntimeOctInt16(-1); }, "177777"},
    {"HexUInt16(0xBEEF)", [] { return RuntimeHexUInt16(0xBEEF); }, "BEEF"},
    {"BinUInt32(0x80000000)", [] { return RuntimeBinUInt32(0x80000000u); }, "10000000000000000000000000000000"},
    {"OctUInt64(max)", [] { return RuntimeOctUInt64(~uint64_t(0)); }, "1777777777777777777777"},
    {"BinDouble(-2.7) formats -2 as Int32", [] { return RuntimeBinDouble(-2.7); },
     "11111111111111111111111111111110"},
    {"HexSingle(255.9) truncates", [] { return RuntimeHexSingle(255.9f); }, "FF"},
    {"OctDouble(1e300): out of range is 0x80000000, as compiled conversions give",
     [] { return RuntimeOctDouble(1e300); }, "20000000000"},
};

TEST(NumberDigits, EachTypeFormatsItsOwnWidth) {
  for (const DigitCase& c : kDigitCases) {
    stringStorage* s = c.format();
    EXPECT_EQ(stringStorage::Encoding(s), uint32_t(kEncodingASCII)) << c.what;
    // The encoding and the count are read before TakeText, after which the string is not touched
    // again.
    EXPECT_EQ(s->refCount, 1) << c.what;
    EXPECT_EQ(TakeText(s), c.expected) << c.what;
  }
}

TEST(NumberDigits, HexOfAVariant) {
  RaiseCapture raised;
  // The text is read as decimal sixteen and then written in hexadecimal, hence 10.
  EXPECT_EQ(TakeText(RuntimeHexVariant(BoxText("16"))), "10");
  EXPECT_EQ(TakeText(RuntimeHexVariant(Owned(Int32ToVariant(-1)))), "FFFFFFFF") << "Int32 keeps 32 bits";
  EXPECT_EQ(TakeText(RuntimeHexVariant(Owned(Int64ToVariant(-1)))), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(TakeText(RuntimeBinVariant(BoxText("5"))), "101");
  // The same Int32 that Hex writes in 8 digits is widened here with its sign to 64 ones, which
  // makes 22 octal digits.
  EXPECT_EQ(TakeText(RuntimeOctVariant(Owned(Int32ToVariant(-1)))), "1777777777777777777777") << "Bin and Oct: Int64";
  EXPECT_EQ(raised.count(), 0u);
}

// Types that Hex has no rule of its own for give what Bin and Oct convert: the
// value's Int64 digits, or the same type mismatch.
TEST(NumberDigits, HexOfOtherVariantsConvertsAsBinAndOctDo) {
  Owned plain(ObjectDefinition::NewInstance(variant_test::PlainDefinition()));
  Owned convertible(ObjectDefinition::NewInstance(variant_test::ConvertibleDefinition()));
  Owned cases[] = {Owned(DoubleToVariant(-3.9)), Owned(BooleanToVariant(1)), Owned(DoubleToVariant(4096.5))};
  for (Owned& v : cases) {
    RaiseCapture raised;
    // The expected digits come from the shared conversion and not from literals, so this test ties
    // Hex to VariantToInt64 whatever rounding that uses.
    int64_t value = VariantToInt64(v);
    stringStorage* expected = HexToString(&value, kInterpretInt64).ExtractStringStorage();
    EXPECT_EQ(TakeText(RuntimeHexVariant(v)), TakeText(expected));
    EXPECT_EQ(raised.count(), 0u);
  }
  for (RuntimeObject* object : {plain.get(), convertible.get()}) {
    // A capture for each object starts the count at zero, so the raises of one do not mix with
    // those of the other.
    RaiseCapture raised;
    int64_t value = VariantToInt64(object);
    size_t conversionRaised = raised.count();
    std::string expected = TakeText(HexToString(&value, kInterpretInt64).ExtractStringStorage());
    EXPECT_EQ(TakeText(RuntimeHexVariant(object)), expected);
    // The conversion runs twice under this capture, once for the expected text and once inside
    // RuntimeHexVariant. One raise by the first must therefore become two in all, and none must
    // stay none.
    EXPECT_EQ(raised.count(), 2 * conversionRaised) << "raises what the conversion raises";
  }
  RaiseCapture raised;
  TakeText(RuntimeBinVariant(plain));
  TakeText(RuntimeHexVariant(plain));
  TakeText(RuntimeOctVariant(plain));
  // Comparing the whole list shows that each of the three calls raises once and raises nothing
  // else.
  EXPECT_EQ(raised.classNames(), std::vector<std::string>(3, "TypeMismatchException"));
}

struct NumericTextCase {
  const char* text;
  int32_t expected;
};

// Class 1 covers whole numbers up to 2147483647 and the prefixed forms; one more, a point or an
// exponent gives 2, and 0 means no literal. The shape decides, not the value, so 1e99999999 is
// still 2. A prefix letter without digits passes but a lone ampersand does not, and a sign or a
// leading space is refused.
const NumericTextCase kNumericTexts[] = {
    {"123", 1},         {"2147483647", 1},   {"2147483648", 2}, {"99999999999", 2}, {"1.5", 2},
    {".5", 2},          {"1.", 2},           {"1e3", 2},        {"1E+3", 2},        {"2e-1", 2},
    {"&H1F", 1},        {"&hff", 1},         {"&B", 1},         {"&b102", 0},       {"&O17", 1},
    {"&o8", 0},         {"&HG", 0},          {"&X1", 0},        {"&", 0},           {"-1", 0},
    {"+1", 0},          {" 1", 0},           {"12a", 0},        {".", 0},           {"", 0},
    {"1e99999999", 2},  {"e5", 0},           {"1.2.3", 0},
};

TEST(TypeOfNumeric, ClassifiesLiterals) {
  for (const NumericTextCase& c : kNumericTexts) {
    stringStorage* s = stringStorage::FromBytes(c.text, uint32_t(strlen(c.text)), kEncodingUTF8);
    EXPECT_EQ(RuntimeTypeOfNumeric(s), c.expected) << '"' << c.text << '"';
    stringStorage::RemoveReference(s);
  }
  // A null string is accepted and classed like the empty one.
  EXPECT_EQ(RuntimeTypeOfNumeric(nullptr), 0);
}

TEST(Clocks, MicrosecondsDoNotWrapPast32Bits) {
  // Seconds of a date past 2038 and of today both give exact microsecond counts.
  EXPECT_EQ(MicrosecondsOf(3000000000LL, 999999), 3000000000999999.0);
  // 2147483648 seconds is one more than a signed 32-bit count can hold. The result stays below 2
  // to the 53rd, about 9.007e15, so a double holds it to the microsecond.
  EXPECT_EQ(MicrosecondsOf(2147483648LL, 1), 2147483648000001.0);
  double first = RuntimeMicroseconds();
  EXPECT_GT(first, 1.6e15) << "since the Epoch, not since start";
  // Two calls may fall within the same microsecond, so equality is allowed.
  EXPECT_GE(RuntimeMicroseconds(), first);
}

}  // namespace number_functions_test
