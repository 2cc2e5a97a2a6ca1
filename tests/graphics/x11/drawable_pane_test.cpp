// Offscreen panes as drawables, proven in pixels and in the alpha of their cached
// pixbufs: references through descriptions, the mask made once, the clamped
// pixmap of an empty pane, and each road of DrawPart (plain copy, white made
// transparent, alpha from a mask, scaled) including sources that reach past the
// pane, which draw only its own pixels.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/x11/gdk_canvas.h"

namespace {

VQ::Rect R(int top, int left, int bottom, int right) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

DrawablePane* NewPane(int width, int height) { return new DrawablePane(R(0, 0, height, width), 32); }

// Paints the rectangle of the drawable's pane in the colour 0xRRGGBB.
void Paint(Drawable* d, const VQ::Rect& r, uint32_t rgb) {
  std::unique_ptr<Graphics> g(d->NewGraphics());
  g->SetForeColor(RGBFromColor(rgb));
  g->PaintRect(r);
  d->InvalidateCache();
}

// The pixel (RGB) and alpha of the drawable's cached pixbuf.
uint32_t CachedPixel(Drawable* d, int x, int y) {
  GdkPixbuf* p = d->GetPixbuf();
  const guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * 4;
  return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}
int CachedAlpha(Drawable* d, int x, int y) {
  GdkPixbuf* p = d->GetPixbuf();
  return gdk_pixbuf_get_pixels(p)[y * gdk_pixbuf_get_rowstride(p) + x * 4 + 3];
}

uint32_t PixelOf(GdkDrawable* drawable, int x, int y) {
  canvas::Pixels pixels;
  canvas::Read(drawable, &pixels);
  return pixels.At(x, y);
}

class DrawablePanes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(DrawablePanes, DescriptionsOfKindSixHoldAReference) {
  DrawablePane* pane = NewPane(4, 3);
  PictureDescription out = {};
  EXPECT_FALSE(pane->LockDescriptionOfKind(out, kPictureDescriptionNone));
  EXPECT_EQ(1, pane->RefCount());
  ASSERT_TRUE(pane->LockDescriptionOfKind(out, kPictureDescriptionPixmap));
  EXPECT_EQ(2, pane->RefCount());
  EXPECT_EQ(pane->GetPixmap(), out.data);
  EXPECT_EQ(4, out.width);
  EXPECT_EQ(3, out.height);
  pane->UnlockDescription();
  EXPECT_EQ(1, pane->RefCount());
  pane->Release();
}

TEST_F(DrawablePanes, MakesOneWhiteMaskAndStartsWhite) {
  DrawablePane* pane = NewPane(5, 6);
  EXPECT_EQ(0xFFFFFFu, PixelOf(pane->GetPixmap(), 4, 5));
  EXPECT_EQ(nullptr, pane->GetMask());
  pane->MakeMask();
  Drawable* mask = pane->GetMask();
  ASSERT_NE(nullptr, mask);
  pane->MakeMask();
  EXPECT_EQ(mask, pane->GetMask());
  int w = 0, h = 0;
  mask->GetSize(w, h);
  EXPECT_EQ(5, w);
  EXPECT_EQ(6, h);
  EXPECT_EQ(32, mask->GetDepth());
  EXPECT_EQ(0xFFFFFFu, PixelOf(mask->GetPixmap(), 2, 2));
  pane->Release();
}

TEST_F(DrawablePanes, CachedPixelsAreWhiteOnlyUntilThePixmapIsHandedOut) {
  // The cache of a new pane is white and opaque; pixels drawn through the
  // pixmap, the pane's window or a description before any cache was made are
  // read from the server.
  const struct {
    const char* what;
    GdkDrawable* (*target)(DrawablePane*);
  } roads[] = {
      {"the pixmap", [](DrawablePane* p) -> GdkDrawable* { return p->GetPixmap(); }},
      {"the pane's window", [](DrawablePane* p) -> GdkDrawable* { return p->GetGdkWindow(); }},
      {"a description", [](DrawablePane* p) -> GdkDrawable* {
         PictureDescription out = {};
         p->LockDescription(out);
         p->UnlockDescription();
         return static_cast<GdkDrawable*>(out.data);
       }},
  };
  for (const auto& road : roads) {
    DrawablePane* pane = NewPane(3, 2);
    EXPECT_EQ(0xFFFFFFu, CachedPixel(pane, 2, 1)) << road.what;
    EXPECT_EQ(255, CachedAlpha(pane, 2, 1)) << road.what;
    pane->InvalidateCache();
    GdkDrawable* target = road.target(pane);
    GdkColor red = {0, 0xFFFF, 0, 0};
    gdk_gc_set_rgb_fg_color(pane->GetGC(), &red);
    gdk_draw_point(target, pane->GetGC(), 2, 1);
    EXPECT_EQ(0xFF0000u, CachedPixel(pane, 2, 1)) << road.what;
    EXPECT_EQ(0xFFFFFFu, CachedPixel(pane, 1, 1)) << road.what;
    pane->Release();
  }
}

TEST_F(DrawablePanes, EmptyRectangleHasAOnePixelPixmapAndReportsZero) {
  DrawablePane* pane = NewPane(0, 0);
  ASSERT_TRUE(pane->HasPixmap());
  int w = -1, h = -1;
  gdk_drawable_get_size(pane->GetPixmap(), &w, &h);
  EXPECT_EQ(1, w);
  EXPECT_EQ(1, h);
  pane->GetSize(w, h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  EXPECT_EQ(0, pane->Width());
  pane->Release();
}

// A 4 x 2 picture: white, (254, 255, 255), black and grey in the first row,
// all white in the second.
DrawablePane* Swatches() {
  DrawablePane* pane = NewPane(4, 2);
  Paint(pane, R(0, 1, 1, 2), 0xFEFFFF);
  Paint(pane, R(0, 2, 1, 3), 0x000000);
  Paint(pane, R(0, 3, 1, 4), 0x808080);
  return pane;
}

class DrawPart : public DrawablePanes {
 protected:
  // A black target.
  DrawPart() : mTarget(40, 40), mContext(&mTarget) {
    mContext.SetClipRect(R(0, 0, 40, 40));
    mContext.SetForeColor(RGBColor{0, 0, 0});
    mContext.PaintRect(R(0, 0, 40, 40));
  }
  uint32_t At(int x, int y) { return PixelOf(mTarget.GetGdkWindow(), x, y); }
  canvas::PixmapPane mTarget;
  GraphicsGTK mContext;
};

TEST_F(DrawPart, TransparentMakesExactlyPureWhiteSeeThrough) {
  DrawablePane* pane = Swatches();
  pane->DrawInto(&mContext, R(10, 10, 12, 14), true);
  EXPECT_EQ(0x000000u, At(10, 10));  // white: the black target shows
  EXPECT_EQ(0xFEFFFFu, At(11, 10));
  EXPECT_EQ(0x808080u, At(13, 10));
  EXPECT_EQ(0, CachedAlpha(pane, 0, 0));
  EXPECT_EQ(255, CachedAlpha(pane, 1, 0));
  EXPECT_EQ(255, CachedAlpha(pane, 2, 0));
  // An opaque unscaled draw copies the pixmap and leaves the alphas alone.
  pane->DrawInto(&mContext, R(20, 20, 22, 24), false);
  EXPECT_EQ(0xFFFFFFu, At(20, 20));
  EXPECT_EQ(0xFEFFFFu, At(21, 20));
  EXPECT_EQ(0, CachedAlpha(pane, 0, 0));
  pane->Release();
}

TEST_F(DrawPart, MaskGreyGivesItsAlpha) {
  DrawablePane* pane = NewPane(3, 1);
  Paint(pane, R(0, 0, 1, 3), 0xFFFFFF);
  pane->MakeMask();
  Paint(pane->GetMask(), R(0, 0, 1, 1), 0x000000);
  Paint(pane->GetMask(), R(0, 1, 1, 2), 0x808080);
  pane->DrawInto(&mContext, R(5, 5, 6, 8), false);
  EXPECT_EQ(255, CachedAlpha(pane, 0, 0));
  EXPECT_EQ(127, CachedAlpha(pane, 1, 0));
  EXPECT_EQ(0, CachedAlpha(pane, 2, 0));
  EXPECT_EQ(0xFFFFFFu, At(5, 5));  // opaque white
  EXPECT_EQ(0x7F7F7Fu, At(6, 5));  // half of white over black
  EXPECT_EQ(0x000000u, At(7, 5));  // masked out
  pane->Release();
}

TEST_F(DrawPart, ScaledDrawRepeatsEachPixel) {
  DrawablePane* pane = Swatches();
  pane->DrawToGraphics(&mContext, R(0, 0, 2, 4), R(0, 0, 4, 8), false);
  EXPECT_EQ(0xFFFFFFu, At(1, 1));
  EXPECT_EQ(0xFEFFFFu, At(2, 0));
  EXPECT_EQ(0xFEFFFFu, At(3, 1));
  EXPECT_EQ(0x000000u, At(5, 0));
  EXPECT_EQ(0x808080u, At(7, 1));
  EXPECT_EQ(0xFFFFFFu, At(7, 3));  // the second row
  EXPECT_EQ(0x000000u, At(8, 0));  // past the destination: the target's black
  pane->Release();
}

// A destination larger than the drawable asks for a source past its pixels.
TEST_F(DrawPart, LargerDestinationDrawsOnlyTheDrawablesPixels) {
  const bool transparent[] = {false, true};
  for (bool t : transparent) {
    SCOPED_TRACE(t);
    DrawablePane* pane = NewPane(3, 2);
    Paint(pane, R(0, 0, 2, 3), 0x204060);
    pane->DrawInto(&mContext, R(0, 0, 30, 30), t);
    EXPECT_EQ(0x204060u, At(2, 1));
    EXPECT_EQ(0x000000u, At(3, 1));
    EXPECT_EQ(0x000000u, At(2, 2));
    EXPECT_EQ(0x000000u, At(20, 20));
    pane->Release();
  }
}

}  // namespace
