// The application object: the one instance of Application (or of the
// application's subclass) that receives the application-level events.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/StringMap.h"

class ObjectDefinition;

struct ApplicationObject {
  RuntimeObject header;
  RuntimeObject* mouseCursor;
  RuntimeObject* mdiWindow;
  uint8_t balloonHelpVisible;
  uint8_t quitting;  // while TryCloseApplication runs
  RuntimeObject* menuBar;
  StringMap<void*>* mMenuHandlers;
  uint8_t autoQuit;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kApplicationInstanceSize = 60;
static_assert(sizeof(ApplicationObject) <= size_t(kApplicationInstanceSize) || sizeof(void*) > 4,
              "the application's fields fit its instance size");

ObjectDefinition* GetApplicationDefinition();
// The built-in interfaces Readable, Writeable and _Pollable.
ObjectDefinition* GetReadableDefinition();
ObjectDefinition* GetWriteableDefinition();
ObjectDefinition* GetPollableDefinition();

extern "C" {
void ApplicationInitializer(RuntimeObject* app);
void ApplicationFinalizer(RuntimeObject* app);
void ApplicationNewDocument(RuntimeObject* app);
void ApplicationOpenDocument(RuntimeObject* app, RuntimeObject* item);
// The quit protocol: the application's CancelClose may refuse; otherwise it is
// closed and, with raiseEnd, an EndException unwinds the running code. The quit
// always concerns the application object, whatever app is.
void ApplicationQuit(RuntimeObject* app, int32_t raiseEnd);
void VQ_ApplicationQuit(RuntimeObject* app);

int32_t AppAutoCloseGetter(RuntimeObject* app, int32_t parameter);
void AppAutoCloseSetter(RuntimeObject* app, int32_t parameter, int32_t value);
int32_t AppBalloonHelpVisibleGetter(RuntimeObject* app, int32_t parameter);
void AppBalloonHelpVisibleSetter(RuntimeObject* app, int32_t parameter, int32_t value);
int32_t AppIntegerVersionStuffGetter(RuntimeObject* app, int32_t index);
stringStorage* AppStringVersionStuffGetter(RuntimeObject* app, int32_t index);
RuntimeObject* AppMenuBarGetter(RuntimeObject* app, int32_t parameter);
void AppMenuBarSetter(RuntimeObject* app, int32_t parameter, RuntimeObject* value);
void appMouseCursorSetter(RuntimeObject* app, int32_t parameter, RuntimeObject* value);
RuntimeObject* appResourceForkGetter(RuntimeObject* app, int32_t parameter);
RuntimeObject* AppDockItemGetter(RuntimeObject* app, int32_t parameter);
RuntimeObject* AppFolderItemGetter(RuntimeObject* app, int32_t parameter);
int32_t AppGetCurrentEventTime(RuntimeObject* app, int32_t parameter);
void AppSleepCurrentThread(RuntimeObject* app, int32_t milliseconds);
void ApplicationAddMenuHandler(RuntimeObject* app, stringStorage* name, void* handler);
void ApplicationAddPollableObject(RuntimeObject* app, RuntimeObject* object);
void ApplicationRemovePollableObject(RuntimeObject* app, RuntimeObject* object);
// The compiler's _UnhandledException: FireUnhandledException, widened to 32 bits.
int32_t RuntimeUnhandledException(RuntimeObject* exception);
}

// The application object's handler of the named event, or nil; whether it has one.
void* ApplicationEventHandler(const char* eventName);
bool ApplicationHandles(const char* eventName);

// Offers an unhandled exception to the application: true when it handled it.
bool FireUnhandledException(RuntimeObject* exception);

// Unregisters and releases every pollable object the application added.
void RemoveAllPollableObjects();
// Milliseconds of a GTK event time stamp as ticks, truncated toward zero.
int32_t TicksFromEventTime(uint32_t milliseconds);
