// 64-bit bit operations: the Bitwise module (AND, OR and XOR over two or more
// values, shifts inside a field of a given width, ones' complement) and the
// two-value global functions.
#include "runtime/math/Bitwise.h"

#include <cstdint>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/math/ParamArrayValues.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/strings/UStr.h"

namespace {

template <typename Combine>
uint64_t Fold(uint64_t a, uint64_t b, RuntimeArray* more, Combine combine) {
  uint64_t result = combine(a, b);
  ForEachParamArrayValue<uint64_t>(more, [&](uint64_t v) { result = combine(result, v); });
  return result;
}

uint64_t And(uint64_t a, uint64_t b) { return a & b; }
uint64_t Or(uint64_t a, uint64_t b) { return a | b; }
uint64_t Xor(uint64_t a, uint64_t b) { return a ^ b; }

// The bits of value inside the field (below numBits) move by shift; those above
// it stay. Answers false (after raising) for a field wider than 64 bits.
bool Shift(uint64_t value, int32_t shift, int32_t numBits, bool left, uint64_t* result) {
  *result = 0;
  if (numBits == 0) return true;
  if (uint32_t(numBits) > 64) {
    RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(),
                                 string("Specifying ") + ultoa(numBits) + string(" as the number of bits is not supported"),
                                 0);
    return false;
  }
  if (uint32_t(shift) > uint32_t(numBits - 1)) return true;
  uint64_t above = numBits == 64 ? 0 : ~uint64_t(0) << numBits;
  uint64_t field = value & ~above;
  uint64_t moved = left ? field << shift : field >> shift;
  *result = (value & above) | (moved & ~above);
  return true;
}

}  // namespace

extern "C" uint64_t RuntimeBitwiseAnd(uint64_t a, uint64_t b, RuntimeArray* more) { return Fold(a, b, more, And); }
extern "C" uint64_t RuntimeBitwiseOr(uint64_t a, uint64_t b, RuntimeArray* more) { return Fold(a, b, more, Or); }
extern "C" uint64_t RuntimeBitwiseXor(uint64_t a, uint64_t b, RuntimeArray* more) { return Fold(a, b, more, Xor); }

extern "C" uint64_t RuntimeBitwiseShiftLeft(uint64_t value, int32_t shift, int32_t numBits) {
  uint64_t result;
  Shift(value, shift, numBits, true, &result);
  return result;
}

extern "C" uint64_t RuntimeBitwiseShiftRight(uint64_t value, int32_t shift, int32_t numBits) {
  uint64_t result;
  Shift(value, shift, numBits, false, &result);
  return result;
}

extern "C" uint64_t RuntimeOnesCompliment(uint64_t value) { return ~value; }

extern "C" uint64_t BitwiseAnd(uint64_t a, uint64_t b) { return a & b; }
extern "C" uint64_t BitwiseOr(uint64_t a, uint64_t b) { return a | b; }
extern "C" uint64_t BitwiseXor(uint64_t a, uint64_t b) { return a ^ b; }

ObjectDefinition* GetBitwiseDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* u8 = BuiltinType(kTypeUInt64);
  constexpr const TypeReference* i4 = BuiltinType(kTypeInteger);
  static ParameterRecord combine[] = {
      {"Value1", u8, 0, 0, 0, 0}, {"Value2", u8, 0, 0, 0, 0}, {"MoreValues", u8, 0, 0, 0, 1}};
  static ParameterRecord shift[] = {{"Value", u8, 0, 0, 0, 0}, {"shift", i4, 0, 0, 0, 0}, {"numBits", i4, 0, 1, 32, 0}};
  static ParameterRecord single[] = {{"Value", u8, 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("BitAnd", u8, combine, 3, VQ_FUNCTION_REF(RuntimeBitwiseAnd)),
      VQ_CONSOLE_METHOD("BitOr", u8, combine, 3, VQ_FUNCTION_REF(RuntimeBitwiseOr)),
      VQ_CONSOLE_METHOD("BitXor", u8, combine, 3, VQ_FUNCTION_REF(RuntimeBitwiseXor)),
      VQ_CONSOLE_METHOD("ShiftLeft", u8, shift, 3, VQ_FUNCTION_REF(RuntimeBitwiseShiftLeft)),
      VQ_CONSOLE_METHOD("ShiftRight", u8, shift, 3, VQ_FUNCTION_REF(RuntimeBitwiseShiftRight)),
      VQ_CONSOLE_METHOD("OnesComplement", u8, single, 1, VQ_FUNCTION_REF(RuntimeOnesCompliment)),
  };
  // A module has no instances: no size, no initializer or finalizer.
  return CompleteBuiltinDefinition(d, "Bitwise", {0, {}, {}, nullptr, 0, methods, CountOf(methods)});
}

// Once per process: a module is registered under its name only once.
void RegisterBitwiseModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterIntrinsicModule(GetBitwiseDefinition());
}
