// The delegate of a control's pane: the pane's drop, drag and key events become
// the control's events.
#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/controls/ControlClasses.h"
#include "windows/panes/SubPane.h"
#include "windows/views/DragServices.h"
#include "windows/views/RuntimeViewWindow.h"

namespace {

// Reads the same address as a runtime object; nothing is converted and no count is taken.
RuntimeObject* ItemObject(DragItem* item) { return reinterpret_cast<RuntimeObject*>(item); }

}  // namespace

// The lock taken here lasts until the destructor, so mControl stays valid in every call between.
RuntimePaneDelegate::RuntimePaneDelegate(ControlObject* control) : mControl(control) {
  RuntimeLockObject(&control->header);
}

RuntimePaneDelegate::~RuntimePaneDelegate() { RuntimeUnlockObject(&mControl->header); }

// Ends the delegate's life. The pane forgets it before the delete, so the pane is not left with a
// dangling pointer, and the delete comes last because the destructor's unlock may drop the
// control's last reference.
void RuntimePaneDelegate::PaneClosed(Pane* pane) {
  if (pane->Delegate() != this) {
    ReportFailedAssertion("../Common/CommonRunView", 2359, "ctl->mDelegate == this");
    return;
  }
  pane->ForgetDelegate();
  // A control that outlives its pane (its window closed) no longer points at it.
  if (mControl->pane == pane) mControl->pane = nullptr;
  delete this;
}

void RuntimePaneDelegate::DropObject(Pane* pane, int, int) {
  RuntimeObject* item = DeliveredDragItem(static_cast<SubPane*>(pane));
  if (item) FireControlEvent<void>(mControl, kControlDropObject, item, DragActionOf(item));
}

// The role passes to the parent pane; false means that the control has no pane or the pane no
// parent.
bool RuntimePaneDelegate::BecomeCurrent() {
  SubPane* parent = mControl->pane ? mControl->pane->GetParent() : nullptr;
  if (!parent) return false;
  parent->BecomeCurrent();
  return true;
}

bool RuntimePaneDelegate::ResignCurrent() {
  SubPane* parent = mControl->pane ? mControl->pane->GetParent() : nullptr;
  if (!parent) return false;
  parent->ResignCurrent();
  return true;
}

// A control is hit only inside its container.
void RuntimePaneDelegate::AdjustHitRect(Pane*, VQ::Rect& rect) {
  SubPane* parent = mControl->pane ? mControl->pane->GetParent() : nullptr;
  if (!parent) return;
  VQ::Rect bounds = parent->Bounds();
  // The parent's own delegate narrows the parent's bounds first, so nested containers add up: a
  // parent spanning 20 to 80 in a grandparent spanning 0 to 60 leaves its controls 20 to 60.
  if (PaneDelegate* d = parent->Delegate()) d->AdjustHitRect(parent, bounds);
  VQ::SectRect(&rect, &bounds, &rect);
}

bool RuntimePaneDelegate::DragEnter(DragItem* item) {
  return FireControlEvent<int32_t>(mControl, kControlDragEnter, ItemObject(item), DragActionOf(ItemObject(item))) != 0;
}

void RuntimePaneDelegate::DragExit(DragItem* item) {
  FireControlEvent<void>(mControl, kControlDragExit, ItemObject(item), DragActionOf(ItemObject(item)));
}

bool RuntimePaneDelegate::DragOver(int h, int v, DragItem* item) {
  RuntimeObject* o = ItemObject(item);
  return FireControlEvent<int32_t>(mControl, kControlDragOver, h, v, o, DragActionOf(o)) != 0;
}

bool RuntimePaneDelegate::KeyDown(const string& key) {
  return FireControlEvent<int32_t>(mControl, kControlKeyDown, key.Storage()) != 0;
}
