// A canvas whose Paint handler fills 1000 x 1000 pixels in stripes through its
// Graphics on every expose, against the same stripes filled by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each iteration invalidates the widget's GdkWindow, has GDK deliver
// the expose at once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/GtkDefaults.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/WindowPane.h"

namespace canvas_paint_bench {

constexpr int kSide = 1000;
constexpr int kStripes = 10;
constexpr int kStripe = kSide / kStripes;
constexpr uint32_t kColours[2] = {0xFF0000, 0x0000FF};

extern "C" void CanvasBenchPaint(RuntimeObject*, RuntimeObject* g) {
  for (int i = 0; i < kStripes; ++i) {
    graphicsForeColorSetter(g, 0, kColours[i % 2]);
    RuntimeGraphicsFillRect(g, i * kStripe, 0, kStripe, kSide);
  }
}

gboolean BareExpose(GtkWidget* widget, GdkEventExpose*, gpointer) {
  static GdkGC* gc = gdk_gc_new(widget->window);
  for (int i = 0; i < kStripes; ++i) {
    GdkColor colour = {0, guint16((kColours[i % 2] >> 16 & 0xFF) * 257), guint16((kColours[i % 2] >> 8 & 0xFF) * 257),
                       guint16((kColours[i % 2] & 0xFF) * 257)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
    gdk_draw_rectangle(widget->window, gc, TRUE, i * kStripe, 0, kStripe, kSide);
  }
  return FALSE;
}

// A window pane over a GtkWindow whose content is a GtkFixed, as windows are laid out.
class BenchWindow : public WindowPane {
 public:
  BenchWindow() : WindowPane(VQ::Point{0, 0}, VQ::Point{kSide, kSide}) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* outer = gtk_vbox_new(FALSE, 0);
    GtkWidget* bars = gtk_vbox_new(FALSE, 0);
    GtkWidget* content = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), outer);
    gtk_box_pack_start(GTK_BOX(outer), bars, FALSE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(outer), content, TRUE, TRUE, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), kSide, kSide);
    gtk_widget_show_all(window);
    SetWindowWidgets(GTK_WINDOW(window), bars, content);
  }
};

// Paints the widget as an expose does, until the X server has drawn it.
void Repaint(GtkWidget* widget) {
  gdk_window_invalidate_rect(widget->window, nullptr, FALSE);
  gdk_window_process_updates(widget->window, FALSE);
  gdk_flush();
}

void BM_CanvasPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  static bool defaults = (InitIntrinsicClasses(), RegisterIntrinsicClass(GetCanvasDefinition()), InitGtkDefaults(), true);
  (void)defaults;
  auto* window = new BenchWindow;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetCanvasDefinition());
  RuntimeInstallInstanceEventHandler(o, string("Paint").Storage(), reinterpret_cast<void*>(&CanvasBenchPaint));
  ControlObject* c = AsControl(o);
  c->nativeWindow = window;
  c->bounds = VQ::Rect{0, 0, kSide, kSide};
  c->visible = 1;
  CanvasCreatePane(o);
  GtkWidget* widget = c->pane->GetWidget();
  vqbench::WaitForExpose(widget);
  for (auto _ : state) Repaint(widget);
  window->Close();
  vqbench::Pump();
  RuntimeUnlockObject(o);
}
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasBareDrawingAreaPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kSide, kSide);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(area, "expose-event", G_CALLBACK(BareExpose), nullptr);
  gtk_widget_show_all(window);
  vqbench::WaitForExpose(area);
  for (auto _ : state) Repaint(area);
  gtk_widget_destroy(window);
  vqbench::Pump();
}
BENCHMARK(BM_CanvasBareDrawingAreaPaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

VQ_BENCH_RATIO("BM_CanvasPaint", "BM_CanvasBareDrawingAreaPaint", 1.2);

}  // namespace canvas_paint_bench
