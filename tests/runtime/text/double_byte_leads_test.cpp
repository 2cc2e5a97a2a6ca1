// Lead bytes of the double-byte encodings, checked against iconv: every encoding
// the run time converts whose converter reads some bytes together is known as
// multi-byte, and a byte leads exactly when iconv finds it alone to be an
// incomplete character.
#include <gtest/gtest.h>

#include <errno.h>
#include <iconv.h>

#include <set>

#include "runtime/encodings/DoubleByteLeads.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

bool IconvSaysIncomplete(const char* iconvName, uint8_t byte) {
  iconv_t cd = iconv_open("UTF-8", iconvName);
  EXPECT_NE(cd, iconv_t(-1)) << iconvName;
  char in[1] = {char(byte)};
  char out[8];
  char* inp = in;
  char* outp = out;
  size_t inLeft = 1, outLeft = sizeof out;
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  bool incomplete = r == size_t(-1) && errno == EINVAL;
  iconv_close(cd);
  return incomplete;
}

// Whether the converter reads some of the 256 bytes together: their run does
// not come out as 256 characters.
bool ReadsBytesTogether(uint32_t encoding) {
  char bytes[256];
  for (int b = 0; b < 256; ++b) bytes[b] = char(b);
  const string utf16 = ConvertEncodingUncached(string(bytes, 256, encoding), kEncodingUTF16);
  return utf16.Encoding() == kEncodingUTF16 && utf16.Length() != 512;
}

// Every code the run time converts: those that read bytes together (ASCII
// kept as it is, so not Unicode, EBCDIC or ISO-2022-JP) lead exactly with the
// bytes iconv finds incomplete alone, and the others have no lead byte. Only
// Windows Vietnamese reads bytes together without leading: its decoder joins
// a letter and the mark after it, each byte a character of its own. Johab was
// long missing.
TEST(DoubleByteLeadsTest, EveryConvertedMultiByteEncodingLeadsAsIconvReadsIt) {
  constexpr uint32_t kWindowsVietnamese = 0x0508;
  std::set<uint32_t> multiByte, leading;
  for (uint32_t code = 0; code < 0x1000; ++code) {
    const char* name = IconvNameOfCode(code);
    if (!name) continue;
    if (SevenBitTextIsASCII(code) && ReadsBytesTogether(code)) multiByte.insert(code);
    for (int b = 0; b < 256; ++b) {
      const bool leads = IsDBCSLeadByteIn(code, uint8_t(b));
      if (leads) leading.insert(code);
      EXPECT_EQ(leads, SevenBitTextIsASCII(code) && b >= 0x80 &&
                           IconvSaysIncomplete(name, uint8_t(b)))
          << name << " byte " << b;
    }
  }
  multiByte.erase(kWindowsVietnamese);
  EXPECT_EQ(leading, multiByte);
  EXPECT_EQ(leading, (std::set<uint32_t>{0x0420, 0x0421, 0x0422, 0x0423, 0x0510, 0x0631, 0x0920, 0x0A01}));
}

// A lead byte and what follows make one character only where the converter
// reads them as one: a byte the converter rejects after a lead leaves the
// lead alone. Without a converter (the Mac encodings) any byte completes a
// lead, and a byte that leads nothing completes nothing.
TEST(DoubleByteLeadsTest, ALeadMakesACharacterOnlyWithTheBytesItsConverterTakes) {
  struct Case {
    uint32_t encoding;
    uint8_t lead, second;
    int32_t third;
    bool character;
  } const cases[] = {
      {0x0A01, 0x88, 0x9F, -1, true},   {0x0A01, 0x85, 0x88, -1, false},  // Shift-JIS: a row with no characters
      {0x0A01, 0x83, 0x0A, -1, false},  {0x0A01, 0x41, 0x41, -1, false},
      {0x0631, 0x81, 0x40, -1, true},   {0x0631, 0xA1, 0x81, -1, false},  // GBK
      {0x0422, 0xB0, 0xA1, -1, true},   {0x0422, 0xAD, 0xB0, -1, false},  // DOS Korean
      {0x0423, 0xA4, 0x40, -1, true},   {0x0423, 0xA3, 0xC0, -1, false},  // DOS Chinese traditional
      {0x0510, 0x8B, 0xA1, -1, true},   {0x0510, 0x84, 0x8B, -1, false},  // Johab
      {0x0920, 0xA4, 0xA2, -1, true},   {0x0920, 0xA9, 0xA1, -1, false},  // EUC-JP
      {0x0920, 0x8E, 0xB1, -1, true},   {0x0920, 0xA4, 0x8E, -1, false},
      {0x0920, 0x8F, 0xB0, 0xA1, true}, {0x0920, 0x8F, 0xB0, -1, false},  // three bytes, not two
      {0x0920, 0xA4, 0xA2, 0xA1, false}, {0x0920, 0x8F, 0xB0, 0x41, false},
      {0x0001, 0x83, 0x41, -1, true},   {0x0001, 0x85, 0x0A, -1, true},   // Mac Japanese: no converter
      {0x0001, 0x8F, 0xB0, 0xA1, false}, {0x0500, 0x81, 0x41, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.character, IsDBCSCharacterIn(c.encoding, c.lead, c.second, c.third))
        << std::hex << c.encoding << ": " << int(c.lead) << " " << int(c.second) << " " << c.third;
}

TEST(DoubleByteLeadsTest, SingleByteAndUnicodeEncodingsHaveNoLeadBytes) {
  const uint32_t encodings[] = {0x0000, 0x0500, 0x0201, 0x0600, 0x08000100, 0x0100, 0xFFFF, 0x0820};
  for (uint32_t e : encodings)
    for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByteIn(e, uint8_t(b))) << e << " byte " << b;
}

}  // namespace
