// The quit-signal handler, the pipe that wakes a waiting main loop, and the
// shutdown the loop runs for a recorded signal.
#include "runtime/loop/QuitSignal.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/ShutdownTasks.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/loop/MainLoop.h"

namespace {

volatile sig_atomic_t gPendingSignal = 0;
int gWakePipe[2] = {-1, -1};

gboolean DrainWakePipe(GIOChannel*, GIOCondition, gpointer) {
  char bytes[64];
  while (read(gWakePipe[0], bytes, sizeof bytes) > 0) {
  }
  return TRUE;
}

// The read end is watched by the default main context, so a signal that lands
// just before the loop waits in GTK still wakes it.
void OpenWakePipe() {
  if (gWakePipe[0] >= 0 || pipe(gWakePipe) != 0) return;
  for (int fd : gWakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  GIOChannel* channel = g_io_channel_unix_new(gWakePipe[0]);
  g_io_add_watch(channel, G_IO_IN, DrainWakePipe, nullptr);
  g_io_channel_unref(channel);
}

intptr_t AskApplicationToQuit(void*) {
  ApplicationQuit(nullptr, false);
  return 0;
}

}  // namespace

void OnQuitSignal(int signal) {
  int savedErrno = errno;
  if (!gPendingSignal) gPendingSignal = signal;
  if (gWakePipe[1] >= 0) {
    ssize_t ignored = write(gWakePipe[1], "", 1);
    (void)ignored;
  }
  errno = savedErrno;
}

void InstallQuitSignalHandlers() {
  OpenWakePipe();
  struct sigaction action = {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : {SIGTERM, SIGQUIT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool QuitSignalPending() { return gPendingSignal != 0; }

void ActOnPendingQuitSignal() {
  int signal = gPendingSignal;
  if (!signal) return;
  // Its own trampoline: an exception escaping CancelClose or Close must not skip the rest.
  if (signal != SIGHUP) CallWithExceptionTrampoline(AskApplicationToQuit);
  RuntimeCloseAllWindows();
  ReleaseApplicationObject();
  RunShutdownTasks();
  exit(0);
}
