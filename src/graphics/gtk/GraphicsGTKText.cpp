// The native context's fonts, metrics and text, over one reused Pango layout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/panes/Pane.h"

namespace {

// One single-underline attribute list each for plain and wrapped text, made on
// first use and kept: the attribute's end moves to each text's length.
PangoAttrList* UnderlineList(PangoAttribute** attribute) {
  PangoAttrList* list = pango_attr_list_new();
  *attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
  pango_attr_list_insert(list, *attribute);
  return list;
}

PangoAttrList* UnderlineFor(bool wrapped, guint length) {
  static PangoAttribute* plainAttribute;
  static PangoAttribute* wrappedAttribute;
  static PangoAttrList* plain = UnderlineList(&plainAttribute);
  static PangoAttrList* wrapping = UnderlineList(&wrappedAttribute);
  PangoAttribute* attribute = wrapped ? wrappedAttribute : plainAttribute;
  attribute->start_index = 0;
  attribute->end_index = length;
  return wrapped ? wrapping : plain;
}

// The text as UTF-8; ASCII text is its own UTF-8 and is not copied.
string Utf8(const string& text) {
  if (text.Encoding() == kEncodingUTF8 || (!IsUTF16Family(text.Encoding()) && text.ContainsOnlyASCII())) return text;
  return text.GetUTF8String();
}

// Pango units to whole pixels, halves away from zero.
int Pixels(int units) { return int(std::lround(units / double(PANGO_SCALE))); }

PangoAlignment AlignmentOf(int alignment) {
  if (alignment == 1) return PANGO_ALIGN_CENTER;
  if (alignment == 2) return PANGO_ALIGN_RIGHT;
  return PANGO_ALIGN_LEFT;
}

}  // namespace

void GraphicsGTK::PrepareFont() {
  if (!mOwner) return;
  if (!mPangoContext && gdk_screen_get_default()) mPangoContext = gdk_pango_context_get();
  if (!mPangoContext) return;
  if (mFontCurrent && mFontDescription) return;
  TextStyle style;
  style.fontName = mFontName;
  style.size = int16_t(mTextSize);
  style.SetStyleBits(uint8_t(mStyleBits & (kStyleBold | kStyleItalic | kStyleUnderline)));
  if (mFontDescription) pango_font_description_free(mFontDescription);
  mFontDescription = style.MakePangoFontDescription();
  if (mLayout) g_object_unref(mLayout);
  mLayout = pango_layout_new(mPangoContext);
  ++mLayoutBuilds;
  pango_layout_set_font_description(mLayout, mFontDescription);
  mFontCurrent = true;
  mMetricsCurrent = false;
}

void GraphicsGTK::UpdateFontMetrics() {
  PrepareFont();
  if (mMetricsCurrent || !mFontDescription) return;
  pango_context_set_font_description(mPangoContext, mFontDescription);
  PangoFont* font = pango_context_load_font(mPangoContext, mFontDescription);
  if (!font) {
    mAscent = mDescent = mHeight = -1;
    return;
  }
  PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
  mAscent = Pixels(pango_font_metrics_get_ascent(metrics));
  mDescent = Pixels(pango_font_metrics_get_descent(metrics));
  mHeight = mAscent + mDescent;
  pango_font_metrics_unref(metrics);
  g_object_unref(font);
  mMetricsCurrent = true;
}

int GraphicsGTK::TextAscent() {
  UpdateFontMetrics();
  return mAscent;
}

int GraphicsGTK::TextDescent() {
  UpdateFontMetrics();
  return mDescent;
}

int GraphicsGTK::TextHeight() {
  UpdateFontMetrics();
  return mHeight;
}

void GraphicsGTK::SetTextFont(const string& name) {
  if (name.Compare(mFontName) == 0) return;
  mFontName = Utf8(name);
  mFontCurrent = false;
}

void GraphicsGTK::SetTextSize(int size) {
  if (size == mTextSize) return;
  mTextSize = size;
  mFontCurrent = false;
}

void GraphicsGTK::SetStyleBits(uint8_t bits) {
  if (bits == mStyleBits) return;
  mStyleBits = bits;
  mFontCurrent = false;
}

void GraphicsGTK::SetLayoutText(const string& utf8) {
  pango_layout_set_text(mLayout, utf8.CString(), utf8.Length());
}

