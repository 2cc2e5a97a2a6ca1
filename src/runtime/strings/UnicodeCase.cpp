// Unicode case mapping by the table of case pairs (code, folding).
//
// Lower-casing maps a code to its folding. Upper-casing maps a folding back to a
// code; several codes can share a folding (s and U+017F, sigma and final sigma,
// iota and U+0345 ...), and the pair with the lowest code wins, which is why
// U+03BC maps to U+00B5 MICRO SIGN rather than to U+039C.
#include "runtime/strings/UnicodeCase.h"

#include <cstddef>

#include "runtime/support/IntMap.h"

namespace {

struct CasePair {
  uint16_t code;
  uint16_t folding;
};

// Ordered by code; each code appears once.
const CasePair kCasePairs[] = {
#include "runtime/strings/UnicodeCasePairs.inc"
};
constexpr size_t kPairCount = sizeof kCasePairs / sizeof kCasePairs[0];
static_assert(kPairCount == 724, "the case table has 724 pairs");

// Both maps from a code point to a pair index. The pairs go in from the last to
// the first and a later insertion replaces an earlier one, so a folding shared by
// several pairs ends up with the lowest index, that is the lowest code.
struct CaseMaps {
  IntMap<unsigned short> byCode;
  IntMap<unsigned short> byFolding;

  CaseMaps() {
    for (size_t i = kPairCount; i-- > 0;) {
      byCode.AddEntry(kCasePairs[i].code, static_cast<unsigned short>(i));
      byFolding.AddEntry(kCasePairs[i].folding, static_cast<unsigned short>(i));
    }
  }
};

// Built on the first mapping request, destroyed at exit.
const CaseMaps& Maps() {
  static const CaseMaps maps;
  return maps;
}

// The table holds 16-bit code points only. A supplementary code point is never
// looked up: matching it by its low 16 bits would turn, say, U+10041 into 'a'.
bool OutsideTable(uint32_t codePoint) { return codePoint > 0xFFFF; }

}  // namespace

uint32_t UnicodeCharToUpper(uint32_t codePoint) {
  unsigned short pair;
  if (OutsideTable(codePoint) || !Maps().byFolding.GetEntry(IntMapKey(codePoint), pair)) return codePoint;
  return kCasePairs[pair].code;
}

uint32_t UnicodeCharToLower(uint32_t codePoint) {
  unsigned short pair;
  if (OutsideTable(codePoint) || !Maps().byCode.GetEntry(IntMapKey(codePoint), pair)) return codePoint;
  return kCasePairs[pair].folding;
}
