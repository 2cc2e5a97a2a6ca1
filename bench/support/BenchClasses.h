// Classes for the benchmarks that design windows as an image does.
#pragma once

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"

namespace vqbench {

// A compiled subclass as the image makes one: room for all of the super's entries.
inline RuntimeClass* Subclass(ObjectDefinition* super, const char* name) {
  RuntimeClass* s = ObjectDefinition::GetRuntimeClass(super);
  RuntimeClass* c = RuntimeNewClass(s, s->methodCount, s->interfaceCount, s->eventCount, s->namedMethodCount,
                                    s->propertyCount);
  c->name = string(name).ExtractStringStorage();
  c->instanceSize = s->instanceSize;
  return c;
}

}  // namespace vqbench
