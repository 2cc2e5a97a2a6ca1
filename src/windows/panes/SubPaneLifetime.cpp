// How long a sub-pane lives: the lock count held around callbacks into the
// application, closing, and the deletion by the last unlock.
#include "graphics/panes/PaneDelegate.h"
#include "runtime/loop/MainLoop.h"
#include "windows/InertServices.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

void SubPane::Lock() { ++mLockCount; }

bool SubPane::Unlock() {
  if (--mLockCount >= 0) return false;
  SimpleVector<SubPane*>& children = mFamily->children;
  for (uint32_t i = children.size(); i-- > 0;)
    if (i < children.size()) children[i]->Close();
  WindowPane* window = GetPaneWindow(this);
  if (SubPane* parent = FamilyParent()) parent->RemoveChild(this);
  if (window && window != this) window->RemoveFromPaneList(this);
  // Children locked by a running callback outlive this pane: they leave the
  // tree now, so their own last unlock touches neither this pane nor the list.
  for (uint32_t i = 0; i < children.size(); ++i) {
    children[i]->mFamily->parent = nullptr;
    if (window && window != this) window->RemoveFromPaneList(children[i]);
  }
  delete this;
  return true;
}

bool SubPane::LockForCallback() {
  if (mClosing) return false;
  for (SubPane* p = this; p; p = p->GetParent()) p->Lock();
  return true;
}

bool SubPane::UnlockAfterCallback() {
  bool gone = mClosing;
  for (SubPane* p = this; p;) {
    SubPane* parent = p->GetParent();
    if (p->Unlock()) gone = true;
    p = parent;
  }
  return gone;
}

bool SubPane::CountsAsClosed() const {
  for (const SubPane* p = this; p; p = p->FamilyParent())
    if (p->mClosing) return true;
  return false;
}

void SubPane::Close() {
  // A pane closes once: a second Close (its parent closing while a callback
  // holds it) would unlock it under the running callback.
  if (mClosing) return;
  mClosing = true;
  FinishClose();
}

void SubPane::FinishClose() {
  NotifyPaneDeath(this);
  if (GetMouseTrackingPane() == this) ClearMouseTrackingPane();
  if (GetFocusPane() == this) ClearKeyboardFocus();
  if (currentPane == this) ClearCurrentPane();
  if (WindowPane* window = GetPaneWindow(this)) window->ForgetFocusPane(this);
  if (Delegate()) Delegate()->PaneClosed(this);
  QuickTimePaneClosed(this);
  Unlock();
}
