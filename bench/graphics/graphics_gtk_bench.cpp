// The native context against bare GDK and Pango, in a pixmap of the default
// screen (scripts/bench.sh gives the run an X server):
// - 10,000 short DrawString calls against a loop of pango_layout_set_text and
//   gdk_draw_layout with the same font: the context reuses its layout while the
//   font does not change, so the two should be close;
// - a thick line 1,000 pixels long against drawing its stamps directly; the
//   line reports its stamps per pixel of its longer axis (at most 1).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/UIFont.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/panes/Pane.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "../../tests/graphics/x11/gdk_canvas.h"
#include "../../tests/graphics/x11/stamp_counter.h"

namespace {

constexpr int kTexts = 10000;
constexpr int kLineLength = 1000;

using vqbench::HaveDisplay;

using canvas::PixmapPane;

const std::vector<string>& Texts() {
  static const std::vector<string> texts = [] {
    std::vector<string> t;
    for (int i = 0; i < 100; ++i) {
      std::string s = "Item " + std::to_string(i * 37);
      t.push_back(string(s.data(), uint32_t(s.size()), kEncodingUTF8));
    }
    return t;
  }();
  return texts;
}

void BM_DrawString(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PixmapPane pane(400, 400);
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->SetTextFont(string("DejaVu Sans"));
  g->SetTextSize(12);
  const std::vector<string>& texts = Texts();
  // Both loops start warm: the font found, its glyphs cached.
  for (const string& t : texts) g->DrawString(t, 0, 20, 0);
  int builds = 0;
  for (auto _ : state) {
    builds = g->LayoutBuilds();
    for (int i = 0; i < kTexts; ++i) g->DrawString(texts[i % texts.size()], i % 300, 20 + i % 360, 0);
    gdk_flush();
  }
  state.counters["layout builds"] = g->LayoutBuilds() - builds;
  DeleteGraphics(g);
}
BENCHMARK(BM_DrawString)->Unit(benchmark::kMillisecond);

void BM_BarePangoLoop(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PixmapPane pane(400, 400);
  TextStyle style;
  style.fontName = string("DejaVu Sans");
  style.size = 12;
  PangoFontDescription* desc = style.MakePangoFontDescription();
  PangoContext* context = gdk_pango_context_get();
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, desc);
  GdkColor black = {0, 0, 0, 0};
  gdk_gc_set_rgb_fg_color(pane.GetGC(), &black);
  std::vector<std::string> texts;
  for (const string& t : Texts()) texts.push_back(t.CString());
  for (const std::string& t : texts) {
    pango_layout_set_text(layout, t.c_str(), -1);
    gdk_draw_layout(pane.GetGdkWindow(), pane.GetGC(), 0, 8, layout);
  }
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i) {
      pango_layout_set_text(layout, texts[i % texts.size()].c_str(), -1);
      gdk_draw_layout(pane.GetGdkWindow(), pane.GetGC(), i % 300, 8 + i % 360, layout);
    }
    gdk_flush();
  }
  g_object_unref(layout);
  g_object_unref(context);
  pango_font_description_free(desc);
}
BENCHMARK(BM_BarePangoLoop)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_DrawString", "BM_BarePangoLoop", 1.2);

void BM_ThickLine(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PixmapPane pane(kLineLength + 10, 120);
  canvas::StampCounter g(&pane);
  g.SetPenSize(4, 4);
  for (auto _ : state) {
    g.MoveTo(0, 0);
    g.LineTo(kLineLength, 97);
    gdk_flush();
  }
  state.counters["stamps per pixel"] = double(g.stamps) / double(state.iterations()) / kLineLength;
}
BENCHMARK(BM_ThickLine)->Unit(benchmark::kMicrosecond);

void BM_StampsDrawnDirectly(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  PixmapPane pane(kLineLength + 10, 120);
  for (auto _ : state) {
    for (int x = 0; x <= kLineLength; ++x)
      gdk_draw_rectangle(pane.GetGdkWindow(), pane.GetGC(), TRUE, x, x * 97 / kLineLength, 4, 4);
    gdk_flush();
  }
}
BENCHMARK(BM_StampsDrawnDirectly)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_ThickLine", "BM_StampsDrawnDirectly", 1.5);

}  // namespace
