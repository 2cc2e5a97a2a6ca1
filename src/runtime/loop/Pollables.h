// Pollable objects, polled once per turn of the main loop; and the user-cancelled
// flag (whether the user holds Escape), which long loops of the application read.
#pragma once

class Pollable {
 public:
  virtual ~Pollable() = default;
  virtual void Poll() = 0;
};

void RegisterPollable(Pollable* pollable);
// Removes the last registration of the pollable; nothing when it is absent.
void UnregisterPollable(Pollable* pollable);
// Polls every registered pollable, the last registered first.
void PollAllPollables();

void UpdateUserCancelled();
void ClearUserCancelled();
bool UserCancelled();
// One GTK iteration that does not wait, then UpdateUserCancelled; answers the flag.
bool PollUserCancelled();

extern "C" {
void DisableAutoWaitCursor();
void EnableAutoWaitCursor();
}
// The wait-cursor counter; it has no other effect (no automatic wait cursor is shown).
int WaitCursorCounter();
