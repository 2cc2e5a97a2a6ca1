// Str, Val, CDbl and CLong on tables of numbers and texts: the Str overloads
// per type, the validity grammar of Val's checking form, prefixed integers, and
// CLong's digit reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/numbers/NumberTexts.h"
#include "support/StringText.h"

namespace {

stringStorage* Text(const char* s) { return stringStorage::FromBytes(s, uint32_t(std::strlen(s)), kEncodingUTF8); }

// Runs f on a record of the text and gives the record back.
template <typename F>
auto WithText(const char* s, F f) {
  stringStorage* record = Text(s);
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
  EXPECT_EQ(TakeText(StringStrCurrency(12345)), "1.2345");
  EXPECT_EQ(TakeText(StringStrCurrency(-50000)), "-5");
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

TEST(CDbl, MonetarySeparatorsOfTheDefaultLocale) {
  EXPECT_EQ(WithText("1,234.5", runCDbl), 1234.5);
  EXPECT_EQ(WithText("-1,000,000", runCDbl), -1000000);
  EXPECT_EQ(runCDbl(nullptr), 0);
}

}  // namespace
