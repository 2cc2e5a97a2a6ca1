// Conversion of every row of the Encodings table checked twice: against the C
// library's iconv called directly, and against text encoded by an independent
// codec (Python's, generated into EncodingSamples.inc), on valid text and on
// invalid bytes, which become one "?" each.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "TextTestSupport.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "support/IconvReference.h"

namespace {

struct EncodedSample {
  uint32_t code;
  std::string utf8;
  std::string encoded;
};

#define S(literal) std::string(literal, sizeof(literal) - 1)
#include "EncodingSamples.inc"
#undef S

const EncodedSample* SampleOf(uint32_t code) {
  for (const auto& s : kEncodedSamples)
    if (s.code == code) return &s;
  return nullptr;
}

std::string ToUTF8(const std::string& bytes, uint32_t from) {
  return Bytes(Take(ConvertTextUnix(Text(bytes, from).Storage(), from, kEncodingUTF8)));
}

TEST(EncodingDifferential, EveryRowOfTheEncodingsTable) {
  // Text no table without a C library name can hold unchanged.
  const std::string nonASCII = "caf\xC3\xA9";
  for (int32_t index = 1; index <= kEncodingRowCount; ++index) {
    const EncodingRow& row = *EncodingRowAt(index);
    SCOPED_TRACE(row.property);
    if (!row.iconvName) {
      const string converted = ConvertEncoding(Text(nonASCII, kEncodingUTF8), row.code);
      EXPECT_EQ(Bytes(converted), nonASCII);
      EXPECT_EQ(converted.Encoding(), kEncodingUTF8) << "a failed conversion keeps its own label";
      continue;
    }
    iconv_t cd = iconv_open(row.iconvName, "UTF8");
    ASSERT_NE(cd, iconv_t(-1)) << "the C library knows " << row.iconvName;
    iconv_close(cd);
    const EncodedSample* sample = SampleOf(row.code);
    // CP851 has no independent codec here: a text of its Latin and Greek letters.
    const std::string utf8 = sample ? sample->utf8 : "Hello \xCE\xB1\xCE\xB2 \xC3\xA9";
    const string converted = ConvertEncoding(Text(utf8, kEncodingUTF8), row.code);
    EXPECT_EQ(Bytes(converted), IconvReference(kEncodingUTF8, row.code, utf8));
    if (sample) {
      EXPECT_EQ(Bytes(converted), sample->encoded);
    }
    EXPECT_EQ(ToUTF8(Bytes(converted), row.code), utf8) << "and back";
  }
}

// The codes outside the table that convert (GBK, ISO-2022-JP, EUC-JP, EBCDIC, UTF-32).
TEST(EncodingDifferential, EverySampleOfTheIndependentCodec) {
  for (const auto& s : kEncodedSamples) {
    SCOPED_TRACE(testing::Message() << std::hex << s.code);
    const string converted = ConvertEncoding(Text(s.utf8, kEncodingUTF8), s.code);
    EXPECT_EQ(Bytes(converted), s.encoded);
    EXPECT_EQ(Bytes(converted), IconvReference(kEncodingUTF8, s.code, s.utf8));
    EXPECT_EQ(ToUTF8(s.encoded, s.code), s.utf8);
  }
}

TEST(EncodingDifferential, InvalidBytesBecomeOneQuestionMarkEach) {
  for (const auto& s : kInvalidSamples) {
    SCOPED_TRACE(testing::Message() << std::hex << s.code << " " << Bytes(Text(s.utf8, 0)));
    EXPECT_EQ(ToUTF8(s.utf8, s.code), s.encoded);
  }
}

}  // namespace
