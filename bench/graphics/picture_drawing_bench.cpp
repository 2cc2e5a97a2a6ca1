// Pictures and the Graphics class against bare GDK, in pixmaps of the default
// screen (scripts/bench.sh gives the run an X server):
// - DrawPicture of a 1,000 x 1,000 picture at its own size, no mask, against
//   gdk_draw_drawable of the same pixmap;
// - the same picture with a mask drawn at twice its size, against the steps done
//   by hand: image and mask read from their pixmaps, both scaled, the alpha
//   pass, and the pixbuf rendered, the two sides taking turns;
// - 10,000 FillRect calls of the Graphics class (origin, owner preparation,
//   the drawing) against the same rectangles drawn with gdk_draw_rectangle,
//   the two sides taking turns.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"

namespace {

constexpr int kSize = 1000;

using vqbench::HaveDisplay;

// A picture of the size with a pattern, and its Graphics.
struct PictureAndGraphics {
  explicit PictureAndGraphics(int size) {
    picture = newPicture(size, size, 32);
    graphics = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(graphics, 0, 0x336699);
    RuntimeGraphicsFillOval(graphics, 0, 0, size, size);
  }
  ~PictureAndGraphics() {
    RuntimeUnlockObject(graphics);
    RuntimeUnlockObject(picture);
  }
  GdkPixmap* Pixmap() const { return PictureDrawable(picture)->GetPixmap(); }
  RuntimeObject* picture;
  RuntimeObject* graphics;
};

void BM_DrawPicture(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PictureAndGraphics source(kSize), target(kSize);
  for (auto _ : state) {
    RuntimeGraphicsDrawPicture(target.graphics, source.picture, 0, 0, -10000, -10000, 0, 0, -10000, -10000);
    gdk_flush();
  }
}
BENCHMARK(BM_DrawPicture)->Unit(benchmark::kMillisecond);

void BM_GdkDrawDrawable(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PictureAndGraphics source(kSize), target(kSize);
  GdkGC* gc = gdk_gc_new(target.Pixmap());
  for (auto _ : state) {
    gdk_draw_drawable(target.Pixmap(), gc, source.Pixmap(), 0, 0, 0, 0, kSize, kSize);
    gdk_flush();
  }
  g_object_unref(gc);
}
BENCHMARK(BM_GdkDrawDrawable)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_DrawPicture", "BM_GdkDrawDrawable", 1.1);

// The source with a mask whose left half is grey.
struct MaskedSource : PictureAndGraphics {
  MaskedSource() : PictureAndGraphics(kSize) {
    mask = pictureMaskGetter(picture, 0);
    RuntimeObject* g = pictureGraphicsGetter(mask, 0);
    graphicsForeColorSetter(g, 0, 0x808080);
    RuntimeGraphicsFillRect(g, 0, 0, kSize / 2, kSize);
    RuntimeUnlockObject(g);
  }
  ~MaskedSource() { RuntimeUnlockObject(mask); }
  GdkPixmap* MaskPixmap() const { return PictureDrawable(mask)->GetPixmap(); }
  RuntimeObject* mask;
};

GdkPixbuf* Scaled(GdkPixmap* pixmap, int size) {
  GdkPixbuf* part = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSize, kSize);
  gdk_pixbuf_get_from_drawable(part, pixmap, nullptr, 0, 0, 0, 0, kSize, kSize);
  GdkPixbuf* scaled = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
  gdk_pixbuf_scale(part, scaled, 0, 0, size, size, 0, 0, double(size) / kSize, double(size) / kSize,
                   GDK_INTERP_NEAREST);
  g_object_unref(part);
  return scaled;
}

// One scaled, masked drawing of each side, up to the moment the X server has
// handled it.
double DrawScaledWithMask() {
  static MaskedSource source;
  static PictureAndGraphics target(2 * kSize);
  return vqbench::TimeThroughServer([] {
    RuntimeGraphicsDrawPicture(target.graphics, source.picture, 0, 0, 2 * kSize, 2 * kSize, 0, 0, -10000, -10000);
  });
}

double ScaleWithMaskByHand() {
  static MaskedSource source;
  static PictureAndGraphics target(2 * kSize);
  static GdkGC* gc = gdk_gc_new(target.Pixmap());
  return vqbench::TimeThroughServer([] {
    const int size = 2 * kSize;
    GdkPixbuf* image = Scaled(source.Pixmap(), size);
    GdkPixbuf* mask = Scaled(source.MaskPixmap(), size);
    guchar* pixels = gdk_pixbuf_get_pixels(image);
    const guchar* maskPixels = gdk_pixbuf_get_pixels(mask);
    int stride = gdk_pixbuf_get_rowstride(image), maskStride = gdk_pixbuf_get_rowstride(mask);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const guchar* m = maskPixels + y * maskStride + x * 4;
        pixels[y * stride + x * 4 + 3] = guchar(255 - (m[0] + m[1] + m[2]) / 3);
      }
    gdk_pixbuf_render_to_drawable(image, target.Pixmap(), gc, 0, 0, 0, 0, size, size, GDK_RGB_DITHER_NONE, 0, 0);
    g_object_unref(mask);
    g_object_unref(image);
  });
}

// The two sides take turns, a drawing each, so that both meet the same load
// on the X server.
constexpr int kMaskedDrawings = 10;
vqbench::PairedPasses gMaskedDrawings(DrawScaledWithMask, ScaleWithMaskByHand, kMaskedDrawings);

VQ_PAIRED_BENCHMARKS(gMaskedDrawings, BM_DrawPictureScaledWithMask, BM_ScaledWithMaskByHand, kMaskedDrawings,
                     benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_DrawPictureScaledWithMask/iterations:10/repeats:5/manual_time",
               "BM_ScaledWithMaskByHand/iterations:10/repeats:5/manual_time", 1.3);

constexpr int kCalls = 10000;

// The rectangles of a pass; the pass ends when the X server has drawn them.
template <typename Fill>
double FillRectsThroughServer(Fill fill) {
  return vqbench::TimeThroughServer([&] {
    for (int i = 0; i < kCalls; ++i) fill(i % 90, i % 80, 4, 4);
  });
}

double GraphicsFillRects() {
  static PictureAndGraphics target(100);
  return FillRectsThroughServer(
      [](int x, int y, int w, int h) { RuntimeGraphicsFillRect(target.graphics, x, y, w, h); });
}

// The same rectangles drawn with the plain GDK call, in the same colour.
double BareGdkFillRects() {
  static PictureAndGraphics target(100);
  static GdkGC* gc = [] {
    GdkGC* made = gdk_gc_new(target.Pixmap());
    GdkColor colour = {0, 0x3333, 0x6666, 0x9999};
    gdk_gc_set_rgb_fg_color(made, &colour);
    return made;
  }();
  return FillRectsThroughServer(
      [](int x, int y, int w, int h) { gdk_draw_rectangle(target.Pixmap(), gc, TRUE, x, y, w, h); });
}

// The two sides take turns, a pass each, so that both meet the same load.
constexpr int kFillPasses = 20;
vqbench::PairedPasses gFills(GraphicsFillRects, BareGdkFillRects, kFillPasses);

VQ_PAIRED_BENCHMARKS(gFills, BM_GraphicsFillRect, BM_BareGdkFillRect, kFillPasses, benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_GraphicsFillRect/iterations:20/repeats:5/manual_time",
               "BM_BareGdkFillRect/iterations:20/repeats:5/manual_time", 1.5);

}  // namespace
