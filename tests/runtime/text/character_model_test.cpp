// The character model: Len, Asc and Chr in both forms, the white-space set, the
// byte case tables, and the UTF-8 primitives at the very end of a run.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "TextTestSupport.h"
#include "runtime/strings/UTF8.h"
#include "runtime/strings/VectorStuff.h"
#include "runtime/text/CharacterModel.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

struct MeasureCase {
  const char* what;
  std::string bytes;
  uint32_t encoding;
  int32_t lenB, len, ascB, asc;
};

const MeasureCase kMeasures[] = {
    {"UTF-8 a, e acute, euro", "a\xC3\xA9\xE2\x82\xAC", kEncodingUTF8, 6, 3, 'a', 'a'},
    {"UTF-8 starting with e acute", "\xC3\xA9x", kEncodingUTF8, 3, 2, 0xC3, 0xE9},
    {"UTF-8 stray continuation decodes four bytes", "\x80\x81\x82\x83", kEncodingUTF8, 4, 0, 0x80, 0x01083},
    {"UTF-16 of 7 bytes", UTF16(u"abc") + "d", kEncodingUTF16, 7, 3, 'a', 'a'},
    {"UTF-16 high surrogate alone", UTF16(u"\xD83D\xDE00"), kEncodingUTF16, 4, 2, 0x3D, 0xD83D},
    {"UTF-32 counted in bytes", std::string("A\0\0\0", 4), kEncodingUTF32, 4, 4, 'A', 'A'},
    {"Latin 1 one byte each", "\xE9t\xE9", 0x0201, 3, 3, 0xE9, 0xE9},
    {"no double-byte stepping for Shift-JIS", "\x82\xA0", 0x0A01, 2, 2, 0x82, 0x82},
};

TEST(CharacterModel, MeasuresInBothForms) {
  for (const auto& c : kMeasures) {
    const string s = Text(c.bytes, c.encoding);
    EXPECT_EQ(StringLen(s.Storage()), c.lenB) << c.what;
    EXPECT_EQ(StringDBCSLen(s.Storage()), c.len) << c.what;
    EXPECT_EQ(StringAsc(s.Storage()), c.ascB) << c.what;
    EXPECT_EQ(StringDBCSAsc(s.Storage()), c.asc) << c.what;
  }
  EXPECT_EQ(StringLen(nullptr), 0);
  EXPECT_EQ(StringDBCSLen(nullptr), 0);
  EXPECT_EQ(StringAsc(nullptr), 0);
  EXPECT_EQ(StringDBCSAsc(nullptr), 0);
}

struct ChrCase {
  int32_t value;
  std::string bytes;
  uint32_t encoding;
};

TEST(CharacterModel, ChrInBothForms) {
  const ChrCase bytes[] = {{65, "A", kEncodingASCII}, {233, "\xE9", kEncodingUnknown}, {-1, "\xFF", kEncodingUnknown}};
  for (const auto& c : bytes) {
    const string s = Take(StringChr(c.value));
    EXPECT_EQ(Bytes(s), c.bytes) << c.value;
    EXPECT_EQ(s.Encoding(), c.encoding) << c.value;
  }
  const ChrCase characters[] = {{65, "A", kEncodingASCII},
                                {-1, "\xFF", kEncodingUnknown},
                                {0x263A, "\x26\x3A", kEncodingUnknown},
                                {0x12345, "\x23\x45", kEncodingUnknown}};
  for (const auto& c : characters) {
    const string s = Take(StringDBCSChr(c.value));
    EXPECT_EQ(Bytes(s), c.bytes) << c.value;
    EXPECT_EQ(s.Encoding(), c.encoding) << c.value;
  }
}

TEST(CharacterModel, WhiteSpaceSet) {
  const uint32_t in[] = {0x09, 0x0A, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x180E, 0x2000,
                         0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  const uint32_t out[] = {0x08, 0x0E, 0x1F, 'a', 0x84, 0x86, 0x200B, 0x2027, 0x202A, 0xFEFF, 0x3001};
  for (uint32_t c : in) EXPECT_TRUE(IsUnicodeWhiteSpace(c)) << std::hex << c;
  for (uint32_t c : out) EXPECT_FALSE(IsUnicodeWhiteSpace(c)) << std::hex << c;
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(IsASCIIWhiteSpace(uint8_t(b)), b == 0x20 || (b >= 0x09 && b <= 0x0D)) << b;
}

// ASCII letters pair in ASCII whatever the locale; bytes from 0x80 up follow the
// locale, and never pair with an ASCII byte.
TEST(CharacterModel, ByteCaseTablesPairASCIILettersInASCII) {
  const ByteCaseTables& t = GetByteCaseTables();
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(t.upper[b], b >= 'a' && b <= 'z' ? b - 0x20 : b) << b;
    EXPECT_EQ(t.lower[b], b >= 'A' && b <= 'Z' ? b + 0x20 : b) << b;
  }
  for (int b = 0x80; b < 256; ++b) {
    EXPECT_GE(t.upper[b], 0x80) << b;
    EXPECT_GE(t.lower[b], 0x80) << b;
  }
  EXPECT_EQ(&t, &GetByteCaseTables());
}

