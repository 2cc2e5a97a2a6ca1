// Calling a Listbox event handler found by the pane: the object first, then
// the event's arguments; a Boolean event answers in the low byte.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

namespace listboxcalls {

template <typename... Args>
bool CallBoolean(void* code, RuntimeObject* o, Args... args) {
  return (reinterpret_cast<int32_t (*)(RuntimeObject*, Args...)>(code)(o, args...) & 0xFF) != 0;
}

template <typename... Args>
void CallPlain(void* code, RuntimeObject* o, Args... args) {
  reinterpret_cast<void (*)(RuntimeObject*, Args...)>(code)(o, args...);
}

}  // namespace listboxcalls
