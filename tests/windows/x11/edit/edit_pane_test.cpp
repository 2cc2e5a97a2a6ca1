// The GTK edit pane driven by the program in a real X server, with a
// recording delegate: the four kinds, text in characters and encodings, the
// program's changes kept from the delegate and the change stamp, positions
// and scrolling (after appended text too), the GTK 2.4 fallbacks, styles as
// text tags, the style record string, runs through a StyledText whose store
// is the pane, files, and drawing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "files/posix/FolderItemImpUnix.h"
#include "graphics/UIFont.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "support/RaiseCapture.h"
#include "windows/GtkLookup.h"
#include "windows/x11/edit/edit_recording.h"
#include "windows/x11/pane_fixture.h"

namespace edit_pane_test {

using edit_recording::PaneKind;
using edit_recording::PaneStyle;
using edit_recording::RecordingDelegate;
using edit_recording::Text;
using edit_recording::Utf8;
using panes::Pump;

class EditPane : public ::testing::Test {
 protected:
  // GoogleTest runs this once per suite, so it runs again for each fixture derived from this one.
  // The run and range objects used below are instances of the classes it registers.
  static void SetUpTestSuite() { InitIntrinsicClasses(); }
  void SetUp() override {
    // A failed ASSERT leaves SetUp with mWindow still null. GoogleTest then skips the test body
    // but still calls TearDown, hence the null check there.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new panes::TestWindow(400, 300);
  }
  void TearDown() override {
    if (mWindow) mWindow->Dispose();
    Pump();
  }
  // Takes left, top, right, bottom in that order, while VQ::Point is filled with the vertical
  // coordinate first. The defaults give a pane 200 pixels wide and 100 high. The vertical and
  // horizontal flags ask for scroll bars.
  EditControlGTK* NewPane(bool multiline, bool styled, int left = 10, int top = 10, int right = 210, int bottom = 110,
                          bool vertical = false, bool horizontal = false, bool border = true, int16_t size = 12) {
    return new EditControlGTK(&mDelegate, mWindow, 0, VQ::Point{top, left}, VQ::Point{bottom, right}, border,
                              PaneStyle(size), multiline, styled, vertical, horizontal);
  }
  EditControlGTK* NewStyled() { return NewPane(true, true); }
  // For the tests that depend on layout or on pixels. The others leave the window unshown, since
  // text, selection and tags live in the widget and its buffer without it.
  void Show() {
    mWindow->ShowAndWait();
    Pump();
  }

  RecordingDelegate mDelegate;
  panes::TestWindow* mWindow = nullptr;
};

// The sample text is six UTF-8 bytes but three characters, so a length or selection counted in
// bytes shows up at once. In MacRoman the last two characters are one byte each, 8E and DB.
TEST_F(EditPane, FourKindsCountCharactersAndConvertEncodings) {
  const PaneKind kinds[] = {{"single-line", false, false}, {"multi-line", true, false},
                            {"single-line styled", false, true}, {"multi-line styled", true, true}};
  for (const PaneKind& k : kinds) {
    SCOPED_TRACE(k.name);
    EditControlGTK* pane = NewPane(k.multiline, k.styled);
    // A single-line pane's outer widget is the GtkEntry itself. A multi-line one is wrapped in a
    // scrolled window, so its text view has to be fetched with TextView() instead of GetWidget().
    EXPECT_EQ(GTK_IS_ENTRY(pane->GetWidget()), !k.multiline);
    EXPECT_EQ(GTK_IS_SCROLLED_WINDOW(pane->GetWidget()), k.multiline);
    EXPECT_EQ(pane->IsMultiline(), k.multiline);
    EXPECT_EQ(pane->IsStyled(), k.multiline && k.styled);
    pane->SetText(Text("a\xC3\xA9\xE2\x82\xAC"));  // a, e acute, euro sign
    EXPECT_EQ(pane->TextLength(), 3);
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(Utf8(pane->GetText(kEncodingMacRoman)), "a\x8E\xDB");
    // The second argument is an end position and not a length: 1 to 3 selects characters 1 and 2.
    pane->SetSelection(1, 3);
    EXPECT_EQ(Utf8(pane->GetSelText(kEncodingMacRoman)), "\x8E\xDB");
    // A styled single-line pane answers as a plain one.
    pane->SetSelBold(true);
    // On the three kinds that are not styled the SetSelBold above is dropped without an error, so
    // this reads false although the selection is not empty.
    EXPECT_EQ(pane->GetSelBold(), k.multiline && k.styled);
    EXPECT_EQ(Utf8(pane->GetSelTextFont()), "System");
    EXPECT_EQ(pane->GetSelTextSize(), 12);
    pane->Close();
  }
}

// The program's changes reach no delegate, the user's do; both move the
// change stamp that the paragraph table is keyed to.
TEST_F(EditPane, OnlyTheUsersChangesReachTheDelegateButEveryChangeMovesTheStamp) {
  for (bool multiline : {false, true}) {
    SCOPED_TRACE(multiline ? "multi-line" : "single-line");
    // The log still holds the TextChanged of the previous round's pane, which would fail the empty
    // check below.
    mDelegate.log.clear();
    EditControlGTK* pane = NewPane(multiline, multiline);
    uint32_t stamp = pane->TextStamp();
    pane->SetText(Text("hello"));
    pane->SetSelection(5, 5);
    pane->SetSelText(Text(" world"));
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "hello world");
    EXPECT_TRUE(mDelegate.log.empty());
    // Compared for inequality alone: how far the stamp moves per change is not something a caller
    // may count on.
    EXPECT_NE(pane->TextStamp(), stamp);
    stamp = pane->TextStamp();
    // A change made in the widget itself, as typing makes it.
    if (multiline) gtk_text_buffer_insert_at_cursor(pane->TextBuffer(), "!", 1);
    else gtk_entry_set_text(GTK_ENTRY(pane->GetWidget()), "typed");
    EXPECT_FALSE(mDelegate.log.empty());
    // Looks at the last entry only, so the check does not depend on how many entries one change in
    // the widget causes.
    EXPECT_EQ(mDelegate.log.back(), "TextChanged");
    EXPECT_NE(pane->TextStamp(), stamp);
    pane->Close();
  }
}

