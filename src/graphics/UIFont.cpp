// The default interface font and the font-name and size conventions.
#include "graphics/UIFont.h"

#include <pango/pango.h>

#include <cstring>

// Holds the interface family and size that SetDefaultUIFont replaces and that the two converters
// read on each call, so a new setting affects only later conversions.
string gDefaultUIFontFamily("Sans");
int32_t gDefaultUIFontSize = 10;

namespace {
constexpr const char* kFallbackFamily = "Sans";
constexpr int32_t kFallbackSize = 10;
}  // namespace

void SetDefaultUIFont(const char* gtkFontName) {
  if (!gtkFontName) return;
  // Pango's own parser keeps a family of several words whole.
  PangoFontDescription* desc = pango_font_description_from_string(gtkFontName);
  // The family string belongs to desc, so it is copied before desc is freed below.
  const char* family = desc ? pango_font_description_get_family(desc) : nullptr;
  gDefaultUIFontFamily = family && *family ? string(family, uint32_t(strlen(family)), kEncodingUTF8)
                                           : string(kFallbackFamily);
  int32_t size = desc ? pango_font_description_get_size(desc) / PANGO_SCALE : 0;
  gDefaultUIFontSize = size > 0 ? size : kFallbackSize;
  if (desc) pango_font_description_free(desc);
}

string ResolveFontName(string& name, bool toGtk) {
  if (toGtk) {
    if (name.IsEmpty() || name.Compare(string("System")) == 0) name = gDefaultUIFontFamily;
  } else if (name.Compare(gDefaultUIFontFamily) == 0) {
    name = string("System");
  }
  return name;
}

int32_t ConvertFontSize(int32_t size, bool toGtk) {
  if (!toGtk) return size + 2;
  // The interface size is already in GTK points and is not reduced. Sizes 1 and 2 give -1 and 0,
  // so a caller needing a positive size must clamp.
  return size <= 0 ? gDefaultUIFontSize : size - 2;
}
