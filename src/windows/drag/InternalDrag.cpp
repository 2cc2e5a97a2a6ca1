// Drags inside the application: outlines of the dragged rectangles made of
// one-pixel widgets in every window's GtkFixed, the pointer followed until the
// first button is released, the targets entered, moved over and left, and the
// drop on the pane under the pointer.
#include <algorithm>
#include <vector>

#include "graphics/panes/PaneReference.h"
#include "runtime/loop/WaitUntil.h"
#include "windows/cursors/NativeCursor.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/drag/DragItem.h"
#include "windows/panes/PaneHold.h"
#include "windows/panes/SubPane.h"
#include "windows/window/Window.h"
#include "windows/window/WindowEventSeams.h"
#include "windows/window/WindowList.h"

namespace {

enum Side : int { kLeft, kTop, kRight, kBottom, kSideCount };

// How often the drag looks at the pointer when no event comes: motion inside
// a pane whose widget selects no motion events, or a release seen by no window.
// While the pointer moves it looks often; once the pointer has stood still for
// 150 ms, five times a second, until a movement is seen again.
constexpr guint kPointerCheckMs = 30;
constexpr guint kStillPointerCheckMs = 200;
constexpr int kChecksBeforeSlowing = 5;

struct WindowOutlines {
  Window* window;
  std::vector<GtkWidget*> widgets;  // four per rectangle, in the item's order
};

struct DragState {
  RuntimeObject* item = nullptr;
  bool active = false;
  Window* dragWindow = nullptr;
  // The pane entered and not left; a pane that closes (a handler, a timer)
  // ends its part in the drag: it is neither left nor dropped on.
  PaneReference<SubPane> target;
  bool positionKnown = false;
  int lastH = 0, lastV = 0;
  int checkedX = 0, checkedY = 0;
  guint checkSource = 0;
  guint checkPeriod = 0;
  int stillChecks = 0;  // looks in a row that found the pointer where it was
  std::vector<WindowOutlines> outlines;
};

DragState gDrag;

// A window that closes during the drag takes its outline widgets with it: its
// outlines are forgotten, and it is no longer the window under the pointer.
class ClosingWindows : public PaneDeathNotificationReceiver {
 public:
  ClosingWindows() { RegisterPaneDeathReceiver(this); }
  void PaneDied(Pane* pane) override {
    std::vector<WindowOutlines>& all = gDrag.outlines;
    all.erase(std::remove_if(all.begin(), all.end(),
                             [pane](const WindowOutlines& o) { return static_cast<Pane*>(o.window) == pane; }),
              all.end());
    if (gDrag.dragWindow && static_cast<Pane*>(gDrag.dragWindow) == pane) gDrag.dragWindow = nullptr;
  }
};

ClosingWindows gClosingWindows;

gboolean OutlineExposed(GtkWidget* widget, GdkEventExpose*, gpointer data) {
  int side = GPOINTER_TO_INT(data);
  int w = widget->allocation.width, h = widget->allocation.height;
  GdkGC* gc = gdk_gc_new(widget->window);
  int x = side == kRight ? w - 1 : 0, y = side == kBottom ? h - 1 : 0;
  if (side == kLeft || side == kRight)
    gdk_draw_line(widget->window, gc, x, 0, x, h - 1);
  else
    gdk_draw_line(widget->window, gc, 0, y, w - 1, y);
  g_object_unref(gc);
  return TRUE;
}

// Where a side's widget goes and its size.
GdkRectangle SideGeometry(const VQ::Rect& r, int side) {
  int width = std::max(r.right - r.left, 0), height = std::max(r.bottom - r.top, 0);
  switch (side) {
    case kLeft: return {r.left, r.top, 1, height};
    case kTop: return {r.left, r.top, width, 1};
    case kRight: return {r.left + width, r.top, 1, height};
    default: return {r.left, r.top + height, width, 1};
  }
}

GdkWindow* ToplevelGdkWindow(Window* window) {
  GtkWidget* w = GTK_WIDGET(window->GetGtkWindow());
  return w ? w->window : nullptr;
}

bool IsDragWindow(Window* window) {
  return window && IsWindowInChain(window) && !window->IsClosing() && window->ContentFixed() &&
         ToplevelGdkWindow(window);
}

void MakeOutlines(RuntimeObject* item, GdkWindow* startWindow) {
  std::vector<VQ::Rect> rects = DragItemRects(item);
  NativeCursor* cursor = NativeCursorOf(AsDragItem(item)->cursor);
  for (int32_t i = 0; i < GetWindowListCount(); ++i) {
    Window* window = GetWindowListEntry(i);
    if (!IsDragWindow(window)) continue;
    bool shown = startWindow && gdk_window_get_toplevel(startWindow) == ToplevelGdkWindow(window);
    WindowOutlines outlines{window, {}};
    for (const VQ::Rect& r : rects)
      for (int side = 0; side < kSideCount; ++side) {
        GtkWidget* widget = gtk_drawing_area_new();
        g_signal_connect(widget, "expose-event", G_CALLBACK(OutlineExposed), GINT_TO_POINTER(side));
        GdkRectangle g = SideGeometry(r, side);
        gtk_widget_set_size_request(widget, g.width, g.height);
        gtk_fixed_put(window->ContentFixed(), widget, g.x, g.y);
        if (shown) gtk_widget_show(widget);
        outlines.widgets.push_back(widget);
      }
    if (cursor && cursor->cursor) gdk_window_set_cursor(ToplevelGdkWindow(window), cursor->cursor);
    gDrag.outlines.push_back(outlines);
  }
}

void DestroyOutlines() {
  for (WindowOutlines& outlines : gDrag.outlines) {
    if (!IsWindowInChain(outlines.window)) continue;
    for (GtkWidget* widget : outlines.widgets) gtk_widget_destroy(widget);
  }
  gDrag.outlines.clear();
}

// In the drag window the outlines follow the pointer's movement; elsewhere they hide.
void MoveOutlines(int h, int v) {
  int dh = h - gDrag.lastH, dv = v - gDrag.lastV;
  bool moved = dh != 0 || dv != 0;
  if (moved) OffsetDragItemRects(gDrag.item, dh, dv);
  std::vector<VQ::Rect> rects = DragItemRects(gDrag.item);
  for (WindowOutlines& outlines : gDrag.outlines) {
    if (!IsWindowInChain(outlines.window)) continue;
    bool here = outlines.window == gDrag.dragWindow;
    for (size_t i = 0; i < outlines.widgets.size(); ++i) {
      GtkWidget* widget = outlines.widgets[i];
      if (!here) {
        gtk_widget_hide(widget);
        continue;
      }
      if (!moved) continue;
      size_t rect = i / kSideCount;
      if (rect >= rects.size()) continue;
      GdkRectangle g = SideGeometry(rects[rect], int(i % kSideCount));
      gtk_fixed_move(outlines.window->ContentFixed(), widget, g.x, g.y);
      gtk_widget_show(widget);
    }
  }
  gDrag.lastH = h, gDrag.lastV = v;
}

// The window whose toplevel GdkWindow is under the pointer, or nil.
Window* WindowUnderPointer() {
  gint x = 0, y = 0;
  GdkWindow* under = gdk_window_at_pointer(&x, &y);
  if (!under) return nullptr;
  GdkWindow* toplevel = gdk_window_get_toplevel(under);
  for (int32_t i = 0; i < GetWindowListCount(); ++i) {
    Window* window = GetWindowListEntry(i);
    if (IsDragWindow(window) && ToplevelGdkWindow(window) == toplevel) return window;
  }
  return nullptr;
}

void Unhighlight(SubPane* pane) {
  if (pane && pane->GetWidget()) gtk_drag_unhighlight(pane->GetWidget());
}

void LeaveTarget() {
  SubPane* previous = gDrag.target.Get();
  if (!previous) return;
  gDrag.target.Set(nullptr);
  Unhighlight(previous);
  PaneHold hold(previous);
  if (hold.Open()) previous->HandleDragExit(gDrag.item);
}

void PlaceItemOnTarget(SubPane* target) {
  SetDragItemCurrent(gDrag.item, 0);
  SetDragItemDropOffset(gDrag.item, -target->Left(), -target->Top());
}

// The handlers of the panes left, entered and moved over may close any pane:
// the pane under the pointer is held across them and asked only while open.
void Track() {
  Window* window = WindowUnderPointer();
  gDrag.dragWindow = window;
  if (window) {
    int h = 0, v = 0;
    GetMouseInWindowContent(window, &v, &h);
    if (!gDrag.positionKnown) {
      gDrag.positionKnown = true;
      gDrag.lastH = h, gDrag.lastV = v;
    }
    SubPane* target = window->FindDropTarget(h, v, gDrag.item);
    PaneHold hold(target);
    if (!target) {
      LeaveTarget();
    } else {
      bool changed = target != gDrag.target.Get();
      if (changed) {
        LeaveTarget();
        if (hold.Open()) {
          gDrag.target.Set(target);
          bool refused = target->HandleDragEnter(gDrag.item);
          if (hold.Open()) target->SetAcceptingDrag(!refused);
        }
      }
      if (hold.Open() && target == gDrag.target.Get() && target->IsAcceptingDrag()) {
        PlaceItemOnTarget(target);
        bool accepted = target->HandleDragOver(h - target->Left(), v - target->Top(), gDrag.item);
        if (accepted && changed && hold.Open() && target->GetWidget()) gtk_drag_highlight(target->GetWidget());
      }
    }
    MoveOutlines(h, v);
  } else {
    // Off every window the pointer has left the target too: it is not left highlighted.
    LeaveTarget();
    MoveOutlines(gDrag.lastH, gDrag.lastV);
  }
}

gboolean CheckPointer(gpointer);

void ScheduleCheck(guint period) {
  gDrag.checkPeriod = period;
  gDrag.checkSource = g_timeout_add(period, CheckPointer, nullptr);
}

// A movement seen: the pointer is looked at often again.
void PointerMoved() {
  gDrag.stillChecks = 0;
  if (!gDrag.checkSource || gDrag.checkPeriod == kPointerCheckMs) return;
  g_source_remove(gDrag.checkSource);
  ScheduleCheck(kPointerCheckMs);
}

// Ends the drag when the first button is up; follows a pointer that moved
// without a motion event reaching a window.
gboolean CheckPointer(gpointer) {
  if (!gDrag.active) {
    gDrag.checkSource = 0;
    return FALSE;
  }
  gint x = 0, y = 0;
  GdkModifierType mask = GdkModifierType(0);
  gdk_window_get_pointer(gdk_get_default_root_window(), &x, &y, &mask);
  bool moved = x != gDrag.checkedX || y != gDrag.checkedY;
  if (moved) {
    gDrag.checkedX = x, gDrag.checkedY = y;
    Track();
  }
  if (!(mask & GDK_BUTTON1_MASK)) gDrag.active = false;
  if (!gDrag.active) {
    gDrag.checkSource = 0;
    return FALSE;
  }
  gDrag.stillChecks = moved ? 0 : gDrag.stillChecks + 1;
  guint period = gDrag.stillChecks >= kChecksBeforeSlowing ? kStillPointerCheckMs : kPointerCheckMs;
  if (period == gDrag.checkPeriod) return TRUE;
  ScheduleCheck(period);
  return FALSE;
}

void Drop() {
  Window* window = WindowUnderPointer();
  gDrag.dragWindow = window;
  int h = 0, v = 0;
  if (window) GetMouseInWindowContent(window, &v, &h);
  SubPane* target = window ? window->FindDropTarget(h, v, gDrag.item) : nullptr;
  PaneHold hold(target);
  // A pane entered but not dropped on is left, not kept highlighted.
  if (target != gDrag.target.Get()) LeaveTarget();
  if (!hold.Open()) return;
  PlaceItemOnTarget(target);
  target->HandleDrop(h, v);
  if (hold.Open()) Unhighlight(target);
}

}  // namespace