// Covers three layouts: an entry, a narrow multi-line pane that wraps, and a multi-line pane with
// both scroll bars that does not wrap. Selection positions count from 0, line numbers count from
// 0, and CharPosAtLineNum answers a position that counts from 1.
TEST_F(EditPane, SelectionAndPositions) {
  EditControlGTK* single = NewPane(false, false, 10, 10, 210, 35);
  EditControlGTK* wrapped = NewPane(true, false, 10, 50, 110, 250);
  EditControlGTK* lines = NewPane(true, false, 220, 50, 390, 250, true, true);
  Show();
  single->SetText(Text("0123456789"));
  single->SetSelStart(6);
  EXPECT_EQ(single->GetSelStart(), 6);
  EXPECT_EQ(single->GetSelEnd(), 6) << "the caret, as in a multi-line pane";
  EXPECT_EQ(single->GetSelLength(), 0);
  // The ends may come in either order: 4 and 2 read back as start 2, length 2.
  single->SetSelection(4, 2);
  EXPECT_EQ(single->GetSelStart(), 2);
  EXPECT_EQ(single->GetSelLength(), 2);
  single->SetSelection(5, 5);
  single->SetSelText(Text("ab"));
  // Two characters inserted at 5 put the caret at 5 + 2 = 7, with nothing selected.
  EXPECT_EQ(single->GetSelStart(), 7) << "the caret right after the inserted text";
  EXPECT_EQ(single->CharPosAtLineNum(0), 1);
  EXPECT_EQ(single->LineNumAtCharPos(5), 0);

  lines->SetText(Text("first\nsecond\nthird"));
  lines->SetSelection(4, 2);
  EXPECT_EQ(lines->GetSelStart(), 2);
  EXPECT_EQ(lines->GetSelEnd(), 4);
  GtkTextIter caret;
  // A GtkTextBuffer has two marks, the insert mark (the caret) and the selection bound.
  // GetSelStart and GetSelEnd answer in sorted order, so only the mark itself shows which end the
  // caret is at.
  gtk_text_buffer_get_iter_at_mark(lines->TextBuffer(), &caret, gtk_text_buffer_get_insert(lines->TextBuffer()));
  EXPECT_EQ(gtk_text_iter_get_offset(&caret), 4) << "the caret stays at the first position given";
  EXPECT_EQ(Utf8(lines->GetSelText(kEncodingUTF8)), "rs");
  // Placing the caret where one end of a selection already is still ends the selection.
  struct CaretCase {
    int32_t from, to, caret;
  };
  // After SetSelection(2, 5) the caret is at 2, so the first case puts it where it already is and
  // must still collapse the selection. The second does the same from a reversed selection, the
  // third goes to the end without the caret, and the last starts with nothing selected.
  for (const CaretCase& c : {CaretCase{2, 5, 2}, CaretCase{5, 2, 5}, CaretCase{2, 5, 5}, CaretCase{3, 3, 3}}) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " then " + std::to_string(c.caret));
    lines->SetSelection(c.from, c.to);
    lines->SetSelStart(c.caret);
    EXPECT_EQ(lines->GetSelStart(), c.caret);
    EXPECT_EQ(lines->GetSelLength(), 0);
  }
  // Appending piece after piece at the end, the caret each time placed where it already is.
  for (const char* piece : {"\nfourth", "!", "\n"}) {
    // If an insert left a stale selection behind, the next SetSelText would replace text instead
    // of appending. The three pieces take the text from 18 to 27 characters.
    lines->SetSelStart(lines->TextLength());
    lines->SetSelText(Text(piece));
  }
  EXPECT_EQ(Utf8(lines->GetText(kEncodingUTF8)), "first\nsecond\nthird\nfourth!\n");
  EXPECT_EQ(lines->GetSelStart(), lines->TextLength());
  lines->SetText(Text("first\nsecond\nthird"));
  struct Case {
    int32_t line, position;
  };
  // The lines start at offsets 0, 6 and 13, answered as 1, 7 and 14. A line past the last one,
  // whether 3 or 7, gives the text's 18 characters plus one, 19.
  for (const Case& c : {Case{0, 1}, Case{1, 7}, Case{2, 14}, Case{3, 19}, Case{7, 19}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lines->CharPosAtLineNum(c.line), c.position);
  }
  EXPECT_EQ(lines->LineNumAtCharPos(8), 1);
  EXPECT_FALSE(lines->Wraps());

  // One paragraph that wraps over several lines of the narrow pane.
  ASSERT_TRUE(wrapped->Wraps());
  // The text has 62 characters and no line end, so a line number above 0 can come from wrapping
  // alone. Position 60 falls inside the last word, "twelve".
  wrapped->SetText(Text("one two three four five six seven eight nine ten eleven twelve"));
  // GtkTextView lays out its lines from idle handlers, so the visual lines can be counted once the
  // loop has turned.
  Pump();
  const int32_t last = wrapped->LineNumAtCharPos(60);
  EXPECT_GT(last, 1) << "visual lines are counted when the view wraps";
  EXPECT_EQ(wrapped->LineNumAtCharPos(0), 0);
  EXPECT_EQ(wrapped->CharPosAtLineNum(0), 1);
  EXPECT_GT(wrapped->CharPosAtLineNum(last), 1);
}

