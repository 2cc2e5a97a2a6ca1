// The host containers' propagation of exposes to their windowless children.
#include "windows/panes/ExposePropagation.h"

#include <cstdint>

namespace {

// The widgets and styles here come from GTK's own calls, of the types named:
// their flags and data are read without GTK's checked casts, which would cost
// more than the reads themselves.
GObject* Object(gpointer instance) { return static_cast<GObject*>(instance); }
uint32_t FlagsOf(GtkWidget* widget) { return reinterpret_cast<GtkObject*>(widget)->flags; }

GQuark Quark(const char* name) { return g_quark_from_static_string(name); }

// The "draw-border" of a widget type under a style, looked up once per style
// and type: a style's property values never change (a changed theme makes new
// styles), and the rc files may set it for one widget class only. Kept on the
// style, a short list: a style serves few types of windowless widgets.
struct KnownDrawBorder {
  GType type;
  GtkBorder border;
  KnownDrawBorder* next;
};

void ForgetDrawBorders(gpointer data) {
  for (auto* known = static_cast<KnownDrawBorder*>(data); known;) {
    KnownDrawBorder* next = known->next;
    delete known;
    known = next;
  }
}

GtkBorder DrawBorderOf(GtkWidget* widget) {
  static const GQuark quark = Quark("vq-draw-borders");
  GtkStyle* style = widget->style;
  if (!style) return GtkBorder{0, 0, 0, 0};
  const GType type = G_OBJECT_TYPE(widget);
  auto* first = static_cast<KnownDrawBorder*>(g_object_get_qdata(Object(style), quark));
  for (KnownDrawBorder* known = first; known; known = known->next)
    if (known->type == type) return known->border;
  GtkBorder* border = nullptr;
  gtk_widget_style_get(widget, "draw-border", &border, nullptr);
  auto* known = new KnownDrawBorder{type, border ? *border : GtkBorder{0, 0, 0, 0}, first};
  if (border) gtk_border_free(border);
  // Stealing the list first keeps the replacement from freeing it.
  g_object_steal_qdata(Object(style), quark);
  g_object_set_qdata_full(Object(style), quark, known, ForgetDrawBorders);
  return known->border;
}

bool Contains(const GdkRectangle& outer, const GdkRectangle& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

GQuark DirectQuark() {
  static const GQuark quark = Quark("vq-propagate-exposes");
  return quark;
}

void ExposeChild(GtkWidget* child, gpointer event) {
  PropagateExposeToChild(child, static_cast<GdkEventExpose*>(event));
}

// GtkFixed's handler of exposes (GtkContainer's: it draws nothing itself, it
// hands the event to its children), in its place for every GtkFixed; fixed
// widgets the host did not mark chain to it.
gboolean FixedExposed(GtkWidget* widget, GdkEventExpose* event, gpointer) {
  if (!g_object_get_qdata(Object(widget), DirectQuark())) {
    gboolean handled = FALSE;
    g_signal_chain_from_overridden_handler(widget, event, &handled);
    return handled;
  }
  if (IsVisibleAndMapped(widget)) gtk_container_forall(reinterpret_cast<GtkContainer*>(widget), ExposeChild, event);
  return FALSE;
}

}  // namespace

void PropagateExposeToChild(GtkWidget* child, GdkEventExpose* event) {
  if (!IsVisibleAndMapped(child) || !(FlagsOf(child) & GTK_NO_WINDOW) || child->window != event->window) return;
  const GtkBorder border = DrawBorderOf(child);
  const GdkRectangle drawn = {child->allocation.x - border.left, child->allocation.y - border.top,
                              child->allocation.width + border.left + border.right,
                              child->allocation.height + border.top + border.bottom};
  GdkEvent childEvent;
  childEvent.expose = *event;
  // An exposed area inside the child (a repaint of the child alone) is the
  // region itself; otherwise the region is cut to the child.
  GdkRegion* region;
  if (Contains(drawn, event->area)) {
    region = gdk_region_copy(event->region);
  } else {
    region = gdk_region_rectangle(&drawn);
    gdk_region_intersect(region, event->region);
  }
  childEvent.expose.region = region;
  if (!gdk_region_empty(region)) {
    gdk_region_get_clipbox(region, &childEvent.expose.area);
    gtk_widget_send_expose(child, &childEvent);
  }
  gdk_region_destroy(region);
}

void PropagateExposesDirectly(GtkWidget* fixed) {
  static const bool overridden =
      (g_signal_override_class_handler("expose-event", GTK_TYPE_FIXED, G_CALLBACK(FixedExposed)), true);
  (void)overridden;
  g_object_set_qdata(Object(fixed), DirectQuark(), fixed);
}
