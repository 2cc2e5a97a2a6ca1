// The native context's life, colours, clip, pixels, focus ring and handles.
#include "graphics/gtk/GraphicsGTK.h"

#include <algorithm>

#include "graphics/FontFamilies.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/panes/Pane.h"

namespace {

enum : int { kHandleDrawable = 3, kHandleGC = 4 };

}  // namespace

// The Pango context and layout come with the first text (PrepareFont): a
// context per expose of a pane that draws no text would cost more than the
// drawing itself.
GraphicsGTK::GraphicsGTK(Pane* owner) : Graphics(owner) {}

GraphicsGTK::~GraphicsGTK() {
  if (mFontDescription) pango_font_description_free(mFontDescription);
  if (mLayout) g_object_unref(mLayout);
  if (mPangoContext) g_object_unref(mPangoContext);
}

GraphicsGTK* NewGraphicsGTK(Pane* owner) { return new GraphicsGTK(owner); }

GdkDrawable* GraphicsGdkDrawable(Graphics* g) {
  Pane* owner = g ? g->OwnerPane() : nullptr;
  return owner ? owner->GetGdkWindow() : nullptr;
}

GdkDrawable* GraphicsGTK::Drawable() const { return mOwner ? mOwner->GetGdkWindow() : nullptr; }

namespace {

// Pixels of true-colour visuals by colour, for every context: a context lives
// for one expose, and a Paint handler that switches between a few colours
// would otherwise ask the colormap at every switch. A true-colour pixel
// depends on the visual only (GDK allocates nothing for it), and visuals live
// as long as the display.
struct KnownPixel {
  const GdkVisual* visual;
  uint16_t red, green, blue;
  uint32_t pixel;
};
KnownPixel gKnownPixels[16];

// Out of line: the callers' path is the pixel they already know.
__attribute__((noinline)) uint32_t AllocatedPixel(GdkColormap* colormap, const RGBColor& c) {
  const GdkVisual* visual = colormap->visual;
  const bool trueColour = visual && visual->type == GDK_VISUAL_TRUE_COLOR;
  KnownPixel& known = gKnownPixels[(c.red ^ (c.green >> 3) ^ (c.blue >> 6) ^ (c.blue >> 13)) & 15];
  if (trueColour && known.visual == visual && known.red == c.red && known.green == c.green && known.blue == c.blue)
    return known.pixel;
  GdkColor colour = {0, c.red, c.green, c.blue};
  gdk_colormap_alloc_color(colormap, &colour, FALSE, TRUE);
  if (trueColour) known = KnownPixel{visual, c.red, c.green, c.blue, colour.pixel};
  return colour.pixel;
}

}  // namespace

uint32_t GraphicsGTK::ForePixel(GdkGC* gc) {
  // The GC was made for the drawable, with its colormap (none for pixmaps made
  // without one: the system's then).
  GdkColormap* colormap = gc->colormap ? gc->colormap : gdk_colormap_get_system();
  if (!mForePixelValid || mForePixelColormap != colormap) {
    mForePixel = AllocatedPixel(colormap, mForeColor);
    mForePixelColormap = colormap;
    mForePixelValid = true;
  }
  return mForePixel;
}

GdkGC* GraphicsGTK::DrawingGC() {
  GdkGC* gc = mOwner ? mOwner->GetGC() : nullptr;
  if (!gc) return nullptr;
  const uint32_t pixel = ForePixel(gc);
  // The GC is the pane's, shared by all its contexts: another one may have
  // given it its own colour since.
  Pane::GCState& known = mOwner->KnownGCState();
  if (!known.foregroundKnown || known.foreground != pixel) {
    GdkColor colour = {pixel, mForeColor.red, mForeColor.green, mForeColor.blue};
    gdk_gc_set_foreground(gc, &colour);
    known.foregroundKnown = true;
    known.foreground = pixel;
  }
  return gc;
}

GdkGC* GraphicsGTK::ForeColorGC() {
  if (!mOwner || !Drawable()) return nullptr;
  GdkGC* gc = DrawingGC();
  // Whoever takes the GC may change its colour or clip.
  mOwner->ForgetGCState();
  return gc;
}

void GraphicsGTK::PrepareDrawing() {}
void GraphicsGTK::ReleaseCurrent() {}
void GraphicsGTK::SetModeWord(int) {}

void GraphicsGTK::SetPenSize(int width, int height) {
  mPenWidth = width;
  mPenHeight = height;
}