// Scrolls down to a line below the view, then to a line already in view, then up to a line above
// it. Each request should move the view as little as is needed, which puts the target at the
// bottom, nowhere, and at the top.
TEST_F(EditPane, ScrollPositionBringsALineJustIntoView) {
  EditControlGTK* pane = NewPane(true, false, 10, 10, 200, 90, true, true);
  Show();
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  pane->SetText(Text(text));
  Pump();
  GtkTextView* view = GTK_TEXT_VIEW(pane->TextView());
  // A text view measures its lines and carries out scrolls in idle handlers spread over several
  // turns. Twenty pumps with 2 ms between them give it about 40 ms to finish, where one pump could
  // stop halfway.
  auto settle = [] {
    for (int i = 0; i < 20; ++i) Pump(), g_usleep(2000);
  };
  EXPECT_EQ(pane->GetScrollPosition(), 0);
  pane->SetScrollPosition(30);
  settle();
  GdkRectangle visible;
  gtk_text_view_get_visible_rect(view, &visible);
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_line(pane->TextBuffer(), &at, 30);
  int y = 0, height = 0;
  // The line's range and the visible rectangle are both in buffer coordinates, so they can be
  // compared without converting.
  gtk_text_view_get_line_yrange(view, &at, &y, &height);
  EXPECT_LE(y + height, visible.y + visible.height) << "line 30 is visible";
  EXPECT_GT(y + height, visible.y + visible.height - height) << "at the bottom edge, not the top";
  const int32_t first = pane->GetScrollPosition();
  EXPECT_GT(first, 20);
  EXPECT_LT(first, 30);
  pane->SetScrollPosition(first + 1);  // already visible: nothing moves
  settle();
  EXPECT_EQ(pane->GetScrollPosition(), first);
  pane->SetScrollPosition(5);
  settle();
  EXPECT_EQ(pane->GetScrollPosition(), 5) << "a line above comes to the top";
  EXPECT_FALSE(pane->IsScrolledToEnd());
}

// The program appends piece after piece; the view scrolls to the caret once
// the loop turns, unless the program moved the caret or asked for another
// scroll before that: the view then ends where it was last asked to go.
TEST_F(EditPane, AppendedTextEndsScrolledToTheCaret) {
  struct Case {
    const char* name;
    // Names what the program does after the last append and before the loop turns again, while the
    // scroll to the caret is still pending.
    int then;  // 0 nothing, 1 the caret to the start, 2 a scroll to line 3, 3 the pane closed
    bool atEnd;
  };
  const Case cases[] = {{"appended", 0, true},
                        {"then the caret to the start", 1, true},
                        {"then a scroll to a line in view", 2, false},
                        {"then closed", 3, false}};
  auto settle = [] {
    for (int i = 0; i < 20; ++i) Pump(), g_usleep(2000);
  };
  std::string start;
  for (int i = 0; i < 40; ++i) start += "line " + std::to_string(i) + "\n";
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditControlGTK* pane = NewPane(true, false, 10, 10, 200, 90, true, true);
    pane->SetText(Text(start));
    settle();
    // Confirms that the starting text itself caused no scroll, so a later change of position comes
    // from the appended lines.
    ASSERT_EQ(pane->GetScrollPosition(), 0);
    // There is no settle between the appends, so 40 scroll requests pile up and have to end in one
    // correct position.
    for (int i = 40; i < 80; ++i) {
      pane->SetSelStart(pane->TextLength());
      pane->SetSelText(Text("line " + std::to_string(i) + "\n"));
    }
    const int32_t end = pane->TextLength();
    // Moving the caret does not redirect the pending scroll: this case expects the caret at 0 and
    // the view at the end all the same.
    if (c.then == 1) pane->SetSelStart(0);
    if (c.then == 2) pane->SetScrollPosition(3);
    if (c.then == 3) {
      // This pane is already closed, so the continue also skips the checks and the Close at the
      // bottom of the loop.
      pane->Close();
      settle();  // the scroll asked for must not reach the closed pane
      continue;
    }
    settle();
    EXPECT_EQ(pane->IsScrolledToEnd(), c.atEnd);
    EXPECT_EQ(pane->GetSelStart(), c.then == 1 ? 0 : end);
    // The text now has 80 lines and the pane shows a handful, so with the last one in view the top
    // line must lie beyond 60.
    if (c.atEnd) EXPECT_GT(pane->GetScrollPosition(), 60);
    else EXPECT_EQ(pane->GetScrollPosition(), 0) << "line 3 was in view: nothing moves";
    pane->Close();
  }
}

// Answers true for a function that the GTK lookup should treat as absent. Both names arrived in
// GTK 2.4, as did GTK_WRAP_WORD_CHAR, which is an enum value and cannot itself be looked up by
// name.
bool HideNewerFunctions(const char* name) {
  return strcmp(name, "gtk_combo_box_new") == 0 || strcmp(name, "gtk_entry_set_alignment") == 0;
}

TEST_F(EditPane, OlderGtkFallsBackToWordWrapAndLeftAlignedEntries) {
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "without the newer functions" : "with them");
    // Set before the panes are made, since the wrap mode is checked without being set by the test.
    // The checks up to the restoring call are EXPECTs, which do not return, so a failure cannot
    // leave the filter in place for later tests.
    GtkFunctionFilter previous = SetGtkFunctionFilter(older ? HideNewerFunctions : nullptr);
    EditControlGTK* text = NewPane(true, false);
    EditControlGTK* entry = NewPane(false, false, 10, 150, 200, 175);
    entry->SetAlignment(3);
    text->SetAlignment(2);
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(text->TextView())), older ? GTK_WRAP_WORD : GTK_WRAP_WORD_CHAR);
    EXPECT_EQ(gtk_text_view_get_justification(GTK_TEXT_VIEW(text->TextView())), GTK_JUSTIFY_CENTER);
    // GTK expresses an entry's alignment as a fraction: 0 is left, 0.5 centre and 1 right. Without
    // the function a request for 3 (right) or 2 (centre) leaves the entry at 0.
    EXPECT_FLOAT_EQ(gtk_entry_get_alignment(GTK_ENTRY(entry->GetWidget())), older ? 0.0f : 1.0f);
    // An entry has one alignment for its whole text, so setting it for the selection changes the
    // same value.
    entry->SetSelAlignment(2);
    EXPECT_FLOAT_EQ(gtk_entry_get_alignment(GTK_ENTRY(entry->GetWidget())), older ? 0.0f : 0.5f);
    SetGtkFunctionFilter(previous);
    text->Close();
    entry->Close();
  }
}

TEST_F(EditPane, AlignmentStoresEveryKindButOnlyMarksRunsStaleOnAChange) {
  EditControlGTK* pane = NewStyled();
  pane->SetText(Text("x"));
  // Counting the runs brings the run table up to date and clears the dirty flag. Without this call
  // the flag left by SetText would hide what SetAlignment does.
  pane->GetRunCount();
  pane->SetAlignment(0);
  EXPECT_FALSE(pane->StylesDirty()) << "the current value changes nothing";
  // A value outside the known kinds is kept and read back as given, but the view shows it as left
  // aligned.
  pane->SetAlignment(5);
  EXPECT_EQ(pane->Alignment(), 5);
  EXPECT_EQ(gtk_text_view_get_justification(GTK_TEXT_VIEW(pane->TextView())), GTK_JUSTIFY_LEFT);
  EXPECT_TRUE(pane->StylesDirty());
}

