// The flat case tables of the basic plane, made once from the case pairs.
#include "runtime/text/CaseFold.h"

#include "runtime/strings/UnicodeCase.h"

DenseCaseTables::DenseCaseTables() {
  for (uint32_t c = 0; c < 0x10000; ++c) {
    upper[c] = uint16_t(UnicodeCharToUpper(c));
    lower[c] = uint16_t(UnicodeCharToLower(c));
  }
}

const DenseCaseTables& DenseCaseData() {
  static const DenseCaseTables* const tables = new DenseCaseTables;
  return *tables;
}
