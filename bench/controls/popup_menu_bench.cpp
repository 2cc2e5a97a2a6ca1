// Popup menus (scripts/bench.sh gives the run an X server): AddRows of 1,000
// rows on a shown PopupMenu of the class (the array copied, each row kept in
// the pane's own lists and appended to the text GtkComboBox with its "changed"
// handler blocked once for the batch), against a loop of
// gtk_combo_box_append_text on a bare text combo box in a window of its own.
//
// What the pair measures is the class's cost on top of GTK's. Nearly all of a
// row's time is GTK's, the same on both sides: for every row appended the
// combo box walks the items of its menu (copying and comparing each item's
// tree path, moving each item's row reference), so a row costs in proportion
// to the rows already there. Under the emulator the first 500 rows took about
// 1 ms each and rows 3,500 to 4,000 about 6 ms; one pass of 10,000 rows took
// 70 to 110 s on either side. Counted over 2,000 rows, the class added at
// most about 2,000 guest instructions a row (its window's making included) to
// GTK's 1.2 million. The class's part per row is constant, so passes of
// 1,000 rows from an empty list show it better than one of 10,000 would, at a
// tenth of the time: the two sides take passes in turns (PairedPasses.h), each
// side's ten passes appending 10,000 rows in all. The list is emptied after
// each pass and the redraws and size requests a pass queued are handled
// before the next, all outside the time (both sides).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "controls/popups/PopupMenuObject.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchClasses.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace popup_menu_bench {

constexpr int kRowsPerPass = 1000;
constexpr int kPassesPerRound = 2;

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

// The row texts "row 0" to "row 999", made once for both sides.
const std::vector<std::string>& RowTexts() {
  static std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (int i = 0; i < kRowsPerPass; ++i) made.push_back("row " + std::to_string(i));
    return made;
  }();
  return texts;
}

// The popup of each side is built and shown on its first pass, which counts
// for neither (see PassesInTurns.h).
RuntimeObject* ShownPopup() {
  static RuntimeObject* popup = [] {
    RuntimeClass* design = Subclass(GetWindowDefinition(), "BenchPopups");
    design->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&PopupLayout);
    design->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&PopupCreateControls);
    RuntimeObject* w = RuntimeNewObject(design);
    WindowDefaultConstructor(w);
    SyncAllWindows();
    WaitForExpose(AsWindowObject(w)->imp->GetWidget());
    return gPopup;
  }();
  return popup;
}

RuntimeArray* PopupRowArray() {
  static RuntimeArray* rows = [] {
    RuntimeArray* array = CreateArray(1, kArrayString, kRowsPerPass - 1);
    auto set = reinterpret_cast<void (*)(RuntimeArray*, void*, int32_t)>(array->ops->set);
    for (int i = 0; i < kRowsPerPass; ++i) set(array, string(RowTexts()[size_t(i)].c_str()).Storage(), i);
    return array;
  }();
  return rows;
}

GtkComboBox* ShownBareCombo() {
  static GtkComboBox* combo = [] {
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
    return GTK_COMBO_BOX(made);
  }();
  return combo;
}

double AddPopupRows() {
  RuntimeObject* popup = ShownPopup();
  RuntimeArray* rows = PopupRowArray();
  const auto start = std::chrono::steady_clock::now();
  RuntimeComboBoxAddRows(popup, rows);
  const double seconds = vqbench::SecondsSince(start);
  if (RuntimeComboBoxCountGetter(popup, 0) != kRowsPerPass) return -1;
  RuntimeComboBoxEmpty(popup);
  return seconds;
}

double AppendBareRows() {
  GtkComboBox* combo = ShownBareCombo();
  const std::vector<std::string>& texts = RowTexts();
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& text : texts) gtk_combo_box_append_text(combo, text.c_str());
  const double seconds = vqbench::SecondsSince(start);
  GtkTreeModel* model = gtk_combo_box_get_model(combo);
  if (gtk_tree_model_iter_n_children(model, nullptr) != kRowsPerPass) return -1;
  gtk_list_store_clear(GTK_LIST_STORE(model));
  return seconds;
}

vqbench::PairedPasses gRows(AddPopupRows, AppendBareRows, kPassesPerRound, "a pass did not add every row");

VQ_PAIRED_BENCHMARKS(gRows, BM_PopupAddRows, BM_BareComboBoxAppend, kPassesPerRound, benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_PopupAddRows/iterations:2/repeats:5/manual_time",
               "BM_BareComboBoxAppend/iterations:2/repeats:5/manual_time", 1.3);

}  // namespace popup_menu_bench
