// A window's menu bar: the window's own copy of its MenuBar's widgets,
// installed at the top of the native window.
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/RuntimeViewWindow.h"

namespace {

// Gives a native window its own clone of a menu bar and keeps the clone pointer, the shown widget
// and the has-menu-bar flag in step. Installing first removes the old bar, then clones the master
// and packs the new widget; detaching does only the removal. The widget leaves the box before its
// clone is deleted, because the clone owns it. A button press on the bar runs the enabling pass
// before GTK handles the click.
gboolean MenuBarButtonPressed(GtkWidget*, GdkEventButton*, gpointer data) {
  Window* window = static_cast<Window*>(data);
  if (window->IsClosing()) return TRUE;
  // The pass runs the application's handlers, which may close the window.
  window->Lock();
  EnableMenuItemsForWindow(window->IsModal(), window);
  // Unlock must come first: when it returns true, the short circuit keeps IsClosing from being
  // called on the window.
  const bool gone = window->Unlock() || window->IsClosing();
  return gone ? TRUE : FALSE;
}

// Keeps the content area's size below a bar that appeared.
void KeepContentSize(Window* window) { window->ResizeTo(window->Width(), window->Height(), false); }

void MenuBarWidgetReady(GtkWidget* widget, gpointer data) {
  // Runs once: a later realize of the same bar must not resize the window again.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(MenuBarWidgetReady), data);
  KeepContentSize(static_cast<Window*>(data));
}

// Takes the shown bar out of the window's box.
void TakeOutMenuBarWidget(Window* window) {
  GtkWidget* bar = window->MenuBarWidget();
  if (!bar) return;
  // Matching on the data pointer alone drops the button-press handler and also a realize handler
  // still waiting to run.
  g_signal_handlers_disconnect_matched(bar, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, window);
  // The box gives up its reference here; the clone's own reference keeps the widget alive until
  // DeleteClone.
  if (GtkWidget* parent = gtk_widget_get_parent(bar)) gtk_container_remove(GTK_CONTAINER(parent), bar);
  window->SetMenuBarWidget(nullptr);
}

void DeleteClone(WindowObject* w) {
  XMenuGTK* clone = static_cast<XMenuGTK*>(w->menuBarClone);
  w->menuBarClone = nullptr;
  delete clone;
}

}  // namespace

void InstallWindowMenuBar(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  RuntimeViewWindow* view = w ? w->imp : nullptr;
  if (!view) return;
  const bool hadBar = view->MenuBarWidget() != nullptr;
  if (hadBar) {
    if (!w->menuBar) view->ResizeTo(view->Width(), view->Height(), false);
    TakeOutMenuBarWidget(view);
  }
  DeleteClone(w);
  XMenuGTK* master = XMenuOf(w->menuBar);
  if (!master) {
    view->SetHasMenuBar(false);
    return;
  }
  XMenuGTK* clone = master->Clone();
  w->menuBarClone = clone;
  clone->InstallInWindow(view);
  GtkWidget* bar = clone->MenuBarWidget() ? clone->MenuBarWidget() : clone->MenuWidget();
  gtk_box_pack_start(GTK_BOX(view->BarBox()), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(view->BarBox()), bar, 0);
  gtk_widget_show(bar);
  view->SetMenuBarWidget(bar);
  view->SetHasMenuBar(true);
  g_signal_connect(bar, "button-press-event", G_CALLBACK(MenuBarButtonPressed), view);
  if (view->IsGtkShown() && !hadBar) {
    // A bar not yet realized has no GDK window, so the resize waits for its "realize" signal.
    if (bar->window)
      KeepContentSize(view);
    else
      g_signal_connect(bar, "realize", G_CALLBACK(MenuBarWidgetReady), view);
  }
}

void DetachMenuBarClone(WindowObject* w) {
  if (!w) return;
  if (RuntimeViewWindow* view = w->imp) {
    if (view->MenuBarWidget()) {
      if (!view->Closing()) view->ResizeTo(view->Width(), view->Height(), false);
      TakeOutMenuBarWidget(view);
    }
    view->SetHasMenuBar(false);
  }
  DeleteClone(w);
}
