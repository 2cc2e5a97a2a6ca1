// Where a window's content area lies: the height of its menu bar and tool bars,
// the pointer in content coordinates, and how drawing contexts place a
// sub-pane's drawing in its window.
#include "graphics/gtk/SubPaneDrawing.h"
#include "windows/panes/WindowPane.h"

namespace {

// Measured from the first menu bar that had an allocation; the same for all windows.
int gMenuBarHeight = 0;

SubPanePlacement PlacementOf(Pane* pane) {
  SubPane* sub = static_cast<SubPane*>(pane);
  if (sub->IsWindow()) return SubPanePlacement::kWindow;
  GtkWidget* widget = sub->GetWidget();
  // Asked for every drawing operation: the flag is read without the checked
  // cast of GTK_WIDGET_NO_WINDOW (the pane's widget is a GtkWidget).
  if (widget && !(reinterpret_cast<GtkObject*>(widget)->flags & GTK_NO_WINDOW)) return SubPanePlacement::kOwnGdkWindow;
  return SubPanePlacement::kInWindowDrawable;
}

int ContentTopOf(Pane* pane) { return GetWindowContentTop(GetPaneWindow(static_cast<SubPane*>(pane))); }

RGBColor EraseColourOf(Pane* pane) {
  WindowPane* window = GetPaneWindow(static_cast<SubPane*>(pane));
  if (window && window->HasBackColor()) return RGBFromColor(window->BackColor());
  GtkWidget* widget = window && window->GetGtkWindow() ? GTK_WIDGET(window->GetGtkWindow()) : nullptr;
  GtkStyle* style = widget ? gtk_widget_get_style(widget) : nullptr;
  if (!style) return RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  const GdkColor& bg = style->bg[GTK_STATE_NORMAL];
  return RGBColor{bg.red, bg.green, bg.blue};
}

GtkWidget* IconWidgetOf(Pane* pane) {
  return pane && pane->IsSubPane() ? static_cast<SubPane*>(pane)->GetWidget() : nullptr;
}

}  // namespace

int GetMenuBarHeight(WindowPane* window) {
  GtkWidget* bar = window ? window->MenuBarWidget() : nullptr;
  if (!bar) return 0;
  if (gMenuBarHeight != 0) return GTK_WIDGET_VISIBLE(bar) ? gMenuBarHeight : 0;
  if (bar->allocation.x == -1 || bar->allocation.y == -1) return 0;
  gMenuBarHeight = bar->allocation.height;
  return gMenuBarHeight;
}

int GetWindowContentTop(WindowPane* window) {
  if (!window) return 0;
  int top = GetMenuBarHeight(window);
  const SimpleVector<GtkWidget*>& bars = window->Toolbars();
  for (uint32_t i = 0; i < bars.size(); ++i)
    if (GTK_WIDGET_VISIBLE(bars[i])) top += bars[i]->allocation.height;
  return top;
}

void GetMouseInWindowContent(WindowPane* window, int* v, int* h) {
  int x = 0, y = 0;
  GtkWindow* gtkWindow = window ? window->GetGtkWindow() : nullptr;
  if (gtkWindow && GTK_WIDGET(gtkWindow)->window)
    gdk_window_get_pointer(GTK_WIDGET(gtkWindow)->window, &x, &y, nullptr);
  *v = y - GetWindowContentTop(window);
  *h = x;
}

void InstallSubPaneDrawing() {
  SubPaneDrawingHooks hooks;
  hooks.placement = PlacementOf;
  hooks.contentTop = ContentTopOf;
  hooks.eraseColour = EraseColourOf;
  hooks.widget = IconWidgetOf;
  SetSubPaneDrawingHooks(hooks);
}
