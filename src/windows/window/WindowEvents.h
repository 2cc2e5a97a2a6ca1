// The entry of every user event: the GTK signal handlers that the Window
// constructor connects on its GtkWindow (and the expose handler on its
// content), and the shared handlers that controls connect on their own
// widgets with their pane as data, so that a click on a native widget takes
// the same road as one on the window: the double-click filter, the hit test
// topmost first, the clicked pane falling through to the native widget.
//
// Main thread only, from gtk_main_iteration_do.
#pragma once

#include <gtk/gtk.h>

class SubPane;
class Window;

// Connects every handler of the window, with the window as data.
void ConnectWindowSignals(Window* window);

// The shared handlers (data: the pane, or the window).
// The click: true when a pane handled it and none took it natively.
gboolean PaneButtonPressed(GtkWidget* widget, GdkEventButton* event, gpointer pane);
// Ends the mouse tracking of the pane with its MouseUp; false.
gboolean PaneButtonReleased(GtkWidget* widget, GdkEventButton* event, gpointer pane);
// The widget took the GTK focus: the pane becomes the focus pane.
void PaneGrabbedFocus(GtkWidget* widget, gpointer pane);
// The wheel over a control's widget: the window's wheel road; true, so the
// widget does not scroll by itself as well.
gboolean PaneScrolled(GtkWidget* widget, GdkEventScroll* event, gpointer pane);
// The pane's HandleExpose; false.
gboolean PaneExposed(GtkWidget* widget, GdkEventExpose* event, gpointer pane);
// Connects the four shared handlers on a control's widget.
void ConnectControlSignals(SubPane* pane, GtkWidget* widget);

// The modifier word of an event state: Shift 0x200, Control 0x1000, Option 0x800.
int16_t ModifiersOfState(guint state);
