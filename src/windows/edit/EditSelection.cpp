// Selection, positions and scrolling of the GTK edit pane: the entry's
// editable interface for one line; the buffer's marks and the view's
// geometry for several. Offsets are characters; GTK clamps what is past the text.
#include <algorithm>
#include <climits>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/edit/EditInternals.h"

namespace {

constexpr const char* kSource = "Common/Linux/EditControlGTK";

// Puts a mark at the iterator, scrolls it just into view and drops it.
void ScrollIterIntoView(GtkTextView* view, GtkTextBuffer* buffer, GtkTextIter* at) {
  GtkTextMark* mark = gtk_text_buffer_create_mark(buffer, nullptr, at, FALSE);
  gtk_text_view_scroll_to_mark(view, mark, 0.0, FALSE, 0.0, 0.0);
  gtk_text_buffer_delete_mark(buffer, mark);
}

// The height of the line at the iterator; a height that is not positive is reported.
int LineHeightAt(GtkTextView* view, const GtkTextIter* at, int line) {
  GdkRectangle location;
  gtk_text_view_get_iter_location(view, at, &location);
  if (location.height <= 0) {
    ReportFailedAssertion(kSource, line, "iterLocation.height > 0");
    return 0;
  }
  return location.height;
}

}  // namespace

bool EditControlGTK::HasSelection() {
  if (mTextBuffer) return gtk_text_buffer_get_selection_bounds(mTextBuffer, nullptr, nullptr);
  return gtk_editable_get_selection_bounds(GTK_EDITABLE(GetWidget()), nullptr, nullptr);
}

int32_t EditControlGTK::GetSelStart() {
  if (mTextBuffer) {
    GtkTextIter s, e;
    gtk_text_buffer_get_selection_bounds(mTextBuffer, &s, &e);
    return gtk_text_iter_get_offset(&s);
  }
  gint s, e;
  if (gtk_editable_get_selection_bounds(GTK_EDITABLE(GetWidget()), &s, &e)) return std::min(s, e);
  return gtk_editable_get_position(GTK_EDITABLE(GetWidget()));
}

int32_t EditControlGTK::GetSelEnd() {
  if (mTextBuffer) {
    GtkTextIter s, e;
    gtk_text_buffer_get_selection_bounds(mTextBuffer, &s, &e);
    return gtk_text_iter_get_offset(&e);
  }
  gint s, e;
  if (gtk_editable_get_selection_bounds(GTK_EDITABLE(GetWidget()), &s, &e)) return std::max(s, e);
  // Without a selection the end is the caret, as in a multi-line pane.
  return gtk_editable_get_position(GTK_EDITABLE(GetWidget()));
}

int32_t EditControlGTK::GetSelLength() { return GetSelEnd() - GetSelStart(); }

void EditControlGTK::SetSelection(int32_t start, int32_t end) {
  if (!mTextBuffer) {
    gtk_editable_select_region(GTK_EDITABLE(GetWidget()), start, end);
    return;
  }
  FlushCaretScroll();
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &at, start);
  gtk_text_buffer_place_cursor(mTextBuffer, &at);
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &at, end);
  gtk_text_buffer_move_mark_by_name(mTextBuffer, "selection_bound", &at);
}

void EditControlGTK::SetSelStart(int32_t position) {
  if (!mTextBuffer) {
    gtk_editable_set_position(GTK_EDITABLE(GetWidget()), position);
    return;
  }
  GtkTextIter at, insert, bound;
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &at, position);
  // Placing the caret where it already is, with nothing selected, changes
  // nothing, yet has the view lay out the caret's line again (for the input
  // method's spot): appending piece after piece at the end comes here each time.
  gtk_text_buffer_get_iter_at_mark(mTextBuffer, &insert, gtk_text_buffer_get_insert(mTextBuffer));
  gtk_text_buffer_get_iter_at_mark(mTextBuffer, &bound, gtk_text_buffer_get_selection_bound(mTextBuffer));
  if (gtk_text_iter_equal(&insert, &at) && gtk_text_iter_equal(&bound, &at)) return;
  FlushCaretScroll();
  gtk_text_buffer_place_cursor(mTextBuffer, &at);
}

void EditControlGTK::SetSelLength(int32_t length) {
  const int64_t start = GetSelStart();
  // A length to "the end" (0x7FFFFFFF) from a later start must not wrap round.
  const int64_t end = std::min<int64_t>(std::max<int64_t>(start + length, INT32_MIN), INT32_MAX);
  SetSelection(int32_t(start), int32_t(end));
}

string EditControlGTK::GetSelText(uint32_t encoding) {
  std::string utf8;
  if (mTextBuffer) {
    GtkTextIter s, e;
    gtk_text_buffer_get_selection_bounds(mTextBuffer, &s, &e);
    gchar* text = gtk_text_buffer_get_text(mTextBuffer, &s, &e, FALSE);
    utf8 = text;
    g_free(text);
  } else {
    gint s, e;
    if (gtk_editable_get_selection_bounds(GTK_EDITABLE(GetWidget()), &s, &e)) {
      gchar* text = gtk_editable_get_chars(GTK_EDITABLE(GetWidget()), s, e);
      utf8 = text;
      g_free(text);
    }
  }
  return FromUTF8(utf8, encoding);
}

void EditControlGTK::SetSelText(const string& text) {
  mStylesDirty = true;
  ProgrammaticChange change(this);
  Clear();
  std::string utf8 = ToolkitText(text);
  if (mTextBuffer) {
    gtk_text_buffer_insert_at_cursor(mTextBuffer, utf8.data(), int(utf8.size()));
    ScrollToCaretSoon();
    return;
  }
  GtkEditable* editable = GTK_EDITABLE(GetWidget());
  gint position = gtk_editable_get_position(editable);
  gtk_editable_insert_text(editable, utf8.data(), int(utf8.size()), &position);
  gtk_editable_set_position(editable, position);
}

