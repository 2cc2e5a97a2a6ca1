// The GTK signal handlers of windows and the shared handlers of control
// widgets: clicks, releases, motion, showing, geometry hints, closing,
// crossing, focus, the wheel and the window state. Keys are in WindowKeys.
#include "windows/window/WindowEvents.h"

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "windows/keys/KeyCodes.h"
#include "windows/window/Window.h"
#include "windows/window/WindowCursor.h"
#include "windows/window/WindowEventSeams.h"
#include "windows/window/WindowList.h"

gboolean WindowKeyPressed(GtkWidget* widget, GdkEventKey* event, gpointer window);

namespace {

constexpr int kWheelStep = 3;

// The time of the last press handled: GTK reports a double or triple click as
// an extra press with the time of the press before it.
guint32 gLastPressTime = 0;

Window* WindowOf(gpointer data) { return static_cast<Window*>(data); }

// The pointer in the window's content coordinates.
void PointerIn(WindowPane* window, int* h, int* v) { GetMouseInWindowContent(window, v, h); }

gboolean WindowButtonReleased(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (SubPane* tracking = GetMouseTrackingPane()) PaneButtonReleased(widget, event, tracking);
  EndInternalDrag();
  return TRUE;
}

gboolean WindowMotion(GtkWidget*, GdkEventMotion*, gpointer data) {
  if (IsInternalDragActive()) {
    TrackInternalDrag();
    return FALSE;
  }
  Window* window = WindowOf(data);
  int h = 0, v = 0;
  PointerIn(window, &h, &v);
  UpdateWindowCursor(window, h, v);
  if (!GetMouseTrackingPane() && !window->IsClosing()) {
    window->Lock();
    window->MouseMove(h, v);
    window->Unlock();
  }
  return FALSE;
}

// Runs the call with the window locked, as every call that can reach the
// application's code must: a handler that closes the window leaves it alive
// until the unlock. False when the window closed during the call; the caller
// must then not touch it again.
template <typename Call>
bool WhileLocked(Window* window, Call call) {
  window->Lock();
  call();
  return !window->Unlock() && !window->IsClosing();
}

void WindowShown(GtkWidget*, gpointer data) {
  Window* window = WindowOf(data);
  if (window->IsClosing()) return;
  // The menu-enabling pass runs EnableMenuItems and EnableMenu; the moves,
  // the layout and the focus may run more of the application's handlers.
  WhileLocked(window, [&] {
    if (window->HasMenuBar()) EnableMenuItemsFor(false, window);
    if (window->IsClosing()) return;
    window->ResizeTo(window->Width(), window->Height(), false);
    if (window->IsClosing()) return;
    const VQ::Rect frame = window->SavedFrame();
    if (frame.left != 0 && frame.top != 0) {
      window->MoveTo(frame.left, frame.top, false);
      if (window->IsClosing()) return;
      gtk_window_present(window->GetGtkWindow());
    }
    if (!GetFocusPane()) {
      // A pane given the focus before the window showed (a dialog's default
      // button) keeps it; otherwise the first pane that takes the focus.
      SubPane* remembered = window->RememberedFocusPane();
      if (remembered && remembered->AcceptsFocus()) {
        RequestPaneFocus(remembered);
        return;
      }
      const SimpleVector<SubPane*>& panes = window->PaneList();
      for (uint32_t i = 0; i < panes.size(); ++i)
        if (panes[i]->AcceptsFocus()) {
          RequestPaneFocus(panes[i]);
          break;
        }
    }
  });
}

// Watched from here, the window's configure events can tell where it is
// without asking the server (see FrameOrigin).
void WindowRealized(GtkWidget* widget, gpointer) { WatchFrameOrigin(widget->window); }

gboolean WindowConfigured(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  Window* window = WindowOf(data);
  if (event->type != GDK_CONFIGURE) return FALSE;
  // For a real configure event of a top-level window GDK has asked the server
  // for the window's place on the screen (a window manager's synthetic one
  // states it instead).
  if (!event->send_event && event->window == GTK_WIDGET(window->GetGtkWindow())->window)
    window->NoteConfiguredOrigin(event->x, event->y);
  if (window->HintsPending()) window->ApplySizeLimitHints();
  return FALSE;
}

gboolean WindowDeleteRequested(GtkWidget*, GdkEvent*, gpointer data) {
  Window* window = WindowOf(data);
  if (window->IsClosing()) return TRUE;
  bool keepOpen = false;
  // A window the application closed while asked is gone: GTK must not destroy it again.
  if (!WhileLocked(window, [&] { keepOpen = window->CloseRequested(); })) return TRUE;
  return keepOpen ? TRUE : FALSE;
}

gboolean WindowEntered(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  Window* window = WindowOf(data);
  if (event->detail != GDK_NOTIFY_INFERIOR && !window->IsClosing())
    WhileLocked(window, [&] { window->MouseEntered(); });
  return FALSE;
}

gboolean WindowLeft(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  Window* window = WindowOf(data);
  if (event->detail != GDK_NOTIFY_INFERIOR && !window->IsClosing())
    WhileLocked(window, [&] { window->MouseExited(); });
  return FALSE;
}

gboolean WindowFocusedIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  PressedKeysFocusChanged(true);
  Window* window = WindowOf(data);
  if (window->IsClosing()) return FALSE;
  UpdateWindowOrder(window, kOrderToFront);
  WhileLocked(window, [&] { window->Activate(); });
  return FALSE;
}

