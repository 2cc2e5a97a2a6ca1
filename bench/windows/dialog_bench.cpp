// The dialogs from the call to their first expose, each against a bare GTK
// dialog of the same kind shown the same way (scripts/bench.sh gives the run an
// X server): a file dialog against a GtkFileChooserDialog, SelectColor against
// a GtkColorSelectionDialog, and the message dialog window against a GtkDialog
// with an icon, two labels and a button. A dialog is cancelled as soon as any
// of its widgets is first exposed.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>

#include "runtime/app/WindowHooks.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchRatio.h"
#include "windows/GtkDefaults.h"
#include "windows/dialogs/FolderItemDialog.h"
#include "windows/dialogs/MessageDialogImp.h"
#include "windows/dialogs/SelectColor.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"

namespace {

bool HaveDisplay() {
  static bool display = [] {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    InitGtkDefaults();
    WindowHooks hooks = {};
    InstallWindowServices(&hooks);
    SetWindowHooks(hooks);
    SetMessageDialogRunner(RunMessageDialog);
    return true;
  }();
  return display;
}

// Ends the dialog that was exposed, from the loop's next turn.
gboolean CancelDialog(gpointer) {
  if (Window* window = GetWindowListEntry(0)) {
    if (auto* dialog = dynamic_cast<MessageDialog::Imp*>(window)) dialog->CloseRequested();
    return FALSE;
  }
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
  g_list_free(toplevels);
  return FALSE;
}

bool gWaitingForExpose = false;
bool gTimedOut = false;
std::chrono::steady_clock::time_point gExposed;

gboolean OnExpose(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  if (gWaitingForExpose) {
    gExposed = std::chrono::steady_clock::now();
    gWaitingForExpose = false;
    g_idle_add(CancelDialog, nullptr);
  }
  return TRUE;
}

// A dialog that is never exposed is cancelled all the same, and the run fails.
gboolean GiveUp(gpointer) {
  if (gWaitingForExpose) {
    gWaitingForExpose = false;
    gTimedOut = true;
    CancelDialog(nullptr);
  }
  return FALSE;
}

// Shows the dialog until its first expose; the time from the call to the
// expose, or a negative time when it was not exposed.
template <typename Show>
double ShowOnce(Show& show) {
  gWaitingForExpose = true;
  guint watchdog = g_timeout_add_seconds(20, GiveUp, nullptr);
  const auto called = std::chrono::steady_clock::now();
  show();
  if (!gTimedOut) g_source_remove(watchdog);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  const bool exposed = !gTimedOut;
  gTimedOut = false;
  return exposed ? std::chrono::duration<double>(gExposed - called).count() : -1;
}

// Runs show() once per iteration, the dialog ending at its first expose.
template <typename Show>
void Measure(benchmark::State& state, Show show) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  // The signal is found once the widget class exists.
  static gulong hook = g_signal_add_emission_hook(
      g_signal_lookup("expose-event", G_TYPE_FROM_CLASS(g_type_class_ref(GTK_TYPE_WIDGET))), 0, OnExpose, nullptr,
      nullptr);
  (void)hook;
  // One run before the timed ones, so what the first dialog of a kind loads
  // once (icons, the file system's modules) counts for neither side.
  if (ShowOnce(show) < 0) return state.SkipWithError("the dialog was not exposed within 20 seconds");
  for (auto _ : state) {
    const double seconds = ShowOnce(show);
    if (seconds < 0) return state.SkipWithError("the dialog was not exposed within 20 seconds");
    state.SetIterationTime(seconds);
  }
}

void BM_OpenDialog(benchmark::State& state) {
  Measure(state, [] {
    RuntimeObject* dialog = ObjectDefinition::NewInstance(GetOpenDialogDefinition());
    benchmark::DoNotOptimize(FolderItemDialogShowModal(dialog));
    RuntimeUnlockObject(dialog);
  });
}
BENCHMARK(BM_OpenDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BareFileChooser(benchmark::State& state) {
  Measure(state, [] {
    GtkWidget* dialog = gtk_file_chooser_dialog_new("", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_OPEN,
                                                    GTK_RESPONSE_OK, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}
BENCHMARK(BM_BareFileChooser)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SelectColor(benchmark::State& state) {
  Measure(state, [] {
    uint32_t colour = 0;
    string prompt("Colour");
    benchmark::DoNotOptimize(selectColor(&colour, prompt.Storage()));
  });
}
BENCHMARK(BM_SelectColor)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BareColorSelection(benchmark::State& state) {
  Measure(state, [] {
    GtkWidget* dialog = gtk_color_selection_dialog_new("Colour");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}
BENCHMARK(BM_BareColorSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MessageDialog(benchmark::State& state) {
  Measure(state, [] {
    MessageDialog record;
    record.mMessage = string("The document has changed.");
    record.mExplanation = string("Save it before closing?");
    record.mHasCancelButton = 1;
    benchmark::DoNotOptimize(record.Run());
  });
}
BENCHMARK(BM_MessageDialog)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vqbench::kNoisyRunSeconds)
    ->Repetitions(vqbench::kNoisyRuns);

void BM_BareGtkDialog(benchmark::State& state) {
  Measure(state, [] {
    GtkWidget* dialog = gtk_dialog_new_with_buttons("", nullptr, GTK_DIALOG_MODAL, "OK", GTK_RESPONSE_OK, "Cancel",
                                                    GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget* row = gtk_hbox_new(FALSE, 16);
    GtkWidget* texts = gtk_vbox_new(FALSE, 8);
    gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_stock(GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DIALOG), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(texts), gtk_label_new("The document has changed."), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(texts), gtk_label_new("Save it before closing?"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(row);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}
BENCHMARK(BM_BareGtkDialog)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(vqbench::kNoisyRunSeconds)
    ->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_OpenDialog/min_time:2.000/manual_time", "BM_BareFileChooser/min_time:2.000/manual_time", 1.2);
VQ_BENCH_RATIO("BM_SelectColor/min_time:2.000/manual_time", "BM_BareColorSelection/min_time:2.000/manual_time", 1.1);
VQ_BENCH_RATIO("BM_MessageDialog/min_time:2.000/repeats:5/manual_time",
               "BM_BareGtkDialog/min_time:2.000/repeats:5/manual_time", 1.5);

}  // namespace