// Answers null when the pane has not made a tag of that name. Callers use this to learn which tags
// a style call created.
GtkTextTag* Tag(EditControlGTK* pane, const char* name) {
  return gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(pane->TextBuffer()), name);
}

TEST_F(EditPane, StylesAreNamedTextTags) {
  EditControlGTK* pane = NewStyled();
  pane->SetText(Text("abcdef"));
  // Style calls take a start and a length, while SetSelection takes two positions.
  pane->SetStyleSize(0, 2, 12);
  // Size 12 is held under a tag named for 10, and Pango measures in 1024ths of a point: 10 * 1024
  // = 10240. It must still read back as 12, so reading has to undo the conversion made on writing.
  GtkTextTag* size = Tag(pane, "fontSize10");
  ASSERT_NE(size, nullptr);
  gint pango = 0;
  g_object_get(size, "size", &pango, nullptr);
  EXPECT_EQ(pango, 10240);
  pane->SetSelection(0, 2);
  EXPECT_EQ(pane->GetSelTextSize(), 12);

  RGBColor red{0xFF00, 0, 0};
  pane->SetSelection(2, 4);
  pane->SetSelTextColor(red);
  // The tag name holds the three 16-bit channels as four hex digits each: FF00, 0000, 0000.
  EXPECT_NE(Tag(pane, "foregroundColorFF0000000000"), nullptr);
  // The packed colour has 8 bits per channel and is scaled, not cut to its high byte: 0xFF00 * 255
  // / 65535 is just over 254, so red is 254 and not 255. GetSelTextColor below gives the 16-bit
  // channels back unchanged.
  EXPECT_EQ(pane->GetStyleColor(2, 2, nullptr), 254u << 16);
  RGBColor back;
  pane->GetSelTextColor(&back);
  EXPECT_EQ(back, red);

  pane->SetStyleFont(4, 2, string("System"));
  // "System" is an alias. The tag carries the real family from gDefaultUIFontFamily, and reading
  // turns that family back into "System".
  std::string family = std::string("fontName") + gDefaultUIFontFamily.CString();
  EXPECT_NE(Tag(pane, family.c_str()), nullptr) << family;
  EXPECT_EQ(Utf8(pane->GetStyleFont(4, 2, nullptr)), "System");
  pane->SetStyleFont(5, 1, string("Courier"));
  EXPECT_EQ(Utf8(pane->GetStyleFont(5, 1, nullptr)), "Courier");
  EXPECT_NE(Tag(pane, "fontNameCourier"), nullptr);

  // Mixed ranges answer false, "", 0 and 0; an untagged character counts as
  // the pane's own font and size, so a tag of the same value is no mix.
  pane->SetStyleBold(0, 1, true);
  pane->SetStyleSize(3, 1, 20);
  struct Reading {
    int32_t start, length;
    bool bold;
    const char* font;
    int32_t size;
    uint32_t color;
  };
  // By now character 0 is bold and tagged 12, 1 is tagged 12, 2 is red, 3 is red and size 20, 4
  // has the System tag and 5 is Courier. In the last row, 1 to 3 mix sizes 12 and 20, and black
  // with red. A colour of 0 therefore means either black or mixed.
  const Reading readings[] = {
      {0, 1, true, "System", 12, 0},
      {0, 2, false, "System", 12, 0},          // half bold
      {1, 2, false, "System", 12, 0},          // tagged 12 and the pane's own 12
      {2, 2, false, "System", 0, 254u << 16},  // sizes 12 and 20
      {4, 2, false, "", 12, 0},                // the pane's font and Courier
      {1, 3, false, "System", 0, 0},           // black and red
  };
  for (const Reading& r : readings) {
    SCOPED_TRACE(std::to_string(r.start) + "+" + std::to_string(r.length));
    EXPECT_EQ(pane->GetStyleBold(r.start, r.length, nullptr), r.bold);
    EXPECT_EQ(Utf8(pane->GetStyleFont(r.start, r.length, nullptr)), r.font);
    EXPECT_EQ(pane->GetStyleSize(r.start, r.length, nullptr), r.size);
    EXPECT_EQ(pane->GetStyleColor(r.start, r.length, nullptr), r.color);
  }

  // The caret before a bold character reads it; an empty selection sets nothing.
  pane->SetSelStart(0);
  EXPECT_TRUE(pane->GetSelBold());
  pane->SetSelStart(3);
  // With nothing selected there is no range to tag, and character 3 stays as it was.
  pane->SetSelBold(true);
  EXPECT_FALSE(pane->GetStyleBold(3, 1, nullptr));
  pane->SetSelection(0, 6);
  pane->SetSelPlain();
  EXPECT_FALSE(pane->GetStyleBold(0, 1, nullptr));

  // A multi-line pane without styles takes none.
  EditControlGTK* plain = NewPane(true, false);
  plain->SetText(Text("abc"));
  plain->SetSelection(0, 3);
  plain->SetSelBold(true);
  plain->SetStyleSize(0, 3, 30);
  EXPECT_FALSE(plain->GetSelBold());
  EXPECT_EQ(plain->GetSelTextSize(), 12);
}

// Where the leftmost dark pixel of the text view's first line lies, as a
// share of the view's width.
double InkStart(EditControlGTK* pane) {
  GtkWidget* view = pane->TextView();
  GdkWindow* window = gtk_text_view_get_window(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_TEXT);
  gint w = 0, h = 0;
  gdk_drawable_get_size(window, &w, &h);
  // Copies what the X server has on screen, so the view must be shown and drawn first. At most the
  // top 20 rows are taken, to keep to the first line of text.
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, w, std::min(h, 20));
  if (!shot) return -1;
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  int left = -1;
  for (int x = 0; x < w && left < 0; ++x)
    for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
      // Rows are stepped by the stride and not by width times channels, because a pixbuf may pad
      // its rows.
      const guchar* p = pixels + y * stride + x * channels;
      // Dark means that the three channels average below 0x60, that is, sum to less than 288. This
      // counts most of an antialiased glyph and leaves out its palest edge.
      if (p[0] + p[1] + p[2] < 3 * 0x60) {
        left = x;
        break;
      }
    }
  g_object_unref(shot);
  return left < 0 ? -1 : double(left) / w;
}

