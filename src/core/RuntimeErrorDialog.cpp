// Shows the runtime error text in a modal GTK message dialog with OK and Cancel.
#include "core/RuntimeErrorDialog.h"

#include <gtk/gtk.h>

RuntimeErrorDialogResult RunRuntimeErrorDialog(const char* text) {
  // The host has initialised GTK before anything can fail; a program that has not
  // (a tool, a test) gets the dialog only when a display can be opened.
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return kRuntimeErrorDialogUnavailable;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK_CANCEL, "%s", text);
  gtk_window_set_title(GTK_WINDOW(dialog), "Runtime Error");
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration();
  return response == GTK_RESPONSE_CANCEL ? kRuntimeErrorDialogQuit : kRuntimeErrorDialogContinue;
}
