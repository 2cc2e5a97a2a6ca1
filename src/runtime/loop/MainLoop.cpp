// The turn of the main loop, the loop itself, DoEvents and the input-routing panes.
#include "runtime/loop/MainLoop.h"

#include <gtk/gtk.h>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/Pollables.h"
#include "runtime/loop/QuitSignal.h"
#include "runtime/threads/RuntimeThread.h"

namespace {

bool gQuitting = false;
int gLoopTurnDepth = 0;
bool gMayBlock = true;
int32_t gExitStatus = 0;
SubPane* gFocusPane = nullptr;
SubPane* gMouseTrackingPane = nullptr;
DevicePollHooks gDevicePollHooks = {};

// Quits through the application when no window is open and it asks for that.
void AutoQuitWhenNoWindowIsOpen() {
  RuntimeObject* app = gRuntimeGlobals.gApplicationObject;
  if (gRuntimeGlobals.openWindows || gQuitting || !gRuntimeGlobals.running || !app) return;
  if (!reinterpret_cast<ApplicationObject*>(app)->autoQuit) return;
  ApplicationQuit(nullptr, true);
}

// Before the first turn blocks: a quit signal received while the application
// opened, and AutoQuit for an application that opened no window (otherwise the
// first turn would wait for an event that never comes).
intptr_t StartLoop(void*) {
  ActOnPendingQuitSignal();
  AutoQuitWhenNoWindowIsOpen();
  return 0;
}

gboolean EndDoEventsWait(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  return FALSE;
}

// One GTK iteration that waits for an event at most the given time (0: not at
// all; kNoWaitLimit: however long it takes).
void IterateGtkWaitingAtMost(uint32_t milliseconds) {
  if (milliseconds == 0 || milliseconds == kNoWaitLimit) {
    gtk_main_iteration_do(milliseconds != 0);
    return;
  }
  bool expired = false;
  guint source = g_timeout_add(milliseconds, EndDoEventsWait, &expired);
  gtk_main_iteration_do(TRUE);
  if (!expired) g_source_remove(source);
}

}  // namespace

bool IsQuitting() { return gQuitting; }
void SetQuitting() { gQuitting = true; }

bool IsMainThreadInTheLoop() { return gLoopTurnDepth > 0; }
LoopTurnScope::LoopTurnScope() { ++gLoopTurnDepth; }
LoopTurnScope::~LoopTurnScope() { --gLoopTurnDepth; }

int32_t ApplicationExitStatus() { return gExitStatus; }
void SetExitStatusAfterUnhandledException() { gExitStatus = 1; }

extern "C" intptr_t RunLoopIteration(void*) {
  LoopTurnScope turn;
  ActOnPendingQuitSignal();
  RuntimeSyncAllWindows();
  if (gMouseTrackingPane && RuntimeDragTrackingPane(gMouseTrackingPane)) gtk_main_iteration_do(FALSE);
  else IterateGtkWaitingAtMost(gMayBlock ? UntimedBackgroundTasksWaitLimit() : 0);
  LetLoopWaitersLook();
  PollAllPollables();
  if (gDevicePollHooks.serialPollAll) gDevicePollHooks.serialPollAll();
  if (gDevicePollHooks.pollSockets) gDevicePollHooks.pollSockets(0);
  ClearUserCancelled();
  RunBackgroundTasks(true);
  AutoQuitWhenNoWindowIsOpen();
  OnEventLoopTurn();
  return 0;
}

void RunEventLoop() {
  if (!gQuitting) CallWithExceptionTrampoline(StartLoop);
  while (!gQuitting) CallWithExceptionTrampoline(RunLoopIteration);
  RuntimeCloseAllWindows();
  ReleaseApplicationObject();
}

void ReleaseApplicationObject() {
  RuntimeObject* app = gRuntimeGlobals.gApplicationObject;
  gRuntimeGlobals.gApplicationObject = nullptr;
  RuntimeUnlockObject(app);
}

void DoOneEvent(bool mayBlock) {
  // Only the main thread runs GTK; another language thread lets the others run instead.
  if (!IsMainThreadCurrent()) {
    YieldToScheduler();
    return;
  }
  uint8_t contextualClick = gContextualClickFlag;
  gContextualClickFlag = 0;
  gMayBlock = mayBlock;
  CallWithExceptionTrampoline(RunLoopIteration);
  gMayBlock = true;
  gContextualClickFlag = contextualClick;
}

// A language thread other than the main one never iterates GTK (the main thread
// may be inside GTK's loop, which would keep the thread out for ever): it yields.
extern "C" void ApplicationDoSingleEvent(RuntimeObject*, int32_t mayBlock) {
  if (!IsMainThreadCurrent()) {
    YieldToScheduler();
    return;
  }
  gtk_main_iteration_do(mayBlock != 0);
}

// A negative time: one turn that does not wait. Otherwise turns for up to that
// many milliseconds, waiting for events meanwhile, until the time is up or the
// application quits.
extern "C" void RuntimeDoEvents(RuntimeObject*, int32_t milliseconds) {
  // A language thread other than the main one sleeps for the time instead.
  if (!IsMainThreadCurrent() && milliseconds > 0) {
    SleepThread(GetCurrentThreadImp(), uint32_t(milliseconds), false);
    return;
  }
  if (milliseconds < 0) {
    DoOneEvent(false);
    return;
  }
  bool expired = false;
  guint source = g_timeout_add(guint(milliseconds), EndDoEventsWait, &expired);
  DoOneEvent(false);
  while (!expired && !gQuitting) DoOneEvent(true);
  if (!expired) g_source_remove(source);
}

extern "C" int32_t IsCancelKeyCombination() { return 0; }
extern "C" void RefreshMouseCursor() {}

SubPane* GetFocusPane() { return gFocusPane; }

void SetFocusPane(SubPane* pane) {
  if (pane) pane = RuntimeFocusTarget(pane);
  if (pane == gFocusPane) return;
  SubPane* old = gFocusPane;
  gFocusPane = nullptr;
  if (old) RuntimeLostFocus(old);
  // The old pane's notice may have set another focus meanwhile; it stands.
  if (!gFocusPane && pane) {
    gFocusPane = pane;
    RuntimeGotFocus(pane);
  }
  gRuntimeGlobals.focusChanged = 1;
}

SubPane* GetMouseTrackingPane() { return gMouseTrackingPane; }
void SetMouseTrackingPane(SubPane* pane) { gMouseTrackingPane = pane; }
void ClearMouseTrackingPane() { gMouseTrackingPane = nullptr; }

void SetDevicePollHooks(const DevicePollHooks& hooks) { gDevicePollHooks = hooks; }
const DevicePollHooks& GetDevicePollHooks() { return gDevicePollHooks; }
