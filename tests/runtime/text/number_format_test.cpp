// Number texts: the default text of numbers and the Format specifier engine on
// the cases that pin their rules, generated values against printf, and the
// locale's separators under a locale whose decimal point is a comma.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/NumberFormat.h"

namespace {

// The length comes from the string, not from a terminating zero, so a stray zero byte inside a
// text would show up in the comparison. The bytes are taken as they are, so UTF-16 and UTF-32
// texts must be converted to UTF-8 before they come here.
std::string FormatText(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

struct DefaultCase {
  double x;
  int mode, precision;
  const char* text;
};

// The cases pin where plain notation gives way to an exponent: at mode -1 and precision 7, 1000000
// stays plain while 1234567 becomes "1.234567e+6". An exponent of zero leaves a bare "e+", and
// negative zero loses its sign.
TEST(NumberToString, DefaultTexts) {
  const DefaultCase cases[] = {
      {1234567, -1, 7, "1.234567e+6"}, {1000000, -1, 7, "1000000"}, {123.456, -1, 7, "123.456"},
      {0.5, -1, 7, "0.5"},             {0.000001, -1, 7, "1.000000e-6"}, {-0.0, -1, 7, "0"},
      {NAN, -1, 7, "NaN"},             {INFINITY, -1, 7, "inf"},     {12.5, 1, 15, "12.5"},
      {-2.5, -1, 7, "-2.5"},           {100000, 1, 3, "100000"},        {1, 0, 17, "1.0000000000000000e+"},
  };
  for (const DefaultCase& c : cases) {
    string s = NumberToString(c.x, c.mode, c.precision);
    EXPECT_EQ(FormatText(s), c.text) << c.x << " mode " << c.mode << " precision " << c.precision;
    EXPECT_EQ(s.Encoding(), kEncodingASCII);
  }
  EXPECT_EQ(FormatText(NumberToString(1e20, 1, 7)), "1" + std::string(20, '0')) << "an integer text keeps its zeros";
}

struct FormatCase {
  double x;
  const char* specifier;
  const char* text;
};

// A sign shows only if the specifier has one: -5 gives "5" with "#" and "-5" with "-#". An
// unescaped "$" is dropped, a second point is skipped while the digits after it still count as
// decimals (1.5 with "0.0.0" gives "1.50"), and zeros after "E+" do not pad the exponent. 2.5 with
// "0" gives "2", the tie going to the even digit.
TEST(FormatNumber, SpecifierTable) {
  const FormatCase cases[] = {
      {1234.5, "#,##0.00", "1,234.50"},
      {12345, "#,##0", "12,345"},
      {1234567, "#,##0", "1,234,567"},
      {123456, "#,##0", "123,456"},
      {5, "000", "005"},
      {5, "0,000", "0,005"},
      {5, "#.##", "5."},
      {0.5, "0%", "50%"},
      {-5, "#", "5"},
      {-5, "-#", "-5"},
      {5, "+#", "+5"},
      {0, "+#", "0"},
      {-5, "#;(#)", "(5)"},
      {0, "#;(#);\\z\\e\\r\\o", "zero"},
      {12345, "0.00E+00", "1.23E+4"},
      {0.00012345, "0.00E-00", "1.23E-4"},
      {12345, "0.00e-", "1.23e4"},
      {12345, "Scientific", "1.234500E+4"},
      {12345, "sCIENTIFIC", "1.234500E+4"},
      {5, "$#", "5"},
      {5, "\\$#", "$5"},
      {5, "", ""},
      {0, "#;(#);", ""},
      {5, "#\\;#;x", ";5"},
      {0.126, "0.00", "0.13"},
      {2.5, "0", "2"},
      {NAN, "0.0;x;\\N", "N"},
      {1.5, "0.0.0", "1.50"},
      {1, "0.00E+0", "1.00E+0"},
  };
  for (const FormatCase& c : cases) {
    string s = FormatNumber(c.x, string(c.specifier));
    EXPECT_EQ(FormatText(s), c.text) << c.x << " with '" << c.specifier << "'";
    // An empty text passes here with any encoding; only texts with characters must be ASCII.
    EXPECT_EQ(s.IsEmpty() ? kEncodingASCII : s.Encoding(), kEncodingASCII);
  }
  string utf8 = FormatNumber(5, string("\\\xE2\x82\xAC#", 5, kEncodingUTF8));
  // The expected literal is split in two because a hex escape takes every hex digit after it, so
  // "\xAC5" would be read as one escape.
  EXPECT_EQ(FormatText(utf8), "\xE2\x82\xAC" "5") << "an escape takes the whole next character";
  EXPECT_EQ(utf8.Encoding(), kEncodingUTF8);
}

// A specifier in UTF-16 or UTF-32 is read character by character, and the text
// comes back in the specifier's own encoding.
TEST(FormatNumber, UnicodeSpecifiersGiveTextInTheirEncoding) {
  const FormatCase cases[] = {
      {1234.5, "#,##0.00", "1,234.50"},
      {-5, "#;(#)", "(5)"},
      {5, "\\\xE2\x82\xAC#", "\xE2\x82\xAC" "5"},
      {0.25, "0.0%", "25.0%"},
  };
  for (uint32_t encoding : {uint32_t(kEncodingUTF16), uint32_t(kEncodingUTF32)}) {
    for (const FormatCase& c : cases) {
      string specifier = ConvertEncoding(string(c.specifier, uint32_t(strlen(c.specifier)), kEncodingUTF8), encoding);
      // Without this stop, a conversion that came back in another encoding would leave the checks
      // below testing the wrong one.
      ASSERT_EQ(specifier.Encoding(), encoding);
      string s = FormatNumber(c.x, specifier);
      EXPECT_EQ(s.Encoding(), encoding) << c.specifier;
      EXPECT_EQ(FormatText(s.GetUTF8String()), c.text) << c.x << " with '" << c.specifier << "' in " << std::hex << encoding;
    }
  }
}

// Generated values against the digits printf gives for the same notation.
TEST(FormatNumber, GeneratedValuesMatchPrintf) {
  std::mt19937 random(99);
  // The exponent is drawn evenly, not the value, so small and large magnitudes from 1e-6 to 1e9
  // are equally frequent.
  std::uniform_real_distribution<double> magnitude(-6, 9);
  for (int round = 0; round < 500; ++round) {
    double x = std::pow(10.0, magnitude(random)) * ((random() & 1) ? -1 : 1);
    char expected[128];
    // The absolute value is printed because "0.000" has no sign character, so a negative number's
    // sign is left out.
    snprintf(expected, sizeof expected, "%.3f", std::fabs(x));
    EXPECT_EQ(FormatText(FormatNumber(x, string("0.000"))), expected) << x;
    // The sign is taken from x before rounding, so -0.3 must give "-0" and not "0".
    snprintf(expected, sizeof expected, "%s%.0f", x < 0 ? "-" : "", std::fabs(x));
    EXPECT_EQ(FormatText(FormatNumber(x, string("-0"))), expected) << x;
    snprintf(expected, sizeof expected, "%.6e", x);
    std::string e = expected;
    size_t at = e.find('e');
    // Reading the exponent as an integer drops printf's plus sign and padding: "e+05" becomes 5,
    // which is what "e-" writes.
    int exponent = atoi(e.c_str() + at + 1);
    std::string mantissa = e.substr(0, at);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    // The specifier's point stays even when no decimals follow, so a whole mantissa gets its point
    // back: 2000 is expected as "2.e3".
    EXPECT_EQ(FormatText(FormatNumber(x, string("-0.######e-"))), mantissa + (mantissa.find('.') == std::string::npos ? "." : "") +
                                                             "e" + std::to_string(exponent))
        << x;
  }
}

// A locale whose monetary decimal point is a comma and thousands separator a full stop.
class CommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    // The name is copied because a later setlocale call may overwrite the buffer it points to. It
    // is saved before the skip, since TearDown runs for a skipped test too.
    mSaved = setlocale(LC_ALL, nullptr);
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  void TearDown() override { setlocale(LC_ALL, mSaved.c_str()); }
  std::string mSaved;
};

TEST_F(CommaLocale, FormatUsesTheLocaleSeparatorsAndDefaultTextDoesNot) {
  string thousands, decimal, date, time;
  GetLocaleSeparators(&thousands, &decimal, &date, &time);
  EXPECT_EQ(FormatText(decimal), ",");
  EXPECT_EQ(FormatText(thousands), ".");
  EXPECT_EQ(FormatText(date), "/");
  EXPECT_EQ(FormatText(time), ":");
  EXPECT_EQ(FormatText(FormatNumber(1.5, string("0.0"))), "1,5");
  // In the specifier the comma and point keep their fixed roles whatever the locale; only the text
  // written uses the locale's separators.
  EXPECT_EQ(FormatText(FormatNumber(1234567.25, string("#,##0.00"))), "1.234.567,25");
  EXPECT_EQ(FormatText(NumberToString(1.5, -1, 7)), "1.5");
  EXPECT_EQ(FormatText(NumberToString(1234567, -1, 7)), "1.234567e+6");
  EXPECT_EQ(FormatText(FormatDigits(-0.25, true, 2)), "-0.25");
}

// Whatever the locale's decimal point (a comma; in Pashto U+066B, two bytes),
// FormatDigits and NumberToString write the C locale's texts, and Format puts
// the locale's whole separators in.
class LocaleDigits : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    mSaved = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, GetParam()), nullptr) << GetParam() << " is not installed (scripts/setup.sh makes it)";
  }
  void TearDown() override { setlocale(LC_ALL, mSaved.c_str()); }
  std::string mSaved;
};

