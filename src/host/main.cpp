// The host's entry point: GTK, the early initialisation, the executable's own
// path, the quit signals, then the application image.
#include <gtk/gtk.h>

#include <csignal>

#include "runtime/image/ExecutablePath.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/app/RuntimeGlobals.h"
#include "host/Startup.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/QuitSignal.h"
#include "runtime/strings/StringCriticalSection.h"
#include "windows/GtkDefaults.h"

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) fails the write that passes it with EFBIG, an
  // error the program reads (a database's commit, a stream's write), instead of
  // ending the host with SIGXFSZ. Process-wide and first: the disposition is the
  // process's, so no part of the host (the database engine growing its file
  // ahead, among them) can set it around its own writes while other threads
  // write; and a check of the limit before each write would race with setrlimit.
  // The programs the host starts get the default back (support/ChildProcess,
  // system/ShellCommand): an ignored signal would pass through exec.
  signal(SIGXFSZ, SIG_IGN);
  InitializeStringCriticalSection();
  gRuntimeGlobals.argumentCount = argc;
  gRuntimeGlobals.argumentVector = argv;
  gtk_set_locale();
  // Without a display the host still runs: alerts then go to standard error.
  int gtkArgc = argc;
  char** gtkArgv = argv;
  if (gtk_init_check(&gtkArgc, &gtkArgv)) InitGtkDefaults();
  RuntimeEarlyInit(__builtin_frame_address(0));

  SetInvokedProgramName(argv[0]);
  static char executablePath[kExecutablePathSize];
  ResolveExecutablePath(argv[0], executablePath);
  gRuntimeGlobals.argumentVector[0] = executablePath;

  InstallQuitSignalHandlers();
  LoadApplicationImage(executablePath);
  // 1 when an unhandled exception ended the application, 0 otherwise.
  int32_t status = RuntimeExit();
  return status ? status : ApplicationExitStatus();
}
