// A quarter turn of a 1,000 x 1,000 picture by three unit shears on the pixel
// words, against gdk_pixbuf_rotate_simple of the same pixels. Three passes with
// edge weighting against one plain copy: the figure is reported, the target is
// only a rough bound.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <vector>

#include "graphics/pictures/PixMapRotate.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kSide = 1000;
constexpr double kQuarterTurn = 1.57079632679489661923;

GdkPixbuf* Picture() {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide);
  guchar* px = gdk_pixbuf_get_pixels(p);
  for (int y = 0; y < kSide; y++)
    for (int i = 0; i < kSide * 4; i++) px[y * gdk_pixbuf_get_rowstride(p) + i] = guchar(y * 3 + i * 7);
  return p;
}

void BM_RotatePixelsQuarterTurn(benchmark::State& state) {
  GdkPixbuf* picture = Picture();
  const int stride = gdk_pixbuf_get_rowstride(picture);
  std::vector<uint32_t> src(size_t(stride / 4) * kSide), dst(src.size());
  for (auto _ : state) {
    memcpy(src.data(), gdk_pixbuf_get_pixels(picture), size_t(stride) * kSide);  // the source is scratch
    RotatePixels(src.data(), stride, dst.data(), stride, kSide, kSide, kQuarterTurn, kRotateExtendEdges);
    benchmark::DoNotOptimize(dst.data());
  }
  g_object_unref(picture);
}
BENCHMARK(BM_RotatePixelsQuarterTurn)->Unit(benchmark::kMillisecond);

void BM_PixbufRotateSimple(benchmark::State& state) {
  GdkPixbuf* picture = Picture();
  for (auto _ : state) {
    GdkPixbuf* turned = gdk_pixbuf_rotate_simple(picture, GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE);
    benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(turned));
    g_object_unref(turned);
  }
  g_object_unref(picture);
}
BENCHMARK(BM_PixbufRotateSimple)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_RotatePixelsQuarterTurn", "BM_PixbufRotateSimple", 3.0);

}  // namespace
