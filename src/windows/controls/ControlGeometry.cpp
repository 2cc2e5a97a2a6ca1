// Where a control is: its position and size (kept in the coordinates of the
// outermost window's content area), its enclosing control, refreshing and
// focusing its pane, and its natural height.
#include <gtk/gtk.h>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"
#include "windows/views/WindowObject.h"

namespace {

// Keeps a control's place in one rectangle, bounds, in the coordinates of the outermost window's
// content area, while callers give and receive positions relative to the control's own window;
// EmbeddingOffset converts between the two. A move or resize is stored in bounds first, then
// carried to the bounds of the contained controls, and handed to the pane last, if there is one.
// The parent functions work on the tree of panes instead. Refreshing marks an area of the pane and
// has it drawn at once, while invalidating only marks it.
enum PositionSelector : int32_t { kLeft, kTop, kWidth, kHeight };

// The distance from the outermost window's content area to the control's own
// window: the sum of the positions of the windows it is embedded in.
void EmbeddingOffset(const ControlObject* c, int* dh, int* dv) {
  *dh = *dv = 0;
  // The outermost window's own position is left out, because bounds is relative to its content
  // area. For a window at (30, 40) embedded in an outermost window the result is (30, 40); without
  // a window it is (0, 0).
  for (RuntimeObject* w = c->window; w && AsWindowObject(w)->embeddingWindow; w = AsWindowObject(w)->embeddingWindow) {
    *dh += AsWindowObject(w)->bounds.left;
    *dv += AsWindowObject(w)->bounds.top;
  }
}

// The bounds of contained controls use the same outermost coordinates, so they must shift by the
// same distance when their container moves. Only the stored rectangles change here; no pane is
// called.
void OffsetDescendants(const ControlObject* c, int dh, int dv) {
  if (dh == 0 && dv == 0) return;
  for (ControlObject* d : DescendantControls(c)) VQ::OffsetRect(&d->bounds, int16_t(dh), int16_t(dv));
}

bool SameRect(const VQ::Rect& a, const VQ::Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Has the pane's pending repaints drawn now: a window with its children, any
// other pane its widget's own GdkWindow.
void ProcessUpdates(SubPane* pane) {
  // A window is updated together with its child windows (TRUE), any other pane without them
  // (FALSE).
  if (pane->IsWindow()) {
    if (GdkDrawable* d = pane->GetGdkWindow()) gdk_window_process_updates(GDK_WINDOW(d), TRUE);
    return;
  }
  GtkWidget* widget = pane->GetWidget();
  // A widget has no GdkWindow until it is realized, and then there is nothing to draw yet.
  if (widget && widget->window) gdk_window_process_updates(widget->window, FALSE);
}

// The control's own flag is not enough: its pane can be hidden along with a container while the
// flag stays set, or lie on a page that is not shown.
bool IsShowing(ControlObject* c) { return c->visible && c->pane && c->pane->IsVisible() && c->pane->IsPanelShown(); }

// Needs a pane; callers check for it. The rectangle is relative to the pane's corner: for a pane
// at (20, 30), x = 5, y = 5, width 10 and height 10 mark (25, 35) to (35, 45).
void InvalidateRelative(ControlObject* c, int x, int y, int width, int height) {
  int left = c->pane->Left() + x, top = c->pane->Top() + y;
  InvalidatePaneRect(c->pane, left, top, left + width, top + height);
}

__attribute__((noinline)) int32_t DefaultHeight(ControlObject* c) {
  GtkWidget* widget = c->pane ? c->pane->GetWidget() : nullptr;
  // Without a widget to ask, the present height counts as the natural one.
  if (!widget) return c->bounds.bottom - c->bounds.top;
  if (!widget->window) gtk_widget_realize(widget);
  GtkRequisition requisition = {0, 0};
  gtk_widget_size_request(widget, &requisition);
  if (requisition.height != 0) return requisition.height;
  // For a widget that requests no height, the fallback comes from its style: a ythickness of 2
  // gives 2 * 2 + 22 = 26.
  return 2 * (widget->style ? widget->style->ythickness : 0) + 22;
}

__attribute__((noinline)) void Refresh(ControlObject* c, bool erase) {
  if (!IsShowing(c)) return;
  c->pane->Invalidate(erase);
  ProcessUpdates(c->pane);
}

// Unlike Refresh, this asks only for a pane, not whether the control is showing.
__attribute__((noinline)) void RefreshRect(ControlObject* c, int x, int y, int width, int height) {
  if (!c->pane) return;
  InvalidateRelative(c, x, y, width, height);
  ProcessUpdates(c->pane);
}

}  // namespace

namespace {

// Left and Top subtract the embedding offset: with bounds.left at 130 in a window embedded at 100,
// Left reads 30. Width and Height need no conversion. A nil control or an unknown selector gives
// 0.
__attribute__((noinline)) int32_t ctlPosGetterWork(RuntimeObject* o, int32_t selector) {
  if (!o) return 0;
  ControlObject* c = AsControl(o);
  int dh, dv;
  EmbeddingOffset(c, &dh, &dv);
  switch (selector) {
    case kLeft: return c->bounds.left - dh;
    case kTop: return c->bounds.top - dv;
    case kWidth: return c->bounds.right - c->bounds.left;
    case kHeight: return c->bounds.bottom - c->bounds.top;
    default: return 0;
  }
}

__attribute__((noinline)) void ctlPosSetterWork(RuntimeObject* o, int32_t selector, int32_t value) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  int dh, dv;
  EmbeddingOffset(c, &dh, &dv);
  // A copy is needed because b refers to the control's bounds and changes them in place.
  VQ::Rect old = c->bounds;
  VQ::Rect& b = c->bounds;
  switch (selector) {
    // Moving shifts both edges, so the size stays. With value 50, an embedding offset of 100 and
    // b.left at 130, the shift is 20 and the new left is 150.
    case kLeft: VQ::OffsetRect(&b, int16_t(value + dh - b.left), 0); break;
    case kTop: VQ::OffsetRect(&b, 0, int16_t(value + dv - b.top)); break;
    // Width and Height move only the right or bottom edge, so the origin stays and contained
    // controls are not shifted below.
    case kWidth: b.right = int16_t(b.left + value); break;
    case kHeight: b.bottom = int16_t(b.top + value); break;
    default: return;
  }
  OffsetDescendants(c, b.left - old.left, b.top - old.top);
  // Assigning the value a property already has ends here without touching the pane.
  if (SameRect(b, old) || !c->pane) return;
  if (selector == kWidth || selector == kHeight)
    c->pane->Resize(b, false);
  else
    c->pane->SetBounds(b, true);
}

// Sets all four values in one step, so the pane gets one call instead of one for each property.
// The pane is called even when the rectangle comes out the same.
__attribute__((noinline)) void RuntimeControlMoveWork(RuntimeObject* o, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  int dh, dv;
  EmbeddingOffset(c, &dh, &dv);
  VQ::Rect old = c->bounds;
  VQ::SetRect(&c->bounds, int16_t(left + dh), int16_t(top + dv), int16_t(left + dh + width),
              int16_t(top + dv + height));
  OffsetDescendants(c, c->bounds.left - old.left, c->bounds.top - old.top);
  if (!c->pane) return;
  // The requested size is compared with the old one: an unchanged size means a pure move, anything
  // else goes through Resize.
  if (old.right - old.left == width && old.bottom - old.top == height)
    c->pane->SetBounds(c->bounds, false);
  else
    c->pane->Resize(c->bounds, false);
}

// The enclosing control is not stored anywhere; it is found by asking the pane of each control in
// the same map whether it holds this control's pane. A control lying directly in its window gets
// nil.
__attribute__((noinline)) RuntimeObject* ControlParentGetterWork(RuntimeObject* o) {
  if (!o || !AsControl(o)->pane) return nullptr;
  ControlObject* c = AsControl(o);
  for (ControlObject* p : ControlsOfMap(ControlMapOf(c)))
    if (p != c && p->pane && p->pane->HasChild(c->pane, false)) {
      // The caller receives its own reference and has to unlock it, as ExchangeSelfAndMeClass does
      // while climbing.
      RuntimeLockObject(&p->header);
      return &p->header;
    }
  return nullptr;
}

__attribute__((noinline)) void ControlParentSetterWork(RuntimeObject* o, RuntimeObject* parent) {
  if (!o || !AsControl(o)->pane) return;
  ControlObject* c = AsControl(o);
  ControlObject* p = parent ? AsControl(parent) : nullptr;
  if (p && p->pane) {
    // Both panes must belong to the same window. The test comes before any change, so after the
    // exception the control is still in its old place.
    if (GetPaneWindow(p->pane) != GetPaneWindow(c->pane)) {
      RaiseNewException(GetInvalidParentExceptionDefinition());
      return;
    }
    c->pane->SetParent(p->pane);
    // The control takes on the new parent's state only where its own flag is set; one that is
    // itself disabled or hidden is left as it is. The flags do not change.
    if (c->enabled) c->pane->ApplyStateChange(p->enabled ? kPaneEnable : kPaneDisable);
    if (c->visible) c->pane->ApplyStateChange(p->visible ? kPaneShow : kPaneHide);
    return;
  }
  // A nil parent, or one without a pane, puts the control directly into its window.
  WindowPane* window = GetPaneWindow(c->pane);
  if (window && c->pane->FamilyParent() != window) c->pane->SetParent(window);
  // The former container may have disabled or hidden the pane, so the control's own settings are
  // applied again.
  if (c->enabled) c->pane->ApplyStateChange(kPaneEnable);
  if (c->visible) c->pane->ApplyStateChange(kPaneShow);
}

// Only records the control of that name in initialParent; no pane is moved. The first match wins,
// and without a match the field keeps its value.
__attribute__((noinline)) void ControlInitialParentSetterWork(RuntimeObject* o, stringStorage* name) {
  if (!o || !name) return;
  ControlObject* c = AsControl(o);
  string wanted(name);
  for (ControlObject* p : ControlsOfMap(ControlMapOf(c)))
    if (string(p->name).Compare(wanted) == 0) {
      c->initialParent = &p->header;
      return;
    }
}

}  // namespace