TEST_P(LocaleDigits, TextsOfTheCLocale) {
  const double values[] = {1.5, -2.25, 0.1, 1234567.0, 2.5e-7, 1e300, -0.0, 123456.7, 3.0};
  std::vector<std::string> texts;
  // The first pass records the texts under the tested locale and the second compares them with
  // those made under "C". Both must visit values and calls in the same order, as i alone pairs
  // them.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) setlocale(LC_ALL, "C");
    size_t i = 0;
    for (double x : values)
      for (const std::string& text :
           {FormatText(FormatDigits(x, true, 3)), FormatText(FormatDigits(x, false, 4)),
            FormatText(NumberToString(x, -1, 7)), FormatText(NumberToString(x, -1, 20))}) {
        if (pass == 0) texts.push_back(text);
        else EXPECT_EQ(texts[i++], text) << GetParam() << " " << x;
      }
  }
  // The second pass left the "C" locale in force, so the tested one must be set again before its
  // separators are read.
  setlocale(LC_ALL, GetParam());
  string thousands, decimal;
  GetLocaleSeparators(&thousands, &decimal, nullptr, nullptr);
  EXPECT_EQ(FormatText(FormatNumber(1234.5, string("#,##0.00"))),
            "1" + FormatText(thousands) + "234" + FormatText(decimal) + "50");
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleDigits,
                         testing::Values("de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8", "ps_AF.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may not hold a full stop or hyphen, so "de_DE.UTF-8" is
                           // cut down to "deDE".
                           return std::string(info.param, 2) + std::string(info.param + 3, 2);
                         });

