// Str, Val, CDbl and CLong on tables of numbers and texts: the Str overloads
// per type, the validity grammar of Val's checking form, prefixed integers, and
// CLong's digit reading.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/numbers/NumberTexts.h"
#include "runtime/variants/Variant.h"
#include "support/StringText.h"

namespace {

stringStorage* NumberText(const char* s) { return stringStorage::FromBytes(s, uint32_t(std::strlen(s)), kEncodingUTF8); }

// Runs f on a record of the text and gives the record back.
template <typename F>
auto WithText(const char* s, F f) {
  stringStorage* record = NumberText(s);
  auto result = f(record);
  stringStorage::RemoveReference(record);
  return result;
}

TEST(StrOfIntegers, EachOverloadReadsItsWidthAndSign) {
  EXPECT_EQ(TakeText(StringStrInt8(-1)), "-1");
  EXPECT_EQ(TakeText(StringStrInt8(0x1FF)), "-1") << "only the low byte counts";
  EXPECT_EQ(TakeText(StringStrUInt8(255)), "255");
  EXPECT_EQ(TakeText(StringStrUInt8(-1)), "255");
  EXPECT_EQ(TakeText(StringStrInt16(-32768)), "-32768");
  EXPECT_EQ(TakeText(StringStrUInt16(-1)), "65535");
  EXPECT_EQ(TakeText(StringStrInt32(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(TakeText(StringStrUInt32(4294967295u)), "4294967295");
  EXPECT_EQ(TakeText(StringStrInt64(-12)), "-12");
  EXPECT_EQ(TakeText(StringStrInt64(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(TakeText(StringStrUInt64(UINT64_MAX)), "18446744073709551615");
  EXPECT_EQ(TakeText(StringStrInt32(0)), "0");
  stringStorage* s = StringStrInt32(5);
  EXPECT_EQ(stringStorage::Encoding(s), kEncodingASCII);
  stringStorage::RemoveReference(s);
}

TEST(StrOfFloats, DefaultTextWithSevenDigits) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {1.5, "1.5"},         {-0.0, "0"},          {1e20, "1.000000e+20"}, {1.25e-10, "1.250000e-10"},
      {1234567, "1.234567e+6"}, {123.456, "123.456"}, {-2.5, "-2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeText(StringStrDouble(c.x)), c.text) << c.x;
  EXPECT_EQ(TakeText(StringStrSingle(0.5f)), "0.5");
}

// A Currency's text is its exact decimal, whatever its number of digits.
TEST(StrOfCurrency, ExactDecimalsWithoutTrailingZeros) {
  struct Case {
    Currency value;
    const char* text;
  };
  const Case cases[] = {
      {12345, "1.2345"},
      {-50000, "-5"},
      {0, "0"},
      {5000, "0.5"},
      {-1, "-0.0001"},
      {1234567890123456, "123456789012.3456"},
      {1000000000000000001, "100000000000000.0001"},
      {INT64_MAX, "922337203685477.5807"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const Case& c : cases) EXPECT_EQ(TakeText(StringStrCurrency(c.value)), c.text) << c.value;
}

TEST(Val, ValuesOfTexts) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"&hFF", 255},   {"&b101", 5},   {"&o17", 15},      {"&x1", 0},      {"  12abc", 12},
      {"", 0},         {"&hFFFFFFFF", -1}, {"1e3", 1000}, {"-.5", -0.5},   {"abc", 0},
      {"1.5e-3", 0.0015},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithText(c.text, StringVal), c.value) << c.text;
  }
  EXPECT_EQ(StringVal(nullptr), 0);
}

TEST(Val, ValidityGrammar) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"1,234.5", true}, {"-.5", true},   {"1e5", true},  {"1e", false},   {"1e+", true},   {"12 ", false},
      {"1e5 ", true},    {".e5", true},   {"+", false},   {",5", false},   {"-,5", true},   {"abc", false},
      {"", false},       {"   ", false}, {"  7", true},  {"1.2.3", false}, {"1d2", true},  {"e5", false},
      {"1,,2", true},    {"&h1G", false}, {"&hff", true}, {"&q1", false},  {"1e5x", false}, {"-", false},
      {".", false},      {"1e-", true},   {"1.", true},   {"5,e1", true},
  };
  for (const Case& c : cases) {
    bool invalid = false;
    ValCore(string(c.text), &invalid);
    EXPECT_EQ(!invalid, c.valid) << "'" << c.text << "'";
  }
  bool invalid = false;
  ValCore(string(), &invalid);
  EXPECT_TRUE(invalid) << "the empty text";
}

TEST(Val, UTF16TextIsReadAsUTF8) {
  string utf16 = string("42.5").GetUTF16String();
  ASSERT_NE(utf16.Encoding(), kEncodingASCII);
  EXPECT_EQ(StringVal(utf16.Storage()), 42.5);
  EXPECT_EQ(runCLong(utf16.Storage()), 42);
}

TEST(CLong, DigitsUntilTheFirstError) {
  struct Case {
    const char* text;
    int64_t value;
  };
  const Case cases[] = {
      {"-42", -42},  {"&b1012", 5},  {"&z1", 0},   {" 12", 0},     {"+12", 0},
      {"12abc", 12}, {"&hFF", 255},  {"&", 0},     {"&o777", 511}, {"9223372036854775807", INT64_MAX},
      {"18446744073709551616", 0}, {"&hFFFFFFFFFFFFFFFF", -1}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WithText(c.text, runCLong), c.value) << c.text;
  EXPECT_EQ(runCLong(nullptr), 0);
}

// Digits written with other bytes than ASCII's are read as the characters they are.
TEST(CLong, TextOfEveryEncodingIsReadAsItsCharacters) {
  struct Case {
    const char* bytes;
    uint32_t length;
    uint32_t encoding;
  };
  const Case cases[] = {
      {"\xF1\xF2", 2, 0x0C01},                  // EBCDIC
      {"1\0" "2\0", 4, kEncodingUTF16},          // UTF-16, little-endian
      {"1\0\0\0" "2\0\0\0", 8, kEncodingUTF32},
      {"12", 2, kEncodingUTF8},
  };
  for (const Case& c : cases) {
    stringStorage* record = stringStorage::FromBytes(c.bytes, c.length, c.encoding);
    EXPECT_EQ(runCLong(record), 12) << std::hex << c.encoding;
    stringStorage::RemoveReference(record);
  }
}

TEST(CDbl, MonetarySeparatorsOfTheDefaultLocale) {
  EXPECT_EQ(WithText("1,234.5", runCDbl), 1234.5);
  EXPECT_EQ(WithText("-1,000,000", runCDbl), -1000000);
  EXPECT_EQ(runCDbl(nullptr), 0);
}

// Locales whose decimal point is a comma (German groups with ".", French with a
// narrow no-break space): CStr writes their point and CDbl reads it back, with
// the locale's grouping, whatever the numeric locale's own reader would take.
class CommaDecimalLocale : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    mSaved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed (scripts/setup.sh makes it)";
  }
  void TearDown() override { setlocale(LC_ALL, mSaved.c_str()); }
  static std::string CStr(double x) {
    RuntimeObject* v = DoubleToVariant(x);
    std::string text = TakeText(runCStr(v));
    RuntimeUnlockObject(v);
    return text;
  }
  static double CDbl(const std::string& text) {
    stringStorage* record = stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingUTF8);
    double x = runCDbl(record);
    stringStorage::RemoveReference(record);
    return x;
  }
  std::string mSaved;
};