TEST_F(EditPane, ParagraphAlignmentSetTwiceReadsAndShowsTheLast) {
  EditControlGTK* pane = NewPane(true, true, 10, 10, 390, 80);
  Show();
  pane->SetText(Text("MM"));
  // The arguments are start, length and alignment, where 1 is left, 2 centre and 3 right.
  pane->SetParagraphAlignment(0, 2, 2);
  auto settle = [] {
    for (int i = 0; i < 20; ++i) Pump(), g_usleep(3000);
  };
  settle();
  EXPECT_EQ(pane->GetParagraphAlignment(0, 2), 2);
  double centred = InkStart(pane);
  // The ink starts left of the middle by half the text's width. If "MM" took 24 pixels of a
  // 380-pixel view it would start at 178, a share of 0.47.
  EXPECT_GT(centred, 0.35);
  EXPECT_LT(centred, 0.55);
  // Where two tags set the same property, GTK follows the one with the higher priority, by default
  // the one added to the table later. An alignment tag left on the range could so override the new
  // one, which is why the stored value and the pixels are both checked.
  pane->SetParagraphAlignment(0, 2, 3);
  settle();
  EXPECT_EQ(pane->GetParagraphAlignment(0, 2), 3);
  EXPECT_GT(InkStart(pane), 0.8) << "the later alignment shows, not the tag made later";
  pane->SetSelection(0, 2);
  EXPECT_EQ(pane->GetSelAlignment(), 3);
  pane->SetSelAlignment(1);
  EXPECT_EQ(pane->GetParagraphAlignment(0, 2), 1);
}

TEST_F(EditPane, StyleRecordStringIsTheStoredFormat) {
  EditControlGTK* pane = NewStyled();
  pane->SetText(Text("ab"));
  pane->SetStyleBold(0, 1, true);
  // One record per character: a flag byte, here 01 for bold, then the size, 0C for 12. The length
  // is passed because the string contains a zero byte, at which a plain literal would end.
  EXPECT_EQ(Utf8(pane->GetTextStyleData()), std::string("\x01\x0c\x00\x0c", 4));
  // New text starts without the old styles: the bold set on character 0 does not appear in the
  // next record string.
  pane->SetText(Text("abc"));
  pane->SetStyleFont(1, 2, string("Courier"));
  // Flag 08 announces a font: a length byte, 07, and the name come before the size. The third
  // character is Courier too, but its record has no name, so a font holds until another one is
  // given. The bytes add up to 2 + 10 + 2 = 14.
  EXPECT_EQ(Utf8(pane->GetTextStyleData()), std::string("\x00\x0c\x08\x07" "Courier\x0c\x00\x0c", 14));

  // Data shorter than the text styles only what it describes; longer data stops at the text's end.
  EditControlGTK* other = NewStyled();
  // One record for three characters: x becomes bold at 14, while y and z keep the pane's size of
  // 12.
  other->SetTextAndStyle(Text("xyz"), Text(std::string("\x01\x0e", 2)));
  EXPECT_TRUE(other->GetStyleBold(0, 1, nullptr));
  EXPECT_EQ(other->GetStyleSize(0, 1, nullptr), 14);
  EXPECT_FALSE(other->GetStyleBold(1, 1, nullptr));
  EXPECT_EQ(other->GetStyleSize(1, 2, nullptr), 12);
  // Three records for one character: the first is applied and the other two are dropped, so the
  // string read back is 2 bytes long.
  other->SetTextAndStyle(Text("x"), Text(std::string("\x02\x0e\x01\x0e\x01\x0e", 6)));
  EXPECT_EQ(Utf8(other->GetTextStyleData()), std::string("\x02\x0e", 2));
}

TEST_F(EditPane, StyleRecordStringRoundTripsEveryCharacter) {
  EditControlGTK* source = NewStyled();
  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(46);
  std::string text;
  for (int i = 0; i < 200; ++i) text += char('a' + random() % 26);
  source->SetText(Text(text));
  const char* fonts[] = {"System", "Courier", "Serif"};
  for (int i = 0; i < 60; ++i) {
    // A length may be 0, and a range may run past the end, as 199 + 11 does in a text of 200. The
    // style setters have to accept both.
    int32_t start = int32_t(random() % 200), length = int32_t(random() % 12);
    switch (random() % 6) {
      case 0: source->SetStyleBold(start, length, random() % 2); break;
      case 1: source->SetStyleItalic(start, length, random() % 2); break;
      case 2: source->SetStyleUnderline(start, length, random() % 2); break;
      case 3: source->SetStyleFont(start, length, string(fonts[random() % 3])); break;
      // Sizes run from 8 to 37, which fits the single size byte of a record.
      case 4: source->SetStyleSize(start, length, int32_t(8 + random() % 30)); break;
      case 5: source->SetStyleColor(start, length, uint32_t(random() & 0xFFFFFF)); break;
    }
  }
  string data = source->GetTextStyleData();
  EditControlGTK* copy = NewStyled();
  copy->SetTextAndStyle(Text(text), data);
  for (int32_t i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(copy->GetStyleBold(i, 1, nullptr), source->GetStyleBold(i, 1, nullptr));
    EXPECT_EQ(copy->GetStyleItalic(i, 1, nullptr), source->GetStyleItalic(i, 1, nullptr));
    EXPECT_EQ(copy->GetStyleUnderline(i, 1, nullptr), source->GetStyleUnderline(i, 1, nullptr));
    EXPECT_EQ(Utf8(copy->GetStyleFont(i, 1, nullptr)), Utf8(source->GetStyleFont(i, 1, nullptr)));
    EXPECT_EQ(copy->GetStyleSize(i, 1, nullptr), source->GetStyleSize(i, 1, nullptr));
    EXPECT_EQ(copy->GetStyleColor(i, 1, nullptr), source->GetStyleColor(i, 1, nullptr));
  }
  // Encoding the copy again must give the same data as the source, beyond the
  // character-by-character readings above.
  EXPECT_EQ(Utf8(copy->GetTextStyleData()), Utf8(data));
}

