// 64-bit bit operations: the Bitwise module and the two-value global functions.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetBitwiseDefinition();
// Builds the module and registers it with the built-in modules, once per process.
void RegisterBitwiseModule();

extern "C" {
uint64_t RuntimeBitwiseAnd(uint64_t value1, uint64_t value2, RuntimeArray* moreValues);
uint64_t RuntimeBitwiseOr(uint64_t value1, uint64_t value2, RuntimeArray* moreValues);
uint64_t RuntimeBitwiseXor(uint64_t value1, uint64_t value2, RuntimeArray* moreValues);
// Shifts the bits below numBits by shift; numBits above 64 raises UnsupportedFormatException.
uint64_t RuntimeBitwiseShiftLeft(uint64_t value, int32_t shift, int32_t numBits);
uint64_t RuntimeBitwiseShiftRight(uint64_t value, int32_t shift, int32_t numBits);
uint64_t RuntimeOnesCompliment(uint64_t value);
uint64_t BitwiseAnd(uint64_t a, uint64_t b);
uint64_t BitwiseOr(uint64_t a, uint64_t b);
uint64_t BitwiseXor(uint64_t a, uint64_t b);
}
