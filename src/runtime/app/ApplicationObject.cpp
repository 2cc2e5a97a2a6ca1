// The application object as start-up and shutdown need it: the Application
// class with its fields and events, the document events, the quit protocol and
// the offer of an unhandled exception to the application.
#include "runtime/app/ApplicationObject.h"

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/threads/RuntimeThread.h"
#include "runtime/support/StringMap.h"

namespace {

// The events in table order; compiled subclasses address them by index.
EventDescriptor gEvents[] = {
    {kDescriptorConsole, "Open", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "Close", nullptr, nullptr, nullptr, 0},
    {0, "EnableMenuItems", nullptr, nullptr, nullptr, 0},
    {0, "NewDocument", nullptr, nullptr, nullptr, 0},
    {0, "OpenDocument", "item As FolderItem", nullptr, nullptr, 0},
    {0, "HandleAppleEvent", "theEvent As AppleEvent, eventClass As String, eventID As String", "Boolean", nullptr, 0},
    {0, "Activate", nullptr, nullptr, nullptr, 0},
    {0, "Deactivate", nullptr, nullptr, nullptr, 0},
    {kDescriptorConsole, "UnhandledException", "error As RuntimeException", "Boolean", nullptr, 0},
    {0, "CancelClose", nullptr, "Boolean", nullptr, 0},
};
}  // namespace

// Hands out the table itself, so the class definition and Handler work on the same entries.
EventDescriptor* ApplicationEventDescriptors(int32_t* count) {
  *count = CountOf(gEvents);
  return gEvents;
}

namespace {

// The order must match gEvents, because Handler uses the value as an index and
// ApplicationEventHandler casts an index back. kUnhandledException is 8, and gEvents[8] is
// "UnhandledException".
enum ApplicationEvent { kOpen, kClose, kEnableMenuItems, kNewDocument, kOpenDocument, kHandleAppleEvent,
                        kActivate, kDeactivate, kUnhandledException, kCancelClose };

// True while the UnhandledException handler runs. ApplicationQuit then raises no EndException and
// only marks the program as quitting, so control returns to the handler.
bool gOfferingException = false;

ApplicationObject* AsApplication(RuntimeObject* o) { return reinterpret_cast<ApplicationObject*>(o); }

// The application's handler of an event, or nil.
void* Handler(ApplicationEvent event) {
  // Called for its effect, with the result dropped: the definition, which converts gEvents, has to
  // be built before a hook is read.
  GetApplicationDefinition();
  return GetEventHandler(gRuntimeGlobals.gApplicationObject, gEvents[event].hook);
}

// An event without a handler is skipped.
void Fire(ApplicationEvent event) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(Handler(event)))
    handler(gRuntimeGlobals.gApplicationObject);
}

// A missing handler counts as false, so an application without CancelClose does not refuse to
// quit.
bool FireBoolean(ApplicationEvent event) {
  auto handler = reinterpret_cast<bool (*)(RuntimeObject*)>(Handler(event));
  return handler && handler(gRuntimeGlobals.gApplicationObject);
}

// Whether quitting may go on: the application and its windows may refuse; then
// the application is closed.
bool TryCloseApplication() {
  RuntimeObject* app = gRuntimeGlobals.gApplicationObject;
  // With no application object there is nobody to ask, so the quit goes ahead.
  if (!app) return true;
  ApplicationObject* a = AsApplication(app);
  // Stops recursion: a quit requested from the CancelClose or Close handler arrives here again,
  // gets false and has no effect.
  if (a->quitting) return false;
  a->quitting = 1;
  // True means refusal. The flag is cleared so that a later quit can ask again.
  if (FireBoolean(kCancelClose)) {
    a->quitting = 0;
    return false;
  }
  // The windows are asked only after the application has agreed, and their refusal leaves the
  // Close event unfired.
  if (!RuntimeCloseWindowsForQuit()) {
    a->quitting = 0;
    return false;
  }
  // Past both refusals, so nothing below can stop the quit.
  RuntimeRemoveAllTrayItems();
  Fire(kClose);
  a->quitting = 0;
  return true;
}

}  // namespace