TEST(CharacterModel, ContainsOnlyLowBytes) {
  EXPECT_TRUE(VectorStuff()->ContainsOnlyLowBytes("abc\x7F", 4));
  EXPECT_FALSE(VectorStuff()->ContainsOnlyLowBytes("abc\x80", 4));
  EXPECT_TRUE(VectorStuff()->ContainsOnlyLowBytes("", 0));
  EXPECT_EQ(VectorStuff(), VectorStuff());
}

TEST(UTF8Primitives, StepWithinTheRun) {
  const std::string run = "a\xC3\xA9\xE2\x82\xAC";
  const char* start = run.data();
  const char* end = start + run.size();
  EXPECT_EQ(AdvanceUTF8(start, end, 2) - start, 3);
  EXPECT_EQ(AdvanceUTF8(start, end, 99), end);
  EXPECT_EQ(BackupUTF8(end, start, 1) - start, 3);
  EXPECT_EQ(BackupUTF8(end, start, 99), start);
  char out[5];
  EXPECT_EQ(UTF8Encode(0x200000, out), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(UTF8Encode(0x1FFFFF, out), 4);
  EXPECT_EQ(UTF8Encode(0xD800, out), 3);  // surrogates are encoded like any other
}

// Shortest forms of U+0000 to U+10FFFF without surrogates, nothing cut short.
TEST(UTF8Primitives, WellFormedText) {
  const struct {
    std::string bytes;
    bool wellFormed;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"\xC3\xA9t\xC3\xA9", true},
      {"\xEF\xBF\xBF", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"c\xE9sar", false},          // Latin 1
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},
      {"\x80", false},              // a stray continuation byte
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},
      {"\xF0\x80\x80\xAF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
      {"\xC3\x28", false},          // no continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(IsWellFormedUTF8(c.bytes.data(), c.bytes.size()), c.wellFormed) << c.bytes;
}

// Runs cut short at the end of an exactly sized heap block: under ASan a read
// past the end is a failure. A missing continuation byte counts as zero bits.
TEST(UTF8Primitives, DecodingStopsAtTheEndOfTheRun) {
  struct Case {
    std::string bytes;
    uint32_t codePoint;
  };
  const Case cases[] = {
      {"\xC3", 0xC0},           {"\xE2\x82", 0x2080},  {"\xF0\x9F\x98", 0x1F600 & ~0x3Fu},
      {"\xF8", 0},              {"\x80", 0},           {"\xFF\xBF", 0x07u << 18 | 0x3Fu << 12},
      {"\xE2\x82\xAC", 0x20AC}, {"A", 'A'},
  };
  for (const auto& c : cases) {
    std::unique_ptr<char[]> block(new char[c.bytes.size()]);
    memcpy(block.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(UTF8DecodeWithin(block.get(), block.get() + c.bytes.size()), c.codePoint) << c.bytes;
  }
}

// A record that ends inside a sequence: its characters are counted by lead
// bytes and the cut sequence decodes with its missing bits as zeros.
TEST(UTF8Primitives, RecordsEndingInCutSequences) {
  struct Case {
    std::string bytes;
    int32_t len;
    std::string upper;
  };
  const Case cases[] = {
      {"\xC3", 1, "\xC3\x80"},
      {"ab\xE2\x82", 3, "AB\xE2\x82\x80"},
      {"\xF0\x9F\x98", 1, "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const string s = Text(c.bytes, kEncodingUTF8);
    EXPECT_EQ(StringDBCSLen(s.Storage()), c.len) << c.bytes;
    EXPECT_EQ(Bytes(Take(StringUCase(s.Storage()))), c.upper) << c.bytes;
  }
}

}  // namespace