gboolean WindowFocusedOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  PressedKeysFocusChanged(false);
  Window* window = WindowOf(data);
  if (!window->IsClosing()) WhileLocked(window, [&] { window->Deactivate(); });
  return FALSE;
}

// The window's wheel road: the deltas of one notch at the pointer.
void ScrollWindow(Window* window, GdkEventScroll* event) {
  int dx = 0, dy = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: dy = -kWheelStep; break;
    case GDK_SCROLL_DOWN: dy = kWheelStep; break;
    case GDK_SCROLL_LEFT: dx = -kWheelStep; break;
    case GDK_SCROLL_RIGHT: dx = kWheelStep; break;
  }
  if (window->IsClosing()) return;
  int h = 0, v = 0;
  PointerIn(window, &h, &v);
  WhileLocked(window, [&] { window->MouseWheel(h, v, dx, dy); });
}

gboolean WindowScrolled(GtkWidget*, GdkEventScroll* event, gpointer data) {
  if (event->type == GDK_SCROLL) ScrollWindow(WindowOf(data), event);
  return FALSE;
}

gboolean WindowStateChanged(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  Window* window = WindowOf(data);
  window->Lock();
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    if (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) window->Minimized();
    else window->Restored();
  }
  if (!window->IsClosing() && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)) {
    if (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) window->Maximized();
    else window->Restored();
  }
  window->Unlock();
  return FALSE;
}

gboolean ContentExposed(GtkWidget*, GdkEventExpose*, gpointer data) {
  Window* window = WindowOf(data);
  if (!window->IsClosing()) WhileLocked(window, [&] { window->HandleExpose(); });
  return FALSE;
}

}  // namespace

int16_t ModifiersOfState(guint state) {
  int16_t modifiers = 0;
  if (state & GDK_SHIFT_MASK) modifiers |= 0x200;
  if (state & GDK_CONTROL_MASK) modifiers |= 0x1000;
  if (state & GDK_MOD1_MASK) modifiers |= 0x800;
  return modifiers;
}

gboolean PaneButtonPressed(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->time == gLastPressTime) return FALSE;
  gRuntimeGlobals.modifiers = ModifiersOfState(event->state);
  gLastPressTime = event->time;
  Window* window = static_cast<Window*>(GetPaneWindow(static_cast<SubPane*>(data)));
  if (!window || window->IsClosing()) return FALSE;
  int h = 0, v = 0;
  PointerIn(window, &h, &v);
  // The handler's own lock: a window closed during the call is deleted only
  // by the unlock below, and then nothing more is read of it.
  window->Lock();
  bool handled = event->button == 3 ? window->ContextualMouseDown(h, v, gRuntimeGlobals.modifiers)
                                    : window->MouseDown(h, v, gRuntimeGlobals.modifiers);
  if (window->Unlock()) return TRUE;
  return handled && !window->ClickedPane();
}

gboolean PaneButtonReleased(GtkWidget*, GdkEventButton*, gpointer data) {
  SubPane* pane = static_cast<SubPane*>(data);
  if (pane != GetMouseTrackingPane()) return FALSE;
  ClearMouseTrackingPane();
  int h = 0, v = 0;
  PointerIn(GetPaneWindow(pane), &h, &v);
  // The pane and its window stay alive while MouseUp runs the application's handler.
  if (pane->LockForCallback()) {
    pane->MouseUp(h, v);
    pane->UnlockAfterCallback();
  }
  return FALSE;
}

