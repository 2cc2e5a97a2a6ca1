// The native handlers that definitions supply for inherited events.
#include "runtime/objects/EventHandlers.h"

extern "C" void* RuntimeFindHookCode(ObjectDefinition* definition, int32_t eventIndex) noexcept {
  for (const ObjectDefinition* d = definition; d; d = d->super)
    for (const ObjectHookInstance* h = d->hookInstances; h; h = h->next)
      if (h->eventIndex == eventIndex) return h->handler.toc;
  return nullptr;
}
