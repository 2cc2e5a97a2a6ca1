// The Random class: a seedable lagged additive generator (55 values, lags 24
// and 55, modulo 10^8) with uniform fractions, integers and Gaussian draws.
#include <cmath>
#include <ctime>

#include "runtime/math/RandomGenerators.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

// Keeps 55 numbers in a ring inside each Random object and makes every draw by adding two of them
// modulo 10^8. SeedRandomState must fill the ring before the first draw, which the constructor and
// the seed setter see to. RandomNumber then moves the index on and overwrites one slot, and the
// integer draws scale the fraction it answers, so all kinds of draw use up the same sequence. The
// last function describes the class and its members to the runtime.
constexpr uint32_t kModulus = 100000000;  // 10^8
constexpr uint32_t kHalf = 10000;         // 10^4
constexpr uint32_t kMultiplier = 31415821;

RandomObject* AsRandom(RuntimeObject* o) { return reinterpret_cast<RandomObject*>(o); }

// p × q mod 10^8 without overflowing 32 bits, by halves of four digits.
uint32_t Mult(uint32_t p, uint32_t q) {
  // The product p1 × q1 is left out because it counts multiples of 10^8. For p = 12345 and q =
  // 31415821 the middle sum is 7371466, of which 1466 is kept, and 14660000 + 13650245 gives
  // 28310245.
  uint32_t p1 = p / kHalf, p0 = p % kHalf, q1 = q / kHalf, q0 = q % kHalf;
  return (((p0 * q1 + p1 * q0) % kHalf) * kHalf + p0 * q0) % kModulus;
}

int64_t Microseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

void SeedRandomState(RandomObject* r) {
  double seed = r->seed;
  // Converting a double outside the 64-bit range is undefined, so such seeds, and NaN, count as 0.
  // The fraction is dropped: 3.2 and 3.7 start the same sequence.
  int64_t whole = std::fabs(seed) < 9.0e18 ? int64_t(seed) : 0;
  // Keeps the low 32 bits, not yet reduced modulo 10^8. Mult still fits: with this multiplier its
  // middle sum stays near 2.5 × 10^9.
  r->state[0] = uint32_t(whole);
  for (int k = 1; k < kRandomStateSize; ++k) r->state[k] = (Mult(r->state[k - 1], kMultiplier) + 1) % kModulus;
  r->index = kRandomStateSize;
}

extern "C" void RandomizeSeed(RuntimeObject* random) {
  if (!random) return;
  int64_t mixed = Microseconds() ^ int64_t(time(nullptr));
  AsRandom(random)->seed = double(mixed % 4294967295LL);
}

extern "C" void RandomConstructor(RuntimeObject* random) {
  AsRandom(random)->index = kRandomStateSize;
  RandomizeSeed(random);
  // Must follow RandomizeSeed, which stores a seed but does not touch the ring.
  SeedRandomState(AsRandom(random));
}

extern "C" void RandomSeedSetter(RuntimeObject* random, int32_t, double seed) {
  if (!random) return;
  AsRandom(random)->seed = seed;
  // Refilling here means that assigning the same seed again replays the same draws.
  SeedRandomState(AsRandom(random));
}

extern "C" double RandomNumber(RuntimeObject* random) {
  if (!random) return 0;
  RandomObject* r = AsRandom(random);
  int i = (r->index + 1) % kRandomStateSize;
  r->index = int16_t(i);
  // After seeding, index 55 makes the first i equal to 1, which adds slots 24 and 0. The result
  // stays below the modulus, so the fraction stays below 1.
  r->state[i] = (r->state[(i + 23) % kRandomStateSize] + r->state[(i + 54) % kRandomStateSize]) % kModulus;
  return double(r->state[i]) / double(kModulus);
}

extern "C" int32_t RandomNumberLessThan(RuntimeObject* random, int32_t range) {
  // A range of 6 gives 0 to 5, as the cast truncates.
  return int32_t(RandomNumber(random) * range);
}

extern "C" int32_t RandomNumberInRangeMinMax(RuntimeObject* random, int32_t minRange, int32_t maxRange) {
  // Widened first because the full 32-bit range spans 2^32 values. The added 1 includes maxRange:
  // for 1 to 6 the span is 6, and a draw of 0.99 gives 1 + 5 = 6.
  double span = double(int64_t(maxRange) - minRange + 1);
  return int32_t(int64_t(minRange) + int64_t(RandomNumber(random) * span));
}

ObjectDefinition* GetRandomDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* f8 = BuiltinType(kTypeDouble);
  constexpr const TypeReference* i4 = BuiltinType(kTypeInteger);
  // Seed is read through its field offset but written through RandomSeedSetter, so that an
  // assignment also refills the ring.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Seed", f8, reinterpret_cast<void*>(&doubleGetter), "doubleGetter",
       reinterpret_cast<void*>(&RandomSeedSetter), "RandomSeedSetter", int32_t(offsetof(RandomObject, seed)), 0},
  };
  static ParameterRecord lessThan[] = {{"range", i4, 0, 0, 0, 0}};
  static ParameterRecord inRange[] = {{"minRange", i4, 0, 0, 0, 0}, {"maxRange", i4, 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Number", f8, nullptr, 0, VQ_FUNCTION_REF(RandomNumber)),
      VQ_CONSOLE_METHOD("LessThan", i4, lessThan, 1, VQ_FUNCTION_REF(RandomNumberLessThan)),
      VQ_CONSOLE_METHOD("InRange", i4, inRange, 2, VQ_FUNCTION_REF(RandomNumberInRangeMinMax)),
      VQ_CONSOLE_METHOD("Gaussian", f8, nullptr, 0, VQ_FUNCTION_REF(RandomGaussian)),
      VQ_CONSOLE_METHOD("RandomizeSeed", nullptr, nullptr, 0, VQ_FUNCTION_REF(RandomizeSeed)),
  };
  return CompleteBuiltinDefinition(d, "Random",
                                   {int32_t(sizeof(RandomObject)), VQ_FUNCTION_REF(RandomConstructor), {}, properties,
                                    CountOf(properties), methods, CountOf(methods)});
}