TEST_P(CommaDecimalLocale, CDblReadsWhatCStrWrites) {
  EXPECT_EQ(CStr(1.5), std::string("1") + localeconv()->decimal_point + "5");
  for (double x : {1.5, -2.25, 1234.5, 0.001, 1234567.0, 2.5e-7, 123456.7}) {
    std::string text = CStr(x);
    EXPECT_EQ(CDbl(text), x) << text;
  }
  const struct lconv* lc = localeconv();
  std::string grouped = std::string("1") + lc->mon_thousands_sep + "234" + lc->mon_decimal_point + "5";
  EXPECT_EQ(CDbl(grouped), 1234.5) << grouped;
  EXPECT_EQ(CDbl(std::string("-0") + lc->mon_decimal_point + "25"), -0.25);
}

// Val reads the texts Str writes, and those stored formats and SQL hold, with
// "." in every locale; only CDbl reads the locale's forms people type.
TEST_P(CommaDecimalLocale, ValReadsWhatStrWritesInEveryLocale) {
  bool invalid = true;
  EXPECT_EQ(ValCore(string("2.75e1", 6, kEncodingASCII), &invalid), 27.5);
  EXPECT_FALSE(invalid);
  EXPECT_EQ(ValCore(string("&hFF", 4, kEncodingASCII), nullptr), 255);
  for (double x : {1.5, -2.25, 0.001, 1234567.0, 2.5e-7, 123456.7, 1e20}) {
    const std::string text = TakeText(StringStrDouble(x));
    EXPECT_EQ(WithText(text.c_str(), StringVal), PointDecimalStrtod(text.c_str())) << text;
  }
  EXPECT_EQ(WithText("1.5", StringVal), 1.5);
  EXPECT_EQ(PointDecimalStrtod("-0.125"), -0.125);
  char buffer[32];
  PointDecimalPrintG(buffer, sizeof buffer, 17, 0.1);
  EXPECT_STREQ(buffer, "0.10000000000000001");
  // The thread's locale is the process's again afterwards.
  const std::string point = localeconv()->decimal_point;
  EXPECT_EQ(CStr(1.5).substr(0, 1 + point.size()), "1" + point);
}

// Pashto's decimal point is no comma but a character of two bytes (U+066B).
INSTANTIATE_TEST_SUITE_P(GermanFrenchAndPashto, CommaDecimalLocale,
                         testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "ps_AF.UTF-8"));

}  // namespace
