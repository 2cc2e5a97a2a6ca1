// The runtime's C-string, memory and number-to-text routines, checked against the
// C library where they promise its behaviour and against the stated differences.
#include <gtest/gtest.h>

#include <strings.h>

#include <climits>
#include <cstring>

#include "runtime/strings/UStr.h"

namespace {

// Exercises comparison, parsing, memory and formatting routines on fixed inputs. Comparisons come
// in two forms, one ended by a zero byte and one given lengths, and the tests pin down where they
// disagree: the first orders case-blind text as strcasecmp does, the second by upper case. Two
// helpers serve the tests: one reduces a comparison to its sign, because the C library promises no
// more than that, and the other copies a runtime string by its length, so that zero bytes survive.
int Sign(int v) { return (v > 0) - (v < 0); }

std::string Bytes(const string& s) { return std::string(s.CString(), size_t(s.Length())); }

TEST(UStr, ComparisonsOfCStringsAgreeWithTheCLibrary) {
  const char* const texts[] = {"", "a", "A", "b", "B", "ab", "AB", "abc", "ABC", "aB", "_", "[", "`",
                               "\xC3", "\xC3\xA9", "a\xC3", "zz", "Zz", "a b", "a\x7F", "a\x80"};
  for (const char* a : texts) {
    for (const char* b : texts) {
      SCOPED_TRACE(std::string("'") + a + "' vs '" + b + "'");
      EXPECT_EQ(Sign(ustrcmp(a, b)), Sign(strcmp(a, b)));
      EXPECT_EQ(Sign(ustrcmpi(a, b)), Sign(strcasecmp(a, b)));
      long la = long(strlen(a)), lb = long(strlen(b));
      if (la == lb) {
        EXPECT_EQ(Sign(ustrcmp(a, la, b, lb)), Sign(strncmp(a, b, size_t(la))));
        // Equal as strncasecmp finds them; the order is that of the upper case (below).
        EXPECT_EQ(ustrcmpi(a, la, b, lb) == 0, strncasecmp(a, b, size_t(la)) == 0);
      } else {
        // Runs of different lengths: unsigned bytes, a shorter equal prefix first.
        EXPECT_EQ(Sign(ustrcmp(a, la, b, lb)), Sign(strcmp(a, b)));
      }
    }
  }
}

TEST(UStr, RunsOfEqualAndDifferentLengths) {
  struct Case {
    const char* a;
    const char* b;
    int cmp, cmpi;
  } cases[] = {
      {"ab", "ABC", 1, -1},
      {"b", "ab", 1, 1},
      {"\xC3", "ab", 1, 1},
      {"a", "\xC3\xA9", -1, -1},
      {"abc", "ABCD", 1, -1},
      {"ABC", "ab", -1, 1},
      {"", "a", -1, -1},
      // Case-blind runs compare in upper case whatever their lengths: "_" sorts
      // after the letters, so "a_" < "ab" < "abc" < "a_" cannot happen.
      {"_", "ab", -1, 1},
      {"a_", "ab", -1, 1},
      {"abc", "a_", 1, -1},
      {"[", "z", -1, 1},
  };
  for (const Case& c : cases) {
    long la = long(strlen(c.a)), lb = long(strlen(c.b));
    // Results must be exactly -1 or 1 here, not just of the right sign, and swapping the arguments
    // must negate them. For "ab" and "ABC", 'a' (0x61) is above 'A' (0x41), giving 1, while in
    // upper case AB is a shorter equal prefix, giving -1.
    EXPECT_EQ(ustrcmp(c.a, la, c.b, lb), c.cmp) << c.a << " vs " << c.b;
    EXPECT_EQ(ustrcmp(c.b, lb, c.a, la), -c.cmp) << c.b << " vs " << c.a;
    EXPECT_EQ(ustrcmpi(c.a, la, c.b, lb), c.cmpi) << c.a << " vs " << c.b;
    EXPECT_EQ(ustrcmpi(c.b, lb, c.a, la), -c.cmpi) << c.b << " vs " << c.a;
  }
}

TEST(UStr, EqualLengthRunsAreComparedPastZeroBytes) {
  EXPECT_LT(ustrcmp("a\0b", 3, "a\0c", 3), 0);
  // By plain bytes 'C' (0x43) is below 'b' (0x62), so the positive result shows that case is
  // ignored after the zero byte too.
  EXPECT_GT(ustrcmpi("a\0C", 3, "a\0b", 3), 0);
  EXPECT_EQ(ustrcmpi("a\0B", 3, "A\0b", 3), 0);
  EXPECT_EQ(ustrcmp("a\0b", 3, "a\0b", 3), 0);
}

TEST(UStr, NilSortsFirstInCaseBlindComparison) {
  EXPECT_EQ(ustrcmpi(nullptr, nullptr), 0);
  EXPECT_EQ(ustrcmpi(nullptr, ""), -1);
  EXPECT_EQ(ustrcmpi("", nullptr), 1);
  EXPECT_EQ(ustrcmpi(nullptr, "a"), -1);
  EXPECT_EQ(ustrcmpi(nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(ustrcmpi(nullptr, 0, "", 0), -1);
  EXPECT_EQ(ustrcmpi("", 0, nullptr, 0), 1);
  // Unlike the case-blind form, ustrcmp with zero lengths does not tell null from empty.
  EXPECT_EQ(ustrcmp(nullptr, 0, "", 0), 0);
}

TEST(UStr, Uatol) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {" -42x", -42}, {"+", 0}, {"-", 0}, {"", 0}, {"abc", 0}, {"   +17", 17}, {"12 3", 12},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MIN}, {"-2147483648", INT32_MIN}, {"4294967297", 1},
      {"007", 7}, {"--5", 0},
  };
  // Parsing skips leading spaces, takes one sign and stops at the first byte that is no digit, so
  // "--5" gives 0. Values wrap to 32 bits: 4294967297 is 2^32 + 1 and gives 1.
  for (const Case& c : cases) EXPECT_EQ(uatol(c.text), c.value) << "'" << c.text << "'";
  EXPECT_DOUBLE_EQ(uatod(" 1.5e2x"), 150.0);
}

