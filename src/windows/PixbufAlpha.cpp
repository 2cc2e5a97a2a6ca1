// Alpha edits over the rows of RGBA pixbufs.
#include "windows/PixbufAlpha.h"

#include <algorithm>

namespace {

// Edits the alpha bytes of 8-bit RGBA pixbufs in place. Both editing functions check the layout
// first, because their loops step through raw bytes and would misread another format; a pixbuf
// that fails the check is left unchanged.
bool IsRGBA(GdkPixbuf* p) {
  return p && gdk_pixbuf_get_pixels(p) && gdk_pixbuf_get_n_channels(p) == 4 && gdk_pixbuf_get_bits_per_sample(p) == 8;
}

bool HasRGB(GdkPixbuf* p) {
  return p && gdk_pixbuf_get_pixels(p) && gdk_pixbuf_get_n_channels(p) >= 3 && gdk_pixbuf_get_bits_per_sample(p) == 8;
}

}  // namespace

void MakeWhitePixelsTransparent(GdkPixbuf* pixbuf) {
  if (!IsRGBA(pixbuf)) return;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
    // Each row is found through the rowstride, since rows may end in padding bytes.
    guchar* p = pixels + size_t(y) * stride;
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x, p += 4)
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) p[3] = 0;
  }
}

void SetAlphaFromMask(GdkPixbuf* pixbuf, GdkPixbuf* mask) {
  if (!IsRGBA(pixbuf) || !HasRGB(mask)) return;
  int width = std::min(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_width(mask));
  int height = std::min(gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_height(mask));
  int maskChannels = gdk_pixbuf_get_n_channels(mask);
  for (int y = 0; y < height; ++y) {
    guchar* p = gdk_pixbuf_get_pixels(pixbuf) + size_t(y) * gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* m = gdk_pixbuf_get_pixels(mask) + size_t(y) * gdk_pixbuf_get_rowstride(mask);
    // The mask advances by its own channel count, as it may lack alpha. A mask pixel of 255, 128,
    // 0 sums to 383, the mean is 127 and the alpha 128.
    for (int x = 0; x < width; ++x, p += 4, m += maskChannels) p[3] = guchar(255 - (m[0] + m[1] + m[2]) / 3);
  }
}
