// Shows the runtime error text in a modal GTK message dialog with OK and Cancel.
#include "runtime/app/RuntimeErrorDialog.h"

#include <gtk/gtk.h>

#include "runtime/loop/DialogRun.h"

RuntimeErrorDialogResult RunRuntimeErrorDialog(const char* text) {
  // The host has initialised GTK before anything can fail; a program that has not
  // (a tool, a test) gets the dialog only when a display can be opened.
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return kRuntimeErrorDialogUnavailable;
  // A label shows only valid UTF-8; the texts come from anywhere (paths, names read
  // from an image), so invalid bytes show as U+FFFD instead of blanking the report.
  gchar* repaired = g_utf8_validate(text, -1, nullptr) ? nullptr : g_utf8_make_valid(text, -1);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK_CANCEL, "%s", repaired ? repaired : text);
  g_free(repaired);
  gtk_window_set_title(GTK_WINDOW(dialog), "Runtime Error");
  // Plain GTK iterations on the main thread, as the report may come from
  // anywhere; another thread waits for the main thread's loop.
  gint response = RunDialogUntilAnswered(GTK_DIALOG(dialog), MainThreadTurn::kGtkIteration);
  gtk_widget_destroy(dialog);
  // The window must be gone from the screen before the caller goes on, even when no
  // event loop runs afterwards. Flushing, rather than running pending events, keeps
  // an always-ready idle task from holding the caller here forever.
  gdk_flush();
  return response == GTK_RESPONSE_CANCEL ? kRuntimeErrorDialogQuit : kRuntimeErrorDialogContinue;
}
