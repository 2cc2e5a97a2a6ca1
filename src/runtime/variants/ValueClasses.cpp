// The ten hidden value classes: their conversion and hash entry points, made
// from the rules of ValueConversions.h, and their definitions, each with one
// "Operator_Convert" method per target it offers and one "Operator_Hash".
#include <cstring>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/variants/ValueConversions.h"

// Every conversion entry point: class prefix, target name, tag, result type, rule.
#define VQ_VALUE_CONVERSIONS(X)                                                 \
  X(Int32, Int32, Int32Class, int32_t, ToInt32)                                 \
  X(Int32, Int64, Int32Class, int64_t, ToInt64)                                 \
  X(Int32, UInt64, Int32Class, uint64_t, ToUInt64)                              \
  X(Int32, Boolean, Int32Class, int32_t, ToBoolean)                             \
  X(Int32, Single, Int32Class, float, ToSingle)                                 \
  X(Int32, Double, Int32Class, double, ToDouble)                                \
  X(Int32, Color, Int32Class, uint32_t, ToColor)                                \
  X(Int32, Currency, Int32Class, Currency, ToCurrency)                          \
  X(UInt32, UInt32, UInt32Class, uint32_t, ToUInt32)                            \
  X(UInt32, Int64, UInt32Class, int64_t, ToInt64)                               \
  X(UInt32, UInt64, UInt32Class, uint64_t, ToUInt64)                            \
  X(UInt32, Boolean, UInt32Class, int32_t, ToBoolean)                           \
  X(UInt32, Single, UInt32Class, float, ToSingle)                               \
  X(UInt32, Double, UInt32Class, double, ToDouble)                              \
  X(UInt32, Color, UInt32Class, uint32_t, ToColor)                              \
  X(UInt32, Currency, UInt32Class, Currency, ToCurrency)                        \
  X(Int64, Int32, Int64Class, int32_t, ToInt32)                                 \
  X(Int64, UInt32, Int64Class, uint32_t, ToUInt32)                              \
  X(Int64, Int64, Int64Class, int64_t, ToInt64)                                 \
  X(Int64, UInt64, Int64Class, uint64_t, ToUInt64)                              \
  X(Int64, Boolean, Int64Class, int32_t, ToBoolean)                             \
  X(Int64, Single, Int64Class, float, ToSingle)                                 \
  X(Int64, Double, Int64Class, double, ToDouble)                                \
  X(Int64, Color, Int64Class, uint32_t, ToColor)                                \
  X(Int64, Currency, Int64Class, Currency, ToCurrency)                          \
  X(UInt64, Int32, UInt64Class, int32_t, ToInt32)                               \
  X(UInt64, UInt32, UInt64Class, uint32_t, ToUInt32)                            \
  X(UInt64, Int64, UInt64Class, int64_t, ToInt64)                               \
  X(UInt64, UInt64, UInt64Class, uint64_t, ToUInt64)                            \
  X(UInt64, Boolean, UInt64Class, int32_t, ToBoolean)                           \
  X(UInt64, Single, UInt64Class, float, ToSingle)                               \
  X(UInt64, Double, UInt64Class, double, ToDouble)                              \
  X(UInt64, Color, UInt64Class, uint32_t, ToColor)                              \
  X(UInt64, Currency, UInt64Class, Currency, ToCurrency)                        \
  X(String, Int32, StringClass, int32_t, ToInt32)                               \
  X(String, UInt32, StringClass, uint32_t, ToUInt32)                            \
  X(String, Int64, StringClass, int64_t, ToInt64)                               \
  X(String, UInt64, StringClass, uint64_t, ToUInt64)                            \
  X(String, Boolean, StringClass, int32_t, ToBoolean)                           \
  X(String, Single, StringClass, float, ToSingle)                               \
  X(String, Double, StringClass, double, ToDouble)                              \
  X(String, Color, StringClass, uint32_t, ToColor)                              \
  X(String, Currency, StringClass, Currency, ToCurrency)                        \
  X(Single, Int32, SingleClass, int32_t, ToInt32)                               \
  X(Single, UInt32, SingleClass, uint32_t, ToUInt32)                            \
  X(Single, Int64, SingleClass, int64_t, ToInt64)                               \
  X(Single, UInt64, SingleClass, uint64_t, ToUInt64)                            \
  X(Single, Boolean, SingleClass, int32_t, ToBoolean)                           \
  X(Single, Single, SingleClass, float, ToSingle)                               \
  X(Single, Double, SingleClass, double, ToDouble)                              \
  X(Single, Color, SingleClass, uint32_t, ToColor)                              \
  X(Single, Currency, SingleClass, Currency, ToCurrency)                        \
  X(Double, Int32, DoubleClass, int32_t, ToInt32)                               \
  X(Double, UInt32, DoubleClass, uint32_t, ToUInt32)                            \
  X(Double, Int64, DoubleClass, int64_t, ToInt64)                               \
  X(Double, UInt64, DoubleClass, uint64_t, ToUInt64)                            \
  X(Double, Boolean, DoubleClass, int32_t, ToBoolean)                           \
  X(Double, Single, DoubleClass, float, ToSingle)                               \
  X(Double, Double, DoubleClass, double, ToDouble)                              \
  X(Double, Color, DoubleClass, uint32_t, ToColor)                              \
  X(Double, Currency, DoubleClass, Currency, ToCurrency)                        \
  X(Boolean, Int32, BooleanClass, int32_t, ToInt32)                             \
  X(Boolean, Int64, BooleanClass, int64_t, ToInt64)                             \
  X(Boolean, Boolean, BooleanClass, int32_t, ToBoolean)                         \
  X(Boolean, Single, BooleanClass, float, ToSingle)                             \
  X(Boolean, Double, BooleanClass, double, ToDouble)                            \
  X(Boolean, Color, BooleanClass, uint32_t, ToColor)                            \
  X(Color, Int32, ColorClass, int32_t, ToInt32)                                 \
  X(Color, Int64, ColorClass, int64_t, ToInt64)                                 \
  X(Color, Boolean, ColorClass, int32_t, ToBoolean)                             \
  X(Color, Single, ColorClass, float, ToSingle)                                 \
  X(Color, Double, ColorClass, double, ToDouble)                                \
  X(Color, Color, ColorClass, uint32_t, ToColor)                                \
  X(Currency, Int32, CurrencyClass, int32_t, ToInt32)                           \
  X(Currency, UInt32, CurrencyClass, uint32_t, ToUInt32)                        \
  X(Currency, Int64, CurrencyClass, int64_t, ToInt64)                           \
  X(Currency, UInt64, CurrencyClass, uint64_t, ToUInt64)                        \
  X(Currency, Boolean, CurrencyClass, int32_t, ToBoolean)                       \
  X(Currency, Single, CurrencyClass, float, ToSingle)                           \
  X(Currency, Double, CurrencyClass, double, ToDouble)                          \
  X(Currency, Currency, CurrencyClass, Currency, ToCurrency)

