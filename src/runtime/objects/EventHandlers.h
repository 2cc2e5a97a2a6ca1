// Finding the handlers of events: in an object's event table, and among the
// native handlers that definitions supply for inherited events.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

extern "C" {
// The handler code that a definition of the chain starting at definition
// supplies for the event index, the first in chain order; 0 when none.
void* RuntimeFindHookCode(ObjectDefinition* definition, int32_t eventIndex) noexcept;
}