// Each case gives the expected bold and size of the first character. The text must arrive whole
// whatever its style data holds.
TEST_F(EditPane, MalformedStyleDataNeverReadsPastItsEnd) {
  struct Case {
    const char* what;
    std::string data;
    bool firstBold;
    int32_t firstSize;
  };
  const std::string longName = std::string("\x08\xff", 2) + std::string(255, 'F') + "\x0c";
  // In the first two cases the bold bit is set but the record is cut short, so none of it applies.
  // C8 is 200 as an unsigned byte and would be -56 as a signed one. "\x20" and "Cou" are separate
  // literals because C is a hex digit and would be taken into the escape.
  const Case cases[] = {
      {"font length past the end", std::string("\x09\x20" "Cou", 5), false, 12},
      {"truncated record", std::string("\x11\x01", 2), false, 12},
      {"size 200 is read unsigned", std::string("\x01\xc8", 2), true, 200},
      {"a 255-byte font name", longName, false, 12},
      {"more records than characters", std::string("\x01\x0e\x01\x0e\x01\x0e\x01\x0e", 8), true, 14},
      {"a font name that is not UTF-8", std::string("\x08\x02\xff\xfe\x0c", 5), false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditControlGTK* pane = NewStyled();
    std::vector<char> exact(c.data.begin(), c.data.end());
    // Style data is bytes and not text, and one case is not even valid UTF-8, so it goes in with
    // an explicit length and no known encoding.
    pane->SetTextAndStyle(Text("ab"), string(exact.data(), uint32_t(exact.size()), kEncodingUnknown));
    EXPECT_EQ(pane->TextLength(), 2);
    EXPECT_EQ(pane->GetStyleBold(0, 1, nullptr), c.firstBold);
    EXPECT_EQ(pane->GetStyleSize(0, 1, nullptr), c.firstSize);
    pane->Close();
  }
}

// Sets a StyledText object to work directly on a pane: the StyledText functions go through its
// store pointer, so changes made on either side are seen by the other.
class StyledTextOnPane : public EditPane {
 protected:
  void SetUp() override {
    EditPane::SetUp();
    mPane = NewStyled();
    mStyled = ObjectDefinition::NewInstance(GetStyledTextDefinition());
    // In place of the run store it made for itself, as a styled field's StyledText has.
    if (AsStyledText(mStyled)->ownsStore) delete AsStyledText(mStyled)->store;
    AsStyledText(mStyled)->store = mPane;
    // Marks the store as borrowed. The pane belongs to the window and must not be deleted along
    // with the styled text.
    AsStyledText(mStyled)->ownsStore = 0;
  }
  void TearDown() override {
    // Detached before the styled text is released, and before the base TearDown disposes of the
    // window that holds the pane.
    AsStyledText(mStyled)->store = nullptr;
    RuntimeUnlockObject(mStyled);
    EditPane::TearDown();
  }
  // The getter hands out a reference that the caller has to release, so the text is copied into a
  // std::string before the unlock. An index without a run gives "<nil>".
  std::string RunText(int32_t index) {
    RuntimeObject* run = StyledTextRunGetter(mStyled, index);
    std::string text = run ? std::string(stringStorage::CString(AsStyleRun(run)->text)) : "<nil>";
    RuntimeUnlockObject(run);
    return text;
  }
  EditControlGTK* mPane = nullptr;
  RuntimeObject* mStyled = nullptr;
};

TEST_F(StyledTextOnPane, RunsFollowTheTagsAndIndexesPastThemRaise) {
  EXPECT_EQ(StyledTextRunCountGetter(mStyled), 1) << "an empty text is one run";
  mPane->SetText(Text("aabb"));
  mPane->SetStyleBold(0, 2, true);
  ASSERT_EQ(StyledTextRunCountGetter(mStyled), 2);
  EXPECT_EQ(RunText(0), "aa");
  EXPECT_TRUE(AsStyleRun(StyledTextRunGetter(mStyled, 0))->bold);
  RuntimeUnlockObject(StyledTextRunGetter(mStyled, 0));
  {
    // Collects the exceptions raised while it is in scope. Index 2 equals the run count and is the
    // first one out of range. The getters answer null, the removal does nothing, and each of the
    // three calls raises once.
    RaiseCapture raised;
    EXPECT_EQ(StyledTextRunGetter(mStyled, 2), nullptr);
    EXPECT_EQ(TextRangeGetter(mStyled, 2), nullptr);
    RemoveStyledTextRun(mStyled, 2);
    EXPECT_EQ(raised.classNames(), std::vector<std::string>(3, "OutOfBoundsException"));
  }
  RuntimeObject* range = TextRangeGetter(mStyled, 1);
  ASSERT_NE(range, nullptr);
  // Range positions count characters from 0: the second run, "bb", starts at 2.
  EXPECT_EQ(reinterpret_cast<RangeObject*>(range)->startPos, 2);
  EXPECT_EQ(reinterpret_cast<RangeObject*>(range)->length, 2);
  RuntimeUnlockObject(range);

  // Removing a run takes its text out of the pane, not just its style.
  RemoveStyledTextRun(mStyled, 1);
  EXPECT_EQ(Utf8(mPane->GetText(kEncodingUTF8)), "aa");
  EXPECT_TRUE(mPane->GetStyleBold(0, 2, nullptr));

  RuntimeObject* run = NewStyleRun();
  AsStyleRun(run)->text = stringStorage::FromBytes("xyz", 3, kEncodingUTF8);
  AsStyleRun(run)->italic = 1;
  AsStyleRun(run)->size = 20;
  AppendStyledTextRun(mStyled, run);
  // The same run object is appended and then inserted in front, and is released before the checks.
  // The pane must hold the text and styles by itself.
  InsertStyledTextRun(mStyled, run, 0);
  RuntimeUnlockObject(run);
  EXPECT_EQ(Utf8(mPane->GetText(kEncodingUTF8)), "xyzaaxyz");
  // The text is now "xyz" at 0, "aa" at 3 and "xyz" at 5. The old characters keep their bold and
  // do not pick up the style of their new neighbours.
  EXPECT_TRUE(mPane->GetStyleItalic(5, 3, nullptr));
  EXPECT_EQ(mPane->GetStyleSize(0, 3, nullptr), 20);
  EXPECT_TRUE(mPane->GetStyleBold(3, 2, nullptr));
}

// Runs are counted in characters (two-, three- and four-byte ones here); a
// toggle that changes no character style (the centred paragraph) starts no
// run; a run handed out carries the text as it is now, the user's typing
// included; and a run inserted at the count lands at the end of the text.
TEST_F(StyledTextOnPane, RunsCountCharactersAndOnlyStyleChangesStartOne) {
  // a, e acute, two ideographs, a face, "b", "b", a line end, "cc".
  mPane->SetText(Text("a\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80" "bb\ncc"));
  mPane->SetStyleBold(1, 3, true);
  mPane->SetStyleColor(4, 2, 0xFF0000);
  // Characters 6 and 7 to 9 get the same size in two calls. Two adjoining tagged ranges with equal
  // values must count as one run.
  mPane->SetStyleSize(6, 1, 20);
  mPane->SetStyleSize(7, 3, 20);
  mPane->SetParagraphAlignment(8, 2, 2);
  struct Expected {
    const char* text;
    int32_t start, length;
    bool bold;
    uint32_t color;
    int32_t size;
  };
  // The text has 10 characters in 18 bytes. Bold covers 1 to 3, the colour 4 and 5, and size 20
  // covers 6 to 9, which gives four runs. A size of 0 here stands for the pane's own size.
  const Expected runs[] = {{"a", 0, 1, false, 0, 0},
                           {"\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC", 1, 3, true, 0, 0},
                           {"\xF0\x9F\x98\x80" "b", 4, 2, false, 0xFF0000, 0},
                           {"b\ncc", 6, 4, false, 0, 20}};
  ASSERT_EQ(StyledTextRunCountGetter(mStyled), 4);
  const std::string paneFont = Utf8(mPane->GetStyleFont(0, 1, nullptr));
  for (int32_t i = 0; i < 4; ++i) {
    const Expected& e = runs[i];
    SCOPED_TRACE(i);
    RuntimeObject* object = StyledTextRunGetter(mStyled, i);
    ASSERT_NE(object, nullptr);
    const StyleRunObject* run = AsStyleRun(object);
    EXPECT_EQ(stringStorage::CString(run->text), std::string(e.text));
    EXPECT_EQ(run->bold != 0, e.bold);
    EXPECT_EQ(run->textColor, e.color);
    EXPECT_EQ(run->size, e.size ? e.size : mPane->GetStyleSize(0, 1, nullptr));
    EXPECT_EQ(stringStorage::CString(run->font), paneFont);
    RuntimeUnlockObject(object);
    RuntimeObject* range = TextRangeGetter(mStyled, i);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(reinterpret_cast<RangeObject*>(range)->startPos, e.start);
    EXPECT_EQ(reinterpret_cast<RangeObject*>(range)->length, e.length);
    RuntimeUnlockObject(range);
  }

  GtkTextIter at;
  gtk_text_buffer_get_iter_at_offset(mPane->TextBuffer(), &at, 0);
  // Goes straight into the buffer, as typing does, without a pane method that could refresh the
  // runs. The next RunText has to notice the change by itself.
  gtk_text_buffer_insert(mPane->TextBuffer(), &at, "zz", 2);
  EXPECT_EQ(RunText(0), "zza");
  EXPECT_EQ(RunText(3), "b\ncc");

  RuntimeObject* run = NewStyleRun();
  AsStyleRun(run)->text = stringStorage::FromBytes("\xC3\xA9!", 3, kEncodingUTF8);
  AsStyleRun(run)->underline = 1;
  // Index 4 equals the run count, so it is valid for inserting though not for reading.
  InsertStyledTextRun(mStyled, run, 4);
  RuntimeUnlockObject(run);
  EXPECT_EQ(Utf8(mPane->GetText(kEncodingUTF8)),
            "zza\xC3\xA9\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80" "bb\ncc\xC3\xA9!");
  // The two typed characters made the text 12 long, so the new run takes 12 and 13: its three
  // bytes are two characters. Character 11, the last c, must not become underlined.
  EXPECT_TRUE(mPane->GetStyleUnderline(12, 2, nullptr));
  EXPECT_FALSE(mPane->GetStyleUnderline(11, 1, nullptr));
}

TEST_F(StyledTextOnPane, ParagraphsAndTheRunCacheFollowEveryChange) {
  mPane->SetText(Text("one\ntwo"));
  EXPECT_EQ(StyledTextParagraphCountGetter(mStyled), 2);
  // A line end as the user types it, straight into the buffer.
  mPane->SetSelStart(1);
  // Splits "one" after its first letter, giving "o", "ne" and "two". The paragraph count was
  // already read once, so a table kept from then would still answer 2.
  gtk_text_buffer_insert_at_cursor(mPane->TextBuffer(), "\n", 1);
  EXPECT_EQ(StyledTextParagraphCountGetter(mStyled), 3);

  mPane->SetSelection(0, 3);
  // Clears the dirty flag, so that what Copy leaves behind can be told apart from the earlier
  // edits.
  mPane->GetRunCount();
  mPane->Copy();
  EXPECT_FALSE(mPane->StylesDirty()) << "copying changes nothing";
  mPane->Cut();
  EXPECT_TRUE(mPane->StylesDirty());
  // Clears the flag that Cut set; otherwise the check after Paste would pass whatever Paste did.
  mPane->GetRunCount();
  mPane->Paste();
  EXPECT_TRUE(mPane->StylesDirty());
}

TEST_F(StyledTextOnPane, ClosingThePaneDetachesTheStyledText) {
  // Static because the lookup is a plain function pointer: a lambda converts to one only if it
  // captures nothing, and a static can be used without a capture.
  static RuntimeObject* sStyled;
  sStyled = mStyled;
  EditControlStyledTextLookup previous = SetEditControlStyledTextLookup([](RuntimeObject*) { return sStyled; });
  RuntimeObject* control = NewStyleRun();  // any object stands for the control here
  mPane->SetControl(control);
  // Close reaches the styled text through the control and the lookup, and must clear its store so
  // that it does not keep pointing at a closed pane.
  mPane->Close();
  mPane = nullptr;
  EXPECT_EQ(AsStyledText(mStyled)->store, nullptr);
  // Differs from an empty text in a pane, which counts as one run.
  EXPECT_EQ(StyledTextRunCountGetter(mStyled), 0) << "a styled text without a store";
  SetEditControlStyledTextLookup(previous);
  RuntimeUnlockObject(control);
}

// Gives each test a temporary folder of its own, removed again with its contents in TearDown.
class EditFiles : public EditPane {
 protected:
  std::string Path(const char* name) { return std::string(mFolder) + "/" + name; }
  void SetUp() override {
    EditPane::SetUp();
    ASSERT_NE(mkdtemp(mFolder), nullptr);
  }
  void TearDown() override {
    EditPane::TearDown();
    std::string command = std::string("rm -rf ") + mFolder;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // mkdtemp writes the chosen name over the six X characters in place, so this has to be a
  // writable array.
  char mFolder[32] = "/tmp/vq-edit-XXXXXX";
};

TEST_F(EditFiles, SaveAndLoadTheText) {
  for (bool multiline : {false, true}) {
    EditControlGTK* pane = NewPane(multiline, true);
    pane->SetText(Text(multiline ? "caf\xC3\xA9\nline two" : "caf\xC3\xA9"));
    FolderItemImpUnix item(Text(Path("saved.txt")));
    // Both rounds write the same file, so the second save replaces the 5 bytes of the first.
    pane->SaveToFile(&item);
    EditControlGTK* other = NewPane(multiline, true);
    other->LoadFromFile(&item);
    EXPECT_EQ(Utf8(other->GetText(kEncodingUTF8)), Utf8(pane->GetText(kEncodingUTF8)));
    // Reads the raw bytes back, because a save and a load that shared the same mistake would still
    // agree with each other.
    std::ifstream in(Path("saved.txt"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), Utf8(pane->GetText(kEncodingUTF8))) << "the text in UTF-8, no styles";
  }
}

TEST_F(EditFiles, BytesGtkRefusesLoadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  {
    // The inner block closes the stream, so the bytes are on disk before a pane loads them.
    std::ofstream out(Path("bad.txt"), std::ios::binary);
    // The length is given because the second byte is zero. C3 has no continuation byte after it,
    // and the final E2 82 lacks its third byte.
    out << std::string("a\0b\xC3(c\xE2\x82", 8);
  }
  for (bool multiline : {false, true}) {
    EditControlGTK* pane = NewPane(multiline, false);
    FolderItemImpUnix item(Text(Path("bad.txt")));
    pane->LoadFromFile(&item);
    // Three replacements: for the zero byte, for the lone C3, and a single one for the two bytes
    // of the cut-off sequence. With a, b, ( and c that makes the 7 characters checked below.
    EXPECT_EQ(Utf8(pane->GetText(kEncodingUTF8)), "a" + fffd + "b" + fffd + "(c" + fffd);
    FolderItemImpUnix missing(Text(Path("missing.txt")));
    pane->LoadFromFile(&missing);
    EXPECT_EQ(pane->TextLength(), 7) << "a file that does not open changes nothing";
  }
  EXPECT_TRUE(mDelegate.log.empty()) << "the program's change";
}

// Colour sums of a picture's pixels, for the drawing probes.
uint32_t Pixel(RuntimeObject* g, int x, int y) { return graphicsPixelGetter(g, x, y) & 0xFFFFFF; }
// The same threshold as in InkStart: the channels must sum to less than 288, so 0x606060 is just
// too light.
bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60; }

TEST_F(EditPane, DrawnIntoAPicture) {
  Show();
  // A borderless single line: text from x = 4.
  EditControlGTK* single = NewPane(false, false, 0, 0, 120, 24, false, false, false);
  single->SetText(Text("IIII"));
  RuntimeObject* picture = newPicture(120, 24, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  single->DrawInto(GraphicsContextOf(g), 0, 0);
  int left = -1;
  // Scans by column, so the first hit gives the leftmost ink. The search ends at column 40, and no
  // ink leaves -1, which fails the check below.
  for (int x = 0; x < 40 && left < 0; ++x)
    for (int y = 0; y < 24; ++y)
      if (Dark(Pixel(g, x, y))) {
        left = x;
        break;
      }
  EXPECT_GE(left, 4);
  // The two pixels of play allow for the blank space a glyph may have at its left edge.
  EXPECT_LE(left, 6);
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);
  single->Close();

  // Several lines with both scroll bars and a background colour: the text
  // area is 20 pixels narrower and lower, and the thumbs sit at the start.
  EditControlGTK* multi = NewPane(true, false, 0, 0, 160, 100, true, true, false);
  // Full green makes the text area easy to tell from the bars. The 16-bit FFFF arrives as FF in
  // the picture's pixels.
  multi->SetBackColor(RGBColor{0, 0xFFFF, 0});
  multi->SetText(Text("text"));
  picture = newPicture(160, 100, 32);
  g = pictureGraphicsGetter(picture, 0);
  multi->DrawInto(GraphicsContextOf(g), 0, 0);
  EXPECT_EQ(Pixel(g, 100, 50), 0x00FF00u) << "the background colour behind the text";
  // A pane of 160 by 100 less 20 for each bar leaves a text area of 140 by 80, whose last pixel is
  // (139, 79). The probes at x = 141 and y = 81 lie just inside the bars.
  EXPECT_EQ(Pixel(g, 139, 79), 0x00FF00u) << "the text area ends 20 pixels short";
  // The bars are checked for not being green, which leaves their own colours open.
  EXPECT_NE(Pixel(g, 141, 50), 0x00FF00u) << "the vertical bar's strip";
  EXPECT_NE(Pixel(g, 50, 81), 0x00FF00u) << "the horizontal bar's strip";
  RuntimeUnlockObject(g);
  RuntimeUnlockObject(picture);
}

}  // namespace edit_pane_test