extern "C" {

int32_t ctlPosGetter(RuntimeObject* o, int32_t selector) { return ctlPosGetterWork(o, selector); }

void ctlPosSetter(RuntimeObject* o, int32_t selector, int32_t value) { ctlPosSetterWork(o, selector, value); }

void RuntimeControlMove(RuntimeObject* o, int32_t left, int32_t top, int32_t width, int32_t height) { RuntimeControlMoveWork(o, left, top, width, height); }

RuntimeObject* ControlParentGetter(RuntimeObject* o, int32_t) { return ControlParentGetterWork(o); }

void ControlParentSetter(RuntimeObject* o, int32_t, RuntimeObject* parent) { ControlParentSetterWork(o, parent); }

void ControlInitialParentSetter(RuntimeObject* o, int32_t, stringStorage* name) { ControlInitialParentSetterWork(o, name); }

void RuntimeControlRefresh(RuntimeObject* o, int32_t eraseBackground) {
  if (o) Refresh(AsControl(o), eraseBackground != 0);
}

// The last parameter, eraseBackground, has no effect in the two rectangle variants.
void RuntimeControlRefreshRect(RuntimeObject* o, int32_t x, int32_t y, int32_t width, int32_t height, int32_t) {
  if (o) RefreshRect(AsControl(o), x, y, width, height);
}

void RuntimeControlInvalidate(RuntimeObject* o, int32_t eraseBackground) {
  if (o && IsShowing(AsControl(o))) AsControl(o)->pane->Invalidate(eraseBackground != 0);
}

void RuntimeControlInvalidateRect(RuntimeObject* o, int32_t x, int32_t y, int32_t width, int32_t height, int32_t) {
  if (o && AsControl(o)->pane) InvalidateRelative(AsControl(o), x, y, width, height);
}

void RuntimeSetFocus(RuntimeObject* o) {
  if (o && AsControl(o)->pane) RequestPaneFocus(AsControl(o)->pane);
}

int32_t RuntimeControlDefaultHeight(RuntimeObject* o) { return o ? DefaultHeight(AsControl(o)) : 0; }

void RectControlDefaultConstructor(RuntimeObject*) {}

}  // extern "C"
