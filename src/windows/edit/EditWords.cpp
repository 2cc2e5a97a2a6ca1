// The characters a word deletion (Control with Delete or Backspace) removes
// from the pane, found the way the GTK widget finds them when it deletes, so
// that the filter can be asked about exactly that deletion first.
#include <utility>

#include "windows/edit/EditInternals.h"

namespace {

// A single-line entry: its selection when it has one, else from the caret to
// the end of the word after it, or from the start of the word before it to
// the caret. A hidden (password) text has no words to show: the deletion runs
// to the text's end or from its start.
void EntryWordRange(GtkEntry* entry, bool forward, gint* from, gint* to) {
  GtkEditable* editable = GTK_EDITABLE(entry);
  if (gtk_editable_get_selection_bounds(editable, from, to)) {
    if (*from > *to) std::swap(*from, *to);
    return;
  }
  *from = *to = gtk_editable_get_position(editable);
  const gint count = gint(gtk_entry_get_text_length(entry));
  if (!gtk_entry_get_visibility(entry)) {
    if (forward) *to = count;
    else *from = 0;
    return;
  }
  if (forward ? *to >= count : *from <= 0) return;
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(entry), gtk_entry_get_text(entry));
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  PangoLogAttr* attrs = nullptr;
  gint n = 0;
  pango_layout_get_log_attrs(layout, &attrs, &n);
  if (forward) {
    ++*to;
    while (*to < n - 1 && !attrs[*to].is_word_end) ++*to;
  } else {
    --*from;
    while (*from > 0 && !attrs[*from].is_word_start) --*from;
  }
  g_free(attrs);
  g_object_unref(layout);
}

}  // namespace

bool EditControlGTK::WordDeletionRange(bool forward, int32_t* start, int32_t* length) {
  gint from = 0, to = 0;
  if (mTextBuffer) {
    // A text view deletes from the cursor whatever is selected.
    GtkTextIter first, last;
    gtk_text_buffer_get_iter_at_mark(mTextBuffer, &first, gtk_text_buffer_get_insert(mTextBuffer));
    last = first;
    if (forward) gtk_text_iter_forward_word_ends(&last, 1);
    else gtk_text_iter_backward_word_starts(&first, 1);
    from = gtk_text_iter_get_offset(&first);
    to = gtk_text_iter_get_offset(&last);
  } else {
    EntryWordRange(GTK_ENTRY(GetWidget()), forward, &from, &to);
  }
  *start = from;
  *length = to - from;
  return to > from;
}
