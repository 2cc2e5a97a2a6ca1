/* The baseline of the start-up benchmark: a bare GTK 2 program that shows a
   window of the same place and size and quits at its first expose. */
#include <gtk/gtk.h>

static gboolean OnExpose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  gtk_main_quit();
  return FALSE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 50, 60);
  gtk_window_resize(GTK_WINDOW(window), 300, 200);
  g_signal_connect(window, "expose-event", G_CALLBACK(OnExpose), NULL);
  gtk_widget_show(window);
  gtk_main();
  return 0;
}
