// The window as the root of a pane tree: its widgets, its pane list and
// remembered focus pane, and clearing the keyboard focus.
#include "windows/panes/WindowPane.h"

#include "runtime/loop/MainLoop.h"
#include "windows/panes/ExposePropagation.h"

namespace {

WindowPane* (*gFrontWindowQuery)() = nullptr;

// A pane is in the list at most once (it is appended when made, and only
// moved after). The search starts from the end: a closing window's panes
// leave it last first.
void RemoveFromList(SimpleVector<SubPane*>& list, SubPane* pane) {
  for (uint32_t i = list.size(); i-- > 0;)
    if (list[i] == pane) {
      list.RemoveAt(i);
      return;
    }
}

void ExposeBoxChild(GtkWidget* child, gpointer event) {
  // The bar box of a window without menu bar or tool bars holds nothing to
  // draw, yet GTK gives it a row of pixels at the top, so every expose there
  // (every repaint of a pane at the top of the content) would be sent to it.
  if (GTK_IS_BOX(child) && !reinterpret_cast<GtkBox*>(child)->children) return;
  PropagateExposeToChild(child, static_cast<GdkEventExpose*>(event));
}

// The outer box of a host window, kept on its GtkWindow.
GQuark OuterBoxQuark() {
  static const GQuark quark = g_quark_from_static_string("vq-window-outer-box");
  return quark;
}

// GtkWindow's handler of exposes, in its place for every GtkWindow: the
// handlers connected to a window's expose-event run before and after it as
// before, and windows the host did not build (and host windows in the cases
// below) get GtkWindow's own.
//
// An expose of a host window's own GdkWindow, which every windowless pane
// draws into (a repaint of one canvas comes here too): GtkWindow would fill the
// area with its style's background, then hand the event to the outer box, which
// hands it on to the bar box and the content. The fill paints nothing new: the
// double-buffered paint that GTK began has already cleared the area to the
// GdkWindow's background, which GTK set from the same style (its colour or
// pixmap), and the plain style's flat box draws exactly that. The outer box
// draws nothing of its own. So the event goes straight to the outer box's
// children that have something to draw. A theme engine (a style of another
// class) may draw more than the background, and the background of a window
// that is not in its normal state may differ: those take GtkWindow's own way.
gboolean WindowExposed(GtkWidget* widget, GdkEventExpose* event, gpointer) {
  // GTK's checked casts would cost more than the reads: the widget is a GtkWindow.
  auto* outer = static_cast<GtkWidget*>(g_object_get_qdata(reinterpret_cast<GObject*>(widget), OuterBoxQuark()));
  const uint32_t flags = reinterpret_cast<GtkObject*>(widget)->flags;
  if (!outer || event->window != widget->window || !(flags & GTK_DOUBLE_BUFFERED) ||
      widget->state != GTK_STATE_NORMAL || G_OBJECT_TYPE(widget->style) != GTK_TYPE_STYLE) {
    gboolean handled = FALSE;
    g_signal_chain_from_overridden_handler(widget, event, &handled);
    return handled;
  }
  if (IsVisibleAndMapped(outer))
    gtk_container_forall(reinterpret_cast<GtkContainer*>(outer), ExposeBoxChild, event);
  return FALSE;
}

}  // namespace

WindowPane::WindowPane(VQ::Point topLeft, VQ::Point bottomRight)
    : ContainerPane(nullptr, -1, VQ::Point{0, 0},
                    VQ::Point{bottomRight.v - topLeft.v, bottomRight.h - topLeft.h}) {}

WindowPane::~WindowPane() {
  // The GtkWindow goes with every widget in it, the content area included.
  if (mGtkWindow) {
    SetWidget(nullptr);
    gtk_widget_destroy(GTK_WIDGET(mGtkWindow));
  }
}

GtkWidget* WindowPane::BuildWindowWidgets() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* outer = gtk_vbox_new(FALSE, 0);
  mBarBox = gtk_vbox_new(FALSE, 0);
  mContent = gtk_fixed_new();
  gtk_box_pack_start(GTK_BOX(outer), mBarBox, FALSE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(outer), mContent, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), outer);
  gtk_widget_show(mBarBox);
  gtk_widget_show(mContent);
  gtk_widget_show(outer);
  static const bool overridden =
      (g_signal_override_class_handler("expose-event", GTK_TYPE_WINDOW, G_CALLBACK(WindowExposed)), true);
  (void)overridden;
  g_object_set_qdata(G_OBJECT(window), OuterBoxQuark(), outer);
  PropagateExposesDirectly(mContent);
  mGtkWindow = GTK_WINDOW(window);
  SetWidget(mContent);
  return outer;
}

void WindowPane::RemoveChild(SubPane* pane) {
  SubPane::RemoveChild(pane);
  if (pane->IsClosing()) RemoveFromPaneList(pane);
}

void WindowPane::RemoveFromPaneList(SubPane* pane) { RemoveFromList(mPaneList, pane); }

void WindowPane::RemoveToolbar(GtkWidget* toolbar) {
  for (uint32_t i = 0; i < mToolbars.size(); ++i)
    if (mToolbars[i] == toolbar) {
      mToolbars.RemoveAt(i);
      return;
    }
}

void SetFrontWindowQuery(WindowPane* (*query)()) { gFrontWindowQuery = query; }
WindowPane* FrontWindowPane() { return gFrontWindowQuery ? gFrontWindowQuery() : nullptr; }

void ClearKeyboardFocus() {
  SetFocusPane(nullptr);
  if (WindowPane* front = FrontWindowPane())
    if (front->GetGtkWindow()) gtk_window_set_focus(front->GetGtkWindow(), nullptr);
}
