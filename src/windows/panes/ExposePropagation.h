// Handing an expose of a GdkWindow down to the windowless widgets that draw
// into it, for the host's own containers: the window's outer box, its content
// area and the canvases. GTK does the same in gtk_container_propagate_expose,
// paying at every level for a heap event, a style-property lookup by name and
// a region intersection, which for a canvas repaint cost more than the canvas
// draws; here the lookup is kept with the style and the event lives on the
// stack. The child gets the same event, region and handlers as through GTK.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

// Whether the widget is visible and mapped, read from its flags without GTK's
// checked casts (which would cost more than the read): the widgets given come
// from GTK's own calls.
inline bool IsVisibleAndMapped(GtkWidget* widget) {
  const uint32_t flags = reinterpret_cast<GtkObject*>(widget)->flags;
  return (flags & (GTK_VISIBLE | GTK_MAPPED)) == (GTK_VISIBLE | GTK_MAPPED);
}

// Sends the expose to the child when it is drawable, windowless and draws into
// the event's GdkWindow, with the event's region cut to the child's draw
// rectangle (its allocation widened by its style's "draw-border"); nothing when
// that region is empty. The child's parent is the container.
void PropagateExposeToChild(GtkWidget* child, GdkEventExpose* event);

// Makes the GtkFixed hand its exposes to its children through
// PropagateExposeToChild. Handlers connected to the fixed's expose-event run
// before and after as before; other GtkFixed widgets keep GTK's own handler.
void PropagateExposesDirectly(GtkWidget* fixed);
