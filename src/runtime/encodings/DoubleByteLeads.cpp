// Lead bytes of the double-byte encodings, by encoding code, as their converters read them.
#include "runtime/encodings/DoubleByteLeads.h"

#include <array>
#include <unordered_map>

#include "runtime/encodings/TablePerEncoding.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

struct LeadSet {
  bool lead[256];
};

// The Mac encodings have no converter here, so nothing can tell their lead
// bytes; their texts keep the encodings' usual ranges so that a cut never
// falls inside one of their characters.
struct LeadRanges {
  uint32_t encoding;
  uint8_t first[2];  // up to two ranges of lead bytes; an unused range is {0, 0}
  uint8_t last[2];
};
const LeadRanges kUnconvertedRanges[] = {
    {0x0001, {0x81, 0xE0}, {0x9F, 0xFC}},  // Mac Japanese
    {0x0002, {0xA1, 0}, {0xF9, 0}},        // Mac Chinese traditional
    {0x0003, {0xA1, 0}, {0xFE, 0}},        // Mac Korean
    {0x0019, {0xA1, 0}, {0xF7, 0}},        // Mac Chinese simplified
};

const LeadSet kNoLeads{};

// A byte leads when the converter reads it alone as an incomplete character.
// Only text whose 7-bit bytes are ASCII and whose bytes from 0x80 up open its
// longer characters is double-byte: UTF-8 is stepped by its own rule, and the
// escape of ISO-2022-JP shifts rather than leads.
const LeadSet* Build(uint32_t encoding) {
  if (encoding == kEncodingUTF8 || !SevenBitTextIsASCII(encoding)) return &kNoLeads;
  ByteReading alone[256];
  if (!ReadBytesAfter(encoding, nullptr, 0, alone)) {
    for (const LeadRanges& r : kUnconvertedRanges) {
      if (r.encoding != encoding) continue;
      auto* set = new LeadSet{};
      for (int i = 0; i < 2; ++i)
        for (int b = r.first[i]; r.first[i] != 0 && b <= r.last[i]; ++b) set->lead[b] = true;
      return set;
    }
    return &kNoLeads;
  }
  bool any = false;
  for (int b = 0x80; b < 256; ++b) any |= alone[b] == kIncomplete;
  if (!any) return &kNoLeads;
  auto* set = new LeadSet{};
  for (int b = 0x80; b < 256; ++b) set->lead[b] = alone[b] == kIncomplete;
  return set;
}

TablePerEncoding<LeadSet> gLeads(Build, &kNoLeads);

const LeadSet& LeadsOf(uint32_t encoding) {
  return encoding >= gLeads.kSlots ? kNoLeads : gLeads.Of(encoding);
}

// Which bytes complete a character after a lead byte, and after a lead and a
// second byte that together are still incomplete (EUC-JP's 0x8F and a byte
// from 0xA1 up): bit b of each row. Built apart from the lead bytes, and only
// for text that is cut between characters.
struct Completions {
  bool converted = false;
  uint32_t pairs[256][8];
  uint32_t incomplete[256][8];  // the pairs that start a longer character
  // Bits by third byte, by lead * 256 + second, for the incomplete pairs only.
  std::unordered_map<uint32_t, std::array<uint32_t, 8>> triples;
};

bool Bit(const uint32_t* row, int b) { return (row[b >> 5] >> (b & 31)) & 1u; }
void SetBit(uint32_t* row, int b) { row[b >> 5] |= 1u << (b & 31); }

const Completions* BuildCompletions(uint32_t encoding) {
  auto* set = new Completions{};
  const LeadSet& leads = LeadsOf(encoding);
  ByteReading reads[256];
  for (int lead = 0x80; lead < 256; ++lead) {
    if (!leads.lead[lead]) continue;
    const uint8_t prefix[2] = {uint8_t(lead), 0};
    if (!ReadBytesAfter(encoding, prefix, 1, reads)) return set;  // no converter: set->converted stays false
    set->converted = true;
    for (int second = 0; second < 256; ++second) {
      if (reads[second] == kWholeCharacters) SetBit(set->pairs[lead], second);
      if (reads[second] != kIncomplete) continue;
      SetBit(set->incomplete[lead], second);
      const uint8_t longer[2] = {uint8_t(lead), uint8_t(second)};
      ByteReading thirds[256];
      ReadBytesAfter(encoding, longer, 2, thirds);
      std::array<uint32_t, 8>& row = set->triples[uint32_t(lead * 256 + second)];
      row.fill(0);
      for (int third = 0; third < 256; ++third)
        if (thirds[third] == kWholeCharacters) SetBit(row.data(), third);
    }
  }
  return set;
}

TablePerEncoding<Completions> gCompletions(BuildCompletions, nullptr);

}  // namespace

bool IsDBCSCharacterIn(uint32_t encoding, uint8_t lead, uint8_t second, int32_t third) {
  if (encoding == kEncodingUnknown || encoding >= gLeads.kSlots || !LeadsOf(encoding).lead[lead]) return false;
  const Completions& set = gCompletions.Of(encoding);
  if (!set.converted) return third < 0;
  if (third < 0) return Bit(set.pairs[lead], second);
  if (third > 255 || !Bit(set.incomplete[lead], second)) return false;
  const auto row = set.triples.find(uint32_t(lead * 256 + second));
  return row != set.triples.end() && Bit(row->second.data(), third);
}

bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte) {
  if (encoding == kEncodingUnknown) return false;
  return LeadsOf(encoding).lead[byte];
}

bool HasDBCSLeadBytes(uint32_t encoding) {
  return encoding != kEncodingUnknown && &LeadsOf(encoding) != &kNoLeads;
}

bool IsDBCSLeadByte(uint8_t byte) { return IsDBCSLeadByteIn(GetSystemEncoding(), byte); }
