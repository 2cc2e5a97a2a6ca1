// The language's arithmetic and logical operators on variants: both operands
// go to their common type (PromotionTable.cpp), are converted, combined and the
// result boxed in a new variant of the result type.
//
// Integer division and modulo never trap: a zero divisor gives 0, and the most
// negative value divided by -1 wraps to itself (its remainder is 0).
//
// Two unsigned operands (UInt32 or UInt64) give an unsigned result of the same
// type code, computed as unsigned; with one unsigned operand integer division
// and modulo, and powers, take the operands by value.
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

bool BothUnsigned(RuntimeObject* a, RuntimeObject* b) { return IsUnsignedVariant(a) && IsUnsignedVariant(b); }

// A whole operand by value: its sign and magnitude (a UInt64 is never negative).
struct Whole {
  bool negative;
  uint64_t magnitude;
};

Whole WholeOf(RuntimeObject* v) {
  if (IsUInt64Variant(v)) return {false, VariantToUInt64(v)};
  int64_t x = VariantToInt64(v);
  return {x < 0, x < 0 ? 0 - uint64_t(x) : uint64_t(x)};
}

// Truncating toward zero, the remainder with the sign of the dividend, both
// wrapped to 64 bits; a zero divisor gives 0.
uint64_t QuotientBits(Whole a, Whole b) {
  if (b.magnitude == 0) return 0;
  uint64_t q = a.magnitude / b.magnitude;
  return a.negative != b.negative ? 0 - q : q;
}
uint64_t RemainderBits(Whole a, Whole b) {
  if (b.magnitude == 0) return 0;
  uint64_t r = a.magnitude % b.magnitude;
  return a.negative ? 0 - r : r;
}

// A 64-bit result boxed at the operation's width, unsigned when both operands are.
RuntimeObject* BoxWhole(bool wide, bool isUnsigned, uint64_t bits) {
  if (wide) return isUnsigned ? UInt64ToVariant(bits) : Int64ToVariant(int64_t(bits));
  return isUnsigned ? UInt32ToVariant(uint32_t(bits)) : Int32ToVariant(int32_t(uint32_t(bits)));
}

// Add, subtract and multiply wrap alike signed and unsigned: only the box differs.
template <typename Combine>
RuntimeObject* WrappingWhole(int32_t type, RuntimeObject* a, RuntimeObject* b, Combine combine) {
  bool isUnsigned = BothUnsigned(a, b);
  if (type == kVarLong) return BoxWhole(true, isUnsigned, combine(uint64_t(Int64(a)), uint64_t(Int64(b))));
  return BoxWhole(false, isUnsigned, combine(uint32_t(Int32(a)), uint32_t(Int32(b))));
}

uint64_t Sum(uint64_t a, uint64_t b) { return a + b; }
uint64_t Difference(uint64_t a, uint64_t b) { return a - b; }
uint64_t Product(uint64_t a, uint64_t b) { return a * b; }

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
    case kVarInteger:
    case kVarLong: return WrappingWhole(type, a, b, Sum);
    case kVarSingle: return SingleToVariant(Single(a) + Single(b));
    case kVarDouble: return DoubleToVariant(Double(a) + Double(b));
    case kVarCurrency: return CurrencyToVariant(WrappingAdd(CurrencyOf(a), CurrencyOf(b)));
    case kVarString: return Concatenate(a, b);
    default: return Mismatch();
  }
}

RuntimeObject* Subtract(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger:
    case kVarLong: return WrappingWhole(type, a, b, Difference);
    case kVarSingle: return SingleToVariant(Single(a) - Single(b));
    case kVarCurrency: return CurrencyToVariant(WrappingSubtract(CurrencyOf(a), CurrencyOf(b)));
    default: return DoubleToVariant(Double(a) - Double(b));
  }
}

RuntimeObject* Multiply(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  switch (type) {
    case kVarInteger:
    case kVarLong: return WrappingWhole(type, a, b, Product);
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
  bool wide = type == kVarLong || type == kVarCurrency;
  if (wide || IsUnsignedVariant(a) || IsUnsignedVariant(b))
    return BoxWhole(wide, BothUnsigned(a, b), QuotientBits(WholeOf(a), WholeOf(b)));
  return Int32ToVariant(SafeQuotient(Int32(a), Int32(b)));
}

RuntimeObject* Modulo(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  bool wide = type == kVarLong;
  if (wide || IsUnsignedVariant(a) || IsUnsignedVariant(b))
    return BoxWhole(wide, BothUnsigned(a, b), RemainderBits(WholeOf(a), WholeOf(b)));
  return Int32ToVariant(SafeRemainder(Int32(a), Int32(b)));
}

double ValueOfWhole(RuntimeObject* v) {
  Whole w = WholeOf(v);
  return w.negative ? -double(w.magnitude) : double(w.magnitude);
}

// A whole power with an unsigned operand: both taken by value, the result
// unsigned when both are.
RuntimeObject* UnsignedPower(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  double result = RuntimePow(ValueOfWhole(a), ValueOfWhole(b));
  bool isUnsigned = BothUnsigned(a, b);
  if (type == kVarLong)
    return isUnsigned ? UInt64ToVariant(RuntimeCvtReal64ToUInt64(result)) : Int64ToVariant(RuntimeCvtReal64ToSInt64(result));
  return isUnsigned ? UInt32ToVariant(RuntimeCvtReal64ToUInt32(result)) : Int32ToVariant(RuntimeCvtReal64ToSInt32(result));
}

RuntimeObject* Power(int32_t type, RuntimeObject* a, RuntimeObject* b) {
  if ((type == kVarInteger || type == kVarLong) && (IsUnsignedVariant(a) || IsUnsignedVariant(b)))
    return UnsignedPower(type, a, b);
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
