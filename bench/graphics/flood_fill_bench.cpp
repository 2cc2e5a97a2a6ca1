// Flood fill of a 2,000 x 2,000 region, the fill and the way to the X server
// measured apart, each against the plain calls doing the same work:
// - the fill on 32-bit pixel words against filling the same words in one pass
//   (the least any fill of the whole region can do), at two sizes, whose ratio
//   shows that the work grows with the region's area;
// - the fill through RGBSurface (the picture's pixels taken into a pixbuf,
//   filled there, and the changed rectangle, here all of it, uploaded) against
//   the same pixels filled in one pass and uploaded with gdk_draw_rgb_32_image
//   (scripts/bench.sh gives the run an X server); the surface's first read of
//   the picture's pixels is made before the timing.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/pictures/Picture.h"
#include "graphics/pictures/RGBSurface.h"
#include "graphics/pictures/SeedFill.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kSide = 2000;

using vqbench::HaveDisplay;

void BM_SurfaceFloodFill(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeObject* picture = newPicture(kSide, kSide, 32);
  RuntimeObject* surface = pictureRGBSurfaceGetter(picture, 0);
  // The first fill makes the surface's pixel cache; untimed, as the baseline
  // has none to make.
  rgbSurfaceSeedFill(surface, kSide / 2, kSide / 2, 0xFFFFFF);
  gdk_flush();
  int32_t colour = 0x336699;
  for (auto _ : state) {
    rgbSurfaceSeedFill(surface, kSide / 2, kSide / 2, colour);
    gdk_flush();
    colour ^= 0xFFFFFF;
  }
  RuntimeUnlockObject(surface);
  RuntimeUnlockObject(picture);
}
BENCHMARK(BM_SurfaceFloodFill)->Unit(benchmark::kMillisecond);

// The same region's words filled and drawn into a pixmap of the same size.
// Below 24 bits a drawn image is not exact, so the surface reads its pixels
// back before each fill: here too, then.
void BM_FillWordsAndUpload(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GdkPixmap* pixmap = gdk_pixmap_new(gdk_get_default_root_window(), kSide, kSide, -1);
  GdkGC* gc = gdk_gc_new(pixmap);
  const bool readBack = gdk_drawable_get_depth(pixmap) < 24;
  std::vector<uint32_t> words(size_t(kSide) * kSide, 0);
  uint32_t colour = 0x00336699;
  for (auto _ : state) {
    if (readBack) {
      GdkPixbuf* back = gdk_pixbuf_get_from_drawable(nullptr, pixmap, nullptr, 0, 0, 0, 0, kSide, kSide);
      benchmark::DoNotOptimize(back);
      if (back) g_object_unref(back);
    }
    std::fill(words.begin(), words.end(), colour);
    gdk_draw_rgb_32_image(pixmap, gc, 0, 0, kSide, kSide, GDK_RGB_DITHER_NONE,
                          reinterpret_cast<guchar*>(words.data()), kSide * 4);
    gdk_flush();
    colour ^= 0x00FFFFFF;
  }
  g_object_unref(gc);
  g_object_unref(pixmap);
}
BENCHMARK(BM_FillWordsAndUpload)->Unit(benchmark::kMillisecond);

void BM_SeedFillWords(benchmark::State& state) {
  const int side = int(state.range(0));
  std::vector<uint32_t> words(size_t(side) * side, 0xFFFFFFFF);
  uint32_t colour = 0x00336699;
  for (auto _ : state) {
    SeedFill(words.data(), side, side, side, side / 2, side / 2, colour, 0x00FFFFFF);
    benchmark::DoNotOptimize(words.data());
    colour ^= 0x00FFFFFF;
  }
}
BENCHMARK(BM_SeedFillWords)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FillWordsInOnePass(benchmark::State& state) {
  std::vector<uint32_t> words(size_t(kSide) * kSide, 0xFFFFFFFF);
  uint32_t colour = 0x00336699;
  for (auto _ : state) {
    std::fill(words.begin(), words.end(), colour);
    benchmark::DoNotOptimize(words.data());
    colour ^= 0x00FFFFFF;
  }
}
BENCHMARK(BM_FillWordsInOnePass)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_SurfaceFloodFill", "BM_FillWordsAndUpload", 3.0);
VQ_BENCH_RATIO("BM_SeedFillWords/2000", "BM_FillWordsInOnePass", 6.0);
// Four times the pixels: about four times the work.
VQ_BENCH_RATIO("BM_SeedFillWords/2000", "BM_SeedFillWords/1000", 5.0);

}  // namespace