void GraphicsGTK::DrawLayout(int left, int top, const string& utf8, PangoAttrList* underline) {
  GdkDrawable* drawable = Drawable();
  GdkGC* gc = DrawingGC();
  if (underline) pango_layout_set_attributes(mLayout, underline);
  if (gc) gdk_draw_layout(drawable, gc, left, top, mLayout);
  // The next text gets a fresh layout without the underline.
  if (underline) mFontCurrent = false;
}

void GraphicsGTK::DrawString(const string& text, int x, int y, int) {
  if (!Drawable()) return;
  VQ::Rect d = ToDrawableRect(this, VQ::Rect{int16_t(y), int16_t(x), 0, 0}, false);
  PrepareFont();
  if (!mLayout) return;
  string utf8 = Utf8(text);
  SetLayoutText(utf8);
  pango_layout_set_width(mLayout, -1);
  bool underline = mStyleBits & kStyleUnderline;
  int ascent = TextAscent();
  DrawLayout(d.left, d.top - ascent, utf8, underline ? UnderlineFor(false, guint(utf8.Length())) : nullptr);
}

void GraphicsGTK::DrawStringWrapped(const string& text, const VQ::Rect& r, int alignment) {
  if (!Drawable()) return;
  VQ::Rect d = ToDrawableRect(this, r, false);
  PrepareFont();
  if (!mLayout) return;
  string utf8 = Utf8(text);
  pango_layout_set_alignment(mLayout, AlignmentOf(alignment));
  SetLayoutText(utf8);
  pango_layout_set_width(mLayout, (r.right - r.left) * PANGO_SCALE);
  pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD);
  bool underline = mStyleBits & kStyleUnderline;
  DrawLayout(d.left, d.top, utf8, underline ? UnderlineFor(true, guint(utf8.Length())) : nullptr);
}

double GraphicsGTK::StringWidth(const string& text, bool) {
  if (!mOwner) return 0;
  PrepareFont();
  if (!mLayout) return 0;
  SetLayoutText(Utf8(text));
  pango_layout_set_width(mLayout, -1);
  int width = 0;
  pango_layout_get_pixel_size(mLayout, &width, nullptr);
  return width;
}

namespace {

// A width in pixels in Pango's units, formed in 64 bits and held to the int
// Pango takes: a width near the Integer limits must not overflow.
int PangoWidth(int pixels) {
  return int(std::clamp<int64_t>(int64_t(pixels) * PANGO_SCALE, INT32_MIN, INT32_MAX));
}

}  // namespace

bool GraphicsGTK::KeepsItsLinesWrapped(const string& utf8, int wrapWidth) {
  if (pango_layout_get_width(mLayout) != -1) return false;
  const char* held = pango_layout_get_text(mLayout);
  if (std::strlen(held) != size_t(utf8.Length()) || std::memcmp(held, utf8.CString(), utf8.Length()) != 0) return false;
  // A soft hyphen ending a line would take a hyphen's width when wrapped.
  if (std::strstr(held, "\xC2\xAD")) return false;
  int width = 0;
  pango_layout_get_size(mLayout, &width, nullptr);
  if (width > PangoWidth(wrapWidth)) return false;
  for (GSList* line = pango_layout_get_lines_readonly(mLayout); line; line = line->next)
    if (g_slist_length(static_cast<PangoLayoutLine*>(line->data)->runs) > 1) return false;
  return true;
}

int GraphicsGTK::StringHeight(const string& text, int wrapWidth) {
  if (!mOwner) return 0;
  PrepareFont();
  if (!mLayout) return 0;
  string utf8 = Utf8(text);
  int height = 0;
  // The width just measured laid this text out already: no new layout when
  // wrapping would leave its lines as they are.
  if (KeepsItsLinesWrapped(utf8, wrapWidth)) {
    pango_layout_get_pixel_size(mLayout, nullptr, &height);
    return height;
  }
  pango_layout_set_width(mLayout, PangoWidth(wrapWidth));
  pango_layout_set_wrap(mLayout, PANGO_WRAP_WORD);
  SetLayoutText(utf8);
  pango_layout_get_pixel_size(mLayout, nullptr, &height);
  return height;
}
