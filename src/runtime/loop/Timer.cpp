// The Timer class: its definition, properties and the GLib timeout that fires it.
#include "runtime/loop/Timer.h"

#include <glib.h>

#include <algorithm>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

TimerObject* AsTimer(RuntimeObject* o) { return reinterpret_cast<TimerObject*>(o); }

EventDescriptor gEvents[] = {{kDescriptorConsole, "Action", nullptr, nullptr, nullptr, 0}};

gboolean OnTimerTimeout(gpointer data);
bool gTimerPollingDisabled = false;

// The timer whose Action runs under the trampoline (the trampoline passes no argument).
RuntimeObject* gFiringTimer = nullptr;

intptr_t FireFiringTimer(void*) {
  FireTimerAction(gFiringTimer);
  return 0;
}

// GLib's dispatch frames between the loop's turn and this callback keep no frame
// chain the exception dispatcher could climb, so the Action runs under a
// trampoline of its own: an exception escaping it unwinds the handler and goes
// to the unhandled-exception path.
void FireUnderTrampoline(RuntimeObject* timer) {
  RuntimeObject* outer = gFiringTimer;
  gFiringTimer = timer;
  CallWithExceptionTrampoline(FireFiringTimer);
  gFiringTimer = outer;
}

void RemoveTimeout(TimerObject* t) {
  if (t->source) g_source_remove(t->source);
  t->source = 0;
}

void AddTimeout(TimerObject* t) { t->source = g_timeout_add(guint(t->period), OnTimerTimeout, t); }

// Every change of Mode, Period or Enabled restarts the period from now.
void Restart(TimerObject* t, bool onlyWhenEnabled) {
  RemoveTimeout(t);
  if (t->mode != kTimerModeOff && (t->enabled || !onlyWhenEnabled)) AddTimeout(t);
}

gboolean OnTimerTimeout(gpointer data) {
  TimerObject* t = static_cast<TimerObject*>(data);
  // While timer polling is off (the debugger holds the program) a due timer
  // keeps its timeout and fires at its first expiry after polling resumes.
  if (!t->enabled || gTimerPollingDisabled) return TRUE;
  // A single-shot timer turns itself off before it fires.
  if (t->mode != kTimerModeMultiple) {
    t->source = 0;
    t->mode = kTimerModeOff;
  }
  RuntimeObject* timer = &t->header;
  RuntimeLockObject(timer);
  uint32_t source = t->source;
  FireUnderTrampoline(timer);
  if (timer->refCount == 1) {
    // Only the firing lock holds it: the application let it go. Its timeouts end
    // here, before the unlock destroys it.
    if (t->source && t->source != source) g_source_remove(t->source);
    t->source = 0;
    RuntimeUnlockObject(timer);
    return FALSE;
  }
  // A handler that changed Mode, Period or Enabled replaced or removed the timeout.
  bool keep = source != 0 && t->source == source && t->mode == kTimerModeMultiple && t->enabled;
  RuntimeUnlockObject(timer);
  return keep;
}

}  // namespace

