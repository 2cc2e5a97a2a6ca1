// The language's arithmetic and logical operators on variants: both operands
// go to their common type (PromotionTable.cpp), are converted, combined and the
// result boxed in a new variant of the result type.
//
// Integer division and modulo never trap: a zero divisor gives 0, and the most
// negative value divided by -1 wraps to itself (its remainder is 0).
#include <type_traits>

#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/math/MathFunctions.h"
#include "runtime/variants/Variant.h"

namespace {

enum Operator { kAdd, kSubtract, kMultiply, kDivide, kIntegerDivide, kModulo, kPower };

template <typename T>
T WrappingAdd(T a, T b) {
  using U = typename std::make_unsigned<T>::type;
  return T(U(a) + U(b));
}
template <typename T>
T WrappingSubtract(T a, T b) {
  using U = typename std::make_unsigned<T>::type;
  return T(U(a) - U(b));
}
template <typename T>
T WrappingMultiply(T a, T b) {
  using U = typename std::make_unsigned<T>::type;
  return T(U(a) * U(b));
}
template <typename T>
T SafeQuotient(T a, T b) {
  if (b == 0) return 0;
  if (b == -1) return WrappingSubtract<T>(0, a);
  return a / b;
}
template <typename T>
T SafeRemainder(T a, T b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

double Double(RuntimeObject* v) { return VariantToDouble(v); }
float Single(RuntimeObject* v) { return VariantToSingle(v); }
int32_t Int32(RuntimeObject* v) { return VariantToInt32(v); }
int64_t Int64(RuntimeObject* v) { return VariantToInt64(v); }
Currency CurrencyOf(RuntimeObject* v) { return VariantToCurrency(v); }

RuntimeObject* Mismatch() {
  RaiseVariantTypeMismatch();
  return nullptr;
}

RuntimeObject* Concatenate(RuntimeObject* a, RuntimeObject* b) {
  string left = string::Adopt(VariantToString(a));
  string right = string::Adopt(VariantToString(b));
  string joined = left + right;
  return StringToVariant(joined.Storage());
}

RuntimeObject* Add(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger: return Int32ToVariant(WrappingAdd(Int32(a), Int32(b)));
    case kVarLong: return Int64ToVariant(WrappingAdd(Int64(a), Int64(b)));
    case kVarSingle: return SingleToVariant(Single(a) + Single(b));
    case kVarDouble: return DoubleToVariant(Double(a) + Double(b));
    case kVarCurrency: return CurrencyToVariant(WrappingAdd(CurrencyOf(a), CurrencyOf(b)));
    case kVarString: return Concatenate(a, b);
    default: return Mismatch();
  }
}

RuntimeObject* Subtract(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger: return Int32ToVariant(WrappingSubtract(Int32(a), Int32(b)));
    case kVarLong: return Int64ToVariant(WrappingSubtract(Int64(a), Int64(b)));
    case kVarSingle: return SingleToVariant(Single(a) - Single(b));
    case kVarCurrency: return CurrencyToVariant(WrappingSubtract(CurrencyOf(a), CurrencyOf(b)));
    default: return DoubleToVariant(Double(a) - Double(b));
  }
}

RuntimeObject* Multiply(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger: return Int32ToVariant(WrappingMultiply(Int32(a), Int32(b)));
    case kVarLong: return Int64ToVariant(WrappingMultiply(Int64(a), Int64(b)));
    case kVarSingle: return SingleToVariant(Single(a) * Single(b));
    case kVarCurrency: return CurrencyToVariant(RuntimeMulCurrency(CurrencyOf(a), CurrencyOf(b)));
    default: return DoubleToVariant(Double(a) * Double(b));
  }
}

RuntimeObject* Divide(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  if (type == kVarCurrency) return CurrencyToVariant(RuntimeDivCurrency(CurrencyOf(a), CurrencyOf(b)));
  return DoubleToVariant(Double(a) / Double(b));
}

RuntimeObject* IntegerDivide(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  if (type == kVarLong || type == kVarCurrency) return Int64ToVariant(SafeQuotient(Int64(a), Int64(b)));
  return Int32ToVariant(SafeQuotient(Int32(a), Int32(b)));
}

