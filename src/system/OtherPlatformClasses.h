// Classes of other platforms registered with their whole vocabulary so that
// images naming them load and run: the registry (every constructor raises
// RegistryAccessErrorException), key chains that store and reveal nothing,
// and speech that speaks nothing.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"

// Three functions hand the runtime its class definitions, and the extern "C" functions are the
// entry points those definitions point to. A member call goes from its descriptor to the function
// declared here, with the object as first argument, so a signature and its descriptor must change
// together. C linkage keeps the names unmangled, matching the getter and setter names the property
// tables carry as text. The entry points share no state: what one is given, no other can read
// back. RuntimeSpeak and RuntimeGetDefaultApplicationRegistryItem belong to no table.
ObjectDefinition* GetRegistryItemDefinition();
ObjectDefinition* GetKeyChainDefinition();
ObjectDefinition* GetKeyChainItemDefinition();

extern "C" {
void RegistryItemPathCtor(RuntimeObject* item, stringStorage* path, int32_t create);
void RegistryItemCopyCtor(RuntimeObject* item, RuntimeObject* source);
void RegistryItemDestructor(RuntimeObject* item);
// Takes no object, and raises RegistryAccessErrorException like the constructors.
RuntimeObject* RuntimeGetDefaultApplicationRegistryItem();
RuntimeObject* RegistryParentGetter(RuntimeObject* item, int32_t parameter);
// Answers -1, so a caller must not use the result as a size without testing it.
int32_t RegistryItemKeyCountGetter(RuntimeObject* item, int32_t parameter);
int32_t RegistryItemFolderCountGetter(RuntimeObject* item, int32_t parameter);
stringStorage* RegistryItemPathGetter(RuntimeObject* item, int32_t parameter);
RuntimeObject* RegistryItemAddFolder(RuntimeObject* item, stringStorage* name);
void RegistryItemDelete(RuntimeObject* item, stringStorage* name);
RuntimeObject* RegistryItemValueGetter(RuntimeObject* item, stringStorage* name);
void RegistryItemValueSetter(RuntimeObject* item, stringStorage* name, RuntimeObject* value);
RuntimeObject* RegistryItemNumValueGetter(RuntimeObject* item, int32_t index);
void RegistryItemNumValueSetter(RuntimeObject* item, int32_t index, RuntimeObject* value);
RuntimeObject* RegistryItemDefaultValueGetter(RuntimeObject* item);
void RegistryItemDefaultValueSetter(RuntimeObject* item, RuntimeObject* value);
RuntimeObject* RegistryItemChild(RuntimeObject* item, stringStorage* name);
RuntimeObject* RegistryItemItem(RuntimeObject* item, int32_t index);
stringStorage* RegistryItemNameGetter(RuntimeObject* item, int32_t index);
int32_t RegistryItemKeyTypeGetter(RuntimeObject* item, int32_t index);

void KeyChainConstructor(RuntimeObject* keyChain, int32_t index);
void KeyChainUnlock(RuntimeObject* keyChain, stringStorage* password);
void KeyChainLock(RuntimeObject* keyChain, int32_t lockAll);
void KeyChainAddPassword(RuntimeObject* keyChain, RuntimeObject* item, stringStorage* password);
// The item is passed by reference but never written: the caller's variable keeps its object.
stringStorage* KeyChainFindPassword(RuntimeObject* keyChain, RuntimeObject** item);
void KeyChainItemConstructor(RuntimeObject* item);
void KeyChainItemDestructor(RuntimeObject* item);
stringStorage* KeyChainItemAttributeGetter(RuntimeObject* item, int32_t parameter);
void KeyChainItemAttributeSetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
void KeyChainItemDelete(RuntimeObject* item);

// May raise while converting the phrase to text; a nil phrase does nothing.
void RuntimeSpeak(RuntimeObject* phrase, int32_t interrupt);
}
