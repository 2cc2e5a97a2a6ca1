// One image put for a rectangle of pixbuf rows: GdkRGB converts through small
// scratch images and waits for the X server whenever it runs out of them,
// which for a large picture costs many round trips.
#include "graphics/pictures/PixelUpload.h"

#include <gdk/gdk.h>

#include <cstdint>
#include <cstring>

namespace {

// The image's pixel of the pixbuf's bytes, or false when the visual is not one
// whose pixels hold the three bytes unchanged.
struct Layout {
  int redShift, greenShift, blueShift;
  bool swap;  // the image's byte order is not this machine's
};

bool ExactLayout(GdkVisual* visual, GdkImage* image, Layout* out) {
  if (!visual || !image || visual->type != GDK_VISUAL_TRUE_COLOR) return false;
  if (image->bpp != 4 || image->bits_per_pixel != 32 || !image->mem) return false;
  if (visual->red_prec != 8 || visual->green_prec != 8 || visual->blue_prec != 8) return false;
  const bool littleEndian = G_BYTE_ORDER == G_LITTLE_ENDIAN;
  *out = {visual->red_shift, visual->green_shift, visual->blue_shift,
          (image->byte_order == GDK_LSB_FIRST) != littleEndian};
  return true;
}

bool PutImage(GdkPixmap* pixmap, GdkGC* gc, GdkPixbuf* pixbuf, int x, int y, int width, int height) {
  GdkVisual* visual = gdk_drawable_get_visual(pixmap);
  // An image's bytes a line are 16 bits wide.
  if (!visual || visual->depth != gdk_drawable_get_depth(pixmap) || width > 0xFFFF / 4) return false;
  GdkImage* image = gdk_image_new(GDK_IMAGE_FASTEST, visual, width, height);
  Layout layout;
  if (!ExactLayout(visual, image, &layout)) {
    if (image) g_object_unref(image);
    return false;
  }
  const guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int row = 0; row < height; ++row) {
    const guchar* p = rows + (y + row) * stride + x * 4;
    uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<guchar*>(image->mem) + row * image->bpl);
    for (int i = 0; i < width; ++i, p += 4) {
      const uint32_t pixel =
          uint32_t(p[0]) << layout.redShift | uint32_t(p[1]) << layout.greenShift | uint32_t(p[2]) << layout.blueShift;
      out[i] = layout.swap ? GUINT32_SWAP_LE_BE(pixel) : pixel;
    }
  }
  gdk_draw_image(pixmap, gc, image, 0, 0, x, y, width, height);
  g_object_unref(image);
  return true;
}

}  // namespace

void UploadPixbufRect(GdkPixmap* pixmap, GdkGC* gc, GdkPixbuf* pixbuf, int x, int y, int width, int height) {
  if (!pixmap || !gc || !pixbuf || width <= 0 || height <= 0) return;
  if (PutImage(pixmap, gc, pixbuf, x, y, width, height)) return;
  gdk_draw_rgb_32_image(pixmap, gc, x, y, width, height, GDK_RGB_DITHER_NONE,
                        gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * 4,
                        gdk_pixbuf_get_rowstride(pixbuf));
}
