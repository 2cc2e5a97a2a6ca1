// Rnd: one process-wide minimal-standard generator, seeded from the clock on
// first use, answering multiples of 2^-20 from 0 up to but not including 1.
#include <ctime>

#include "runtime/math/RandomGenerators.h"

namespace {
constexpr uint32_t kModulus = 2147483647;  // 2^31 - 1
constexpr uint32_t kQuotient = 127773;     // kModulus div 16807
constexpr uint32_t kRemainder = 2836;      // kModulus mod 16807
constexpr int kDiscardedDraws = 7;

uint32_t gRndState = 0;
}  // namespace

uint32_t MinimalStandardNext(uint32_t s) {
  int32_t hi = int32_t(s / kQuotient), lo = int32_t(s % kQuotient);
  int32_t t = 16807 * lo - int32_t(kRemainder) * hi;
  return t <= 0 ? uint32_t(t + int32_t(kModulus)) : uint32_t(t);
}

extern "C" double rnd() {
  if (gRndState == 0) {
    uint32_t seed = uint32_t(time(nullptr)) & 0x7FFFFFFF;
    gRndState = seed == 0 || seed == kModulus ? 1 : seed;
    for (int i = 0; i < kDiscardedDraws; ++i) gRndState = MinimalStandardNext(gRndState);
  }
  gRndState = MinimalStandardNext(gRndState);
  return double(gRndState & 0xFFFFF) / double(1 << 20);
}
