// The dialogs from the call to their first expose, each against a bare GTK
// dialog of the same kind shown the same way (scripts/bench.sh gives the run an
// X server): a file dialog against a GtkFileChooserDialog, SelectColor against
// a GtkColorSelectionDialog, and the message dialog window against a GtkDialog
// with an icon, two labels and a button. A dialog is cancelled as soon as any
// of its widgets is first exposed. Each dialog is shown in turn with its bare
// one, from an idle X server, so that both sides see the same load; one of
// each before the timing loads what a first dialog of its kind loads (icons,
// the file system's modules), for neither side.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>

#include "runtime/app/WindowHooks.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/GtkDefaults.h"
#include "windows/dialogs/FolderItemDialog.h"
#include "windows/dialogs/MessageDialogImp.h"
#include "windows/dialogs/SelectColor.h"
#include "windows/window/WindowList.h"
#include "windows/window/WindowServices.h"

namespace {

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

// GTK with the hooks the dialogs need, installed once; false without a display.
bool InstallDialogHooks() {
  static bool display = [] {
    if (!gtk_init_check(nullptr, nullptr)) return false;
    InitGtkDefaults();
    WindowHooks hooks = {};
    InstallWindowServices(&hooks);
    SetWindowHooks(hooks);
    SetMessageDialogRunner(RunMessageDialog);
    // Every widget's first expose ends the pass.
    g_signal_add_emission_hook(
        g_signal_lookup("expose-event", G_TYPE_FROM_CLASS(g_type_class_ref(GTK_TYPE_WIDGET))), 0, OnExpose, nullptr,
        nullptr);
    return true;
  }();
  return display;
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
double ShowOnce(Show show) {
  if (!InstallDialogHooks()) return -1;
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

constexpr const char* kNotExposed = "the dialog was not exposed within 20 seconds";

// Each kind of dialog in turn with its bare GTK one (one run of a benchmark
// holds this many of each): both sides see the same load.
constexpr int kFileDialogPasses = 20;
constexpr int kColourDialogPasses = 20;
constexpr int kMessageDialogPasses = 80;

double ShowOpenDialog() {
  return ShowOnce([] {
    RuntimeObject* dialog = ObjectDefinition::NewInstance(GetOpenDialogDefinition());
    benchmark::DoNotOptimize(FolderItemDialogShowModal(dialog));
    RuntimeUnlockObject(dialog);
  });
}

double ShowBareFileChooser() {
  return ShowOnce([] {
    GtkWidget* dialog = gtk_file_chooser_dialog_new("", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_OPEN,
                                                    GTK_RESPONSE_OK, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, nullptr);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

vqbench::PairedPasses gFileDialogs(ShowOpenDialog, ShowBareFileChooser, kFileDialogPasses, kNotExposed);

VQ_PAIRED_BENCHMARKS(gFileDialogs, BM_OpenDialog, BM_BareFileChooser, kFileDialogPasses, benchmark::kMillisecond)

double ShowSelectColor() {
  return ShowOnce([] {
    uint32_t colour = 0;
    string prompt("Colour");
    benchmark::DoNotOptimize(selectColor(&colour, prompt.Storage()));
  });
}

double ShowBareColorSelection() {
  return ShowOnce([] {
    GtkWidget* dialog = gtk_color_selection_dialog_new("Colour");
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  });
}

vqbench::PairedPasses gColourDialogs(ShowSelectColor, ShowBareColorSelection, kColourDialogPasses, kNotExposed);

VQ_PAIRED_BENCHMARKS(gColourDialogs, BM_SelectColor, BM_BareColorSelection, kColourDialogPasses,
                     benchmark::kMillisecond)

double ShowMessageDialog() {
  return ShowOnce([] {
    MessageDialog record;
    record.mMessage = string("The document has changed.");
    record.mExplanation = string("Save it before closing?");
    record.mHasCancelButton = 1;
    benchmark::DoNotOptimize(record.Run());
  });
}

double ShowBareGtkDialog() {
  return ShowOnce([] {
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

vqbench::PairedPasses gMessageDialogs(ShowMessageDialog, ShowBareGtkDialog, kMessageDialogPasses, kNotExposed);

VQ_PAIRED_BENCHMARKS(gMessageDialogs, BM_MessageDialog, BM_BareGtkDialog, kMessageDialogPasses, benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_OpenDialog/iterations:20/repeats:5/manual_time",
               "BM_BareFileChooser/iterations:20/repeats:5/manual_time", 1.2);
VQ_BENCH_RATIO("BM_SelectColor/iterations:20/repeats:5/manual_time",
               "BM_BareColorSelection/iterations:20/repeats:5/manual_time", 1.1);
VQ_BENCH_RATIO("BM_MessageDialog/iterations:80/repeats:5/manual_time",
               "BM_BareGtkDialog/iterations:80/repeats:5/manual_time", 1.5);

}  // namespace
