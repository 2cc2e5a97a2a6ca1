// The native windows' services, installed at start-up.
#include "windows/window/WindowServices.h"

#include "graphics/context/Graphics.h"
#include "runtime/app/WindowHooks.h"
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

SubPane* FocusTargetOf(SubPane* pane) { return pane->GetFocusTarget(); }
void PaneLostFocus(SubPane* pane) { pane->LostFocus(); }

// The pane became the focus pane: its widget takes the GTK focus from
// whatever its window had focused, then the pane hears of it.
void PaneGotFocus(SubPane* pane) {
  WindowPane* window = GetPaneWindow(pane);
  if (window && window->GetGtkWindow()) gtk_window_set_focus(window->GetGtkWindow(), nullptr);
  if (GtkWidget* widget = pane->GetWidget()) gtk_widget_grab_focus(widget);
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
}