// The last argument counts decimals when the flag is true, and significant digits when it is
// false: 1e7 with 3 gives "1.00e+7". A negative value that rounds to zero loses its sign, and a
// negative count acts here like zero decimals.
TEST(FormatDigits, LocaleFreeDigits) {
  EXPECT_EQ(FormatText(FormatDigits(1e7, false, 3)), "1.00e+7");
  EXPECT_EQ(FormatText(FormatDigits(1, false, 3)), "1.00e+");
  EXPECT_EQ(FormatText(FormatDigits(-0.0001, true, 2)), "0.00");
  EXPECT_EQ(FormatText(FormatDigits(-NAN, true, 2)), "NaN");
  EXPECT_EQ(FormatText(FormatDigits(-INFINITY, true, 2)), "-inf");
  EXPECT_EQ(FormatText(FormatDigits(2.5, true, -4)), "2");
}

// A missing section falls back to the first. The third runs to the end of the specifier, later
// semicolons included, and an escaped semicolon does not split: "a\;b;c" has two sections, so -1
// gets "c".
TEST(SelectFormatSection, SectionsBySign) {
  string spec("a;b;c");
  EXPECT_EQ(FormatText(SelectFormatSection(1, spec)), "a");
  EXPECT_EQ(FormatText(SelectFormatSection(-1, spec)), "b");
  EXPECT_EQ(FormatText(SelectFormatSection(0, spec)), "c");
  EXPECT_EQ(FormatText(SelectFormatSection(0, string("a;b"))), "a");
  EXPECT_EQ(FormatText(SelectFormatSection(-1, string("a"))), "a");
  EXPECT_EQ(FormatText(SelectFormatSection(0, string("a;b;c;d"))), "c;d");
  EXPECT_EQ(FormatText(SelectFormatSection(-1, string("a\\;b;c"))), "c");
}

}  // namespace
