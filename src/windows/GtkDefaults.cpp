// Start-up of the GTK layer.
#include "windows/GtkDefaults.h"

#include <gtk/gtk.h>

#include "graphics/UIFont.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/panes/Pane.h"
#include "windows/UIColours.h"
#include "windows/keys/KeyCodes.h"

// Sets up fonts, pane drawing, key tracking and colours; the two steps that read GtkSettings are
// skipped when there is no default settings object.
void InitGtkDefaults() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings) {
    gchar* fontName = nullptr;
    g_object_get(settings, "gtk-font-name", &fontName, nullptr);
    SetDefaultUIFont(fontName);
    // g_object_get hands out a copy of the string, so it is freed here.
    g_free(fontName);
  }
  SetNativeGraphicsMaker([](Pane* owner) -> Graphics* { return NewGraphicsGTK(owner); });
  // The static initialiser runs once, so a repeated call adds no second snooper.
  static guint snooper = gtk_key_snooper_install(TrackPressedKeys, nullptr);
  (void)snooper;
  if (settings) CaptureStyleColours(gtk_rc_get_style_by_paths(settings, "GtkWidget", "GtkWidget", GTK_TYPE_WIDGET));
}
