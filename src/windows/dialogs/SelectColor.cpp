// The colour selection dialog, run modally until it is answered.
#include "windows/dialogs/SelectColor.h"

#include <gtk/gtk.h>

#include "runtime/loop/DialogRun.h"

namespace {

__attribute__((noinline)) int32_t Select(uint32_t* colour, stringStorage* prompt) {
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return 0;
  // GTK takes titles in UTF-8, whatever the prompt's own encoding.
  GtkWidget* dialog = gtk_color_selection_dialog_new(string(prompt).GetUTF8String().CString());
  const bool confirmed = RunDialogUntilAnswered(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (confirmed && colour) {
    GtkWidget* selection = gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dialog));
    GdkColor chosen = {};
    gtk_color_selection_get_current_color(GTK_COLOR_SELECTION(selection), &chosen);
    *colour = ColourChannelTo8Bits(chosen.red) << 16 | ColourChannelTo8Bits(chosen.green) << 8 |
              ColourChannelTo8Bits(chosen.blue);
  }
  gtk_widget_destroy(dialog);
  return confirmed ? 1 : 0;
}

}  // namespace

extern "C" int32_t selectColor(uint32_t* colour, stringStorage* prompt) { return Select(colour, prompt); }
