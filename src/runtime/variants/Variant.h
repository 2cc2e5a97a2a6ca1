// Variants: a variant is a counted object reference (nil is the empty variant);
// scalars are boxed in ten hidden value classes. This header is the contract of
// the folder: type codes, boxing, conversions, operators, comparison and hash.
#pragma once

#include <cstdint>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;

// The type codes that VarType reports; no other code is ever produced.
enum VariantTypeCode : int32_t {
  kVarNil = 0,
  kVarInteger = 2,
  kVarLong = 3,
  kVarSingle = 4,
  kVarDouble = 5,
  kVarCurrency = 6,
  kVarDate = 7,
  kVarString = 8,
  kVarObject = 9,
  kVarBoolean = 11,
  kVarColor = 16,
};

// The definitions, each built on first use.
ObjectDefinition* GetVariantDefinition();
ObjectDefinition* GetVariantInt32Definition();
ObjectDefinition* GetVariantUInt32Definition();
ObjectDefinition* GetVariantInt64Definition();
ObjectDefinition* GetVariantUInt64Definition();
ObjectDefinition* GetVariantStringDefinition();
ObjectDefinition* GetVariantSingleDefinition();
ObjectDefinition* GetVariantDoubleDefinition();
ObjectDefinition* GetVariantBooleanDefinition();
ObjectDefinition* GetVariantColorDefinition();
ObjectDefinition* GetVariantCurrencyDefinition();

// Whether the object's class is the definition's class or a subclass (nil: false).
bool ObjectIsA(RuntimeObject* object, ObjectDefinition* definition);

// HashBlock: the first 32-bit word rotated left by 16, each further word xor-ed in.
uint32_t HashBlock(const void* block, uint32_t length);

// The most string boxes the pool keeps.
constexpr uint32_t kStringBoxPoolLimit = 256;
uint32_t StringBoxPoolCount();

// Conversion targets, in the order of their method caches.
enum ConversionTarget : int32_t {
  kToInt32, kToUInt32, kToInt64, kToUInt64, kToColor, kToBoolean, kToSingle, kToDouble, kToString, kToCurrency,
  kConversionTargetCount
};
// The class's conversion method for the target, or nil; cached per class.
void* FindConversionMethod(RuntimeObject* object, ConversionTarget target);
// The class's "Operator_Hash" method, or nil; cached per class.
void* FindHashMethod(RuntimeObject* object);
void RaiseVariantTypeMismatch();

// The Try forms: false (raising nothing) when the variant is nil or has no
// conversion; TryVariantToDate raises as VariantToDate's algorithm says.
bool TryVariantToInt32(RuntimeObject* v, int32_t* out);
bool TryVariantToUInt32(RuntimeObject* v, uint32_t* out);
bool TryVariantToInt64(RuntimeObject* v, int64_t* out);
bool TryVariantToUInt64(RuntimeObject* v, uint64_t* out);
bool TryVariantToColor(RuntimeObject* v, uint32_t* out);
bool TryVariantToBoolean(RuntimeObject* v, bool* out);
bool TryVariantToSingle(RuntimeObject* v, float* out);
bool TryVariantToDouble(RuntimeObject* v, double* out);
bool TryVariantToString(RuntimeObject* v, stringStorage** out);  // one reference for the caller
bool TryVariantToCurrency(RuntimeObject* v, Currency* out);
bool TryVariantToDate(RuntimeObject* v, RuntimeObject** out);    // one reference for the caller

// The text of a float variant: shortest exponent form ("1.5", "2.0", "1.5e+2").
string VariantFloatText(double value);
// A colour's text: "&h" and six hex digits for a 24-bit colour.
string VariantColorText(uint32_t color);
// A colour read from text: "&c" is taken as "&h", then read as a whole number.
uint32_t VariantColorFromText(const string& text);

extern "C" {
RuntimeObject* Int32ToVariant(int32_t value);
RuntimeObject* UInt32ToVariant(uint32_t value);
RuntimeObject* Int64ToVariant(int64_t value);
RuntimeObject* UInt64ToVariant(uint64_t value);
RuntimeObject* SingleToVariant(float value);
RuntimeObject* DoubleToVariant(double value);
RuntimeObject* BooleanToVariant(int32_t value);
RuntimeObject* ColorToVariant(uint32_t value);
RuntimeObject* CurrencyToVariant(Currency value);
RuntimeObject* StringToVariant(stringStorage* value);
RuntimeObject* DateToVariant(RuntimeObject* date);
RuntimeObject* ObjectToVariant(RuntimeObject* object);
void StringObjectDestructor(RuntimeObject* box);
void StringObjectFinalizer(RuntimeObject* box);

int32_t VarType(RuntimeObject* v);
int32_t IsNull(RuntimeObject* v);
int32_t RuntimeIsNumeric(RuntimeObject* v);
void InitVariantClasses();

int32_t VariantToInt32(RuntimeObject* v);
uint32_t VariantToUInt32(RuntimeObject* v);
int64_t VariantToInt64(RuntimeObject* v);
uint64_t VariantToUInt64(RuntimeObject* v);
uint32_t VariantToColor(RuntimeObject* v);
int32_t VariantToBoolean(RuntimeObject* v);
float VariantToSingle(RuntimeObject* v);
double VariantToDouble(RuntimeObject* v);
stringStorage* VariantToString(RuntimeObject* v);
Currency VariantToCurrency(RuntimeObject* v);
RuntimeObject* VariantToDate(RuntimeObject* v);
RuntimeObject* VariantToObject(RuntimeObject* v);

RuntimeObject* VariantAdd(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantSubtract(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantMultiply(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantDivide(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantIntegerDivide(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantModulo(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantPower(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantAddRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantSubtractRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantDivideRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantIntegerDivideRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantModuloRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantPowerRight(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantNegate(RuntimeObject* a);
RuntimeObject* VariantAnd(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantOr(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* VariantNot(RuntimeObject* a);
int32_t VariantCompare(RuntimeObject* a, RuntimeObject* b);
int32_t VariantEqual(RuntimeObject* a, RuntimeObject* b);
int32_t VariantHash(RuntimeObject* v);
}

// Whether the variant holds a UInt32 or a UInt64 (VarType reports their signed twins' codes).
bool IsUnsignedVariant(RuntimeObject* v);
bool IsUInt64Variant(RuntimeObject* v);

// The common type of two operands (a type code), or -1 when they have none.
int32_t VariantCommonType(RuntimeObject* a, RuntimeObject* b);
// The promotion table by type codes (neither nil): a code or -1.
int32_t PromotedType(int32_t a, int32_t b);
