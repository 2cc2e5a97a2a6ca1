/* Another GTK client for the drag-and-drop and clipboard tests: it offers and
   reads what a desktop application offers and reads, through GTK's own
   protocols. "ready" on standard output means it is set up; modes that own
   something run until they are killed.
     clip-set-text TEXT            owns CLIPBOARD with the text
     clip-get-text                 prints the CLIPBOARD text (status 1: none)
     clip-set-image W H RRGGBB     owns CLIPBOARD with an image of one colour
     clip-get-image                prints "W H RRGGBB" of the image's first pixel
     own-private NAME              owns "_NAME" offering a 12-byte record of its own
     drag-source TARGETS DATA      a window "peer source" that drags DATA under
                                   the comma-separated targets, or as text
                                   under GTK's text targets when TARGETS is
                                   "gtk-text" (GTK converts it per target);
                                   it prints "drag-begin" when its drag begins
                                   and "status ACTION" for each answer of the
                                   window under the pointer, so that a test
                                   moves on once the drag has seen each step */
#include <gtk/gtk.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* gData = "";
static gboolean gAsText = FALSE;

static void Say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

static void Ready(void) { Say("ready"); }

static void AnswerRecord(GtkClipboard* clipboard, GtkSelectionData* selection, guint info, gpointer data) {
  /* encoding, length and a "pointer" that means nothing in the reader's process */
  uint32_t record[3] = {0x08000100u, 5u, 0xDEADBEEFu};
  gtk_selection_data_set(selection, GDK_TARGET_STRING, 8, (const guchar*)record, sizeof record);
}

static void ClearNothing(GtkClipboard* clipboard, gpointer data) {}

static void GetDragData(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* selection, guint info,
                        guint time, gpointer data) {
  if (gAsText)
    gtk_selection_data_set_text(selection, gData, -1);
  else
    gtk_selection_data_set(selection, selection->target, 8, (const guchar*)gData, (gint)strlen(gData));
}

static void DragBegun(GtkWidget* widget, GdkDragContext* context, gpointer data) { Say("drag-begin"); }

/* The destination's answers to the drag's positions reach GTK as status events. */
static void NoteStatus(GdkEvent* event, gpointer data) {
  if (event->type == GDK_DRAG_STATUS && event->dnd.context) {
    char line[32];
    snprintf(line, sizeof line, "status %d", (int)event->dnd.context->action);
    Say(line);
  }
  gtk_main_do_event(event);
}

static gboolean Mapped(GtkWidget* widget, GdkEvent* event, gpointer data) {
  Ready();
  return FALSE;
}

static int DragSource(const char* targets, const char* text) {
  gData = text;
  GtkTargetEntry named[8];
  GtkTargetEntry* entries = named;
  int count = 0;
  if (!strcmp(targets, "gtk-text")) {
    GtkTargetList* list = gtk_target_list_new(NULL, 0);
    gtk_target_list_add_text_targets(list, 0);
    entries = gtk_target_table_new_from_list(list, &count);
    gAsText = TRUE;
  } else {
    char* list = g_strdup(targets);
    for (char* name = strtok(list, ","); name && count < 8; name = strtok(NULL, ",")) {
      named[count].target = name;
      named[count].flags = 0;
      named[count].info = (guint)count;
      ++count;
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "peer source");
  gtk_window_move(GTK_WINDOW(window), 600, 400);
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_set_size_request(box, 120, 120);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, entries, count, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(GetDragData), NULL);
  g_signal_connect(box, "drag-begin", G_CALLBACK(DragBegun), NULL);
  gdk_event_handler_set(NoteStatus, NULL, NULL);
  g_signal_connect(window, "map-event", G_CALLBACK(Mapped), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

static int SetImage(int width, int height, unsigned colour) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, (colour << 8) | 0xFF);
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf);
  g_object_unref(pixbuf);
  Ready();
  gtk_main();
  return 0;
}

static int GetImage(void) {
  GdkPixbuf* pixbuf = gtk_clipboard_wait_for_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (!pixbuf) return 1;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  printf("%d %d %02X%02X%02X\n", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), p[0], p[1], p[2]);
  g_object_unref(pixbuf);
  return 0;
}

static int OwnPrivate(const char* name) {
  char* atomName = g_strconcat("_", name, NULL);
  GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern(atomName, FALSE));
  gchar* target = gdk_atom_name(GDK_TARGET_STRING);
  GtkTargetEntry entry = {target, 0, 0};
  gtk_clipboard_set_with_data(clipboard, &entry, 1, AnswerRecord, ClearNothing, NULL);
  Ready();
  gtk_main();
  return 0;
}

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 2) return 2;
  const char* mode = argv[1];
  if (!strcmp(mode, "clip-set-text") && argc == 3) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), argv[2], -1);
    Ready();
    gtk_main();
    return 0;
  }
  if (!strcmp(mode, "clip-get-text")) {
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (!text) return 1;
    fputs(text, stdout);
    g_free(text);
    return 0;
  }
  if (!strcmp(mode, "clip-set-image") && argc == 5)
    return SetImage(atoi(argv[2]), atoi(argv[3]), (unsigned)strtoul(argv[4], NULL, 16));
  if (!strcmp(mode, "clip-get-image")) return GetImage();
  if (!strcmp(mode, "own-private") && argc == 3) return OwnPrivate(argv[2]);
  if (!strcmp(mode, "drag-source") && argc == 4) return DragSource(argv[2], argv[3]);
  return 2;
}
