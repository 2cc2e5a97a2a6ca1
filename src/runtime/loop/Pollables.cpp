// The registry of pollable objects, the user-cancelled flag and the wait-cursor counter.
#include "runtime/loop/Pollables.h"

#include <gtk/gtk.h>

#include "runtime/app/WindowHooks.h"
#include "runtime/support/SimpleVector.h"

namespace {

SimpleVector<Pollable*>& Polled() {
  static SimpleVector<Pollable*> polled;
  return polled;
}

bool gUserCancelled = false;
int gWaitCursorCounter = 0;
constexpr int kEscapeKeyCode = 53;

}  // namespace

void RegisterPollable(Pollable* pollable) { Polled().Append(pollable); }

void UnregisterPollable(Pollable* pollable) {
  SimpleVector<Pollable*>& polled = Polled();
  for (uint32_t i = polled.size(); i-- > 0;) {
    if (polled[i] == pollable) {
      polled.RemoveAt(i);
      return;
    }
  }
}

void PollAllPollables() {
  SimpleVector<Pollable*>& polled = Polled();
  // A poll may unregister itself or others: the count is read again each time.
  for (uint32_t i = polled.size(); i-- > 0;)
    if (i < polled.size()) polled[i]->Poll();
}

void UpdateUserCancelled() { gUserCancelled = RuntimeIsKeyCodeDown(kEscapeKeyCode); }
void ClearUserCancelled() { gUserCancelled = false; }
bool UserCancelled() { return gUserCancelled; }

bool PollUserCancelled() {
  gtk_main_iteration_do(FALSE);
  UpdateUserCancelled();
  return gUserCancelled;
}

extern "C" void DisableAutoWaitCursor() { ++gWaitCursorCounter; }
extern "C" void EnableAutoWaitCursor() { --gWaitCursorCounter; }
int WaitCursorCounter() { return gWaitCursorCounter; }
