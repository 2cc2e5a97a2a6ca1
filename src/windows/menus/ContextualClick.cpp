// The contextual click of a window view: ConstructContextualMenu offered up the
// containment of the clicked control and to its window, the filled menu popped
// up, and ContextualMenuAction offered the chosen item from the clicked object up.
#include "windows/controls/ControlClasses.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/PopUpMenus.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

// The control's parent, counted; nil when it has none.
RuntimeObject* ParentOf(RuntimeObject* control) { return ControlParentGetter(control, 0); }

// The walk of ConstructContextualMenu: the controls from the clicked one up,
// then the window of the last one visited.
void ConstructMenu(RuntimeObject* window, RuntimeObject* control, RuntimeObject* base, int h, int v) {
  RuntimeObject* c = control;
  RuntimeLockObject(c);
  while (c) {
    SubPane* pane = AsControl(c)->pane;
    int x = pane ? h - pane->Left() : h, y = pane ? v - pane->Top() : v;
    if (FireControlEvent<int32_t>(AsControl(c), kControlConstructContextualMenu, base, x, y)) {
      RuntimeUnlockObject(c);
      return;
    }
    RuntimeObject* parent = ParentOf(c);
    if (!parent) {
      if (AsControl(c)->window) window = AsControl(c)->window;
      RuntimeUnlockObject(c);
      break;
    }
    RuntimeUnlockObject(c);
    c = parent;
  }
  FireWindowEvent<int32_t>(window, kWindowConstructContextualMenu, base, h, v);
}

// ContextualMenuAction from the clicked object up; true at the first True.
bool OfferChoice(RuntimeObject* window, RuntimeObject* control, RuntimeObject* item) {
  RuntimeObject* c = control;
  RuntimeLockObject(c);
  while (c) {
    if (FireControlEvent<int32_t>(AsControl(c), kControlContextualMenuAction, item)) {
      RuntimeUnlockObject(c);
      return true;
    }
    RuntimeObject* parent = ParentOf(c);
    if (!parent && AsControl(c)->window) window = AsControl(c)->window;
    RuntimeUnlockObject(c);
    c = parent;
  }
  return FireWindowEvent<int32_t>(window, kWindowContextualMenuAction, item) != 0;
}

// The last item when it is a separator.
void DropTrailingSeparator(Menu* base) {
  const int32_t last = base->ChildCount() - 1;
  if (last >= 0 && MenuOf(base->ChildAt(last))->Text().CompareWithCase("-") == 0) base->RemoveChildAt(last);
}

}  // namespace

bool RuntimeViewWindow::HandleContextualClick(int h, int v) {
  RuntimeObject* window = mObject;
  if (!window || Closing()) return false;
  EnableMenuItemsForWindow(false, this);
  ControlObject* control = nullptr;
  const SimpleVector<SubPane*>& panes = PaneList();
  for (uint32_t i = panes.size(); i-- > 0;)
    if (PaneIsHit(panes[i], h, v) && panes[i]->RunControl()) {
      control = panes[i]->RunControl();
      break;
    }
  RuntimeLockObject(window);
  RuntimeObject* target = control ? &control->header : nullptr;
  RuntimeLockObject(target);
  VQ::Rect frame;
  GetFrameBounds(&frame);
  RuntimeObject* base = NewMenuItemWithText(string());
  bool handled = false;
  if (base) {
    ConstructMenu(window, target, base, h, v);
    DropTrailingSeparator(MenuOf(base));
    if (MenuOf(base)->ChildCount() > 0) {
      if (RuntimeObject* chosen = RuntimeMenuItemPopUp(base, frame.left + h, frame.top + v)) {
        handled = OfferChoice(window, target, chosen);
        RuntimeUnlockObject(chosen);
      }
    }
    RuntimeUnlockObject(base);
  }
  RuntimeUnlockObject(target);
  RuntimeUnlockObject(window);
  return handled;
}
