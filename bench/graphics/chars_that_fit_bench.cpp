// CharsThatFit on a 4,000-character line cut at half its width, with the native
// context over a pixmap (scripts/bench.sh gives the run an X server), against a
// bare PangoLayout of the same font measuring the same prefixes: the widths
// Pango finds are the work, so the two should be close. Both report how many
// prefixes they measured.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "graphics/UIFont.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "../../tests/graphics/x11/gdk_canvas.h"

namespace {

constexpr int kLength = 4000;

using vqbench::HaveDisplay;

const string& Line() {
  static const string line = [] {
    std::string s;
    for (int i = 0; i < kLength; ++i) s += i % 9 == 8 ? ' ' : char('a' + (i * 7919) % 26);
    return string(s.data(), uint32_t(s.size()), kEncodingUTF8);
  }();
  return line;
}

PangoFontDescription* BenchFont() {
  TextStyle style;
  style.fontName = string("DejaVu Sans");
  style.size = 12;
  return style.MakePangoFontDescription();
}

// A context whose widths come from a bare layout of the bench's font, writing
// down the length of every text it measures: the prefixes CharsThatFit asks for.
class RecordingPangoGraphics : public Graphics {
 public:
  explicit RecordingPangoGraphics(PangoLayout* layout) : Graphics(nullptr), mLayout(layout) {}
  double StringWidth(const string& text, bool) override {
    lengths.push_back(text.Length());
    pango_layout_set_text(mLayout, text.CString(), text.Length());
    int width = 0;
    pango_layout_get_pixel_size(mLayout, &width, nullptr);
    return width;
  }
  std::vector<int32_t> lengths;

 private:
  PangoLayout* mLayout;
};

struct BareLayout {
  BareLayout() : layout(pango_layout_new(gdk_pango_context_get())) {
    PangoFontDescription* font = BenchFont();
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
  }
  ~BareLayout() { g_object_unref(layout); }
  int Width(const char* text, int length) {
    pango_layout_set_text(layout, text, length);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    return width;
  }
  PangoLayout* layout;
};

int HalfWidth() {
  BareLayout bare;
  return bare.Width(Line().CString(), int(Line().Length())) / 2;
}

void BM_CharsThatFit(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  canvas::PixmapPane pane(400, 100);
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->SetTextFont(string("DejaVu Sans"));
  g->SetTextSize(12);
  const int width = HalfWidth();
  int fit = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fit = g->CharsThatFit(Line(), width));
  state.counters["fit"] = fit;
  DeleteGraphics(g);
}
BENCHMARK(BM_CharsThatFit)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

void BM_BarePangoPrefixWidths(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  BareLayout bare;
  RecordingPangoGraphics recorder(bare.layout);
  const int width = HalfWidth();
  const int fit = recorder.CharsThatFit(Line(), width);
  const std::vector<int32_t> lengths = recorder.lengths;
  const char* bytes = Line().CString();
  for (auto _ : state) {
    int fits = 0;
    // The line begins with "a", the text CharsThatFit measures for its first estimate.
    for (int32_t n : lengths) fits += bare.Width(bytes, n) < width;
    benchmark::DoNotOptimize(fits);
  }
  state.counters["fit"] = fit;
  state.counters["measurements"] = double(lengths.size());
}
BENCHMARK(BM_BarePangoPrefixWidths)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_CharsThatFit/repeats:5", "BM_BarePangoPrefixWidths/repeats:5", 1.2);

}  // namespace
