// Lead bytes of the double-byte encodings, by encoding code.
#include "runtime/encodings/DoubleByteLeads.h"

#include "runtime/strings/TextEncodingUtil.h"

namespace {

struct LeadRanges {
  uint32_t encoding;
  uint8_t first[3];  // up to three ranges of lead bytes; an unused range is {0, 0}
  uint8_t last[3];
};

// The ranges agree with the converters the runtime uses (iconv): a lead byte is
// one that those converters read as the start of a longer character. Where no
// converter exists (the Mac encodings) the ranges are the encodings' usual ones.
const LeadRanges kLeadRanges[] = {
    {0x0001, {0x81, 0xE0, 0}, {0x9F, 0xFC, 0}},        // Mac Japanese
    {0x0420, {0x81, 0xE0, 0}, {0x9F, 0xFC, 0}},        // DOS Japanese (CP932)
    {0x0A01, {0x81, 0xE0, 0}, {0x9F, 0xFC, 0}},        // Shift-JIS (CP932)
    {0x0002, {0xA1, 0, 0}, {0xF9, 0, 0}},              // Mac Chinese traditional
    {0x0003, {0xA1, 0, 0}, {0xFE, 0, 0}},              // Mac Korean
    {0x0019, {0xA1, 0, 0}, {0xF7, 0, 0}},              // Mac Chinese simplified
    {0x0421, {0x81, 0, 0}, {0xFE, 0, 0}},              // DOS Chinese simplified (GBK)
    {0x0631, {0x81, 0, 0}, {0xFE, 0, 0}},              // GBK
    {0x0422, {0x81, 0xCA, 0}, {0xC8, 0xFD, 0}},        // DOS Korean (CP949)
    {0x0423, {0xA1, 0, 0}, {0xF9, 0, 0}},              // DOS Chinese traditional (CP950)
    {0x0920, {0x8E, 0xA0, 0}, {0x8F, 0xFE, 0}},        // EUC-JP
};

}  // namespace

bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte) {
  for (const LeadRanges& r : kLeadRanges) {
    if (r.encoding != encoding) continue;
    for (int i = 0; i < 3; ++i)
      if (r.first[i] != 0 && byte >= r.first[i] && byte <= r.last[i]) return true;
    return false;
  }
  return false;
}

bool IsDBCSLeadByte(uint8_t byte) { return IsDBCSLeadByteIn(GetSystemEncoding(), byte); }
