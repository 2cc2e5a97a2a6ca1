// Flood fill of a 2,000 x 2,000 region through RGBSurface (the picture's pixels
// taken into a pixbuf, filled there, and the changed rectangle, here all of it,
// uploaded after every fill) against a plain scan-line fill of a byte buffer of
// the same size; and the fill on pixel words alone at two sizes, whose ratio
// shows that the work grows with the region's area (scripts/bench.sh gives the
// run an X server).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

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

// The textbook fill: a stack of seed points, each filling its run and pushing
// one seed per run above and below.
void PlainScanlineFill(std::vector<uint8_t>& pixels, int width, int height, int x, int y, uint8_t fill) {
  const uint8_t old = pixels[size_t(y * width + x)];
  if (old == fill) return;
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    uint8_t* row = &pixels[size_t(sy * width)];
    if (row[sx] != old) continue;
    int left = sx, right = sx;
    while (left > 0 && row[left - 1] == old) --left;
    while (right + 1 < width && row[right + 1] == old) ++right;
    for (int i = left; i <= right; ++i) row[i] = fill;
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      const uint8_t* next = &pixels[size_t(ny * width)];
      for (int i = left; i <= right; ++i)
        if (next[i] == old && (i == left || next[i - 1] != old)) stack.push_back({i, ny});
    }
  }
}

void BM_PlainScanlineFill(benchmark::State& state) {
  std::vector<uint8_t> pixels(size_t(kSide) * kSide, 0);
  uint8_t fill = 1;
  for (auto _ : state) {
    PlainScanlineFill(pixels, kSide, kSide, kSide / 2, kSide / 2, fill);
    benchmark::DoNotOptimize(pixels.data());
    fill ^= 1;
  }
}
BENCHMARK(BM_PlainScanlineFill)->Unit(benchmark::kMillisecond);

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

VQ_BENCH_RATIO("BM_SurfaceFloodFill", "BM_PlainScanlineFill", 3.0);
// Four times the pixels: about four times the work.
VQ_BENCH_RATIO("BM_SeedFillWords/2000", "BM_SeedFillWords/1000", 5.0);

}  // namespace
