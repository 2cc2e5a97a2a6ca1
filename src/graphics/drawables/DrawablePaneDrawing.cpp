// Drawing an offscreen pane into a context: a plain pixmap copy when nothing is
// scaled, masked or transparent; otherwise through an RGBA pixbuf whose alpha
// comes from the mask or from the white pixels, blended into the target. Every
// copy and alpha pass stays inside the pixbufs it reads and writes.
#include <algorithm>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"

namespace {

enum : int { kHandleGC = 4 };

int RectWidth(const VQ::Rect& r) { return r.right - r.left; }
int RectHeight(const VQ::Rect& r) { return r.bottom - r.top; }

// The part (left, top, width, height) of the pixmap as an RGBA pixbuf scaled to
// width x height; nil when the part leaves the pixmap.
GdkPixbuf* ScaledPart(GdkPixmap* pixmap, int left, int top, int sw, int sh, int dw, int dh) {
  int pw = 0, ph = 0;
  gdk_drawable_get_size(pixmap, &pw, &ph);
  if (left < 0 || top < 0 || left + sw > pw || top + sh > ph) return nullptr;
  GdkPixbuf* part = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, sw, sh);
  if (!part) return nullptr;
  if (!CopyDrawablePixels(part, pixmap, nullptr, left, top, 0, 0, sw, sh)) {
    g_object_unref(part);
    return nullptr;
  }
  GdkPixbuf* scaled = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, dw, dh);
  if (scaled)
    gdk_pixbuf_scale(part, scaled, 0, 0, dw, dh, 0, 0, double(dw) / sw, double(dh) / sh, GDK_INTERP_NEAREST);
  g_object_unref(part);
  return scaled;
}

// The alpha pass over the rows and columns from (x0, y0), width x height, cut to
// both pixbufs. With a mask each alpha becomes 255 minus the mask pixel's grey;
// without, pure white becomes transparent.
void ApplyAlpha(GdkPixbuf* p, GdkPixbuf* mask, int x0, int y0, int width, int height) {
  int right = std::min(x0 + width, gdk_pixbuf_get_width(p));
  int bottom = std::min(y0 + height, gdk_pixbuf_get_height(p));
  if (mask) {
    right = std::min(right, gdk_pixbuf_get_width(mask));
    bottom = std::min(bottom, gdk_pixbuf_get_height(mask));
  }
  guchar* pixels = gdk_pixbuf_get_pixels(p);
  int stride = gdk_pixbuf_get_rowstride(p);
  const guchar* maskPixels = mask ? gdk_pixbuf_get_pixels(mask) : nullptr;
  int maskStride = mask ? gdk_pixbuf_get_rowstride(mask) : 0;
  int maskChannels = mask ? gdk_pixbuf_get_n_channels(mask) : 0;
  for (int y = std::max(y0, 0); y < bottom; ++y) {
    guchar* row = pixels + y * stride;
    for (int x = std::max(x0, 0); x < right; ++x) {
      guchar* px = row + x * 4;
      if (maskPixels) {
        const guchar* m = maskPixels + y * maskStride + x * maskChannels;
        px[3] = guchar(255 - (m[0] + m[1] + m[2]) / 3);
      } else if (px[0] == 255 && px[1] == 255 && px[2] == 255) {
        px[3] = 0;
      }
    }
  }
}

}  // namespace

void DrawablePane::DrawPart(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool, bool transparent) {
  int sw = RectWidth(src), sh = RectHeight(src), dw = RectWidth(dst), dh = RectHeight(dst);
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !mPixmap || !g) return;
  bool scaled = dw != sw || dh != sh;
  GdkDrawable* target = GraphicsGdkDrawable(g);
  GdkGC* gc = target ? static_cast<GdkGC*>(g->Handle(kHandleGC)) : nullptr;
  if (!gc) return;
  VQ::Rect d = ToDrawableRect(g, dst, true);
  VQ::OffsetRect(&d, int16_t(g->OriginX()), int16_t(g->OriginY()));
  int cw = RectWidth(d), ch = RectHeight(d);
  if (cw <= 0 || ch <= 0) return;

  Drawable* mask = GetMask();
  if (!scaled && !mask && !transparent) {
    // Only the pixmap's own pixels: a source reaching past it copies less.
    int left = std::max<int>(src.left, 0), top = std::max<int>(src.top, 0);
    int width = std::min({cw - (left - src.left), sw - (left - src.left), mWidth - left});
    int height = std::min({ch - (top - src.top), sh - (top - src.top), mHeight - top});
    if (width > 0 && height > 0)
      gdk_draw_drawable(target, gc, mPixmap, left, top, d.left + (left - src.left), d.top + (top - src.top), width,
                        height);
    return;
  }

  GdkPixbuf* p = nullptr;
  GdkPixbuf* maskPixbuf = nullptr;
  int x0 = 0, y0 = 0;
  if (scaled) {
    p = ScaledPart(mPixmap, src.left, src.top, sw, sh, dw, dh);
    if (p && mask && mask->GetPixmap()) maskPixbuf = ScaledPart(mask->GetPixmap(), src.left, src.top, sw, sh, dw, dh);
    if (p && mask && !maskPixbuf) {
      g_object_unref(p);
      return;
    }
  } else {
    p = GetPixbuf();
    if (p) g_object_ref(p);
    if (p && mask) {
      maskPixbuf = mask->GetPixbuf();
      if (!maskPixbuf) {
        g_object_unref(p);
        return;
      }
      g_object_ref(maskPixbuf);
    }
    x0 = src.left, y0 = src.top;
  }
  if (!p) return;
  if (mask || transparent) ApplyAlpha(p, maskPixbuf, x0, y0, scaled ? dw : sw, dh);
  int left = std::max(x0, 0), top = std::max(y0, 0);
  int width = std::min(cw - (left - x0), gdk_pixbuf_get_width(p) - left);
  int height = std::min(ch - (top - y0), gdk_pixbuf_get_height(p) - top);
  if (width > 0 && height > 0)
    gdk_draw_pixbuf(target, gc, p, left, top, d.left + (left - x0), d.top + (top - y0), width, height,
                    GDK_RGB_DITHER_NONE, 0, 0);
  if (maskPixbuf) g_object_unref(maskPixbuf);
  g_object_unref(p);
}