void GraphicsGTK::PenNormal() { SetPenSize(1, 1); }

// The GC gets the colour with the next drawing.
void GraphicsGTK::SetForeColor(const RGBColor& color) {
  if (color.red != mForeColor.red || color.green != mForeColor.green || color.blue != mForeColor.blue)
    mForePixelValid = false;
  mForeColor = color;
}

bool GraphicsGTK::HasClip() { return mHasClip; }
const VQ::Rect* GraphicsGTK::GetClip() { return mHasClip ? &mClip : nullptr; }
void GraphicsGTK::SetClip(const VQ::Rect* r) { ReplaceClip(r); }

void GraphicsGTK::ApplyClip(const GdkRectangle* area) {
  GdkGC* gc = mOwner ? mOwner->GetGC() : nullptr;
  if (!gc) return;
  Pane::GCState& known = mOwner->KnownGCState();
  if (known.clipKnown && known.clipped == (area != nullptr) &&
      (!area || (known.clipX == area->x && known.clipY == area->y && known.clipWidth == area->width &&
                 known.clipHeight == area->height)))
    return;
  gdk_gc_set_clip_rectangle(gc, area);
  known.clipKnown = true;
  known.clipped = area != nullptr;
  if (area) {
    known.clipX = area->x, known.clipY = area->y;
    known.clipWidth = area->width, known.clipHeight = area->height;
  }
}

void GraphicsGTK::SetClipRect(const VQ::Rect& r) {
  if (mOwner) {
    VQ::Rect d = ToDrawableRect(this, r, false);
    GdkRectangle area = {d.left, d.top, d.right - d.left, d.bottom - d.top};
    ApplyClip(&area);
  }
  mClip = VQ::Rect{int16_t(r.top - mOriginY), int16_t(r.left - mOriginX), int16_t(r.bottom - mOriginY),
                   int16_t(r.right - mOriginX)};
  mHasClip = true;
}

void GraphicsGTK::ReplaceClip(const VQ::Rect* r) {
  if (r) {
    SetClipRect(*r);
    return;
  }
  if (!mOwner) return;
  ApplyClip(nullptr);
  mHasClip = false;
}

void GraphicsGTK::GetPixel(int x, int y, RGBColor& out) {
  GdkDrawable* drawable = Drawable();
  if (!drawable) return;
  VQ::Rect d = ToDrawableRect(this, VQ::Rect{int16_t(y), int16_t(x), 0, 0}, false);
  GdkPixbuf* pixel = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1);
  GdkColormap* colormap = gdk_drawable_get_colormap(drawable) ? nullptr : gdk_colormap_get_system();
  if (pixel && CopyDrawablePixels(pixel, drawable, colormap, d.left, d.top, 0, 0, 1, 1)) {
    const guchar* p = gdk_pixbuf_get_pixels(pixel);
    out = RGBColor{uint16_t(p[0] * 257), uint16_t(p[1] * 257), uint16_t(p[2] * 257)};
  }
  if (pixel) g_object_unref(pixel);
}

void GraphicsGTK::SetPixel(int x, int y, const RGBColor& color) {
  GdkDrawable* drawable = Drawable();
  if (!drawable) return;
  RGBColor previous = mForeColor;
  SetForeColor(color);
  VQ::Rect d = ToDrawableRect(this, VQ::Rect{int16_t(y), int16_t(x), 0, 0}, false);
  if (GdkGC* gc = DrawingGC()) gdk_draw_point(drawable, gc, d.left, d.top);
  SetForeColor(previous);
}

void GraphicsGTK::DrawFocusRing(const VQ::Rect& r) {
  GdkDrawable* drawable = Drawable();
  GdkGC* gc = drawable ? DrawingGC() : nullptr;
  if (!gc) return;
  VQ::Rect d = ToDrawableRect(this, r, false);
  int left = std::min(d.left, d.right), right = std::max(d.left, d.right);
  int top = std::min(d.top, d.bottom), bottom = std::max(d.top, d.bottom);
  GdkPoint corners[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
  gdk_gc_set_line_attributes(gc, 1, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
  gdk_draw_lines(drawable, gc, corners, 5);
  gdk_gc_set_line_attributes(gc, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
}

void* GraphicsGTK::Handle(int kind) {
  if (kind == kHandleGC) return ForeColorGC();
  if (kind == kHandleDrawable) return GraphicsGdkDrawable(this);
  return nullptr;
}
