// Holds a pane across a call that may run compiled code (a setter's report, an
// event): a handler may close the pane, its window or its container, and the
// pane then stays allocated until the hold ends and takes no further change.
#pragma once

#include "windows/panes/SubPane.h"

class PaneHold {
 public:
  explicit PaneHold(SubPane* pane) : mPane(pane), mHeld(pane && pane->LockForCallback()) {}
  ~PaneHold() {
    if (mHeld) mPane->UnlockAfterCallback();
  }
  PaneHold(const PaneHold&) = delete;
  PaneHold& operator=(const PaneHold&) = delete;
  // Held, and neither the pane nor its window or container is closing.
  bool Open() const { return mHeld && !mPane->CountsAsClosed(); }

 private:
  SubPane* mPane;
  bool mHeld;
};
