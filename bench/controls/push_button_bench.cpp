// Push buttons (scripts/bench.sh gives the run an X server):
// - opening a window whose design holds 500 push buttons made from their class
//   definition (router, pane, caption and style per button), from the creation
//   of the object to the first expose of its content, against the same 500
//   GtkButtons with their labels made in a bare GtkFixed;
// - an event fired through the router (the handler looked up at every firing,
//   then called) against a direct call of the same handler.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "controls/buttons/PushButtonObject.h"
#include "controls/buttons/RuntimeButtonRouter.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchClasses.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/controls/PushButtonGTK.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace {

constexpr int kButtons = 500;

using vqbench::HaveDisplay;
using vqbench::Subclass;
using vqbench::Pump;
using vqbench::WaitForExpose;

void DesignLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 40, 40, 840, 640);
  w->visible = 1;
}

// Fifty rows of ten buttons, 70 x 11 each, captioned "OK".
void DesignCreateControls(RuntimeObject* window) {
  static RuntimeClass* button = ObjectDefinition::GetRuntimeClass(GetPushButtonDefinition());
  string name("Button"), caption("OK");
  for (int i = 0; i < kButtons; ++i) {
    RuntimeObject* o = RuntimeNewObject(button);
    ControlObject* c = AsControl(o);
    c->index = i;
    c->visible = c->enabled = 1;
    VQ::SetRect(&c->bounds, int16_t(5 + 78 * (i % 10)), int16_t(5 + 12 * (i / 10)), int16_t(75 + 78 * (i % 10)),
                int16_t(16 + 12 * (i / 10)));
    pushButtonTitleSetter(o, 0, caption.Storage());
    WindowAddControl(window, name.Storage(), o);
    RuntimeUnlockObject(o);
  }
}

void BM_OpenWindowOfPushButtons(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  static RuntimeClass* design = [] {
    RuntimeClass* c = Subclass(GetWindowDefinition(), "BenchButtons");
    c->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&DesignLayout);
    c->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&DesignCreateControls);
    return c;
  }();
  for (auto _ : state) {
    RuntimeObject* window = RuntimeNewObject(design);
    WindowDefaultConstructor(window);
    RuntimeViewWindow* view = AsWindowObject(window)->imp;
    SyncAllWindows();
    WaitForExpose(view->GetWidget());
    TryCloseWindow(window, false);
    RuntimeUnlockObject(window);
    Pump();
  }
}
BENCHMARK(BM_OpenWindowOfPushButtons)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

void BM_BareFixedWithButtons(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  for (auto _ : state) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* outer = gtk_vbox_new(FALSE, 0);
    GtkWidget* content = gtk_fixed_new();
    gtk_box_pack_end(GTK_BOX(outer), content, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), outer);
    for (int i = 0; i < kButtons; ++i) {
      GtkWidget* button = gtk_button_new_with_label("OK");
      gtk_widget_set_size_request(button, 70, 11);
      gtk_fixed_put(GTK_FIXED(content), button, 5 + 78 * (i % 10), 5 + 12 * (i / 10));
      gtk_widget_show(button);
    }
    gtk_widget_show(content);
    gtk_widget_show(outer);
    gtk_window_move(GTK_WINDOW(window), 40, 40);
    gtk_window_resize(GTK_WINDOW(window), 800, 600);
    gtk_widget_show(window);
    WaitForExpose(content);
    gtk_widget_destroy(window);
    Pump();
  }
}
BENCHMARK(BM_BareFixedWithButtons)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

// Each side is timed five times and compared by its median: a window takes
// about a second, so one timing would be the first, which alone pays for code
// run for the first time (under an emulator, its translation too), and the
// side timed second would find the toolkit's share of it already paid.
VQ_BENCH_RATIO("BM_OpenWindowOfPushButtons/repeats:5", "BM_BareFixedWithButtons/repeats:5", 1.5);

int gCalls = 0;
extern "C" int32_t BenchMouseDownHandler(RuntimeObject*, int32_t x, int32_t y) {
  benchmark::DoNotOptimize(++gCalls);
  return x > y;
}

// A push button of a class that handles MouseDown.
RuntimeObject* RoutedButton() {
  static RuntimeObject* button = [] {
    RuntimeClass* c = Subclass(GetPushButtonDefinition(), "BenchRouted");
    c->eventTable[PushButtonEventDescriptor(kPushButtonMouseDown).hook->eventIndex].vector =
        reinterpret_cast<void*>(&BenchMouseDownHandler);
    return RuntimeNewObject(c);
  }();
  return button;
}

void BM_RouterFiresMouseDown(benchmark::State& state) {
  RuntimeButtonRouter router(RoutedButton());
  PushButtonDelegate* delegate = &router;
  int32_t x = 0;
  for (auto _ : state) benchmark::DoNotOptimize(delegate->MouseDown(nullptr, ++x, 7));
}
BENCHMARK(BM_RouterFiresMouseDown);

void BM_DirectHandlerCall(benchmark::State& state) {
  RuntimeObject* button = RoutedButton();
  auto* volatile handler = &BenchMouseDownHandler;
  int32_t x = 0;
  for (auto _ : state) benchmark::DoNotOptimize(handler(button, ++x, 7));
}
BENCHMARK(BM_DirectHandlerCall);

VQ_BENCH_RATIO("BM_RouterFiresMouseDown", "BM_DirectHandlerCall", 3.0);

}  // namespace
