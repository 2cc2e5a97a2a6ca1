// The Pango font families, the descriptions made from the runtime's fonts, and
// the FontCount and Font functions.
#include "graphics/FontFamilies.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "graphics/UIFont.h"
#include "graphics/context/TextStyle.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

struct FamilyList {
  PangoFontFamily** families = nullptr;
  int count = 0;
};

const FamilyList& Families() {
  static FamilyList list = [] {
    FamilyList l;
    if (PangoContext* context = FontPangoContext()) pango_context_list_families(context, &l.families, &l.count);
    return l;
  }();
  return list;
}

std::string Folded(const char* name) {
  gchar* folded = g_utf8_casefold(name, -1);
  std::string key(folded);
  g_free(folded);
  return key;
}

// The families by case-folded name, the first of the list winning among names
// that fold alike: one fold of the name asked for, not two per family listed.
PangoFontFamily* FindFamily(const char* name) {
  static const std::unordered_map<std::string, PangoFontFamily*> byName = [] {
    std::unordered_map<std::string, PangoFontFamily*> m;
    const FamilyList& list = Families();
    for (int i = 0; i < list.count; ++i) m.emplace(Folded(pango_font_family_get_name(list.families[i])), list.families[i]);
    return m;
  }();
  auto found = byName.find(Folded(name));
  return found == byName.end() ? nullptr : found->second;
}

// The description of the first face of an installed family, or nil.
PangoFontDescription* DescribeFirstFace(const char* family) {
  PangoFontFamily* found = FindFamily(family);
  if (!found) return nullptr;
  PangoFontFace** faces = nullptr;
  int count = 0;
  pango_font_family_list_faces(found, &faces, &count);
  PangoFontDescription* desc = count > 0 ? pango_font_face_describe(faces[0]) : nullptr;
  g_free(faces);
  return desc;
}

PangoFontDescription* Parse(const char* family, int32_t size) {
  gchar* text = g_strdup_printf("%s %d", family, int(size));
  PangoFontDescription* desc = pango_font_description_from_string(text);
  g_free(text);
  return desc;
}

bool Loads(const PangoFontDescription* desc) {
  PangoContext* context = FontPangoContext();
  if (!context) return true;  // nothing to try it on
  PangoFont* font = pango_context_load_font(context, desc);
  if (!font) return false;
  g_object_unref(font);
  return true;
}

}  // namespace

PangoContext* FontPangoContext() {
  static PangoContext* context = gdk_screen_get_default() ? gdk_pango_context_get() : nullptr;
  return context;
}

int32_t CountFontFamilies() { return Families().count + 1; }

string GetFontFamilyName(int32_t index) {
  if (index == 0) return string("System");
  const FamilyList& list = Families();
  if (index < 0 || index > list.count) return string();
  const char* name = pango_font_family_get_name(list.families[index - 1]);
  return string(name, uint32_t(strlen(name)), kEncodingUTF8);
}

namespace {

// The family's description at a size, before style and weight: the installed
// family's first face, else the name parsed, else the default family, which
// also replaces a description no font loads for.
PangoFontDescription* DescribeFamily(const char* family, int32_t gtkSize) {
  PangoFontDescription* desc = DescribeFirstFace(family);
  if (desc) {
    pango_font_description_set_size(desc, gtkSize * PANGO_SCALE);
  } else {
    desc = Parse(family, gtkSize);
    if (!desc) desc = Parse(gDefaultUIFontFamily.CString(), gtkSize);
  }
  if (!Loads(desc)) {
    pango_font_description_free(desc);
    desc = Parse(gDefaultUIFontFamily.CString(), gtkSize);
  }
  return desc;
}

// The last description made, kept: a window's controls mostly share one font,
// and finding the face and loading the font are the dear part.
struct LastDescription {
  std::mutex lock;
  std::string family, fallback;
  int32_t gtkSize = 0;
  PangoFontDescription* desc = nullptr;
};

PangoFontDescription* CopyOfFamilyDescription(const char* family, int32_t gtkSize) {
  static LastDescription last;
  std::lock_guard<std::mutex> hold(last.lock);
  const char* fallback = gDefaultUIFontFamily.CString();
  if (!last.desc || last.gtkSize != gtkSize || last.family != family || last.fallback != fallback) {
    if (last.desc) pango_font_description_free(last.desc);
    last.desc = DescribeFamily(family, gtkSize);
    last.family = family;
    last.fallback = fallback;
    last.gtkSize = gtkSize;
  }
  return pango_font_description_copy(last.desc);
}

}  // namespace

PangoFontDescription* TextStyle::MakePangoFontDescription() const {
  string family = fontName;
  ResolveFontName(family, true);
  string utf8 = family.GetUTF8String();
  // Pango takes no size below 1: the language's sizes 1 and 2 are the smallest.
  int32_t gtkSize = std::max(ConvertFontSize(size, true), 1);
  PangoFontDescription* desc = CopyOfFamilyDescription(utf8.CString(), gtkSize);
  pango_font_description_set_style(desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return desc;
}

extern "C" int32_t getFontCount() { return CountFontFamilies(); }

extern "C" stringStorage* getFontName(int32_t index) {
  if (index < 0 || index >= CountFontFamilies()) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  return GetFontFamilyName(index).ExtractStringStorage();
}
