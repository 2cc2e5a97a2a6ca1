// The native windows' services, installed at start-up.
#include "windows/window/WindowServices.h"

#include "graphics/context/Graphics.h"
#include "runtime/app/WindowHooks.h"
#include "sockets/debugger/DebuggerSupport.h"
#include "windows/screens/FrameTheme.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

WindowPane* FrontWindowAsPane() { return GetFrontWindow(); }

// The text height of the front window's drawing context; -1 without a window.
int32_t FrontWindowTextHeight() {
  Window* front = GetFrontWindow();
  if (!front) return -1;
  Graphics* g = front->NewGraphics();
  if (!g) return 0;
  int32_t height = g->TextHeight();
  DeleteGraphics(g);
  return height;
}

// The debugger lets the program go on: its frontmost window comes forward
// again when it is shown.
void ShowFrontWindowForDebugger() {
  Window* front = GetFrontWindow();
  if (front && front->IsVisible()) front->Show();
}

SubPane* FocusTargetOf(SubPane* pane) { return pane->GetFocusTarget(); }
void PaneLostFocus(SubPane* pane) { pane->LostFocus(); }

// The pane became the focus pane: its widget takes the GTK focus from
// whatever its window had focused, then the pane hears of it. A widget that
// holds the GTK focus already (itself or inside it, as a text view in its
// scrolled window) keeps it.
void PaneGotFocus(SubPane* pane) {
  WindowPane* window = GetPaneWindow(pane);
  GtkWindow* gtkWindow = window ? window->GetGtkWindow() : nullptr;
  GtkWidget* widget = pane->GetWidget();
  GtkWidget* focused = gtkWindow ? gtk_window_get_focus(gtkWindow) : nullptr;
  const bool holdsFocus = widget && focused && (focused == widget || gtk_widget_is_ancestor(focused, widget));
  if (!holdsFocus) {
    if (gtkWindow) gtk_window_set_focus(gtkWindow, nullptr);
    if (widget) gtk_widget_grab_focus(widget);
  }
  pane->GotFocus();
}

// While the first button is down, the pane that tracks the mouse gets the pointer.
bool DragTrackingPane(SubPane* pane) {
  if (!IsMouseButtonDown(pane)) return false;
  VQ::Point p = GetPaneMousePosition(pane);
  pane->MouseDrag(p.h, p.v);
  return true;
}

}  // namespace

void InstallWindowServices(WindowHooks* hooks) {
  hooks->syncAllWindows = SyncAllWindows;
  hooks->focusTarget = FocusTargetOf;
  hooks->lostFocus = PaneLostFocus;
  hooks->gotFocus = PaneGotFocus;
  hooks->dragTrackingPane = DragTrackingPane;
  SetFrontWindowQuery(FrontWindowAsPane);
  SetFrontWindowMeasure(FrontWindowTextHeight);
  SetDebuggerShowFrontWindowHook(ShowFrontWindowForDebugger);
}
