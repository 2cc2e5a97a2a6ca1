// Lead bytes of the double-byte encodings, checked against iconv: a byte leads
// exactly when iconv finds it alone to be an incomplete character.
#include <gtest/gtest.h>

#include <errno.h>
#include <iconv.h>

#include "runtime/encodings/DoubleByteLeads.h"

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

TEST(DoubleByteLeadsTest, LeadBytesAgreeWithIconv) {
  struct Case {
    uint32_t encoding;
    const char* iconvName;
  };
  const Case cases[] = {{0x0A01, "CP932"}, {0x0420, "CP932"}, {0x0421, "CP936"}, {0x0631, "CP936"},
                        {0x0422, "CP949"}, {0x0423, "CP950"}, {0x0920, "EUC-JP"}};
  for (const Case& c : cases) {
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(IsDBCSLeadByteIn(c.encoding, uint8_t(b)), IconvSaysIncomplete(c.iconvName, uint8_t(b)))
          << c.iconvName << " byte " << b;
  }
}

TEST(DoubleByteLeadsTest, SingleByteAndUnicodeEncodingsHaveNoLeadBytes) {
  const uint32_t encodings[] = {0x0000, 0x0500, 0x0201, 0x0600, 0x08000100, 0x0100, 0xFFFF};
  for (uint32_t e : encodings)
    for (int b = 0; b < 256; ++b) EXPECT_FALSE(IsDBCSLeadByteIn(e, uint8_t(b))) << e << " byte " << b;
}

}  // namespace
