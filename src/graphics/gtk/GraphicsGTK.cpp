// The native context's life, colours, clip, pixels, focus ring and handles.
#include "graphics/gtk/GraphicsGTK.h"

#include <algorithm>

#include "graphics/FontFamilies.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/panes/Pane.h"

namespace {

enum : int { kHandleDrawable = 3, kHandleGC = 4 };

// The colour as the drawable's colormap (the system's for pixmaps made without one) has it.
GdkColor Allocated(GdkDrawable* drawable, const RGBColor& c) {
  GdkColor colour = {0, c.red, c.green, c.blue};
  GdkColormap* colormap = gdk_drawable_get_colormap(drawable);
  if (!colormap) colormap = gdk_colormap_get_system();
  gdk_colormap_alloc_color(colormap, &colour, FALSE, TRUE);
  return colour;
}

}  // namespace

// The Pango context and layout come with the first text (PrepareFont): a
// context per expose of a pane that draws no text would cost more than the
// drawing itself.
GraphicsGTK::GraphicsGTK(Pane* owner) : Graphics(owner) {}

GraphicsGTK::~GraphicsGTK() {
  if (mFontDescription) pango_font_description_free(mFontDescription);
  if (mLayout) g_object_unref(mLayout);
  if (mPangoContext) g_object_unref(mPangoContext);
  delete mClip;
}

GraphicsGTK* NewGraphicsGTK(Pane* owner) { return new GraphicsGTK(owner); }

GdkDrawable* GraphicsGdkDrawable(Graphics* g) {
  Pane* owner = g ? g->OwnerPane() : nullptr;
  return owner ? owner->GetGdkWindow() : nullptr;
}

GdkDrawable* GraphicsGTK::Drawable() const { return mOwner ? mOwner->GetGdkWindow() : nullptr; }

GdkGC* GraphicsGTK::ForeColorGC() {
  if (!mOwner) return nullptr;
  if (mGCPrepared) return mOwner->GetGC();
  GdkDrawable* drawable = Drawable();
  if (!drawable) return nullptr;
  GdkGC* gc = mOwner->GetGC();
  if (!gc) return nullptr;
  mGCPrepared = true;
  GdkColor colour = Allocated(drawable, mForeColor);
  gdk_gc_set_foreground(gc, &colour);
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

void GraphicsGTK::SetForeColor(const RGBColor& color) {
  mForeColor = color;
  GdkDrawable* drawable = Drawable();
  if (!drawable) return;
  GdkColor colour = Allocated(drawable, color);
  if (GdkGC* gc = ForeColorGC()) gdk_gc_set_foreground(gc, &colour);
}

bool GraphicsGTK::HasClip() { return mClip != nullptr; }
const VQ::Rect* GraphicsGTK::GetClip() { return mClip; }
void GraphicsGTK::SetClip(const VQ::Rect* r) { ReplaceClip(r); }

void GraphicsGTK::SetClipRect(const VQ::Rect& r) {
  if (GdkGC* gc = mOwner ? mOwner->GetGC() : nullptr) {
    VQ::Rect d = ToDrawableRect(this, r, false);
    GdkRectangle area = {d.left, d.top, d.right - d.left, d.bottom - d.top};
    gdk_gc_set_clip_rectangle(gc, &area);
  }
  if (!mClip) mClip = new VQ::Rect;
  *mClip = VQ::Rect{int16_t(r.top - mOriginY), int16_t(r.left - mOriginX), int16_t(r.bottom - mOriginY),
                    int16_t(r.right - mOriginX)};
}

void GraphicsGTK::ReplaceClip(const VQ::Rect* r) {
  if (r) {
    SetClipRect(*r);
    return;
  }
  if (!mOwner) return;
  if (GdkGC* gc = mOwner->GetGC()) gdk_gc_set_clip_rectangle(gc, nullptr);
  delete mClip;
  mClip = nullptr;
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
  if (GdkGC* gc = ForeColorGC()) gdk_draw_point(drawable, gc, d.left, d.top);
  SetForeColor(previous);
}

void GraphicsGTK::DrawFocusRing(const VQ::Rect& r) {
  GdkDrawable* drawable = Drawable();
  GdkGC* gc = drawable ? ForeColorGC() : nullptr;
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