// The ten classes with their tags, for the functions that every class has whatever it converts to:
// the hash and the text. A class added here also needs a ValueClassIndex entry and a row in
// kValueClasses.
#define VQ_VALUE_CLASSES(X)                                                     \
  X(Int32, Int32Class) X(UInt32, UInt32Class) X(Int64, Int64Class) X(UInt64, UInt64Class) \
  X(String, StringClass) X(Single, SingleClass) X(Double, DoubleClass) X(Boolean, BooleanClass) \
  X(Color, ColorClass) X(Currency, CurrencyClass)

extern "C" {
// Makes one entry point from one row of the list. The row Int32, Int64, Int32Class, int64_t,
// ToInt64 becomes int64_t Int32ObjectToInt64(RuntimeObject* o), which returns
// value_rules::ToInt64<Int32Class>(o). The tag picks the stored type and the rule's branch, so a
// wrong tag would still compile but read the box with another layout.
#define VQ_DEFINE_CONVERSION(Prefix, Target, Tag, Result, Rule) \
  Result Prefix##ObjectTo##Target(RuntimeObject* o) { return value_rules::Rule<Tag>(o); }
// The list leaves out pairs that a class serves through another width-compatible function, such as
// Int32 to UInt32, and pairs it does not offer, such as Boolean to Currency. kValueClasses settles
// which of the two applies.
VQ_VALUE_CONVERSIONS(VQ_DEFINE_CONVERSION)
#undef VQ_DEFINE_CONVERSION

#define VQ_DEFINE_HASH(Prefix, Tag) \
  int32_t Prefix##ObjectHash(RuntimeObject* o) { return value_rules::Hash<Tag>(o); }
VQ_VALUE_CLASSES(VQ_DEFINE_HASH)
#undef VQ_DEFINE_HASH

// The string conversion hands out one reference; it keeps its aligned work inside.
#define VQ_DEFINE_TEXT(Prefix, Tag) \
  stringStorage* Prefix##ObjectToString(RuntimeObject* o) { return value_rules::ToText<Tag>(o).ExtractStringStorage(); }
VQ_VALUE_CLASSES(VQ_DEFINE_TEXT)
#undef VQ_DEFINE_TEXT
}

