// A pane that a module keeps between calls that may close it (the target of a
// drag, the dialog being run): closing the pane, or its death, clears the
// reference, so that nothing reaches a closed or freed pane through it.
#pragma once

#include "graphics/panes/Pane.h"

template <class P>
class PaneReference : public PaneDeathNotificationReceiver {
 public:
  PaneReference() { RegisterPaneDeathReceiver(this); }
  PaneReference(const PaneReference&) = delete;
  PaneReference& operator=(const PaneReference&) = delete;

  P* Get() const { return mPane; }
  void Set(P* pane) { mPane = pane; }
  void PaneDied(Pane* pane) override {
    if (mPane && static_cast<Pane*>(mPane) == pane) mPane = nullptr;
  }

 private:
  P* mPane = nullptr;
};