// GTK scrolls to what it was last asked, once it has laid the text out, and
// every ask makes a mark of the view's own and drops the one before: asked
// after each of a thousand pieces appended, that is a thousand marks for one
// scroll. The program's insertions ask once, at the start of the loop's next
// turn (before its events, the layout and the drawing), from the caret then.
// Until the ask the caret moves only with the text it follows, as the view's
// own mark would, unless the program places it or asks for another scroll:
// those ask first, so that the view still ends where the last ask says.
void EditControlGTK::ScrollToCaretSoon() {
  if (mCaretScrollSource) return;
  mCaretScrollSource = g_idle_add_full(G_PRIORITY_HIGH, OnCaretScroll, this, nullptr);
}

gboolean EditControlGTK::OnCaretScroll(gpointer data) {
  EditControlGTK* pane = static_cast<EditControlGTK*>(data);
  pane->mCaretScrollSource = 0;
  // A closing pane's window may be gone with its view.
  if (!pane->IsClosing()) pane->ScrollToInsertion();
  return FALSE;
}

void EditControlGTK::FlushCaretScroll() {
  if (mCaretScrollSource) ScrollToInsertion();
}

void EditControlGTK::ScrollToInsertion() {
  if (mCaretScrollSource) {
    g_source_remove(mCaretScrollSource);
    mCaretScrollSource = 0;
  }
  if (!mTextView) return;
  GtkTextIter s, e;
  // Without a selection the start is the caret, whose own mark serves.
  if (!gtk_text_buffer_get_selection_bounds(mTextBuffer, &s, &e)) {
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(mTextView), gtk_text_buffer_get_insert(mTextBuffer));
    return;
  }
  ScrollIterIntoView(GTK_TEXT_VIEW(mTextView), mTextBuffer, &s);
}

int32_t EditControlGTK::GetScrollPosition() {
  if (!mTextView) return 0;
  GtkTextView* view = GTK_TEXT_VIEW(mTextView);
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(view, &visible);
  GtkTextIter at;
  if (!mWraps) {
    gtk_text_view_get_line_at_y(view, &at, visible.y, nullptr);
    return gtk_text_iter_get_line(&at);
  }
  gtk_text_view_get_iter_at_location(view, &at, 0, visible.y);
  int height = LineHeightAt(view, &at, 581);
  // After the report there is no height to divide by.
  return height > 0 ? visible.y / height : 0;
}

void EditControlGTK::SetScrollPosition(int32_t line) {
  if (!mTextView) return;
  FlushCaretScroll();
  GtkTextView* view = GTK_TEXT_VIEW(mTextView);
  GtkTextIter at;
  if (!mWraps) {
    gtk_text_buffer_get_iter_at_line(mTextBuffer, &at, line);
  } else {
    GtkTextIter first;
    gtk_text_buffer_get_start_iter(mTextBuffer, &first);
    GdkRectangle location;
    gtk_text_view_get_iter_location(view, &first, &location);
    gtk_text_view_get_iter_at_location(view, &at, 0, line * location.height);
  }
  ScrollIterIntoView(view, mTextBuffer, &at);
}

int32_t EditControlGTK::GetScrollPositionX() {
  if (!mTextView) return 0;
  GtkAdjustment* a = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(GetWidget()));
  return int32_t(gtk_adjustment_get_value(a));
}

void EditControlGTK::SetScrollPositionX(int32_t pixels) {
  if (!mTextView) return;
  FlushCaretScroll();
  gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(GetWidget())), pixels);
}

int32_t EditControlGTK::LineNumAtCharPos(int32_t position) {
  if (!mTextView) return 0;
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_offset(mTextBuffer, &at, position);
  if (!mWraps) return gtk_text_iter_get_line(&at);
  if (!mTextView->window) gtk_widget_realize(mTextView);
  GdkRectangle location;
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(mTextView), &at, &location);
  int height = LineHeightAt(GTK_TEXT_VIEW(mTextView), &at, 1234);
  return height > 0 ? location.y / height : 0;
}

int32_t EditControlGTK::CharPosAtLineNum(int32_t line) {
  if (!mTextView) return 1;
  GtkTextIter at;
  if (!mWraps) {
    if (line + 1 > gtk_text_buffer_get_line_count(mTextBuffer)) return gtk_text_buffer_get_char_count(mTextBuffer) + 1;
    gtk_text_buffer_get_iter_at_line(mTextBuffer, &at, line);
    return gtk_text_iter_get_offset(&at) + 1;
  }
  GtkTextIter first;
  gtk_text_buffer_get_start_iter(mTextBuffer, &first);
  GdkRectangle location;
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(mTextView), &first, &location);
  gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(mTextView), &at, 0, line * location.height);
  return gtk_text_iter_get_offset(&at) + 1;
}

int32_t EditControlGTK::CharPosAtXY(int32_t x, int32_t y) {
  if (!mTextView) return 1;
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(mTextView), &visible);
  GtkTextIter at;
  gtk_text_view_get_iter_at_location(GTK_TEXT_VIEW(mTextView), &at, x + visible.x, y + visible.y);
  return gtk_text_iter_get_offset(&at);
}

int32_t EditControlGTK::InsertionPosAtXY(int32_t x, int32_t y) { return CharPosAtXY(x, y); }

bool EditControlGTK::IsScrolledToEnd() {
  if (!mTextView) return false;
  GdkRectangle visible, location;
  gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(mTextView), &visible);
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(mTextBuffer, &end);
  gtk_text_view_get_iter_location(GTK_TEXT_VIEW(mTextView), &end, &location);
  return visible.y + visible.height >= location.y + location.height;
}
