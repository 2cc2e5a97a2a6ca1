// One 300-dpi letter page (2,550 x 3,300 pixels) printed through the stand-in
// print library: the job opened, the page drawn, rendered and handed over as an
// RGB image, the job closed; against gdk_pixbuf_get_from_drawable of a pixmap of
// the same size, the copy every page needs.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "graphics/printing/GTKPrintHelper.h"
#include "graphics/printing/GnomePrint.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kWidth = 2550, kHeight = 3300;

void* OpenStandIn(const string&) { return dlopen(VQ_STANDIN_GNOMEPRINT, RTLD_NOW); }

bool PrepareStandIn() {
  static bool ready = [] {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    gnomeprint::SetLoader(OpenStandIn);
    if (!LoadGnomePrint()) return false;
    auto set = reinterpret_cast<void (*)(const char*, const char*)>(
        dlsym(dlopen(VQ_STANDIN_GNOMEPRINT, RTLD_NOW), "vq_standin_print_set"));
    set("Settings.Output.Resolution.DPI.X", "300");
    set("Settings.Output.Resolution.DPI.Y", "300");
    for (const char* margin : {"Left", "Right", "Top", "Bottom"})
      set((std::string("Settings.Document.Page.Margins.") + margin).c_str(), "0 pt");
    set("Settings.Output.Media.PhysicalSize.Width", "8.5 in");
    set("Settings.Output.Media.PhysicalSize.Height", "11 in");
    return true;
  }();
  return ready;
}

void BM_PrintLetterPage300(benchmark::State& state) {
  if (!PrepareStandIn()) {
    state.SkipWithError("no display or no stand-in print library");
    return;
  }
  GTKPrintHelper helper;
  helper.SetMaxHorizontalResolution(GTKPrintHelper::kNoLimit);
  helper.SetMaxVerticalResolution(GTKPrintHelper::kNoLimit);
  for (auto _ : state) {
    RuntimeObject* g = helper.Open(nullptr);
    if (!g || graphicsWidthGetter(g, 0) != kWidth || graphicsHeightGetter(g, 0) != kHeight) {
      state.SkipWithError("the page is not a 300-dpi letter page");
      break;
    }
    RuntimeGraphicsFillRect(g, 100, 100, 1000, 1000);
    RuntimeUnlockObject(g);
  }
  helper.ReleaseObjects();
}
BENCHMARK(BM_PrintLetterPage300)->Unit(benchmark::kMillisecond);

void BM_PixbufFromDrawableLetter300(benchmark::State& state) {
  if (!PrepareStandIn()) {
    state.SkipWithError("no display");
    return;
  }
  GdkPixmap* page = gdk_pixmap_new(gdk_get_default_root_window(), kWidth, kHeight, -1);
  for (auto _ : state) {
    GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
    gdk_pixbuf_get_from_drawable(pixels, page, gdk_drawable_get_colormap(gdk_get_default_root_window()), 0, 0, 0,
                                 0, kWidth, kHeight);
    benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(pixels));
    g_object_unref(pixels);
  }
  g_object_unref(page);
  // GDK's tiled copy leaves an X event per tile: handled here, outside the
  // timing, so the loop benchmarks after this one start idle.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}
BENCHMARK(BM_PixbufFromDrawableLetter300)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_PrintLetterPage300", "BM_PixbufFromDrawableLetter300", 4.0);

}  // namespace
