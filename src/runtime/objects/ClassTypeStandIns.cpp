// Stand-in definitions for class types whose subsystem is absent.
#include "runtime/objects/ClassTypeStandIns.h"

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/support/StringMap.h"

namespace {

// Lives until the process ends, like the definitions that point at it.
StringMap<ObjectDefinition*>& StandIns() {
  static auto* map = new StringMap<ObjectDefinition*>;
  return *map;
}

}  // namespace

const TypeReference* ClassTypeNamed(const char* name) {
  string key = SharedDescriptorText(name);
  if (ObjectDefinition* registered = FindIntrinsicClass(key)) return registered;
  ObjectDefinition* standIn = nullptr;
  if (!StandIns().GetEntry(key, standIn)) {
    standIn = new ObjectDefinition;
    standIn->className = key;
    standIn->intrinsic = true;
    StandIns().AddEntry(key, standIn);
  }
  return standIn;
}
