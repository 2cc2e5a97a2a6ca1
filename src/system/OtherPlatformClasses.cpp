// The registry, key chain and speech of other platforms: every entry point
// answers neutrally (nil, -1, 0, empty) or raises what its class promises.
#include "system/OtherPlatformClasses.h"

#include <cstddef>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/objects/BuiltinDefinition.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeNames.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/variants/Variant.h"

namespace {

// Instance layout shared by KeyChain and KeyChainItem, whose descriptions both give
// sizeof(HandleObject) as the instance size. The header must stay first, because the runtime
// handles every instance through a RuntimeObject pointer.
struct HandleObject {
  RuntimeObject header;
  // Read by the Handle property of both classes through the generic intGetter, which finds it by
  // offsetof. Neither class's constructor writes it, and there is no setter.
  int32_t handle;
};

// The single place that chooses the exception, shared by both RegistryItem constructors and the
// default-application lookup, so the three raise the same class.
void RaiseRegistryAccessError() { RaiseNewException(GetRegistryAccessErrorExceptionDefinition()); }

}  // namespace

// Describes RegistryItem to the runtime. The tables are static because the description holds
// pointers into them, so they must not live on the stack. Each entry ties a name in the language
// to one of the extern "C" functions below, and its types and parameter count must agree with that
// function's signature.
ObjectDefinition* GetRegistryItemDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* variant = &kVariantClass;
  constexpr const TypeReference* self = &kRegistryItemClass;
  // Turns a getter of any signature into the untyped address the property table stores. The cast
  // drops the type, so the compiler no longer notices a getter that does not fit the declared
  // property type.
  auto get = [](auto function) { return reinterpret_cast<void*>(function); };
  constexpr uint32_t c = kDescriptorConsole;
  // All four are read-only: the setter address and setter name are both null. The getter's name is
  // written out beside its address, so renaming a getter means changing both.
  static PropertyDescriptor properties[] = {
      {c, "Parent", self, get(&RegistryParentGetter), "RegistryParentGetter", nullptr, nullptr, 0, 0},
      {c, "KeyCount", integer, get(&RegistryItemKeyCountGetter), "RegistryItemKeyCountGetter", nullptr, nullptr, 0, 0},
      {c, "FolderCount", integer, get(&RegistryItemFolderCountGetter), "RegistryItemFolderCountGetter", nullptr,
       nullptr, 0, 0},
      {c, "Path", text, get(&RegistryItemPathGetter), "RegistryItemPathGetter", nullptr, nullptr, 0, 0},
  };
  // Records stand in the order of the entry point's arguments after the object itself:
  // RegistryItemPathCtor takes the path, then the create flag.
  static ParameterRecord pathParameters[] = {{"Path", text, 0, 0, 0, 0}, {"Create", boolean, 0, 1, 1, 0}};
  static ParameterRecord sourceParameter[] = {{"Source", self, 0, 0, 0, 0}};
  static ParameterRecord nameParameter[] = {{"Name", text, 0, 0, 0, 0}};
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  // Overloads are separate entries with the same name and different parameters: Constructor takes
  // a path or another item, and Value takes a name or an index. Value and DefaultValue name a
  // second function, the one for assignment; the others can only be called.
  static MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Constructor", nullptr, pathParameters, 2, VQ_FUNCTION_REF(RegistryItemPathCtor)),
      VQ_CONSOLE_METHOD("Constructor", nullptr, sourceParameter, 1, VQ_FUNCTION_REF(RegistryItemCopyCtor)),
      VQ_CONSOLE_METHOD("AddFolder", self, nameParameter, 1, VQ_FUNCTION_REF(RegistryItemAddFolder)),
      VQ_CONSOLE_METHOD("Delete", nullptr, nameParameter, 1, VQ_FUNCTION_REF(RegistryItemDelete)),
      VQ_CONSOLE_METHOD("Value", variant, nameParameter, 1, VQ_FUNCTION_REF(RegistryItemValueGetter),
                    VQ_FUNCTION_REF(RegistryItemValueSetter)),
      VQ_CONSOLE_METHOD("Value", variant, indexParameter, 1, VQ_FUNCTION_REF(RegistryItemNumValueGetter),
                    VQ_FUNCTION_REF(RegistryItemNumValueSetter)),
      VQ_CONSOLE_METHOD("DefaultValue", variant, nullptr, 0, VQ_FUNCTION_REF(RegistryItemDefaultValueGetter),
                    VQ_FUNCTION_REF(RegistryItemDefaultValueSetter)),
      VQ_CONSOLE_METHOD("Child", self, nameParameter, 1, VQ_FUNCTION_REF(RegistryItemChild)),
      VQ_CONSOLE_METHOD("Item", self, indexParameter, 1, VQ_FUNCTION_REF(RegistryItemItem)),
      VQ_CONSOLE_METHOD("Name", text, indexParameter, 1, VQ_FUNCTION_REF(RegistryItemNameGetter)),
      VQ_CONSOLE_METHOD("KeyType", integer, indexParameter, 1, VQ_FUNCTION_REF(RegistryItemKeyTypeGetter)),
  };
  // The instance is a bare RuntimeObject, as an item has no state of its own. The slot after the
  // size is empty because both constructors take parameters and therefore stand in the method
  // table.
  static const ClassDescription description = {
      {int32_t(sizeof(RuntimeObject)), {}, VQ_FUNCTION_REF(RegistryItemDestructor), properties, CountOf(properties),
       methods, CountOf(methods)},
      "RegistryItem", nullptr, kDescriptorConsole, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

// Describes KeyChain, whose instance is a HandleObject. It uses the slot form of the definition
// macro, which pairs with DefineBuiltinClassIn at the end; the other two definitions here use the
// plain form with DefineBuiltinClass. The macro and the closing call must be changed together.
ObjectDefinition* GetKeyChainDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  constexpr const TypeReference* item = &kKeyChainItemClass;
  // The getter is generic, so the offset of handle in this record is what selects the field.
  // Moving the field is harmless, but the field must remain an int32_t.
  static PropertyDescriptor properties[] = {
      {0, "Handle", integer, reinterpret_cast<void*>(&intGetter), "intGetter", nullptr, nullptr,
       int32_t(offsetof(HandleObject, handle)), 0},
  };
  static ParameterRecord indexParameter[] = {{"Index", integer, 0, 0, 0, 0}};
  static ParameterRecord passwordParameter[] = {{"Password", text, 0, 0, 0, 0}};
  static ParameterRecord lockParameter[] = {{"LockAll", boolean, 0, 0, 0, 0}};
  static ParameterRecord addParameters[] = {{"KCItem", item, 0, 0, 0, 0}, {"Password", text, 0, 0, 0, 0}};
  // The 1 in the third field goes with a by-reference parameter: KeyChainFindPassword receives it
  // as RuntimeObject**, whereas KeyChainAddPassword, whose KCItem record has 0 there, receives a
  // plain RuntimeObject*.
  static ParameterRecord findParameter[] = {{"KCItem", item, 1, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Constructor", nullptr, indexParameter, 1, VQ_FUNCTION_REF(KeyChainConstructor), {}, kExtendsNone, 0, 0},
      {"Unlock", nullptr, passwordParameter, 1, VQ_FUNCTION_REF(KeyChainUnlock), {}, kExtendsNone, 0, 0},
      {"Lock", nullptr, lockParameter, 1, VQ_FUNCTION_REF(KeyChainLock), {}, kExtendsNone, 0, 0},
      {"AddPassword", nullptr, addParameters, 2, VQ_FUNCTION_REF(KeyChainAddPassword), {}, kExtendsNone, 0, 0},
      {"FindPassword", text, findParameter, 1, VQ_FUNCTION_REF(KeyChainFindPassword), {}, kExtendsNone, 0, 0},
  };
  static const ClassDescription description = {
      {int32_t(sizeof(HandleObject)), {}, {}, properties, CountOf(properties), methods, CountOf(methods)},
      "KeyChain", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

// Describes KeyChainItem. Unlike KeyChain it is built without parameters, so its constructor
// stands in the description next to the destructor instead of in the method table.
ObjectDefinition* GetKeyChainItemDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* text = BuiltinType(kTypeString);
  // One getter and one setter serve all five text attributes, so their addresses are taken once
  // here and repeated in the table.
  void* const attributeGet = reinterpret_cast<void*>(&KeyChainItemAttributeGetter);
  void* const attributeSet = reinterpret_cast<void*>(&KeyChainItemAttributeSetter);
  // The five attribute records differ only in name: each has the same accessors and the same two
  // zeros at the end. Accessors that had to tell Label from Comment would need something distinct
  // in each record.
  static PropertyDescriptor properties[] = {
      {0, "Handle", integer, reinterpret_cast<void*>(&intGetter), "intGetter", nullptr, nullptr,
       int32_t(offsetof(HandleObject, handle)), 0},
      {0, "Description", text, attributeGet, "KeyChainItemAttributeGetter", attributeSet,
       "KeyChainItemAttributeSetter", 0, 0},
      {0, "Comment", text, attributeGet, "KeyChainItemAttributeGetter", attributeSet, "KeyChainItemAttributeSetter",
       0, 0},
      {0, "Label", text, attributeGet, "KeyChainItemAttributeGetter", attributeSet, "KeyChainItemAttributeSetter", 0,
       0},
      {0, "ServiceName", text, attributeGet, "KeyChainItemAttributeGetter", attributeSet,
       "KeyChainItemAttributeSetter", 0, 0},
      {0, "AccountName", text, attributeGet, "KeyChainItemAttributeGetter", attributeSet,
       "KeyChainItemAttributeSetter", 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Delete", nullptr, nullptr, 0, VQ_FUNCTION_REF(KeyChainItemDelete), {}, kExtendsNone, 0, 0},
  };
  // Sized as a HandleObject so that the offset used by the Handle property lies inside the
  // instance. A smaller size would let intGetter read past its end.
  static const ClassDescription description = {
      {int32_t(sizeof(HandleObject)), VQ_FUNCTION_REF(KeyChainItemConstructor), VQ_FUNCTION_REF(KeyChainItemDestructor),
       properties, CountOf(properties), methods, CountOf(methods)},
      "KeyChainItem", nullptr, 0, false, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
  return DefineBuiltinClass(definition, description);
}

extern "C" {

// Path and create flag are ignored: the exception comes before anything is looked up, whether or
// not the key was to be created.
void RegistryItemPathCtor(RuntimeObject*, stringStorage*, int32_t) { RaiseRegistryAccessError(); }
void RegistryItemCopyCtor(RuntimeObject*, RuntimeObject*) { RaiseRegistryAccessError(); }
// Does nothing, since an item owns nothing beyond its header.
void RegistryItemDestructor(RuntimeObject*) {}

// Raises like the constructors do, so a caller gets an exception and not a nil item to test for.
RuntimeObject* RuntimeGetDefaultApplicationRegistryItem() {
  RaiseRegistryAccessError();
  // Satisfies the return type; the line above has already raised.
  return nullptr;
}

// From here to the key type, the registry members answer without raising: nil for objects,
// variants and text, -1 for numbers, and no effect for setters and Delete.
RuntimeObject* RegistryParentGetter(RuntimeObject*, int32_t) { return nullptr; }
// -1 and not 0, so the answer differs from that of a key that exists and is empty. A loop from 0
// to count - 1 would run to -2 and so not at all.
int32_t RegistryItemKeyCountGetter(RuntimeObject*, int32_t) { return -1; }
int32_t RegistryItemFolderCountGetter(RuntimeObject*, int32_t) { return -1; }
stringStorage* RegistryItemPathGetter(RuntimeObject*, int32_t) { return nullptr; }
// Answers nil instead of a new item, so a caller that chains a call on the result must test it
// first.
RuntimeObject* RegistryItemAddFolder(RuntimeObject*, stringStorage*) { return nullptr; }
void RegistryItemDelete(RuntimeObject*, stringStorage*) {}
RuntimeObject* RegistryItemValueGetter(RuntimeObject*, stringStorage*) { return nullptr; }
// The value is dropped without a change to its reference count, and a later read of the same name
// still answers nil.
void RegistryItemValueSetter(RuntimeObject*, stringStorage*, RuntimeObject*) {}
RuntimeObject* RegistryItemNumValueGetter(RuntimeObject*, int32_t) { return nullptr; }
void RegistryItemNumValueSetter(RuntimeObject*, int32_t, RuntimeObject*) {}
RuntimeObject* RegistryItemDefaultValueGetter(RuntimeObject*) { return nullptr; }
void RegistryItemDefaultValueSetter(RuntimeObject*, RuntimeObject*) {}
RuntimeObject* RegistryItemChild(RuntimeObject*, stringStorage*) { return nullptr; }
RuntimeObject* RegistryItemItem(RuntimeObject*, int32_t) { return nullptr; }
stringStorage* RegistryItemNameGetter(RuntimeObject*, int32_t) { return nullptr; }
// Uses the same -1 as the two counts, for any index, including negative ones.
int32_t RegistryItemKeyTypeGetter(RuntimeObject*, int32_t) { return -1; }

// Accepts any index without a check, so constructing a KeyChain succeeds where constructing a
// RegistryItem raises.
void KeyChainConstructor(RuntimeObject*, int32_t) {}
void KeyChainUnlock(RuntimeObject*, stringStorage*) {}
void KeyChainLock(RuntimeObject*, int32_t) {}
// Neither the item nor the password is kept, so a FindPassword that follows answers nil even for
// the item just added.
void KeyChainAddPassword(RuntimeObject*, RuntimeObject*, stringStorage*) {}
// Leaves the caller's item variable as it was and answers nil. Because the pointer is not touched,
// no reference needs to be released or taken.
stringStorage* KeyChainFindPassword(RuntimeObject*, RuntimeObject**) { return nullptr; }
void KeyChainItemConstructor(RuntimeObject*) {}
void KeyChainItemDestructor(RuntimeObject*) {}
// Answers nil for each of the five attributes, also right after one has been assigned, because the
// setter below stores nothing.
stringStorage* KeyChainItemAttributeGetter(RuntimeObject*, int32_t) { return nullptr; }
void KeyChainItemAttributeSetter(RuntimeObject*, int32_t, stringStorage*) {}
void KeyChainItemDelete(RuntimeObject*) {}

// A nil phrase is skipped before the conversion. Otherwise the string made by VariantToString is a
// reference this function owns, so it is released at once; without that each call would leak one
// string. The second argument is ignored.
void RuntimeSpeak(RuntimeObject* phrase, int32_t) {
  // The phrase is converted as the language converts any variant (which may
  // raise), then dropped: nothing speaks here.
  if (phrase) stringStorage::RemoveReference(VariantToString(phrase));
}

}  // extern "C"
