// The built-in class Timer: fires its Action event after its period, once or
// repeatedly, from a GLib timeout inside the main loop's GTK iteration.
#pragma once

#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/RuntimeObject.h"

class ObjectDefinition;

struct TimerObject {
  RuntimeObject header;
  int32_t mode;     // 0 off, 1 single, 2 multiple
  int32_t period;   // milliseconds, at least 1
  int32_t enabled;  // 0 or 1
  uint32_t source;  // the GLib timeout; 0 when none
  NotificationReceiverNode* receivers;  // the action receivers, told before Action
};

enum : int32_t { kTimerModeOff = 0, kTimerModeSingle = 1, kTimerModeMultiple = 2 };

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kTimerInstanceSize = 64;

ObjectDefinition* GetTimerDefinition();

extern "C" {
void RuntimeTimerConstructor(RuntimeObject* timer);
void RuntimeTimerDestructor(RuntimeObject* timer);
void RuntimeTimerReset(RuntimeObject* timer);
void TimerEnabledSetter(RuntimeObject* timer, int32_t parameter, int32_t value);
void timerModeSetter(RuntimeObject* timer, int32_t parameter, int32_t value);
void timerPeriodSetter(RuntimeObject* timer, int32_t parameter, int32_t value);
void TimerAddActionNotificationReceiver(RuntimeObject* timer, RuntimeObject* receiver);
void TimerRemoveActionNotificationReceiver(RuntimeObject* timer, RuntimeObject* receiver);
void FireTimerAction(RuntimeObject* timer);
}

// Stops and restarts the firing of every timer (the debugger's break loop holds
// them while it has the program); a timer keeps its timeout meanwhile.
void DisableTimerPolling();
void EnableTimerPolling();
bool TimerPollingDisabled();
