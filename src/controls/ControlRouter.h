// The router of a control: the pane's typed delegate, holding the language
// object (not counted: the object owns its router and deletes it), turning each
// callback of the pane into the firing of one event. Every firing looks the
// event's handler up again, so a handler installed on the instance later
// (RuntimeInstallInstanceEventHandler) takes effect at once.
#pragma once

#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"

// Calls the object's handler of the event with the object first; R() when the
// application implements none. Panes without router fire through it too.
template <typename R = void, typename... Args>
R FireObjectEvent(RuntimeObject* object, const EventDescriptor& event, Args... args) {
  void* code = GetEventHandler(object, event.hook);
  if (!code) return R();
  return reinterpret_cast<R (*)(RuntimeObject*, Args...)>(code)(object, args...);
}

// A Boolean event: the low byte of the handler's result; false without handler.
template <typename... Args>
bool FireBooleanObjectEvent(RuntimeObject* object, const EventDescriptor& event, Args... args) {
  return (FireObjectEvent<int32_t>(object, event, args...) & 0xFF) != 0;
}

template <class Delegate>
class ControlRouter : public Delegate {
 public:
  explicit ControlRouter(RuntimeObject* object) : mObject(object) {}
  RuntimeObject* Object() const { return mObject; }

 protected:
  // Calls the object's handler of the event with the object first; nothing
  // (and R()) when the application implements none.
  template <typename R = void, typename... Args>
  R Fire(const EventDescriptor& event, Args... args) const {
    return FireObjectEvent<R>(mObject, event, args...);
  }
  // A Boolean event: the low byte of the handler's result; false without handler.
  template <typename... Args>
  bool FireBoolean(const EventDescriptor& event, Args... args) const {
    return FireBooleanObjectEvent(mObject, event, args...);
  }

 private:
  RuntimeObject* mObject;
};
