// The life of the process from the early initialisation to the shutdown tasks.
#include "host/Startup.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "core/ExceptionTrampoline.h"
#include "core/IntrinsicClassRegistry.h"
#include "core/IntrinsicFunctions.h"
#include "core/RuntimeExceptions.h"
#include "core/RuntimeGlobals.h"
#include "core/StackChecker.h"
#include "core/ShutdownTasks.h"
#include "graphics/GraphicsDefaults.h"
#include "plugins/Plugins.h"
#include "sockets/SocketLayer.h"
#include "windows/Windows.h"

namespace {

constexpr uint32_t kMainStackSize = 0x40000;

string gApplicationPath;
bool gRunCalled = false;

// Closes the windows, releases the application object, runs the shutdown tasks
// and ends the process with status 0.
[[noreturn]] void ShutDownNow(int signal) {
  (void)signal;
  CloseAllWindows();
  RunShutdownTasks();
  exit(0);
}

}  // namespace

void RuntimeEarlyInit(void* mainFrame) {
  InitGraphicsDefaults();
  SetUnhandledExceptionHook(OnUnhandledException);
  RegisterExceptionTrampoline();
  VORNInitStackChecker(kMainStackSize, mainFrame);
  InitSocketLayer();
}

void OnQuitSignal(int signal) { ShutDownNow(signal); }

void InstallQuitSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : {SIGTERM, SIGQUIT, SIGHUP}) sigaction(signal, &action, nullptr);
}

extern "C" void RuntimeInit() {}

extern "C" void RuntimeInitExternalClasses() {
  InitIntrinsicClasses();
  RegisterControlClasses();
  InitIntrinsicFunctions();
  InitPlugins();
}

extern "C" void RuntimeRegisterAppObject(RuntimeObject* app) { gRuntimeGlobals.gApplicationObject = app; }

extern "C" int32_t RuntimeRun() {
  if (gRunCalled) return 0;
  gRunCalled = true;
  gRuntimeGlobals.running = 1;
  gRuntimeGlobals.running = 0;
  if (IsSocketLayerInitialized()) ShutdownSocketLayer();
  return 0;
}

extern "C" int32_t RuntimeExit() { return 0; }

extern "C" void RuntimeSetApplicationPath(stringStorage* path) { gApplicationPath = string(path); }

const string& RecordedApplicationPath() { return gApplicationPath; }