void RunInternalDrag(RuntimeObject* item) {
  if (!item || gDrag.active) return;
  GdkEvent* event = gtk_get_current_event();
  GdkWindow* startWindow = event && event->type == GDK_BUTTON_PRESS ? event->button.window : nullptr;
  RuntimeLockObject(item);
  MakeOutlines(item, startWindow);
  RuntimeObject* outer = GetCurrentDragItem();
  SetCurrentDragItem(item);
  gDrag.item = item;
  gDrag.active = true;
  gDrag.dragWindow = nullptr;
  gDrag.target.Set(nullptr);
  gDrag.positionKnown = false;
  gdk_window_get_pointer(gdk_get_default_root_window(), &gDrag.checkedX, &gDrag.checkedY, nullptr);
  Track();
  gDrag.stillChecks = 0;
  ScheduleCheck(kPointerCheckMs);
  // On a language thread the wait yields while the main loop takes the pointer's
  // events. A drag whose wait ends by a kill or a quit drops on nothing.
  const bool released = WaitUntil([] { return !gDrag.active; }, MainThreadTurn::kGtkIteration) == WaitEnd::kDone;
  gDrag.active = false;
  if (gDrag.checkSource) g_source_remove(gDrag.checkSource);
  gDrag.checkSource = 0;
  DestroyOutlines();
  if (released) {
    Drop();
  } else {
    Unhighlight(gDrag.target.Get());
  }
  gDrag.target.Set(nullptr);
  gDrag.dragWindow = nullptr;
  gDrag.item = nullptr;
  SetCurrentDragItem(outer);
  RuntimeUnlockObject(item);
  if (event) gdk_event_free(event);
}

bool IsInternalDragRunning() { return gDrag.active; }

void StopInternalDrag() { gDrag.active = false; }

void FollowInternalDrag() {
  if (!gDrag.active) return;
  Track();
  if (gDrag.active) PointerMoved();
}

void InstallInternalDragSeams() {
  WindowEventSeams seams = SetWindowEventSeams(WindowEventSeams{});
  seams.isInternalDragActive = IsInternalDragRunning;
  seams.endInternalDrag = StopInternalDrag;
  seams.trackInternalDrag = FollowInternalDrag;
  SetWindowEventSeams(seams);
}
