// A modal GTK dialog run through WaitUntil instead of a GLib loop of its own.
#include "runtime/loop/DialogRun.h"

namespace {

struct DialogRun {
  gint response = GTK_RESPONSE_NONE;
  bool ended = false;
  bool destroyed = false;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  run->response = response;
  run->ended = true;
}

void OnUnmap(GtkWidget*, gpointer data) { static_cast<DialogRun*>(data)->ended = true; }

void OnDestroy(GtkWidget*, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  run->ended = true;
  run->destroyed = true;
}

// The close box ends the run without a response and keeps the dialog for its caller.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<DialogRun*>(data)->ended = true;
  return TRUE;
}

}  // namespace

gint RunDialogUntilAnswered(GtkDialog* dialog, MainThreadTurn turn) {
  DialogRun run;
  GtkWindow* window = GTK_WINDOW(dialog);
  g_object_ref(dialog);
  const bool wasModal = gtk_window_get_modal(window);
  if (!wasModal) gtk_window_set_modal(window, TRUE);
  const gulong handlers[] = {
      g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &run),
      g_signal_connect(dialog, "unmap", G_CALLBACK(OnUnmap), &run),
      g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &run),
      g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &run),
  };
  gtk_widget_show(GTK_WIDGET(dialog));
  WaitUntil([&run] { return run.ended; }, turn);
  if (!run.destroyed) {
    if (!wasModal) gtk_window_set_modal(window, FALSE);
    for (gulong handler : handlers) g_signal_handler_disconnect(dialog, handler);
  }
  g_object_unref(dialog);
  return run.response;
}
