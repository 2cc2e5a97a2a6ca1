// Lead bytes of the double-byte encodings, by encoding code, as their converters read them.
#include "runtime/encodings/DoubleByteLeads.h"

#include <atomic>
#include <mutex>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"

namespace {

// Every code that has a converter and is not Unicode lies below this.
constexpr uint32_t kSlots = 0x1000;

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
std::atomic<const LeadSet*> gSlots[kSlots];
std::mutex gBuilding;

// A byte leads when the converter reads it alone as an incomplete character.
// Only text whose 7-bit bytes are ASCII and whose bytes from 0x80 up open its
// longer characters is double-byte: UTF-8 is stepped by its own rule, and the
// escape of ISO-2022-JP shifts rather than leads.
const LeadSet* Build(uint32_t encoding) {
  if (encoding == kEncodingUTF8 || !SevenBitTextIsASCII(encoding)) return &kNoLeads;
  bool opens[256];
  if (!FindBytesOpeningLongerCharacters(encoding, opens)) {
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
  for (int b = 0x80; b < 256; ++b) any |= opens[b];
  if (!any) return &kNoLeads;
  auto* set = new LeadSet{};
  for (int b = 0x80; b < 256; ++b) set->lead[b] = opens[b];
  return set;
}

const LeadSet& LeadsOf(uint32_t encoding) {
  if (encoding >= kSlots) return kNoLeads;
  const LeadSet* set = gSlots[encoding].load(std::memory_order_acquire);
  if (!set) {
    std::lock_guard<std::mutex> lock(gBuilding);
    set = gSlots[encoding].load(std::memory_order_relaxed);
    if (!set) {
      set = Build(encoding);
      gSlots[encoding].store(set, std::memory_order_release);
    }
  }
  return *set;
}

}  // namespace

bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte) {
  if (encoding == kEncodingUnknown) return false;
  return LeadsOf(encoding).lead[byte];
}

bool IsDBCSLeadByte(uint8_t byte) { return IsDBCSLeadByteIn(GetSystemEncoding(), byte); }