namespace {

// The functions of one class's conversion methods by target (nil: none) and its hash.
struct ValueClassMethods {
  // The class name is "_Variant" followed by the prefix, for example "_VariantInt32".
  const char* className;
  // The size of the whole box, header included, so it follows the stored type of the tag by
  // itself.
  int32_t objectSize;
  // Indexed by ConversionTarget, not by the order in which the methods are declared. The pointers
  // are untyped because the functions differ in their return types; whoever calls one must cast it
  // back to the result type of its target.
  void* conversions[kConversionTargetCount];
  // Takes the box and returns an int32_t, for each of the classes.
  void* hash;
};

// Turns a function into the untyped pointer that the table stores. The cast drops the signature,
// so the compiler no longer notices a function put in the wrong slot.
#define F(name) reinterpret_cast<void*>(&name)
// Target order: Int32, UInt32, Int64, UInt64, Color, Boolean, Single, Double, String, Currency.
#define VQ_METHODS(Prefix, Tag, I4, U4, I8, U8, C, E)                                                       \
  {"_Variant" #Prefix, int32_t(sizeof(ValueBox<Tag::Stored>)),                                                \
   {I4, U4, I8, U8, C, F(Prefix##ObjectToBoolean), F(Prefix##ObjectToSingle), F(Prefix##ObjectToDouble), \
    F(Prefix##ObjectToString), E},                                                                          \
   F(Prefix##ObjectHash)}

// The values index kValueClasses, so both must keep the same order. If two entries changed places
// here alone, a getter would return the definition of another class, with its size and its
// conversions.
enum ValueClassIndex { kInt32Box, kUInt32Box, kInt64Box, kUInt64Box, kStringBox, kSingleBox, kDoubleBox, kBooleanBox,
                       kColorBox, kCurrencyBox, kValueClassCount };

// Some slots share a function of the same width. The UInt32 slot of Int32 holds
// Int32ObjectToInt32, since the 32 bits are the same either way: -1 is read as 4294967295. UInt32
// does the reverse in its Int32 slot. Boolean and Color use their signed functions for both
// unsigned targets. A nil slot means that the class gets no such method: Boolean and Color have no
// Currency conversion, and Currency has none to Color.
const ValueClassMethods kValueClasses[kValueClassCount] = {
    VQ_METHODS(Int32, Int32Class, F(Int32ObjectToInt32), F(Int32ObjectToInt32), F(Int32ObjectToInt64),
               F(Int32ObjectToUInt64), F(Int32ObjectToColor), F(Int32ObjectToCurrency)),
    VQ_METHODS(UInt32, UInt32Class, F(UInt32ObjectToUInt32), F(UInt32ObjectToUInt32), F(UInt32ObjectToInt64),
               F(UInt32ObjectToUInt64), F(UInt32ObjectToColor), F(UInt32ObjectToCurrency)),
    VQ_METHODS(Int64, Int64Class, F(Int64ObjectToInt32), F(Int64ObjectToUInt32), F(Int64ObjectToInt64),
               F(Int64ObjectToUInt64), F(Int64ObjectToColor), F(Int64ObjectToCurrency)),
    VQ_METHODS(UInt64, UInt64Class, F(UInt64ObjectToInt32), F(UInt64ObjectToUInt32), F(UInt64ObjectToInt64),
               F(UInt64ObjectToUInt64), F(UInt64ObjectToColor), F(UInt64ObjectToCurrency)),
    VQ_METHODS(String, StringClass, F(StringObjectToInt32), F(StringObjectToUInt32), F(StringObjectToInt64),
               F(StringObjectToUInt64), F(StringObjectToColor), F(StringObjectToCurrency)),
    VQ_METHODS(Single, SingleClass, F(SingleObjectToInt32), F(SingleObjectToUInt32), F(SingleObjectToInt64),
               F(SingleObjectToUInt64), F(SingleObjectToColor), F(SingleObjectToCurrency)),
    VQ_METHODS(Double, DoubleClass, F(DoubleObjectToInt32), F(DoubleObjectToUInt32), F(DoubleObjectToInt64),
               F(DoubleObjectToUInt64), F(DoubleObjectToColor), F(DoubleObjectToCurrency)),
    VQ_METHODS(Boolean, BooleanClass, F(BooleanObjectToInt32), F(BooleanObjectToInt32), F(BooleanObjectToInt64),
               F(BooleanObjectToInt64), F(BooleanObjectToColor), nullptr),
    VQ_METHODS(Color, ColorClass, F(ColorObjectToInt32), F(ColorObjectToInt32), F(ColorObjectToInt64),
               F(ColorObjectToInt64), F(ColorObjectToColor), nullptr),
    VQ_METHODS(Currency, CurrencyClass, F(CurrencyObjectToInt32), F(CurrencyObjectToUInt32),
               F(CurrencyObjectToInt64), F(CurrencyObjectToUInt64), nullptr, F(CurrencyObjectToCurrency)),
};
#undef VQ_METHODS
#undef F

// The return type of each target's method, in target order.
const BuiltinTypeIndex kTargetTypes[kConversionTargetCount] = {
    kTypeInteger, kTypeUInt32, kTypeInt64, kTypeUInt64, kTypeColor,
    kTypeBoolean, kTypeSingle, kTypeDouble, kTypeString, kTypeCurrency};

// The methods are declared in the order Integer, UInt32, Int64, UInt64, Boolean,
// Single, Double, Color, String, Currency, then the hash.
const ConversionTarget kDeclarationOrder[kConversionTargetCount] = {
    kToInt32, kToUInt32, kToInt64, kToUInt64, kToBoolean, kToSingle, kToDouble, kToColor, kToString, kToCurrency};

// Wraps a plain code pointer as a method reference, with the remaining fields left null or zero.
FunctionRef MethodRef(void* code) { return FunctionRef{code, nullptr, 0, {0, 0, 0, 0}}; }

// Fills the definition and its method descriptors from one row of the table. The array is passed
// by reference with its size, so the compiler rejects one that cannot hold a method for each
// target plus the hash. Both d and methods belong to the caller and must outlive the use of the
// class.
ObjectDefinition* BuildValueClass(ObjectDefinition& d, MethodDescriptor (&methods)[kConversionTargetCount + 1],
                                  const ValueClassMethods& spec) {
  // Counts the descriptors written so far and is also the next free place, so skipped targets
  // leave no gaps. Int32 ends with 11 methods, ten conversions and the hash; Boolean, lacking
  // Currency, ends with 10.
  int32_t count = 0;
  // Walks the declaration order but looks up code and return type by target, which lets the two
  // orders differ: Color has index 4 in the table, yet is declared after Double.
  for (ConversionTarget target : kDeclarationOrder) {
    void* code = spec.conversions[target];
    if (!code) continue;
    // The conversions of a class share one name and take no parameters, so the return type alone
    // tells them apart. It must therefore come from the same target as the code.
    methods[count++] = {"Operator_Convert", BuiltinType(kTargetTypes[target]), nullptr, 0, MethodRef(code),
                        FunctionRef(), kExtendsNone, kDescriptorConsole, 0};
  }
  // Added for each class without a test, so the hash slot of a row must not be nil.
  methods[count++] = {"Operator_Hash", BuiltinType(kTypeInteger), nullptr, 0, MethodRef(spec.hash), FunctionRef(),
                      kExtendsNone, kDescriptorConsole, 0};
  // The size covers the header and the value; a smaller one would leave no room for what
  // BoxedValue reads and writes.
  d.objectSize = spec.objectSize;
  d.intrinsic = true;
  d.targetFlags.console = 1;
  // The stored value of a string box is a pointer to string storage, so this class gets a
  // finalizer; the other classes get none here. The row is recognised by its address, which is why
  // spec must be a reference into kValueClasses: a copy would compare unequal and the finalizer
  // would be left out.
  if (&spec == &kValueClasses[kStringBox]) d.finalizer = VQ_FUNCTION_REF(StringObjectFinalizer);
  // Passes count rather than the array's full length, because the places after it are unfilled
  // when a class lacks a conversion.
  ConvertMethodDescriptors(&d, methods, count);
  d.className = string(spec.className);
  return &d;
}

// Each index instantiates its own function with its own three statics, so the ten classes share no
// storage. The definition's address stays the same for the whole run and can stand for the class
// in comparisons.
template <ValueClassIndex Index>
ObjectDefinition* ValueClassDefinition() {
  // Static storage keeps the definition, and the descriptors below it, valid after the call
  // returns.
  static ObjectDefinition definition;
  static MethodDescriptor methods[kConversionTargetCount + 1];
  // The initialiser runs on the first call only, and C++ makes other threads wait until it has
  // finished. Building a class must not ask for that same class again, since re-entering a
  // static's initialisation is undefined.
  static ObjectDefinition* built = BuildValueClass(definition, methods, kValueClasses[Index]);
  return built;
}

}  // namespace

ObjectDefinition* GetVariantInt32Definition() { return ValueClassDefinition<kInt32Box>(); }
// VarType reports the code of Int32 for this class, so IsUnsignedVariant has to compare against
// this definition to find unsigned values.
ObjectDefinition* GetVariantUInt32Definition() { return ValueClassDefinition<kUInt32Box>(); }
ObjectDefinition* GetVariantInt64Definition() { return ValueClassDefinition<kInt64Box>(); }
// IsUInt64Variant tests against this definition, as the type code is the one Int64 has.
ObjectDefinition* GetVariantUInt64Definition() { return ValueClassDefinition<kUInt64Box>(); }
ObjectDefinition* GetVariantStringDefinition() { return ValueClassDefinition<kStringBox>(); }
ObjectDefinition* GetVariantSingleDefinition() { return ValueClassDefinition<kSingleBox>(); }
ObjectDefinition* GetVariantDoubleDefinition() { return ValueClassDefinition<kDoubleBox>(); }
// The box stores one byte although the Boolean conversion returns an int32_t, so its value must be
// read through BooleanClass::Stored.
ObjectDefinition* GetVariantBooleanDefinition() { return ValueClassDefinition<kBooleanBox>(); }
ObjectDefinition* GetVariantColorDefinition() { return ValueClassDefinition<kColorBox>(); }
ObjectDefinition* GetVariantCurrencyDefinition() { return ValueClassDefinition<kCurrencyBox>(); }

// Hashes the stored bits in whole 32-bit words. Up to three bytes left over at the end do not
// count, and a block under four bytes gives 0, which is why the Hash rule returns a Boolean's byte
// directly instead of coming here.
uint32_t HashBlock(const void* block, uint32_t length) {
  const unsigned char* p = static_cast<const unsigned char*>(block);
  uint32_t count = length / 4;
  if (count == 0) return 0;
  uint32_t h;
  // Copying with memcpy allows a block at any alignment and avoids reading the value through a
  // pointer of another type.
  std::memcpy(&h, p, 4);
  // Swaps the two halves of the first word, so that it does not simply cancel against an equal
  // second word. An Int32 of 1 gives 0x00010000, or 65536. An Int64 of 4294967297 consists of two
  // words of 1 and gives 0x00010000 xor 1, or 65537, where a plain xor would give 0.
  h = (h << 16) | (h >> 16);
  // Starts at 1 because the first word is already in h; a four-byte value skips the loop. The
  // words from the second on are not rotated, so their order among themselves does not affect the
  // result.
  for (uint32_t i = 1; i < count; ++i) {
    uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    h ^= w;
  }
  return h;
}
