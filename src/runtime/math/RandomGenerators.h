// The random generators: the process-wide minimal-standard generator behind Rnd
// (and the array Shuffle), the Random class's lagged additive generator and its
// ziggurat Gaussian draws.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

// One step of the minimal-standard generator: 16807 × s mod (2^31 - 1) by
// Schrage's method, for states from 1 to 2^31 - 2.
uint32_t MinimalStandardNext(uint32_t state);

constexpr int kRandomStateSize = 55;

struct RandomObject {
  RuntimeObject header;
  uint32_t state[kRandomStateSize];
  int16_t index;  // of the value produced last; 55 before the first draw
  double seed;
};

// Fills the 55 values from the seed and restarts the sequence.
void SeedRandomState(RandomObject* random);

ObjectDefinition* GetRandomDefinition();

extern "C" {
double rnd();
void RandomConstructor(RuntimeObject* random);
void RandomSeedSetter(RuntimeObject* random, int32_t parameter, double seed);
double RandomNumber(RuntimeObject* random);
int32_t RandomNumberLessThan(RuntimeObject* random, int32_t range);
int32_t RandomNumberInRangeMinMax(RuntimeObject* random, int32_t minRange, int32_t maxRange);
double RandomGaussian(RuntimeObject* random);
void RandomizeSeed(RuntimeObject* random);
}
