// Rotation between offscreen pictures: the destination's pixmap shows exactly
// the words the three shears leave, the source's pixmap is untouched and its
// cached pixbuf (used as scratch) is dropped, so a later read sees its real
// pixels; a missing or shared drawable is an internal failure.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/PixMapRotate.h"
#include "graphics/x11/gdk_canvas.h"
#include "support/AlertCapture.h"

namespace {

constexpr int kSide = 9;

DrawablePane* NewPane() { return new DrawablePane(VQ::Rect{0, 0, kSide, kSide}, 32); }

void PaintPattern(DrawablePane* pane) {
  std::unique_ptr<Graphics> g(pane->NewGraphics());
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      g->SetForeColor(RGBFromColor(uint32_t(25 * x) << 16 | uint32_t(25 * y) << 8 | 0x40));
      g->PaintRect(VQ::Rect{int16_t(y), int16_t(x), int16_t(y + 1), int16_t(x + 1)});
    }
  pane->InvalidateCache();
}

std::vector<uint32_t> PixmapPixels(DrawablePane* pane) {
  canvas::Pixels p;
  canvas::Read(pane->GetPixmap(), &p);
  std::vector<uint32_t> out;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) out.push_back(p.At(x, y));
  return out;
}

// The cached pixbuf's words as they lie in memory.
std::vector<uint32_t> Words(DrawablePane* pane) {
  GdkPixbuf* p = pane->GetPixbuf();
  const uint32_t* w = reinterpret_cast<const uint32_t*>(gdk_pixbuf_get_pixels(p));
  return std::vector<uint32_t>(w, w + kSide * gdk_pixbuf_get_rowstride(p) / 4);
}

class RotatePixMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(RotatePixMapTest, DrawsTheShearedWordsAndDropsTheSourceCache) {
  const double angles[] = {1.5707963267948966, 0.7853981633974483, -2.0};
  for (double angle : angles)
    for (int32_t flags : {kRotateFillWhite, kRotateExtendEdges}) {
      SCOPED_TRACE(testing::Message() << angle << " flags " << flags);
      DrawablePane* src = NewPane();
      DrawablePane* dst = NewPane();
      PaintPattern(src);
      const std::vector<uint32_t> before = PixmapPixels(src);
      std::vector<uint32_t> from = Words(src), to = Words(dst);
      const int stride = gdk_pixbuf_get_rowstride(src->GetPixbuf());
      RotatePixels(from.data(), stride, to.data(), stride, kSide, kSide, angle, flags);
      ASSERT_TRUE(src->HasCachedPixbuf());

      RotatePixMap(src, dst, angle, flags);
      EXPECT_FALSE(src->HasCachedPixbuf());
      EXPECT_EQ(before, PixmapPixels(src));
      std::vector<uint32_t> expected;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          uint32_t w = to[size_t(y * stride / 4 + x)];
          expected.push_back((w & 0xFF) << 16 | (w & 0xFF00) | (w >> 16 & 0xFF));
        }
      EXPECT_EQ(expected, PixmapPixels(dst));
      // A later read of the source copies its pixmap again, not the scratch.
      GdkPixbuf* again = src->GetPixbuf();
      const guchar* px = gdk_pixbuf_get_pixels(again);
      EXPECT_EQ(before[0] >> 16, px[0]);
      src->Release();
      dst->Release();
    }
}

TEST_F(RotatePixMapTest, NeedsTwoDifferentDrawables) {
  DrawablePane* pane = NewPane();
  AlertCapture alerts;
  RotatePixMap(pane, pane, 1.0, 0);
  RotatePixMap(nullptr, pane, 1.0, 0);
  RotatePixMap(pane, nullptr, 1.0, 0);
  EXPECT_EQ(3u, alerts.count());
  EXPECT_EQ("srcDP and dstDP and srcDP != dstDP", alerts.conditions()[0]);
  pane->Release();
}

}  // namespace
