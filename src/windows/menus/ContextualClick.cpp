// The contextual click of a window view: ConstructContextualMenu offered up the
// containment of the clicked control or container (through the containers
// embedded on the way to the window that shows them), the filled menu popped
// up, and ContextualMenuAction offered the chosen item along the same way.
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/PopUpMenus.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

// The control's parent, counted; nil when it has none.
RuntimeObject* ParentOf(RuntimeObject* control) { return ControlParentGetter(control, 0); }

// Where the window's content starts in the native window that shows it: (0, 0)
// for a window of its own, the embedding control's pane for a container.
VQ::Point ContentOrigin(RuntimeObject* window) {
  RuntimeObject* e = EmbeddingControlOf(window);
  if (!e) return VQ::Point{0, 0};
  if (SubPane* pane = AsControl(e)->pane) return VQ::Point{pane->Top(), pane->Left()};
  return VQ::Point{AsControl(e)->bounds.top, AsControl(e)->bounds.left};
}

// The walk shared by ConstructContextualMenu and ContextualMenuAction: from the
// control up its Parent chain, then the window of the last control visited; a
// container window that did not answer True goes on with the control that
// contains it in its host or, when there is none, with the window that embeds
// it. Each object is offered (control(c) or window(w)) until one answers True;
// the answer tells whether one did. Every object is counted while offered.
template <typename OnControl, typename OnWindow>
bool WalkUp(RuntimeObject* window, RuntimeObject* control, OnControl onControl, OnWindow onWindow) {
  RuntimeObject* c = control;
  RuntimeObject* w = window;
  RuntimeLockObject(c);
  RuntimeLockObject(w);
  for (;;) {
    while (c) {
      if (onControl(c)) {
        RuntimeUnlockObject(c);
        RuntimeUnlockObject(w);
        return true;
      }
      RuntimeObject* parent = ParentOf(c);
      if (!parent && AsControl(c)->window) {
        RuntimeLockObject(AsControl(c)->window);
        RuntimeUnlockObject(w);
        w = AsControl(c)->window;
      }
      RuntimeUnlockObject(c);
      c = parent;
    }
    if (!w) return false;
    const bool answered = onWindow(w);
    RuntimeObject* host = AsWindowObject(w)->embeddingWindow;
    RuntimeObject* e = EmbeddingControlOf(w);
    if (answered || !host || !e || !IsContainerControl(w)) {
      RuntimeUnlockObject(w);
      return answered;
    }
    c = ParentOf(e);
    RuntimeLockObject(host);
    RuntimeUnlockObject(w);
    w = host;
  }
}

// Offers the base menu to ConstructContextualMenu along the walk, each with
// the click relative to the object's pane or content.
void ConstructMenu(RuntimeObject* window, RuntimeObject* control, RuntimeObject* base, int h, int v) {
  WalkUp(
      window, control,
      [&](RuntimeObject* c) {
        SubPane* pane = AsControl(c)->pane;
        int x = pane ? h - pane->Left() : h, y = pane ? v - pane->Top() : v;
        return FireControlEvent<int32_t>(AsControl(c), kControlConstructContextualMenu, base, x, y) != 0;
      },
      [&](RuntimeObject* w) {
        const VQ::Point origin = ContentOrigin(w);
        return FireConstructContextualMenu(w, base, h - origin.h, v - origin.v) != 0;
      });
}

// ContextualMenuAction from the clicked object up; true at the first True.
bool OfferChoice(RuntimeObject* window, RuntimeObject* control, RuntimeObject* item) {
  return WalkUp(
      window, control,
      [&](RuntimeObject* c) {
        return FireControlEvent<int32_t>(AsControl(c), kControlContextualMenuAction, item) != 0;
      },
      [&](RuntimeObject* w) { return FireContextualMenuAction(w, item) != 0; });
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
  // A click on a container's own area (its embedding control) is a click on
  // the container window.
  RuntimeObject* target = control ? &control->header : nullptr;
  if (RuntimeObject* container = EmbeddedWindowOf(target)) window = container, target = nullptr;
  RuntimeLockObject(window);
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