// The MDIWindow class of the window layer, when the program has it.
ObjectDefinition* GetMDIWindowDefinition() __attribute__((weak));

namespace {

__attribute__((noinline)) void InitializeApplication(RuntimeObject* app) {
  AsApplication(app)->autoQuit = 1;
  // Tests the address of a weak function, which is null when the program has no window layer.
  // Otherwise the application holds the new object until ApplicationFinalizer unlocks it.
  if (GetMDIWindowDefinition)
    AsApplication(app)->mdiWindow = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(GetMDIWindowDefinition()));
}

}  // namespace

extern "C" void ApplicationInitializer(RuntimeObject* app) { InitializeApplication(app); }

extern "C" void ApplicationFinalizer(RuntimeObject* app) {
  ApplicationObject* a = AsApplication(app);
  // Deletes the poll wrappers first, so the main loop has none left to call while the fields are
  // released.
  RemoveAllPollableObjects();
  RuntimeUnlockObject(a->mouseCursor);
  RuntimeUnlockObject(a->mdiWindow);
  RuntimeUnlockObject(a->menuBar);
  a->mouseCursor = a->mdiWindow = a->menuBar = nullptr;
  // The map is created by the first added menu handler; without one the pointer is null and delete
  // does nothing.
  delete a->mMenuHandlers;
  a->mMenuHandlers = nullptr;
  // Finalizing some other Application instance must not clear the global.
  if (gRuntimeGlobals.gApplicationObject == app) gRuntimeGlobals.gApplicationObject = nullptr;
}

// The argument is ignored; the event goes to the global application object.
extern "C" void ApplicationNewDocument(RuntimeObject*) { Fire(kNewDocument); }

extern "C" void ApplicationOpenDocument(RuntimeObject*, RuntimeObject* item) {
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(Handler(kOpenDocument)))
    handler(gRuntimeGlobals.gApplicationObject, item);
}

// An unknown name and a known event without a handler both give nil.
void* ApplicationEventHandler(const char* eventName) {
  for (size_t i = 0; i < sizeof gEvents / sizeof gEvents[0]; ++i)
    if (string(eventName).Compare(string(gEvents[i].name)) == 0) return Handler(ApplicationEvent(i));
  return nullptr;
}

bool ApplicationHandles(const char* eventName) { return ApplicationEventHandler(eventName) != nullptr; }

extern "C" void ApplicationQuit(RuntimeObject*, int32_t raiseEnd) {
  if (!TryCloseApplication()) return;
  // Both conditions must hold to raise. With raiseEnd 0, or inside the UnhandledException handler,
  // control goes straight to SetQuitting.
  if (raiseEnd && !gOfferingException) {
    // No language thread outlives the quit.
    KillAllThreads();
    RaiseNewException(GetEndExceptionDefinition());
  }
  SetQuitting();
}

extern "C" void VQ_ApplicationQuit(RuntimeObject* app) { ApplicationQuit(app, 1); }

// A thread's end exception counts as handled and a program's end exception as unhandled, and
// neither reaches the handler. The application is asked only about other exceptions, and without a
// handler the answer is false.
bool FireUnhandledException(RuntimeObject* exception) {
  if (ExceptionIsA(exception, GetThreadEndExceptionDefinition())) return true;
  if (ExceptionIsA(exception, GetEndExceptionDefinition())) return false;
  gOfferingException = true;
  bool handled = false;
  if (auto handler = reinterpret_cast<bool (*)(RuntimeObject*, RuntimeObject*)>(Handler(kUnhandledException)))
    handled = handler(gRuntimeGlobals.gApplicationObject, exception);
  gOfferingException = false;
  return handled;
}

extern "C" int32_t RuntimeUnhandledException(RuntimeObject* exception) {
  return FireUnhandledException(exception) ? 1 : 0;
}
