// Waiting in host code: yield on a language thread, turn the loop on the main one.
#include "runtime/loop/WaitUntil.h"

#include <gtk/gtk.h>

#include "runtime/loop/MainLoop.h"
#include "runtime/threads/RuntimeThread.h"

namespace {

// One GTK iteration on a thread other than the main one, only while no other
// thread is inside GTK's loop (a thread that waited for it would never get the
// baton back); it waits for an event only when asked. False when one is.
bool IterateGtkIfFree(bool mayBlock) {
  if (!g_main_context_acquire(nullptr)) return false;
  gtk_main_iteration_do(mayBlock);
  g_main_context_release(nullptr);
  return true;
}

// A language thread that yields while the main thread turns the loop: it is
// marked as waiting for the loop, so that the loop may block meanwhile. While
// the main thread is outside its loop (its code yields in a loop of its own)
// or blocked (waiting for a lock this thread may hold), nobody else takes the
// desktop's events: the thread takes those that are there, then yields.
WaitEnd YieldUntil(WaitCondition done, const void* data, RuntimeThreadImp* self) {
  for (;;) {
    if (done(data)) return WaitEnd::kDone;
    if (IsQuitting()) return WaitEnd::kQuitting;
    if (self->mKillRequested) return WaitEnd::kKilled;
    const bool mainTakesEvents = IsMainThreadInTheLoop() && GetMainThreadImp()->mBlockCount <= 0;
    if (!mainTakesEvents) IterateGtkIfFree(false);
    self->mWaitsForLoop = mainTakesEvents ? 1 : 0;
    YieldResult result = YieldToScheduler();
    self->mWaitsForLoop = 0;
    if (result == kYieldKilled) return WaitEnd::kKilled;
  }
}

// A caller that may not yield turns GTK itself while no other thread is inside it.
WaitEnd IterateUntil(WaitCondition done, const void* data) {
  for (;;) {
    if (done(data)) return WaitEnd::kDone;
    if (IsQuitting()) return WaitEnd::kQuitting;
    if (!IterateGtkIfFree(true)) return WaitEnd::kStuck;
  }
}

}  // namespace

WaitEnd WaitUntil(WaitCondition done, const void* data, MainThreadTurn turn) {
  if (!IsYieldPossibleHere()) {
    if (IsMainThreadCurrent() && IsCallerCurrentThread()) {
      // The main thread reporting from inside the scheduler: GTK alone.
      turn = MainThreadTurn::kGtkIteration;
    } else {
      return IterateUntil(done, data);
    }
  }
  if (!IsMainThreadCurrent()) return YieldUntil(done, data, GetCurrentThreadImp());
  for (;;) {
    if (done(data)) return WaitEnd::kDone;
    if (IsQuitting()) return WaitEnd::kQuitting;
    if (turn == MainThreadTurn::kGtkIteration) {
      LoopTurnScope scope;
      gtk_main_iteration_do(TRUE);
    } else {
      DoOneEvent(true);
    }
  }
}
