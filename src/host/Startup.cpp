// The life of the process from the early initialisation to the shutdown tasks.
#include "host/Startup.h"

#include "runtime/app/ApplicationObject.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/globals/IntrinsicFunctions.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/exceptions/StackChecker.h"
#include "runtime/loop/MainLoop.h"
#include "graphics/GraphicsDefaults.h"
#include "plugins/loading/Plugins.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/core/SocketLayer.h"
#include "windows/Windows.h"

namespace {

constexpr uint32_t kMainStackSize = 0x40000;

string gApplicationPath;
// Set by the first RuntimeRun; later calls return 0 without entering the event loop again.
bool gRunCalled = false;

// Fires Open, then NewDocument, or OpenDocument once per command-line argument.
void OpenApplicationAndDocuments() {
  // The handler comes back as an untyped address, nil when there is none, and is called with the
  // application object as its only argument.
  if (auto open = reinterpret_cast<void (*)(RuntimeObject*)>(ApplicationEventHandler("Open")))
    open(gRuntimeGlobals.gApplicationObject);
  // The count includes the program's name, so below 2 means no documents were given.
  if (gRuntimeGlobals.argumentCount < 2) {
    ApplicationNewDocument(gRuntimeGlobals.gApplicationObject);
    return;
  }
  // Tested before the loop, so that no folder items are made for an event nobody handles.
  if (!ApplicationHandles("OpenDocument")) return;
  for (int32_t i = 1; i < gRuntimeGlobals.argumentCount; ++i) {
    const char* argument = gRuntimeGlobals.argumentVector[i];
    RuntimeObject* item = NewFolderItem(string(argument ? argument : ""));
    ApplicationOpenDocument(gRuntimeGlobals.gApplicationObject, item);
    // Drops this function's reference once the event has returned.
    RuntimeUnlockObject(item);
  }
}

}  // namespace

// Called from main before the image is loaded, so the exception hook and the stack checker are in
// place before application code runs.
void RuntimeEarlyInit(void* mainFrame) {
  InitGraphicsDefaults();
  SetUnhandledExceptionHook(OnUnhandledException);
  RegisterExceptionTrampoline();
  VORNInitStackChecker(kMainStackSize, mainFrame);
  InitSocketLayer();
  SetDebuggerRuntimeExitHook(RuntimeExit);
  // Before the classes are registered: the standard streams name the socket class.
  InstallSocketClassHooks();
}

extern "C" void RuntimeInit() {}

// Plug-ins come last because their records name built-in classes as types and super classes, which
// must be registered by then.
extern "C" void RuntimeInitExternalClasses() {
  InitIntrinsicClasses();
  RegisterControlClasses();
  InitIntrinsicFunctions();
  InitPlugins();
}

// A given object is locked so that the global holds its own reference; for nil a new instance of
// the application class is made.
extern "C" void RuntimeRegisterAppObject(RuntimeObject* app) {
  if (app) RuntimeLockObject(app);
  else app = ObjectDefinition::NewInstance(GetApplicationDefinition());
  // Stored before the events are fired, because OpenApplicationAndDocuments takes the object from
  // this global.
  gRuntimeGlobals.gApplicationObject = app;
  OpenApplicationAndDocuments();
}

extern "C" int32_t RuntimeRun() {
  if (gRunCalled) return 0;
  gRunCalled = true;
  gRuntimeGlobals.running = 1;
  // The loop ends by closing the windows and releasing the application object.
  RunEventLoop();
  gRuntimeGlobals.running = 0;
  // Only after the loop, since code run by the loop may still use sockets.
  if (IsSocketLayerInitialized()) ShutdownSocketLayer();
  return 0;
}

// Returns 0 in every case, so the process status main returns comes from ApplicationExitStatus. It
// also serves as the debugger's exit hook.
extern "C" int32_t RuntimeExit() { return 0; }

extern "C" void RuntimeSetApplicationPath(stringStorage* path) { gApplicationPath = string(path); }

const string& RecordedApplicationPath() { return gApplicationPath; }
