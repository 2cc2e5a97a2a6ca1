// The host's own main loop: one turn keeps the windows in step, feeds mouse drags,
// runs one GTK iteration, polls the pollables, serial ports and sockets, runs the
// due untimed background tasks and quits by itself under AutoQuit. Every turn runs
// inside the exception trampoline. Also the process-wide input routing: the
// focus pane and the mouse-tracking pane.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class SubPane;

// The quit flag: set once the application must end; never cleared.
bool IsQuitting();
void SetQuitting();

// Turns until the quit flag is set, then closes every window and releases the application object.
void RunEventLoop();
// One turn for DoEvents and modal loops; with mayBlock false it never waits in GTK.
void DoOneEvent(bool mayBlock);

// Whether the main thread is inside a turn of its loop, or a plain GTK
// iteration of a host wait: then it takes the desktop's events, and a thread
// waiting for them yields to it. Counted while a LoopTurnScope lives.
bool IsMainThreadInTheLoop();
class LoopTurnScope {
 public:
  LoopTurnScope();
  ~LoopTurnScope();
  LoopTurnScope(const LoopTurnScope&) = delete;
  LoopTurnScope& operator=(const LoopTurnScope&) = delete;
};

// Releases the application object once (a later quit signal finds none).
void ReleaseApplicationObject();

// The exit status of the process: 1 once an unhandled exception ended the application.
int32_t ApplicationExitStatus();
void SetExitStatusAfterUnhandledException();

SubPane* GetFocusPane();
void SetFocusPane(SubPane* pane);
SubPane* GetMouseTrackingPane();
void SetMouseTrackingPane(SubPane* pane);
void ClearMouseTrackingPane();

// The pollers of the device layers, called once per turn after the pollables.
struct DevicePollHooks {
  void (*serialPollAll)();
  void (*pollSockets)(int32_t which);  // 0: all sockets
};
void SetDevicePollHooks(const DevicePollHooks& hooks);
const DevicePollHooks& GetDevicePollHooks();

extern "C" {
intptr_t RunLoopIteration(void* unused);
void ApplicationDoSingleEvent(RuntimeObject* app, int32_t mayBlock);
void RuntimeDoEvents(RuntimeObject* app, int32_t milliseconds);
int32_t IsCancelKeyCombination();
void RefreshMouseCursor();
}
