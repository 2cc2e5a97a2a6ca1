// Popup menus (scripts/bench.sh gives the run an X server): AddRows of 10,000
// rows on a shown PopupMenu of the class (the array copied, each row kept in
// the pane's own lists and appended to the text GtkComboBox with its "changed"
// handler blocked), against a loop of gtk_combo_box_append_text on a bare text
// combo box in a window of its own. Each pass starts from an empty list; the
// emptying is not timed on either side.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "controls/popups/PopupMenuObject.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchClasses.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace {

constexpr int kRows = 10000;

using vqbench::HaveDisplay;
using vqbench::Pump;
using vqbench::Subclass;
using vqbench::WaitForExpose;

RuntimeObject* gPopup = nullptr;

void PopupLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 320, 120);
  w->visible = 1;
}

void PopupCreateControls(RuntimeObject* window) {
  gPopup = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(GetPopupMenuDefinition()));
  ControlObject* c = AsControl(gPopup);
  c->visible = c->enabled = 1;
  VQ::SetRect(&c->bounds, 10, 10, 210, 38);
  WindowAddControl(window, string("Popup").Storage(), gPopup);
}

// The row texts "row 0" to "row 9999", made once for both sides.
const std::vector<std::string>& RowTexts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kRows; ++i) made.push_back("row " + std::to_string(i));
    return made;
  }();
  return texts;
}

void BM_PopupAddRows(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  static RuntimeObject* window = [] {
    RuntimeClass* design = Subclass(GetWindowDefinition(), "BenchPopups");
    design->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&PopupLayout);
    design->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&PopupCreateControls);
    RuntimeObject* w = RuntimeNewObject(design);
    WindowDefaultConstructor(w);
    SyncAllWindows();
    WaitForExpose(AsWindowObject(w)->imp->GetWidget());
    return w;
  }();
  benchmark::DoNotOptimize(window);
  static RuntimeArray* rows = [] {
    RuntimeArray* array = CreateArray(1, kArrayString, kRows - 1);
    auto set = reinterpret_cast<void (*)(RuntimeArray*, void*, int32_t)>(array->ops->set);
    for (int i = 0; i < kRows; ++i) set(array, string(RowTexts()[size_t(i)].c_str()).Storage(), i);
    return array;
  }();
  for (auto _ : state) {
    RuntimeComboBoxAddRows(gPopup, rows);
    state.PauseTiming();
    RuntimeComboBoxEmpty(gPopup);
    state.ResumeTiming();
  }
  Pump();
}
BENCHMARK(BM_PopupAddRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareComboBoxAppend(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  static GtkWidget* combo = [] {
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* content = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(w), content);
    GtkWidget* made = gtk_combo_box_new_text();
    gtk_widget_set_size_request(made, 200, 28);
    gtk_fixed_put(GTK_FIXED(content), made, 10, 10);
    gtk_widget_show(made);
    gtk_widget_show(content);
    gtk_window_resize(GTK_WINDOW(w), 300, 100);
    gtk_widget_show(w);
    WaitForExpose(content);
    return made;
  }();
  const std::vector<std::string>& texts = RowTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) gtk_combo_box_append_text(GTK_COMBO_BOX(combo), text.c_str());
    state.PauseTiming();
    gtk_list_store_clear(GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo))));
    state.ResumeTiming();
  }
  Pump();
}
BENCHMARK(BM_BareComboBoxAppend)->Unit(benchmark::kMillisecond)->UseRealTime();

VQ_BENCH_RATIO("BM_PopupAddRows/real_time", "BM_BareComboBoxAppend/real_time", 1.3);

}  // namespace
