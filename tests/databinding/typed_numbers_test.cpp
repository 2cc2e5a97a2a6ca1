// What a person types into a field bound to a number column, in the C locale,
// where the decimal point is a comma and where it takes two bytes: the
// database's own texts pass as they are, the locale's become the database's,
// and a text that is no number in either form is refused rather than cut short.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "databinding/datacontrol/TypedNumbers.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace typed_numbers_test {

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

TEST(TypedNumbers, ReadAsTheLocaleWritesThem) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  struct Case {
    const char* typed;
    const char* text;  // nil: refused
  };
  const struct {
    const char* locale;
    std::vector<Case> cases;
  } locales[] = {
      {"C", {{"1.5", "1.5"}, {"1,5", nullptr}, {" -2.25e3 ", " -2.25e3 "}, {"12", "12"}, {"", ""}, {"  ", "  "},
             {"abc", nullptr}, {"1.5x", nullptr}, {"1.5.2", nullptr},
             // Line ends after the number (a pasted line, a field of several lines).
             {"5\n", "5\n"}, {"2.75\r\n", "2.75\r\n"}, {"7\r", "7\r"}, {"\n", "\n"},
             // What the engine reads as another number than the one shown.
             {"0x10", nullptr}, {"0X1A", nullptr}, {"0x1p4", nullptr}, {"\n5", nullptr}, {"\v5", nullptr},
             {"inf", nullptr}, {"nan", nullptr}, {"1e", nullptr}, {".", nullptr}, {".5", ".5"}, {"5.", "5."}}},
      {"de_DE.UTF-8", {{"1,5", "1.5"}, {"-2,25e3", "-2.25e3"}, {"0,1", "0.1"}, {"12", "12"}, {"1e3", "1e3"},
                       {"1,5x", nullptr}, {"1.234,5", nullptr}, {"1,5,2", nullptr}, {",", nullptr}, {"zwei", nullptr},
                       {"1,5\r\n", "1.5"}, {"0x1,8", nullptr},
                       // Read as 1.5 in the database's form and as 1500 in the locale's: neither.
                       {"1.500", nullptr}, {"-12.345,5e1", nullptr},
                       // The language's CDbl reads "." as a group mark here: 15, -150, 150.
                       {"1.5", nullptr}, {"-1.5e1", nullptr}, {"1.50", nullptr}, {"1234.567", nullptr}}},
      {"ps_AF.UTF-8", {{"1\u066B5", "1.5"}, {"1.5", "1.5"}, {"1\u066B", "1."}, {"1,5", nullptr},
                       {"1\xD9", nullptr}}},
  };
  for (const auto& l : locales) {
    ASSERT_NE(setlocale(LC_ALL, l.locale), nullptr) << l.locale << " is not installed (scripts/setup.sh makes it)";
    for (const Case& c : l.cases) {
      string text;
      const bool read = TypedNumberText(string(c.typed, uint32_t(strlen(c.typed)), kEncodingUTF8), text);
      EXPECT_EQ(read, c.text != nullptr) << l.locale << " '" << c.typed << "'";
      if (read && c.text) {
        EXPECT_EQ(Bytes(text), c.text) << l.locale << " '" << c.typed << "'";
      }
    }
  }
  setlocale(LC_ALL, saved.c_str());
  // Text in UTF-16 is read as its characters.
  string text;
  ASSERT_TRUE(TypedNumberText(ConvertEncoding(string("2.5"), kEncodingUTF16), text));
  EXPECT_EQ(Bytes(text), "2.5");
}

// A column of floating-point numbers stores an infinity or NaN typed by its
// name, as the engine reads it; an integer column's engine refuses one, and so
// does the field. Only the name itself, blanks and line ends after it, passes.
TEST(TypedNumbers, InfinitiesInFloatingColumnsOnly) {
  const std::string saved = setlocale(LC_ALL, nullptr);
  const struct {
    const char* typed;
    bool floating;
    bool read;
  } cases[] = {
      {"inf", true, true},       {"-INF", true, true},      {" +Infinity\n", true, true}, {"nan", true, true},
      {"NaN\r\n", true, true},   {"inf", false, false},     {"nan", false, false},       {"infx", true, false},
      {"in", true, false},       {"nan(1)", true, false},   {"\ninf", true, false},      {"infinit", true, false},
      {"--inf", true, false},    {"1e1", true, true},       {"0x10", true, false},
  };
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
    for (const auto& c : cases) {
      string text;
      const string typed(c.typed, uint32_t(strlen(c.typed)), kEncodingUTF8);
      EXPECT_EQ(TypedNumberText(typed, text, c.floating), c.read) << locale << " '" << c.typed << "' " << c.floating;
      if (c.read) {
        EXPECT_EQ(Bytes(text), c.typed) << locale << " '" << c.typed << "'";
      }
    }
  }
  setlocale(LC_ALL, saved.c_str());
}

// What a person types into a field bound to a Boolean column: the truths a
// bound check box reads, white space after them allowed, become the engine's
// "true" and "false"; anything else is refused.
TEST(TypedTruths, AsACheckBoxReadsThem) {
  const struct {
    const char* typed;
    const char* text;  // nil: refused
  } cases[] = {
      {"true", "true"},  {"True ", "true"},  {"TRUE\n", "true"}, {"t", "true"},      {"T\r\n", "true"},
      {"1", "true"},     {"-1", "true"},     {"+7", "true"},    {" 12", "true"},    {"false", "false"},
      {"False\t", "false"}, {"f", "false"}, {"0", "false"},    {"-0", "false"},    {"00\n", "false"},
      {"", "false"},     {"  ", "false"},    {"yes", nullptr},  {"no", nullptr},    {"tru", nullptr},
      {" true", nullptr}, {"7abc", nullptr}, {"1.0", nullptr},  {"-", nullptr},     {"t rue", nullptr},
      // Integers the check box reads as another truth than their digits tell:
      // a tab before the digits, a value beyond 32 bits that it reads as 0.
      {"\t1", nullptr}, {"4294967296", nullptr}, {"-8589934592", nullptr}, {"\t0", "false"},
      {"2147483648", "true"}, {"4294967297", "true"},
  };
  for (const auto& c : cases) {
    string text;
    const bool read = TypedTruthText(string(c.typed, uint32_t(strlen(c.typed)), kEncodingUTF8), text);
    EXPECT_EQ(read, c.text != nullptr) << "'" << c.typed << "'";
    if (read && c.text) {
      EXPECT_EQ(Bytes(text), c.text) << "'" << c.typed << "'";
    }
  }
}

}  // namespace typed_numbers_test
