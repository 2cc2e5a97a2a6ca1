// Decoding a 4,000 x 3,000 24-bit BMP (a 12-megapixel photograph) into RGB
// pixels, against gdk-pixbuf's BMP loader on the same bytes.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "graphics/pictures/BMPDecoder.h"
#include "support/BMPFixture.h"
#include "support/BenchRatio.h"

namespace {

// Built on the first call and kept for the run. Both benchmarks call this before their timed
// loops, so neither pays for making the file.
const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t> file = [] {
    BMPFixture f;
    f.width = 4000, f.height = 3000;
    f.rows.assign(size_t(f.height), std::vector<uint8_t>(size_t(f.width) * 3));
    // The byte wraps at 256: row 1, byte 20 is 7 + 260 = 267, stored as 11.
    for (size_t y = 0; y < f.rows.size(); y++)
      for (size_t i = 0; i < f.rows[y].size(); i++) f.rows[y][i] = uint8_t(y * 7 + i * 13);
    return f.Bytes();
  }();
  return file;
}

void BM_DecodeBMPPixels(benchmark::State& state) {
  const std::vector<uint8_t>& file = Photo();
  for (auto _ : state) {
    // Declared inside the loop, so each pass also pays for its own output buffer.
    BMPPixels p;
    if (!DecodeBMPPixels(file.data(), file.size(), p)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(p.rgb.data());
  }
}
BENCHMARK(BM_DecodeBMPPixels)->Unit(benchmark::kMillisecond);

void BM_PixbufBMPLoader(benchmark::State& state) {
  const std::vector<uint8_t>& file = Photo();
  for (auto _ : state) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    bool ok = gdk_pixbuf_loader_write(loader, file.data(), file.size(), nullptr);
    // Close stands before the && so that it runs even after a failed write; a loader must be
    // closed before its last reference goes.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    if (!ok || !gdk_pixbuf_loader_get_pixbuf(loader)) state.SkipWithError("gdk-pixbuf failed");
    // The pixbuf belongs to the loader and goes with it.
    g_object_unref(loader);
  }
}
BENCHMARK(BM_PixbufBMPLoader)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_DecodeBMPPixels", "BM_PixbufBMPLoader", 1.5);

}  // namespace