void PaneGrabbedFocus(GtkWidget* widget, gpointer data) {
  if (!GTK_WIDGET_CAN_FOCUS(widget)) return;
  SubPane* pane = static_cast<SubPane*>(data);
  // The window gives the focus back to this pane when it is activated again.
  if (WindowPane* window = GetPaneWindow(pane)) window->RememberFocusPane(pane);
  SetFocusPane(pane);
}

gboolean PaneScrolled(GtkWidget*, GdkEventScroll* event, gpointer data) {
  Window* window = static_cast<Window*>(GetPaneWindow(static_cast<SubPane*>(data)));
  if (window && event->type == GDK_SCROLL) ScrollWindow(window, event);
  return TRUE;
}

gboolean PaneExposed(GtkWidget*, GdkEventExpose*, gpointer data) {
  SubPane* pane = static_cast<SubPane*>(data);
  if (pane->LockForCallback()) {
    pane->HandleExpose();
    pane->UnlockAfterCallback();
  }
  return FALSE;
}

void ConnectControlSignals(SubPane* pane, GtkWidget* widget) {
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(PaneButtonPressed), pane);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(PaneButtonReleased), pane);
  g_signal_connect(widget, "grab-focus", G_CALLBACK(PaneGrabbedFocus), pane);
  g_signal_connect(widget, "expose-event", G_CALLBACK(PaneExposed), pane);
}

namespace {

// The window's handlers, all on signals GtkWidget defines. Their ids are
// looked up once: a connection by name parses and looks the name up again
// through the widget's class ancestry for every window.
struct WindowSignal {
  const char* name;
  GCallback handler;
  bool after;
  bool onContent;  // on the content widget rather than the GtkWindow
  bool passWindow;
};

const WindowSignal kWindowSignals[] = {
    {"expose-event", G_CALLBACK(ContentExposed), false, true, true},
    {"motion-notify-event", G_CALLBACK(WindowMotion), false, false, true},
    {"show", G_CALLBACK(WindowShown), false, false, true},
    {"realize", G_CALLBACK(WindowRealized), true, false, false},
    {"configure-event", G_CALLBACK(WindowConfigured), false, false, true},
    {"delete-event", G_CALLBACK(WindowDeleteRequested), false, false, true},
    {"key-press-event", G_CALLBACK(WindowKeyPressed), false, false, true},
    {"button-press-event", G_CALLBACK(PaneButtonPressed), false, false, true},
    {"button-release-event", G_CALLBACK(WindowButtonReleased), false, false, true},
    {"enter-notify-event", G_CALLBACK(WindowEntered), false, false, true},
    {"leave-notify-event", G_CALLBACK(WindowLeft), false, false, true},
    {"focus-in-event", G_CALLBACK(WindowFocusedIn), false, false, true},
    {"focus-out-event", G_CALLBACK(WindowFocusedOut), false, false, true},
    {"scroll-event", G_CALLBACK(WindowScrolled), false, false, true},
    {"window-state-event", G_CALLBACK(WindowStateChanged), false, false, true},
};
constexpr size_t kWindowSignalCount = sizeof(kWindowSignals) / sizeof(kWindowSignals[0]);

const guint* WindowSignalIds() {
  static guint ids[kWindowSignalCount];
  static const bool looked = [] {
    for (size_t i = 0; i < kWindowSignalCount; ++i) ids[i] = g_signal_lookup(kWindowSignals[i].name, GTK_TYPE_WIDGET);
    return true;
  }();
  (void)looked;
  return ids;
}

}  // namespace

void ConnectWindowSignals(Window* window) {
  GtkWidget* w = GTK_WIDGET(window->GetGtkWindow());
  GtkWidget* content = window->GetWidget();
  const guint* ids = WindowSignalIds();
  for (size_t i = 0; i < kWindowSignalCount; ++i) {
    const WindowSignal& s = kWindowSignals[i];
    GClosure* closure = g_cclosure_new(s.handler, s.passWindow ? window : nullptr, nullptr);
    g_signal_connect_closure_by_id(s.onContent ? content : w, ids[i], 0, closure, s.after);
  }
}
