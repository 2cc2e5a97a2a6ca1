// The ResourceFork class: known by name so that images naming it load; this
// platform has no resource forks, so no object of it is ever made here.
#include "files/items/ResourceFork.h"

#include "runtime/objects/ClassDescription.h"

ObjectDefinition* GetResourceForkDefinition() {
  static ObjectDefinition definition;
  if (!definition.className.IsEmpty()) return &definition;
  ClassDescription description = {};
  description.className = "ResourceFork";
  description.objectSize = int32_t(sizeof(RuntimeObject));
  description.flags = kDescriptorConsole;
  return DefineBuiltinClass(definition, description);
}
