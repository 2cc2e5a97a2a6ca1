// Rotation of one offscreen picture into another through their cached pixbufs.
#include <gdk/gdk.h>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/PixMapRotate.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Rotates one drawable into another by handing both cached pixbufs to RotatePixels, then drawing
// the finished words into the destination's pixmap.
constexpr char kSource[] = "../Common/Graphics2D/PixMapRotate";
constexpr int kPairLine = 420;

bool SameSize(Drawable* a, Drawable* b) {
  int aw = 0, ah = 0, bw = 0, bh = 0;
  a->GetSize(aw, ah);
  b->GetSize(bw, bh);
  return aw == bw && ah == bh;
}

}  // namespace

void RotatePixMap(Drawable* src, Drawable* dst, double angle, int32_t flags) {
  // The shears read one buffer while writing the other, so a drawable cannot be rotated onto
  // itself.
  if (!src || !dst || src == dst) {
    ReportFailedAssertion(kSource, kPairLine, "srcDP and dstDP and srcDP != dstDP");
    return;
  }
  // The words of both pixbufs are addressed with the source's size and stride.
  if (!SameSize(src, dst)) return;
  GdkPixbuf* from = src->GetPixbuf();
  GdkPixbuf* to = dst->GetPixbuf();
  DrawablePane* pane = dynamic_cast<DrawablePane*>(dst);
  GdkPixmap* pixmap = pane ? pane->GetPixmap() : nullptr;
  // These checks come before RotatePixels because it overwrites the source's pixbuf; returning
  // here leaves both caches as they were.
  if (!from || !to || !pixmap || gdk_pixbuf_get_rowstride(from) != gdk_pixbuf_get_rowstride(to)) return;
  int width = gdk_pixbuf_get_width(from), height = gdk_pixbuf_get_height(from);
  int stride = gdk_pixbuf_get_rowstride(from);
  RotatePixels(reinterpret_cast<uint32_t*>(gdk_pixbuf_get_pixels(from)), stride,
               reinterpret_cast<uint32_t*>(gdk_pixbuf_get_pixels(to)), stride, width, height, angle, flags);
  // The last shear always writes to the destination, also for an exact quarter turn, which ends
  // after three shears, so the result is in this pixbuf.
  gdk_draw_rgb_32_image(pixmap, pane->GetGC(), 0, 0, width, height, GDK_RGB_DITHER_NONE, gdk_pixbuf_get_pixels(to),
                        stride);
  src->InvalidateCache();
  dst->InvalidateCache();
}
