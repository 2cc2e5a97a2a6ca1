// Menus (scripts/bench.sh gives the run an X server):
// - one label change of an item shown in 10 menu-bar copies walks its clone
//   list once: against setting the same label on 10 bare GtkMenuItems;
// - the enabling pass over a menu bar of 1,000 items against one of 500 (linear:
//   near 2);
// - a key press that scans the shortcut table of 1,000 shortcuts against one of
//   10 (the scan is linear, as designed: near 100).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/MenuShortcuts.h"
#include "windows/menus/XMenuGTK.h"

namespace {

constexpr int kPlaces = 10;

using vqbench::HaveDisplay;

RuntimeObject* NewItem(const std::string& text, bool bar = false) {
  RuntimeObject* item = ObjectDefinition::NewInstance(bar ? GetMenuBarDefinition() : GetMenuItemDefinition());
  MenuOf(item)->SetText(string(text.c_str()));
  MenuOf(item)->SetName(string(text.c_str()));
  return item;
}

void AppendNew(RuntimeObject* parent, const std::string& text) {
  RuntimeObject* item = NewItem(text);
  MenuOf(parent)->AppendChild(item);
  RuntimeUnlockObject(item);
}

const char* const kLabels[] = {"Save &As…", "Save &All"};

void BM_LabelOverClones(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeObject* bar = NewItem("", true);
  RuntimeObject* file = NewItem("&File");
  MenuOf(bar)->AppendChild(file);
  RuntimeObject* item = NewItem("Save");
  MenuOf(file)->AppendChild(item);
  std::vector<XMenuGTK*> copies;
  for (int i = 0; i < kPlaces; ++i) copies.push_back(XMenuOf(bar)->Clone());
  const string labels[] = {string(kLabels[0]), string(kLabels[1])};
  int n = 0;
  for (auto _ : state) MenuOf(item)->SetText(labels[++n & 1]);
  state.counters["clones"] = XMenuOf(item)->CloneCount();
  for (XMenuGTK* copy : copies) delete copy;
  RuntimeUnlockObject(item);
  RuntimeUnlockObject(file);
  RuntimeUnlockObject(bar);
}
BENCHMARK(BM_LabelOverClones)->Unit(benchmark::kMicrosecond);

void BM_BareMenuItemLabels(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  std::vector<GtkWidget*> items;
  for (int i = 0; i < kPlaces; ++i) {
    GtkWidget* menu = g_object_ref_sink(gtk_menu_new());
    GtkWidget* item = gtk_image_menu_item_new_with_label("");
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    items.push_back(menu);
  }
  int n = 0;
  for (auto _ : state) {
    const char* label = ++n & 1 ? "Save _All" : "Save _As…";
    for (GtkWidget* menu : items) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
      gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_bin_get_child(GTK_BIN(children->data))), label);
      g_list_free(children);
    }
  }
  for (GtkWidget* menu : items) {
    gtk_widget_destroy(menu);
    g_object_unref(menu);
  }
}
BENCHMARK(BM_BareMenuItemLabels)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_LabelOverClones", "BM_BareMenuItemLabels", 2.0);

// A bar of menus of 50 leaves each, n items in all; it lives as long as the
// program.
RuntimeObject* NewBar(int items) {
  RuntimeObject* bar = NewItem("", true);
  for (int m = 0; m < items / 50; ++m) {
    RuntimeObject* menu = NewItem("Menu" + std::to_string(m));
    for (int i = 0; i < 50; ++i) AppendNew(menu, "Item" + std::to_string(i));
    MenuOf(bar)->AppendChild(menu);
    RuntimeUnlockObject(menu);
  }
  return bar;
}

double TimeEnablingPass(RuntimeObject* bar) {
  const auto start = std::chrono::steady_clock::now();
  ResetAndAutoEnableMenuItems(bar, nullptr);
  FireEnableMenuEvents(bar);
  return vqbench::SecondsSince(start);
}

double PassOver1000Items() {
  static RuntimeObject* const bar = NewBar(1000);
  return TimeEnablingPass(bar);
}

double PassOver500Items() {
  static RuntimeObject* const bar = NewBar(500);
  return TimeEnablingPass(bar);
}

// The two sizes take their passes in turns, so that both meet the same load.
// The first pass over a bar, which gives every item's widgets their
// sensitivity (GTK work the later passes skip), counts for neither: timed as a
// share of a run whose pass count falls as the bar grows, it cost the larger
// bar twice as much and weighed twice as heavily in its figure. A pass over
// 500 items takes some 50 microseconds under the emulator: a thousand of them
// make a round long enough that a few passes slowed by other programs on the
// machine move its mean little.
constexpr int kEnablingPasses = 1000;
vqbench::PassesInTurns gEnablingPasses(PassOver1000Items, PassOver500Items, kEnablingPasses, "a pass failed",
                                       nullptr, vqbench::NoDisplay);

void BM_EnablingPass(benchmark::State& state) {
  gEnablingPasses.Report(state, state.range(0) == 1000 ? vqbench::kSubjectSide : vqbench::kBaselineSide);
}
BENCHMARK(BM_EnablingPass)->Arg(500)->Arg(1000)
    ->Apply(vqbench::InTurns<kEnablingPasses, vqbench::kNoisyRuns, benchmark::kMicrosecond>);

VQ_BENCH_RATIO("BM_EnablingPass/1000/iterations:1000/repeats:5/manual_time",
               "BM_EnablingPass/500/iterations:1000/repeats:5/manual_time", 2.2);

void BM_ShortcutScan(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  std::vector<RuntimeObject*> items;
  for (int64_t i = 0; i < state.range(0); ++i) {
    RuntimeObject* item = NewItem("Item" + std::to_string(i));
    MenuOf(item)->SetCommandKey(string(("Ctrl+Shift+F" + std::to_string(i % 35 + 1)).c_str()));
    items.push_back(item);
  }
  const string key("F36");
  bool handled = false;
  for (auto _ : state) benchmark::DoNotOptimize(FindMenuShortcutInWindow(key, 0x1000 | 0x200, nullptr, &handled));
  state.counters["entries"] = ShortcutEntryCount();
  for (RuntimeObject* item : items) RuntimeUnlockObject(item);
}
BENCHMARK(BM_ShortcutScan)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_ShortcutScan/1000", "BM_ShortcutScan/10", 120.0);

}  // namespace
