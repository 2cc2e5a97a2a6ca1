// The desktop's default UI font.
#include "windows/GtkDefaults.h"

#include <gtk/gtk.h>

string gDefaultUIFontFamily("Sans");
double gDefaultUIFontSize = 10;

void ParseFontName(const char* fontName, string* family, double* size) {
  *family = string("Sans");
  *size = 10;
  if (!fontName || !*fontName) return;
  PangoFontDescription* desc = pango_font_description_from_string(fontName);
  if (const char* f = pango_font_description_get_family(desc)) *family = string(f);
  int points = pango_font_description_get_size(desc);
  if (points > 0) *size = double(points) / PANGO_SCALE;
  pango_font_description_free(desc);
}

void InitGtkDefaults() {
  gchar* fontName = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &fontName, nullptr);
  ParseFontName(fontName, &gDefaultUIFontFamily, &gDefaultUIFontSize);
  g_free(fontName);
}
