// The native context's system icons: the dialog stock icons, rendered once per
// process and scaled to each request; the last scaled copy of each is kept,
// since a dialog repaints its icon at one size on every expose.
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/panes/Pane.h"

namespace {

constexpr const char* kStockIcons[] = {GTK_STOCK_DIALOG_ERROR, GTK_STOCK_DIALOG_INFO, GTK_STOCK_DIALOG_WARNING,
                                       GTK_STOCK_DIALOG_QUESTION};
constexpr int kIconKinds = sizeof kStockIcons / sizeof kStockIcons[0];

// The icon rendered with the widget, or from the default style when there is none
// (offscreen pictures and printed pages have no widget).
GdkPixbuf* RenderIcon(GtkWidget* widget, const char* stockId) {
  if (widget) return gtk_widget_render_icon(widget, stockId, GTK_ICON_SIZE_DIALOG, nullptr);
  GtkStyle* style = gtk_widget_get_default_style();
  GtkIconSet* set = style ? gtk_style_lookup_icon_set(style, stockId) : nullptr;
  if (!set) return nullptr;
  return gtk_icon_set_render_icon(set, style, gtk_widget_get_default_direction(), GTK_STATE_NORMAL,
                                  GTK_ICON_SIZE_DIALOG, nullptr, nullptr);
}

}  // namespace

void GraphicsGTK::DrawSystemIcon(int kind, int x, int y, int width, int height) {
  GdkDrawable* drawable = Drawable();
  if (!drawable || kind < 0 || kind >= kIconKinds || width <= 0 || height <= 0) return;
  static GdkPixbuf* icons[kIconKinds] = {};
  if (!icons[kind]) {
    const SubPaneDrawingHooks& hooks = GetSubPaneDrawingHooks();
    icons[kind] = RenderIcon(hooks.widget ? hooks.widget(mOwner) : nullptr, kStockIcons[kind]);
  }
  GdkPixbuf* icon = icons[kind];
  if (!icon) return;
  static GdkPixbuf* scaledIcons[kIconKinds] = {};
  GdkPixbuf*& scaled = scaledIcons[kind];
  if (!scaled || gdk_pixbuf_get_width(scaled) != width || gdk_pixbuf_get_height(scaled) != height) {
    GdkPixbuf* fresh = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!fresh) return;
    gdk_pixbuf_fill(fresh, 0);
    double sx = double(width) / gdk_pixbuf_get_width(icon), sy = double(height) / gdk_pixbuf_get_height(icon);
    gdk_pixbuf_scale(icon, fresh, 0, 0, width, height, 0, 0, sx, sy, GDK_INTERP_BILINEAR);
    if (scaled) g_object_unref(scaled);
    scaled = fresh;
  }
  VQ::Rect d = ToDrawableRect(this, VQ::Rect{int16_t(y), int16_t(x), 0, 0}, false);
  gdk_draw_pixbuf(drawable, nullptr, scaled, 0, 0, d.left, d.top, width, height, GDK_RGB_DITHER_NONE, 0, 0);
}
