// Digit strings and digit readers, and the URL component codec against a
// reference percent-codec on random byte runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "TextTestSupport.h"
#include "runtime/text/DigitStrings.h"
#include "runtime/text/URLComponent.h"

namespace {

TEST(DigitStrings, ThirtyTwoBitValues) {
  struct Case {
    int32_t value;
    const char *bin, *hex, *oct;
  };
  // Negative values are written as their unsigned 32 bits, without leading zeros. In octal, 32
  // bits are ten groups of three with two bits left over, so -1 begins with a 3.
  const Case cases[] = {
      {0, "0", "0", "0"},
      {-1, "11111111111111111111111111111111", "FFFFFFFF", "37777777777"},
      {255, "11111111", "FF", "377"},
      {0x7FFFFFFF, "1111111111111111111111111111111", "7FFFFFFF", "17777777777"},
  };
  for (const auto& c : cases) {
    // The digits are plain ASCII, and the strings are labelled that way.
    for (const string& s : {BinToString(c.value), HexToString(c.value), OctToString(c.value)})
      EXPECT_EQ(s.Encoding(), kEncodingASCII);
    EXPECT_EQ(Bytes(BinToString(c.value)), c.bin);
    EXPECT_EQ(Bytes(HexToString(c.value)), c.hex);
    EXPECT_EQ(Bytes(OctToString(c.value)), c.oct);
  }
}

TEST(DigitStrings, ValuesOfEachWidth) {
  // The pointer forms read the width that the type code names, so each constant's type must match
  // its code. Read as 16 bits, -2 is FFFE.
  const int8_t minusOne8 = -1;
  const int16_t minusTwo16 = -2;
  const uint64_t top = uint64_t(1) << 63;
  const int64_t minusOne64 = -1;
  EXPECT_EQ(Bytes(BinToString(&minusOne8, kInterpretInt8)), "11111111");
  EXPECT_EQ(Bytes(HexToString(&minusTwo16, kInterpretInt16)), "FFFE");
  EXPECT_EQ(Bytes(BinToString(&top, kInterpretUInt64)), "1" + std::string(63, '0'));
  EXPECT_EQ(Bytes(HexToString(&minusOne64, kInterpretInt64)), "FFFFFFFFFFFFFFFF");
  // 64 bits are 21 groups of three and one bit more, hence a 1 in front of the sevens.
  EXPECT_EQ(Bytes(OctToString(&minusOne64, kInterpretInt64)), "1777777777777777777777");
  // Codes that name no integer width give an empty string.
  EXPECT_TRUE(HexToString(&top, 8).IsEmpty());
  EXPECT_TRUE(HexToString(&top, -1).IsEmpty());
}

TEST(DigitStrings, Readers) {
  struct Case {
    // The three readers share one signature, so one table can drive them all.
    int32_t (*read)(const char*, long, bool*);
    const char* digits;
    int32_t value;
    bool error;
  };
  // A reader stops at the first character that is no digit of its base, reports the error and
  // keeps the value so far: "778" in octal is 7 * 8 + 7 = 63. Too many digits are no error; nine
  // hex digits keep their low 32 bits. An empty text is 0 without an error.
  const Case cases[] = {
      {HexVal, "1F", 31, false},     {HexVal, "1G", 1, true},     {HexVal, "FFFFFFFF", -1, false},
      {HexVal, "1ffffffff", -1, false}, {HexVal, "", 0, false},  {OctVal, "778", 63, true},
      {OctVal, "17", 15, false},     {BinVal, "102", 2, true},    {BinVal, "1010", 10, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected flag, so a reader that did not write it would fail
    // the check.
    bool error = !c.error;
    EXPECT_EQ(c.read(c.digits, long(strlen(c.digits)), &error), c.value) << c.digits;
    EXPECT_EQ(error, c.error) << c.digits;
    // A caller that does not want the flag may pass null and gets the same value.
    EXPECT_EQ(c.read(c.digits, long(strlen(c.digits)), nullptr), c.value) << c.digits;
  }
}

// A straightforward percent-codec to compare with: RFC 3986 unreserved bytes
// but "~" pass, everything else is escaped; decoding turns complete escapes back
// and leaves incomplete ones as text.
std::string ReferenceEncode(const std::string& in) {
  static const char* const kSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
  std::string out;
  // Room for "%", two digits and the closing NUL.
  char escape[4];
  // The loop variable is unsigned so that a byte such as 0xC3 prints as C3 and is not
  // sign-extended to more digits.
  for (unsigned char c : in) {
    // The test for zero is needed because strchr also finds the terminator, which would let a NUL
    // byte pass unescaped.
    if (c && strchr(kSafe, c)) {
      out += char(c);
    } else {
      snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

std::string ReferenceDecode(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    // Both digits must lie inside the text. The casts matter because isxdigit is undefined for
    // negative char values.
    if (in[i] == '%' && i + 2 < in.size() && isxdigit(uint8_t(in[i + 1])) && isxdigit(uint8_t(in[i + 2]))) {
      out += char(strtol(in.substr(i + 1, 2).c_str(), nullptr, 16));
      // Two steps here and one from the loop pass the whole escape. A "%" that starts no escape is
      // copied alone and the next byte is looked at afresh, so "%%41" becomes "%A".
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

TEST(URLComponent, Examples) {
  EXPECT_EQ(Bytes(EncodeURLComponent(Text("a b/\xC3\xA9", kEncodingUTF8))), "a%20b%2F%C3%A9");
  EXPECT_EQ(Bytes(EncodeURLComponent(Text("A-Z_0.9", kEncodingUTF8))), "A-Z_0.9");
  EXPECT_EQ(Bytes(EncodeURLComponent(Text("~", kEncodingUTF8))), "%7E");
  EXPECT_EQ(EncodeURLComponent(Text("x", kEncodingUTF8)).Encoding(), kEncodingASCII);
  // The second argument sets the label of the result. Lower-case hex digits are read as well.
  const string decoded = DecodeURLComponent(Text("a%20b%2f", kEncodingASCII), kEncodingUTF8);
  EXPECT_EQ(Bytes(decoded), "a b/");
  EXPECT_EQ(decoded.Encoding(), kEncodingUTF8);
  EXPECT_TRUE(EncodeURLComponent(string()).IsEmpty());
  EXPECT_TRUE(DecodeURLComponent(string(), kEncodingUTF8).IsEmpty());
}

// Escapes cut short by the end of the text stay as they are, and nothing past
// the text is read (the records are checked under ASan in the native build).
TEST(URLComponent, IncompleteEscapes) {
  const std::pair<const char*, const char*> cases[] = {
      {"%", "%"}, {"a%", "a%"}, {"a%4", "a%4"}, {"%4z", "%4z"}, {"%zz%41", "%zzA"}, {"%%41", "%A"}, {"%41%", "A%"},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(DecodeURLComponent(Text(c.first, kEncodingASCII), kEncodingUTF8)), c.second);
}

TEST(URLComponent, AgreesWithTheReferenceCodec) {
  std::mt19937 random(20261212);
  // Three percent signs make escapes, whole and broken, more likely. The size less one in the draw
  // below keeps out the literal's closing NUL.
  const char alphabet[] = "%%%0123456789abcdefABCDEFxyz-_.~ /\x80\xC3\xA9\xFF";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 12, '\0');
    // Odd rounds draw from the alphabet, even rounds from all byte values including NUL. Many runs
    // are not valid UTF-8, so the codec has to work byte by byte.
    for (char& c : bytes) c = round % 2 ? alphabet[random() % (sizeof alphabet - 1)] : char(random());
    const string s = Text(bytes, kEncodingUTF8);
    const std::string encoded = Bytes(EncodeURLComponent(s));
    ASSERT_EQ(encoded, ReferenceEncode(bytes));
    // Encoding escapes each "%" too, so decoding must return exactly the bytes that went in.
    ASSERT_EQ(Bytes(DecodeURLComponent(Text(encoded, kEncodingASCII), kEncodingUTF8)), bytes);
    // Decodes the raw bytes rather than the encoded ones, which is what exercises malformed
    // escapes.
    ASSERT_EQ(Bytes(DecodeURLComponent(s, kEncodingUTF8)), ReferenceDecode(bytes)) << bytes;
  }
}

}  // namespace
