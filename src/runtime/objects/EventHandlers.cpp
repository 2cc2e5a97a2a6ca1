// Event handler lookup by hook and by event index.
#include "runtime/objects/EventHandlers.h"

void* GetEventHandler(RuntimeObject* object, const ObjectHook* hook) {
  return hook ? GetEventHandlerAt(object, hook->eventIndex) : nullptr;
}

extern "C" void* RuntimeFindHookCode(ObjectDefinition* definition, int32_t eventIndex) noexcept {
  for (const ObjectDefinition* d = definition; d; d = d->super)
    for (const ObjectHookInstance* h = d->hookInstances; h; h = h->next)
      if (h->eventIndex == eventIndex) return h->handler.toc;
  return nullptr;
}
