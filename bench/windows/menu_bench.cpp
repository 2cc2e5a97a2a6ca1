// Menus (scripts/bench.sh gives the run an X server):
// - one label change of an item shown in 10 menu-bar copies walks its clone
//   list once: against setting the same label on 10 bare GtkMenuItems;
// - the enabling pass over a menu bar of 1,000 items against one of 500 (linear:
//   near 2);
// - a key press that scans the shortcut table of 1,000 shortcuts against one of
//   10 (the scan is linear, as designed: near 100).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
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

// A bar of menus of 50 leaves each, n items in all.
void BM_EnablingPass(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeObject* bar = NewItem("", true);
  for (int64_t m = 0; m < state.range(0) / 50; ++m) {
    RuntimeObject* menu = NewItem("Menu" + std::to_string(m));
    for (int i = 0; i < 50; ++i) AppendNew(menu, "Item" + std::to_string(i));
    MenuOf(bar)->AppendChild(menu);
    RuntimeUnlockObject(menu);
  }
  for (auto _ : state) {
    ResetMenuItemTree(bar);
    AutoEnableMenuItems(bar, nullptr);
    FireEnableMenuEvents(bar);
  }
  RuntimeUnlockObject(bar);
}
// A single run of either size swings by more than the ratio's margin with the
// machine's load (1.3 to 4.2 in reads of one build): the ratio takes medians.
BENCHMARK(BM_EnablingPass)->Arg(500)->Arg(1000)->Repetitions(vqbench::kNoisyRuns)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_EnablingPass/1000/repeats:5", "BM_EnablingPass/500/repeats:5", 2.2);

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
