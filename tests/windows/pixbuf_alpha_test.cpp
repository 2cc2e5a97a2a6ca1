// Alpha edits of RGBA pixbufs.
#include <gtest/gtest.h>

#include "windows/PixbufAlpha.h"

namespace {

// The caller owns the returned reference. The fill value is 0xRRGGBBAA, so its last byte is the
// alpha.
GdkPixbuf* Filled(int width, int height, bool alpha, guint32 rgba) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height);
  gdk_pixbuf_fill(p, rgba);
  return p;
}

// Steps four bytes per pixel, so the pixbuf must have alpha. Rows are found by rowstride because
// they may be padded.
guchar AlphaAt(GdkPixbuf* p, int x, int y) {
  return gdk_pixbuf_get_pixels(p)[y * gdk_pixbuf_get_rowstride(p) + x * 4 + 3];
}

// Leaves any alpha byte as it was.
void PutRGB(GdkPixbuf* p, int x, int y, guchar r, guchar g, guchar b) {
  guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
  px[0] = r, px[1] = g, px[2] = b;
}

TEST(MakeWhitePixelsTransparent, OnlyPureWhiteLosesItsAlpha) {
  GdkPixbuf* p = Filled(3, 2, true, 0xFFFFFFFF);
  // One step short of white in a single channel is enough to stay opaque.
  PutRGB(p, 1, 0, 255, 255, 254);
  PutRGB(p, 2, 1, 0, 0, 0);
  MakeWhitePixelsTransparent(p);
  EXPECT_EQ(0, AlphaAt(p, 0, 0));
  EXPECT_EQ(255, AlphaAt(p, 1, 0));
  EXPECT_EQ(255, AlphaAt(p, 2, 1));
  EXPECT_EQ(0, AlphaAt(p, 0, 1));
  g_object_unref(p);
  // Null must simply be accepted.
  MakeWhitePixelsTransparent(nullptr);
}

TEST(SetAlphaFromMask, AlphaIsTheInverseMeanOverTheCommonArea) {
  GdkPixbuf* p = Filled(3, 2, true, 0x11223344);
  GdkPixbuf* mask = Filled(2, 3, true, 0x000000FF);  // narrower and taller
  PutRGB(mask, 0, 0, 255, 255, 255);
  // The sum is 61, so the mean is 20 and the alpha 255 - 20 = 235.
  PutRGB(mask, 1, 0, 10, 20, 31);  // mean 20 (integer division)
  SetAlphaFromMask(p, mask);
  EXPECT_EQ(0, AlphaAt(p, 0, 0));
  EXPECT_EQ(235, AlphaAt(p, 1, 0));
  EXPECT_EQ(255, AlphaAt(p, 0, 1));
  EXPECT_EQ(0x44, AlphaAt(p, 2, 0));  // outside the mask: untouched
  // With either argument null nothing changes, as the 235 below confirms.
  SetAlphaFromMask(p, nullptr);
  SetAlphaFromMask(nullptr, mask);
  EXPECT_EQ(235, AlphaAt(p, 1, 0));
  g_object_unref(p);
  g_object_unref(mask);
}

}  // namespace
