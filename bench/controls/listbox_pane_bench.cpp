// The Listbox pane in a window (scripts/bench.sh gives the run an X server):
// - 100,000 rows of three cells added through the pane and one expose,
//   against a bare GtkTreeView over a GtkListStore filled with the same texts
//   and exposed once;
// - one expose of a 100,000-row list against the same expose of a 100-row
//   list: the pass draws only the rows in view.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "controls/listbox/RuntimeListbox.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/x11/pane_fixture.h"

namespace {

// Fills two list widgets from one shared set of cell texts and times them in windows of similar
// size. ListFixture makes the window, the list object and its pane together, and its Fill and
// Expose are the steps the listbox benchmarks build on. The two fill benchmarks empty or replace
// the rows on every pass, while ExposeList fills once and times only the drawing. Each benchmark
// checks for a display and makes the texts before its loop starts.
constexpr int32_t kManyRows = 100000;
constexpr int32_t kFewRows = 100;

using vqbench::HaveDisplay;

// The texts of every row, made once.
struct RowTexts {
  RowTexts() {
    // Cells lie row by row in one flat vector, so row r, column c is at r * 3 + c: row 2, column 1
    // is entry 7, "cell 2.1". Fill and the tree view loop rely on this layout.
    for (int32_t r = 0; r < kManyRows; r++)
      for (int32_t c = 0; c < 3; c++) {
        plain.push_back("cell " + std::to_string(r) + "." + std::to_string(c));
        texts.push_back(string(plain.back().c_str()));
      }
  }
  std::vector<std::string> plain;
  std::vector<string> texts;
};

const RowTexts& Texts() {
  // Built at the first call, so the benchmarks call Texts() before their loops to keep the making
  // of 300,000 strings out of the time.
  static const RowTexts texts;
  return texts;
}

// A shown window with one Listbox of three columns, its pane made from the class.
struct ListFixture {
  ListFixture() {
    window = new panes::TestWindow(420, 440);
    list = ObjectDefinition::NewInstance(GetListboxDefinition());
    ListboxObject* l = AsListbox(list);
    l->control.visible = l->control.enabled = 1;
    l->columnCount = 3;
    l->defaultRowHeight = -1;
    VQ::SetRect(&l->control.bounds, 10, 10, 410, 430);
    l->control.nativeWindow = static_cast<SubPane*>(window);
    ListboxCreatePane(list);
    pane = dynamic_cast<RuntimeListbox*>(l->control.pane);
    window->ShowAndWait();
  }
  ~ListFixture() {
    window->Dispose();
    RuntimeUnlockObject(list);
    vqbench::Pump();
  }
  // rows must not exceed kManyRows, as the index into the texts is unchecked. The first cell makes
  // the row, and the index AddRow returns places the other two.
  void Fill(int32_t rows) {
    const std::vector<string>& texts = Texts().texts;
    for (int32_t r = 0; r < rows; r++) {
      const int32_t row = pane->AddRow(texts[size_t(r) * 3], false);
      pane->SetCellText(row, 1, texts[size_t(r) * 3 + 1], false);
      pane->SetCellText(row, 2, texts[size_t(r) * 3 + 2], false);
    }
  }
  // Processing the updates at once draws inside this call, so the drawing falls in the caller's
  // timed loop instead of a later turn of the main loop.
  void Expose() {
    pane->InvalidateCell(-1, -1);
    gdk_window_process_updates(pane->GetWidget()->window, TRUE);
  }
  panes::TestWindow* window;
  RuntimeObject* list;
  RuntimeListbox* pane;
};

void BM_ListboxAddRowsAndExpose(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  Texts();
  ListFixture fixture;
  for (auto _ : state) {
    // Emptying the list is timed too: from the second pass on it removes the 100,000 rows of the
    // pass before.
    fixture.pane->RemoveAllRows();
    fixture.Fill(kManyRows);
    fixture.Expose();
  }
  if (fixture.pane->Engine().RowCount() != kManyRows) state.SkipWithError("rows missing");
  state.SetItemsProcessed(state.iterations() * kManyRows);
}
BENCHMARK(BM_ListboxAddRowsAndExpose)->Unit(benchmark::kMillisecond);

void BM_TreeViewFillAndExpose(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  const std::vector<std::string>& plain = Texts().plain;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 440);
  GtkWidget* view = gtk_tree_view_new();
  for (int c = 0; c < 3; c++)
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", gtk_cell_renderer_text_new(), "text", c,
                                                nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  vqbench::WaitForExpose(view);
  for (auto _ : state) {
    GtkListStore* store = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    GtkTreeIter iter;
    for (int32_t r = 0; r < kManyRows; r++) {
      gtk_list_store_append(store, &iter);
      gtk_list_store_set(store, &iter, 0, plain[size_t(r) * 3].c_str(), 1, plain[size_t(r) * 3 + 1].c_str(), 2,
                         plain[size_t(r) * 3 + 2].c_str(), -1);
    }
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
    // The view holds its own reference, so it is now the store's sole owner. The next pass frees
    // this store when it replaces the model, within the time.
    g_object_unref(store);
    gtk_widget_queue_draw(view);
    gdk_window_process_updates(view->window, TRUE);
  }
  state.SetItemsProcessed(state.iterations() * kManyRows);
  gtk_widget_destroy(window);
  vqbench::Pump();
}
BENCHMARK(BM_TreeViewFillAndExpose)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_ListboxAddRowsAndExpose", "BM_TreeViewFillAndExpose", 3.0);

void ExposeList(benchmark::State& state, int32_t rows) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  Texts();
  ListFixture fixture;
  fixture.Fill(rows);
  // Row 50,000 of the long list or row 50 of the short one; filling and scrolling stay outside the
  // time.
  fixture.pane->ScrollTo(rows / 2);
  for (auto _ : state) fixture.Expose();
}

void BM_ListboxExposeOf100000Rows(benchmark::State& state) { ExposeList(state, kManyRows); }
void BM_ListboxExposeOf100Rows(benchmark::State& state) { ExposeList(state, kFewRows); }
BENCHMARK(BM_ListboxExposeOf100000Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListboxExposeOf100Rows)->Unit(benchmark::kMicrosecond);
VQ_BENCH_RATIO("BM_ListboxExposeOf100000Rows", "BM_ListboxExposeOf100Rows", 1.2);

}  // namespace