RuntimeObject* Modulo(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  if (type == kVarLong) return Int64ToVariant(SafeRemainder(Int64(a), Int64(b)));
  return Int32ToVariant(SafeRemainder(Int32(a), Int32(b)));
}

RuntimeObject* Power(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger: return Int32ToVariant(RuntimeCvtReal64ToSInt32(RuntimePow(Int32(a), Int32(b))));
    case kVarLong:
      return Int64ToVariant(RuntimeCvtReal64ToSInt64(RuntimePow(double(Int64(a)), double(Int64(b)))));
    case kVarSingle: return SingleToVariant(float(RuntimePow(Single(a), Single(b))));
    case kVarDouble: return DoubleToVariant(RuntimePow(Double(a), Double(b)));
    default: return Mismatch();
  }
}

typedef RuntimeObject* (*Arithmetic)(int32_t type, RuntimeObject* a, RuntimeObject* b);
const Arithmetic kArithmetic[] = {Add, Subtract, Multiply, Divide, IntegerDivide, Modulo, Power};

RuntimeObject* Apply(Operator op, RuntimeObject* a, RuntimeObject* b) {
  if (!a || !b) {
    RaiseNilObjectException();
    return nullptr;
  }
  return kArithmetic[op](VariantCommonType(a, b), a, b);
}

// By the operand's own type; kept out of the entry point, whose frame must not be
// realigned for the Single and Double work.
__attribute__((noinline)) RuntimeObject* Negate(RuntimeObject* a) {
  switch (VarType(a)) {
    case kVarInteger: return Int32ToVariant(WrappingSubtract<int32_t>(0, Int32(a)));
    case kVarLong: return Int64ToVariant(WrappingSubtract<int64_t>(0, Int64(a)));
    case kVarSingle: return SingleToVariant(-Single(a));
    case kVarCurrency: return CurrencyToVariant(WrappingSubtract<Currency>(0, CurrencyOf(a)));
    default: return DoubleToVariant(-Double(a));
  }
}

}  // namespace

extern "C" {
RuntimeObject* VariantAdd(RuntimeObject* a, RuntimeObject* b) { return Apply(kAdd, a, b); }
RuntimeObject* VariantSubtract(RuntimeObject* a, RuntimeObject* b) { return Apply(kSubtract, a, b); }
RuntimeObject* VariantMultiply(RuntimeObject* a, RuntimeObject* b) { return Apply(kMultiply, a, b); }
RuntimeObject* VariantDivide(RuntimeObject* a, RuntimeObject* b) { return Apply(kDivide, a, b); }
RuntimeObject* VariantIntegerDivide(RuntimeObject* a, RuntimeObject* b) { return Apply(kIntegerDivide, a, b); }
RuntimeObject* VariantModulo(RuntimeObject* a, RuntimeObject* b) { return Apply(kModulo, a, b); }
RuntimeObject* VariantPower(RuntimeObject* a, RuntimeObject* b) { return Apply(kPower, a, b); }
RuntimeObject* VariantAddRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kAdd, b, a); }
RuntimeObject* VariantSubtractRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kSubtract, b, a); }
RuntimeObject* VariantDivideRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kDivide, b, a); }
RuntimeObject* VariantIntegerDivideRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kIntegerDivide, b, a); }
RuntimeObject* VariantModuloRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kModulo, b, a); }
RuntimeObject* VariantPowerRight(RuntimeObject* a, RuntimeObject* b) { return Apply(kPower, b, a); }

RuntimeObject* VariantNegate(RuntimeObject* a) { return Negate(a); }

RuntimeObject* VariantAnd(RuntimeObject* a, RuntimeObject* b) {
  if (!VariantToBoolean(a)) return BooleanToVariant(0);
  return BooleanToVariant(VariantToBoolean(b));
}

RuntimeObject* VariantOr(RuntimeObject* a, RuntimeObject* b) {
  if (VariantToBoolean(a)) return BooleanToVariant(1);
  return BooleanToVariant(VariantToBoolean(b));
}

RuntimeObject* VariantNot(RuntimeObject* a) { return BooleanToVariant(!VariantToBoolean(a)); }
}
