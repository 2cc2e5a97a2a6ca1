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

extern "C" {
void ApplicationInitializer(RuntimeObject* app);
void ApplicationFinalizer(RuntimeObject* app);
void ApplicationNewDocument(RuntimeObject* app);
void ApplicationOpenDocument(RuntimeObject* app, RuntimeObject* item);
}

// The application object's handler of the named event, or nil; whether it has one.
void* ApplicationEventHandler(const char* eventName);
bool ApplicationHandles(const char* eventName);

// The quit protocol: the application's CancelClose may refuse; otherwise it is
// closed and, with raiseEnd non-zero, an EndException unwinds the running code.
// An entry point: C linkage, so that the table of named entry points binds it.
extern "C" void ApplicationQuit(RuntimeObject* app, int32_t raiseEnd);

// Offers an unhandled exception to the application: true when it handled it.
bool FireUnhandledException(RuntimeObject* exception);
