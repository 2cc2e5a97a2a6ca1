// Ordering, equality and hashing of variants: by the operands' common type, as
// the language's comparison operators and the Dictionary see them.
#include "runtime/dates/DateObject.h"
#include "runtime/text/TextEntryPoints.h"
#include "runtime/variants/Variant.h"

namespace {

template <typename T>
int32_t Order(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// By the sign of the difference; a NaN difference counts as equal.
int32_t OrderBySign(double difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// Two whole numbers by value when either is unsigned: below 64 bits every
// operand's Int64 reading is its value; a UInt64 is compared as unsigned.
int32_t OrderWholeNumbers(RuntimeObject* a, RuntimeObject* b) {
  bool aUnsigned = IsUInt64Variant(a), bUnsigned = IsUInt64Variant(b);
  uint64_t x = aUnsigned ? VariantToUInt64(a) : uint64_t(VariantToInt64(a));
  uint64_t y = bUnsigned ? VariantToUInt64(b) : uint64_t(VariantToInt64(b));
  bool xNegative = !aUnsigned && int64_t(x) < 0, yNegative = !bUnsigned && int64_t(y) < 0;
  if (xNegative != yNegative) return xNegative ? -1 : 1;
  return xNegative ? Order(int64_t(x), int64_t(y)) : Order(x, y);
}

int32_t CompareDates(RuntimeObject* a, RuntimeObject* b) {
  RuntimeObject* x = VariantToDate(a);
  RuntimeObject* y = VariantToDate(b);
  int32_t result = (x && y) ? DateCompare(x, y) : 0;
  RuntimeUnlockObject(x);
  RuntimeUnlockObject(y);
  return result;
}

int32_t CompareStrings(RuntimeObject* a, RuntimeObject* b) {
  string x = string::Adopt(VariantToString(a));
  string y = string::Adopt(VariantToString(b));
  return RuntimeStringCompare(x.Storage(), y.Storage());
}

}  // namespace

extern "C" {

int32_t VariantCompare(RuntimeObject* a, RuntimeObject* b) {
  if (!a || !b) return (!a && !b) ? 0 : (!a ? 1 : -1);  // nil sorts after every value
  switch (VariantCommonType(a, b)) {
    case kVarInteger:
    case kVarColor:
      if (IsUnsignedVariant(a) || IsUnsignedVariant(b)) return OrderWholeNumbers(a, b);
      return Order(VariantToInt32(a), VariantToInt32(b));
    case kVarLong: return OrderWholeNumbers(a, b);
    case kVarSingle: return OrderBySign(double(VariantToSingle(a) - VariantToSingle(b)));
    case kVarDouble: return OrderBySign(VariantToDouble(a) - VariantToDouble(b));
    case kVarCurrency: return Order(VariantToCurrency(a), VariantToCurrency(b));
    case kVarDate: return CompareDates(a, b);
    case kVarString: return CompareStrings(a, b);
    case kVarObject: return a == b ? 0 : (uintptr_t(a) < uintptr_t(b) ? -1 : 1);
    case kVarBoolean: return Order(!VariantToBoolean(a), !VariantToBoolean(b));  // True sorts first
    default:
      RaiseVariantTypeMismatch();
      return 0;
  }
}

int32_t VariantEqual(RuntimeObject* a, RuntimeObject* b) { return VariantCompare(a, b) == 0; }

int32_t VariantHash(RuntimeObject* v) {
  if (!v) return 0;
  if (void* method = FindHashMethod(v)) return reinterpret_cast<int32_t (*)(RuntimeObject*)>(method)(v);
  if (ObjectIsA(v, GetDateDefinition())) {
    double seconds = dateTotalSecondsGetter(v, 0);
    return int32_t(HashBlock(&seconds, sizeof seconds));
  }
  uint32_t identity = uint32_t(uintptr_t(v));
  return int32_t(HashBlock(&identity, sizeof identity));
}
}