ObjectDefinition* GetTimerDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "Mode", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&timerModeSetter), "timerModeSetter", int32_t(offsetof(TimerObject, mode)), 0},
      {kDescriptorConsole, "Period", integer, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&timerPeriodSetter), "timerPeriodSetter", int32_t(offsetof(TimerObject, period)), 0},
      {kDescriptorConsole, "Enabled", boolean, reinterpret_cast<void*>(&intGetter), "intGetter",
       reinterpret_cast<void*>(&TimerEnabledSetter), "TimerEnabledSetter", int32_t(offsetof(TimerObject, enabled)), 0},
      {kDescriptorConsole, "__vqf_mImp", integer, nullptr, nullptr, nullptr, nullptr, 0, 0},
  };
  static ParameterRecord receiverParameter[] = {
      {"receiver", GetActionNotificationReceiverDefinition(), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Reset", nullptr, nullptr, 0, VQ_FUNCTION_REF(RuntimeTimerReset), {}, kExtendsNone, kDescriptorConsole, 0},
      {"addActionNotificationReceiver", nullptr, receiverParameter, 1,
       VQ_FUNCTION_REF(TimerAddActionNotificationReceiver), {}, kExtendsNone, kDescriptorConsole, 0},
      {"removeActionNotificationReceiver", nullptr, receiverParameter, 1,
       VQ_FUNCTION_REF(TimerRemoveActionNotificationReceiver), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  static ConstantDescriptor constants[] = {
      {0, "ModeOff", 1, "0"}, {0, "ModeSingle", 1, "1"}, {0, "ModeMultiple", 1, "2"}};
  ClassDescription description = {};
  description.className = "Timer";
  description.objectSize = std::max(kTimerInstanceSize, int32_t(sizeof(TimerObject)));
  description.flags = kDescriptorConsole;
  description.initializer = VQ_FUNCTION_REF(RuntimeTimerConstructor);
  description.finalizer = VQ_FUNCTION_REF(RuntimeTimerDestructor);
  description.properties = properties;
  description.propertyCount = CountOf(properties);
  description.methods = methods;
  description.methodCount = CountOf(methods);
  description.events = gEvents;
  description.eventCount = CountOf(gEvents);
  description.constants = constants;
  description.constantCount = CountOf(constants);
  static ObjectDefinition* (*const interfaces[])() = {GetActionSourceDefinition};
  SetMemberTable(description, interfaces, CountOf(interfaces));
  return DefineBuiltinClass(definition, description);
}

extern "C" {

void RuntimeTimerConstructor(RuntimeObject* timer) {
  TimerObject* t = AsTimer(timer);
  t->period = 1000;
  t->enabled = 1;
  t->source = 0;
}

void RuntimeTimerDestructor(RuntimeObject* timer) {
  TimerObject* t = AsTimer(timer);
  RemoveTimeout(t);
  ClearNotificationReceivers(&t->receivers);
}

// A running timer starts its period again from now, as setting Enabled does; a
// timer without a timeout stays as it is.
void RuntimeTimerReset(RuntimeObject* timer) {
  if (!timer) {
    ReportFailedAssertion("Timer", __LINE__, "obj");
    return;
  }
  TimerObject* t = AsTimer(timer);
  if (!t->source) return;
  RemoveTimeout(t);
  AddTimeout(t);
}

void TimerEnabledSetter(RuntimeObject* timer, int32_t, int32_t value) {
  if (!timer) return;
  AsTimer(timer)->enabled = value ? 1 : 0;
  Restart(AsTimer(timer), true);
}

// A mode keeps a timeout whether or not the timer is enabled; a disabled timer's
// timeout fires without effect.
void timerModeSetter(RuntimeObject* timer, int32_t, int32_t value) {
  if (!timer) return;
  AsTimer(timer)->mode = value;
  Restart(AsTimer(timer), false);
}

void timerPeriodSetter(RuntimeObject* timer, int32_t, int32_t value) {
  if (!timer) return;
  AsTimer(timer)->period = value > 0 ? value : 1;
  Restart(AsTimer(timer), false);
}

void TimerAddActionNotificationReceiver(RuntimeObject* timer, RuntimeObject* receiver) {
  if (timer) AddNotificationReceiver(&AsTimer(timer)->receivers, receiver);
}

void TimerRemoveActionNotificationReceiver(RuntimeObject* timer, RuntimeObject* receiver) {
  if (timer) RemoveNotificationReceiver(&AsTimer(timer)->receivers, receiver);
}

void FireTimerAction(RuntimeObject* timer) {
  if (!timer) {
    ReportFailedAssertion("Timer", __LINE__, "ctl");
    return;
  }
  RuntimeLockObject(timer);
  NotifyPerformAction(AsTimer(timer)->receivers);
  if (auto action = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(timer, gEvents[0].hook)))
    action(timer);
  RuntimeUnlockObject(timer);
}
}

void DisableTimerPolling() { gTimerPollingDisabled = true; }
void EnableTimerPolling() { gTimerPollingDisabled = false; }
bool TimerPollingDisabled() { return gTimerPollingDisabled; }
