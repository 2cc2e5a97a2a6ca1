// The upper-case table behind the case-blind searches. Upper-casing a code point
// through the case maps costs a hash lookup; a search compares every candidate
// character, so the answers for the basic plane are kept in one flat table.
#include "runtime/text/CaseFold.h"

#include <memory>

#include "runtime/strings/UnicodeCase.h"

namespace {

struct UpperTable {
  std::unique_ptr<uint16_t[]> upper{new uint16_t[0x10000]};
  UpperTable() {
    for (uint32_t cp = 0; cp < 0x10000; ++cp) upper[cp] = uint16_t(UnicodeCharToUpper(cp));
  }
};

}  // namespace

uint32_t FoldUpper(uint32_t codePoint) {
  if (codePoint > 0xFFFF) return codePoint;
  static const UpperTable table;
  return table.upper[codePoint];
}
