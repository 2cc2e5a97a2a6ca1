// The process-wide current pane and the receivers told of every pane's death.
#include "graphics/panes/Pane.h"
#include "runtime/support/SimpleVector.h"

Pane* currentPane = nullptr;

void SetCurrentPane(Pane* pane) {
  if (pane == currentPane) return;
  if (currentPane) currentPane->ResignCurrent();
  if (pane) {
    pane->BecomeCurrent();
    pane->AfterBecomeCurrent();
  }
  currentPane = pane;
}

void ClearCurrentPane() {
  if (!currentPane) return;
  currentPane->ResignCurrent();
  currentPane = nullptr;
}

namespace {
SimpleVector<PaneDeathNotificationReceiver*>& Receivers() {
  // Never destroyed: receivers may die during the process's exit.
  static auto* receivers = new SimpleVector<PaneDeathNotificationReceiver*>();
  return *receivers;
}
}  // namespace

void RegisterPaneDeathReceiver(PaneDeathNotificationReceiver* receiver) { Receivers().Append(receiver); }

PaneDeathNotificationReceiver::~PaneDeathNotificationReceiver() {
  SimpleVector<PaneDeathNotificationReceiver*>& receivers = Receivers();
  for (uint32_t i = receivers.size(); i > 0; --i) {
    if (receivers[i - 1] == this) receivers.RemoveAt(i - 1);
  }
}

void NotifyPaneDeath(Pane* pane) {
  SimpleVector<PaneDeathNotificationReceiver*>& receivers = Receivers();
  // The count is read again before each step: a receiver may change the list.
  for (uint32_t i = 0; i < receivers.size(); ++i) receivers[i]->PaneDied(pane);
}