TEST(UStr, Memory) {
  // umemcmp searches rather than compares: it takes buffer, pattern, pattern length and buffer
  // length, and returns the offset of the first match or -1.
  EXPECT_EQ(umemcmp("aab", "ab", 2, 3), 1);
  EXPECT_EQ(umemcmp("xyzab", "ab", 2, 5), 3);
  EXPECT_EQ(umemcmp("aab", "ba", 2, 3), -1);
  EXPECT_EQ(umemcmp("ab", "abc", 3, 2), -1);
  EXPECT_EQ(umemcmp("a\0b\0c", "b\0c", 3, 5), 2) << "zero bytes are ordinary bytes";
  EXPECT_EQ(umemcmp("abcab", "ab", 2, 3), 0);
  EXPECT_EQ(umemcmp("xxab", "ab", 2, 3), -1) << "the buffer length bounds the search";

  char buf[] = "0123456789";
  // Source and destination overlap; a plain forward byte copy would spread the first '0' over the
  // next four places.
  umemcpy(buf + 1, buf, 4);
  EXPECT_STREQ(buf, "0012356789");
  umemcpy(buf, buf + 5, 5);
  EXPECT_STREQ(buf, "5678956789");
  umemset(buf, 'x', 3);
  umemzero(buf + 3, 2);
  // The literal is split because "\056" would be read as one octal escape; the explicit length
  // keeps the two zero bytes.
  EXPECT_EQ(std::string(buf, 10), std::string("xxx\0\0" "56789", 10));

  char copy[8];
  EXPECT_EQ(ustrcpy(copy, "abc"), copy);
  EXPECT_EQ(ustrlen(copy), 3u);
}

TEST(UStr, NumbersToText) {
  struct Case {
    string text;
    const char* expected;
  } cases[] = {
      {ultoa(0), "0"},
      {ultoa(INT32_MIN), "-2147483648"},
      {ultoa(123), "123"},
      {ulltoa(INT64_MIN), "-9223372036854775808"},
      {ulltoa(INT64_MAX), "9223372036854775807"},
      {ulltoa(-1), "-1"},
      {uulltoa(UINT64_MAX), "18446744073709551615"},
      {ultohexa(255), "000000FF"},
      {ultohexa(0xDEADBEEF), "DEADBEEF"},
      {ultohexa(0), "00000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.text), c.expected);
    EXPECT_EQ(c.text.Encoding(), kEncodingASCII) << c.expected;
  }
}

TEST(UStr, BinaryCodes) {
  string code = FourCharCodeToString(0x54455854);  // 'TEXT'
  EXPECT_EQ(Bytes(code), "TEXT");
  EXPECT_EQ(code.Encoding(), kEncodingMacRoman);

  string shortBits = WriteShortAsBits(0x1234);
  // The short is stored low byte first, whereas the long below is stored high byte first.
  EXPECT_EQ(Bytes(shortBits), "\x34\x12");
  EXPECT_EQ(ReadShortAsBits(shortBits.CString()), 0x1234);
  // A low byte of 0xFF must not be sign-extended on reading, or it would fill the high byte too.
  EXPECT_EQ(ReadShortAsBits(WriteShortAsBits(0x00FF).CString()), 0x00FF);
  EXPECT_EQ(WriteShortAsBits(0x0100).Length(), 2) << "a zero byte is part of the text";

  string longBits = WriteLongAsBits(0x12345678);
  EXPECT_EQ(Bytes(longBits), "\x12\x34\x56\x78");
  EXPECT_EQ(ReadLongAsBits(longBits.CString()), 0x12345678u);
  EXPECT_EQ(ReadLongAsBits(WriteLongAsBits(0xFF000001).CString()), 0xFF000001u);
  EXPECT_EQ(shortBits.Encoding(), kEncodingASCII);
  EXPECT_EQ(longBits.Encoding(), kEncodingASCII);
}

}  // namespace
