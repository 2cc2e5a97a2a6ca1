// The definition of the built-in class Dictionary.
#include "runtime/collections/Dictionary.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/variants/Variant.h"

// Describes the Dictionary class to the run time by tying method and property names to the C entry
// points that do the work. The tables are static and first made with null where a Variant type
// belongs, then patched with the Variant definition, and only then handed to
// CompleteBuiltinDefinition with the object size, constructor and destructor.
// RuntimeLookupDictionaryClass turns the finished definition into the runtime class, and is itself
// stored in the definition as its class lookup.
ObjectDefinition* GetDictionaryDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  // Keys and values are Variants, a class known from its getter: the rows
  // below name it after they are made.
  const TypeReference* variant = GetVariantDefinition();
  constexpr const TypeReference* i4 = BuiltinType(kTypeInteger);
  static ArrayTypeReference variantArray = {{kArrayTypeKind}, nullptr, 1};
  static ParameterRecord key[] = {{"key", nullptr, 0, 0, 0, 0}};
  static ParameterRecord keyAndDefault[] = {{"key", nullptr, 0, 0, 0, 0}, {"defaultValue", nullptr, 0, 0, 0, 0}};
  static ParameterRecord index[] = {{"index", i4, 0, 0, 0, 0}};
  // Count has no setter entry, so it can only be read; BinCount names both a getter and a setter.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Count", i4, reinterpret_cast<void*>(&dictionaryCount), "dictionaryCount", nullptr, nullptr,
       0, 0},
      {kDescriptorConsole, "BinCount", i4, reinterpret_cast<void*>(&dictionaryGetBins), "dictionaryGetBins",
       reinterpret_cast<void*>(&dictionarySetBins), "dictionarySetBins", 0, 0},
  };
  // The Value row carries two functions, the getter and then the setter. The rows for Key, Value
  // and Lookup have a null result type until SetResultType fills it in below; Clear and Remove
  // keep theirs null, as they return nothing.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Clear", nullptr, nullptr, 0, VQ_FUNCTION_REF(dictionaryRemoveAll)),
      VQ_CONSOLE_METHOD("HasKey", BuiltinType(kTypeBoolean), key, 1, VQ_FUNCTION_REF(dictionaryHasKey)),
      VQ_CONSOLE_METHOD("Key", nullptr, index, 1, VQ_FUNCTION_REF(dictionaryKey)),
      VQ_CONSOLE_METHOD("Remove", nullptr, key, 1, VQ_FUNCTION_REF(dictionaryRemove)),
      VQ_CONSOLE_METHOD("Value", nullptr, key, 1, VQ_FUNCTION_REF(dictionaryValueGetter),
                    VQ_FUNCTION_REF(dictionaryValueSetter)),
      VQ_CONSOLE_METHOD("Lookup", nullptr, keyAndDefault, 2, VQ_FUNCTION_REF(DictionaryLookup)),
      VQ_CONSOLE_METHOD("Values", &variantArray, nullptr, 0, VQ_FUNCTION_REF(dictionaryValues)),
      VQ_CONSOLE_METHOD("Keys", &variantArray, nullptr, 0, VQ_FUNCTION_REF(dictionaryKeys)),
  };
  // Values and Keys point at this one array type, so setting its element type here completes both
  // rows.
  variantArray.elementType = variant;
  key[0].parameterType = variant;
  keyAndDefault[0].parameterType = variant;
  keyAndDefault[1].parameterType = variant;
  for (const char* name : {"Key", "Value", "Lookup"}) SetResultType(methods, name, variant);
  d.classLookup = VQ_FUNCTION_REF(RuntimeLookupDictionaryClass);
  AddRelocEntryWhenRead("RuntimeLookupDictionaryClass", reinterpret_cast<void*>(&RuntimeLookupDictionaryClass));
  // No method row names this function, so it is entered under its own name here.
  AddRelocEntryWhenRead("dictionaryValueByIndex", reinterpret_cast<void*>(&dictionaryValueByIndex));
  return CompleteBuiltinDefinition(d, "Dictionary",
                                   {int32_t(sizeof(DictionaryObject)), VQ_FUNCTION_REF(dictionaryConstructor),
                                    VQ_FUNCTION_REF(dictionaryDestructor), properties, CountOf(properties), methods,
                                    CountOf(methods)});
}

extern "C" RuntimeClass* RuntimeLookupDictionaryClass() {
  return ObjectDefinition::GetRuntimeClass(GetDictionaryDefinition());
}
