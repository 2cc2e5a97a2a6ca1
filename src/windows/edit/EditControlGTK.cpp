// The GTK edit pane: construction, the text, and the whole-field properties
// (font, colours, read-only, password, length limit, alignment).
#include "windows/edit/EditControlGTK.h"

#include "runtime/strings/TextEncodingUtil.h"
#include "windows/GtkLookup.h"
#include "windows/LabelText.h"
#include "windows/edit/EditInternals.h"
#include "windows/window/WindowEvents.h"

namespace {

// Builds either an entry or a text view in a scrolled window; from then on mTextBuffer and
// mTextView, null on a single-line pane, tell the two apart. InputWidget() is the widget that
// takes font, colours and input signals, GetWidget() the outer one; on a single-line pane they are
// the same. Edits come back through the "changed" signal to OnChanged, the one place here that
// moves the stamp and tells the delegate. Setters for text, font, ink and alignment mark the
// styles dirty; the background does not, since a run carries no background.
GtkTextTag* NewTag(GtkTextBuffer* buffer, const char* name, const char* property, int value) {
  return gtk_text_buffer_create_tag(buffer, name, property, value, nullptr);
}

// GTK_WRAP_WORD_CHAR came with GTK 2.4, as did the combo box: when the
// running GTK has one it has the other.
bool GtkHasWordCharWrap() { return LookupGtkFunction(0, "gtk_combo_box_new") != nullptr; }

using EntrySetAlignment = void (*)(GtkEntry*, gfloat);

}  // namespace

// The styled and scroll bar flags are stored as given but take effect only with multiline: the
// style tags are made in that branch alone, and IsStyled() asks for both.
EditControlGTK::EditControlGTK(EditControlDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                               VQ::Point bottomRight, bool border, const TextStyle& style, bool multiline, bool styled,
                               bool verticalScrollBar, bool horizontalScrollBar)
    : EditControl(parent, panelIndex, topLeft, bottomRight),
      mTextStyle(style),
      mBorder(border),
      mHorizontalScrollBar(horizontalScrollBar),
      mVerticalScrollBar(verticalScrollBar),
      mStyled(styled),
      mEditDelegate(delegate) {
  mMultiline = multiline;
  GtkWidget* outer;
  if (!multiline) {
    outer = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(outer), border);
  } else {
    outer = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer), horizontalScrollBar ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                   verticalScrollBar ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
    mTextView = gtk_text_view_new();
    gtk_widget_show(mTextView);
    mTextBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
    gtk_container_add(GTK_CONTAINER(outer), mTextView);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(mTextView), 2);
    gtk_text_view_set_right_margin(GTK_TEXT_VIEW(mTextView), 2);
    // With no bar to reach text past the right edge, long lines wrap. WORD_CHAR also breaks a
    // single word wider than the view, which plain WORD leaves whole.
    if (!horizontalScrollBar) {
      mWraps = true;
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(mTextView), GtkHasWordCharWrap() ? GTK_WRAP_WORD_CHAR : GTK_WRAP_WORD);
    }
    // A tag table holds one tag per name, so each is made once here and kept. The table owns the
    // tags; the fields only borrow them.
    mCenterTag = NewTag(mTextBuffer, "center", "justification", GTK_JUSTIFY_CENTER);
    mLeftTag = NewTag(mTextBuffer, "left justify", "justification", GTK_JUSTIFY_LEFT);
    mRightTag = NewTag(mTextBuffer, "right justify", "justification", GTK_JUSTIFY_RIGHT);
    if (styled) {
      mBoldTag = NewTag(mTextBuffer, "bold", "weight", 700);
      mItalicTag = NewTag(mTextBuffer, "italic", "style", PANGO_STYLE_ITALIC);
      mUnderlineTag = NewTag(mTextBuffer, "underline", "underline", PANGO_UNDERLINE_SINGLE);
    }
    if (border) gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(outer), GTK_SHADOW_ETCHED_IN);
  }
  // Must precede InputWidget() below, which falls back on GetWidget() when there is no text view.
  SetWidget(outer);
  AttachWidgetToWindow(true);
  GtkWidget* input = InputWidget();
  SetWidgetFontFromStyle(input, mTextStyle);
  // A text view has no "changed" signal of its own, its buffer emits it; an entry emits it itself.
  mChangedSource = mTextBuffer ? G_OBJECT(mTextBuffer) : G_OBJECT(outer);
  // Every change moves the stamp; the delegate hears those the program did not make.
  g_signal_connect(mChangedSource, "changed", G_CALLBACK(OnChanged), this);
  g_signal_connect(input, "grab-focus", G_CALLBACK(PaneGrabbedFocus), this);
  // An entry selects its text when it takes the focus, after the handler
  // above made it the focus pane: that is no selection the user made either.
  g_signal_connect_after(input, "grab-focus", G_CALLBACK(OnFocusGrabbed), this);
  g_signal_connect(input, "button-press-event", G_CALLBACK(PaneButtonPressed), this);
  g_signal_connect(input, "button-release-event", G_CALLBACK(OnButtonReleased), this);
  g_signal_connect(input, "key-release-event", G_CALLBACK(OnKeyReleased), this);
  g_signal_connect(input, "paste-clipboard", G_CALLBACK(OnPasteRequested), this);
}

EditControlGTK::~EditControlGTK() {
  ReleaseRuns();
  // Zero means no scroll is pending. A source left in the loop would call OnCaretScroll with a
  // deleted pane.
  if (mCaretScrollSource) g_source_remove(mCaretScrollSource);
  // Signals of the buffer would otherwise reach a pane that is gone.
  if (mChangedSource) g_signal_handlers_disconnect_matched(mChangedSource, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
}

void EditControlGTK::OnFocusGrabbed(GtkWidget*, gpointer data) {
  EditControlGTK* pane = static_cast<EditControlGTK*>(data);
  // Taken as already reported, so the next CheckSelectionChanged() finds no difference: an entry
  // of 5 characters selected whole on focus stores 0 and 5.
  pane->mLastSelStart = pane->GetSelStart();
  pane->mLastSelLength = pane->GetSelLength();
}

void EditControlGTK::OnChanged(gpointer, gpointer data) {
  EditControlGTK* pane = static_cast<EditControlGTK*>(data);
  pane->mStylesDirty = true;
  pane->BumpTextStamp();
  // The call out comes last because the delegate may close the pane, after which none of it may be
  // touched.
  if (pane->mProgrammaticChanges == 0 && pane->mEditDelegate)
    pane->CallDelegate([pane] { pane->mEditDelegate->TextChanged(pane); });
}

string EditControlGTK::GetText(uint32_t encoding) {
  std::string utf8;
  if (mTextBuffer) {
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(mTextBuffer, &s, &e);
    // FALSE leaves out text that a tag makes invisible. The result is a new allocation, hence the
    // g_free; the entry's string below stays the widget's own and must not be freed.
    gchar* text = gtk_text_buffer_get_text(mTextBuffer, &s, &e, FALSE);
    utf8 = text;
    g_free(text);
  } else {
    utf8 = gtk_entry_get_text(GTK_ENTRY(GetWidget()));
  }
  return FromUTF8(utf8, encoding);
}

int32_t EditControlGTK::TextLength() {
  if (mTextBuffer) return gtk_text_buffer_get_char_count(mTextBuffer);
  // Counts characters, not bytes: "é" is two bytes in UTF-8 and counts as one. The -1 means up to
  // the closing NUL.
  return int32_t(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(GetWidget())), -1));
}

void EditControlGTK::SetText(const string& text) {
  mStylesDirty = true;
  std::string utf8 = ToolkitText(text);
  // GTK emits "changed" before the calls below return, so the scope has to be open first;
  // OnChanged then still moves the stamp but leaves the delegate out.
  ProgrammaticChange change(this);
  if (mTextBuffer) gtk_text_buffer_set_text(mTextBuffer, utf8.data(), int(utf8.size()));
  else gtk_entry_set_text(GTK_ENTRY(GetWidget()), utf8.c_str());
}

void EditControlGTK::SetTextStyle(const TextStyle& style) {
  mStylesDirty = true;
  mTextStyle = style;
  SetWidgetFontFromStyle(InputWidget(), mTextStyle);
}

void EditControlGTK::SetTextColor(const RGBColor& color) {
  mStylesDirty = true;
  // The leading 0 is the pixel value, which GTK works out itself from the three components.
  GdkColor c = {0, color.red, color.green, color.blue};
  gtk_widget_modify_text(InputWidget(), GTK_STATE_NORMAL, &c);
}

void EditControlGTK::SetBackColor(const RGBColor& color) {
  GdkColor c = {0, color.red, color.green, color.blue};
  gtk_widget_modify_base(InputWidget(), GTK_STATE_NORMAL, &c);
  // Kept for DrawAll, which falls back on the theme's base colour while mHasBackColor is false.
  mBackColor = color;
  mHasBackColor = true;
}

bool EditControlGTK::IsReadOnly() {
  if (mTextView) return !gtk_text_view_get_editable(GTK_TEXT_VIEW(mTextView));
  return !gtk_editable_get_editable(GTK_EDITABLE(GetWidget()));
}

void EditControlGTK::SetReadOnly(bool readOnly) {
  if (mTextView) gtk_text_view_set_editable(GTK_TEXT_VIEW(mTextView), !readOnly);
  else gtk_editable_set_editable(GTK_EDITABLE(GetWidget()), !readOnly);
}

void EditControlGTK::SetPassword(bool password) {
  // A text view cannot mask its characters, so a multi-line pane ignores the request.
  if (!mTextView) gtk_entry_set_visibility(GTK_ENTRY(GetWidget()), !password);
}

void EditControlGTK::SetLimitText(int32_t limit) {
  // GTK takes 0 as no limit, and cuts text already longer than a new limit. A multi-line pane has
  // no limit to set.
  if (!mTextView) gtk_entry_set_max_length(GTK_ENTRY(GetWidget()), limit);
}

void EditControlGTK::SetAlignment(int32_t kind) {
  if (kind == mAlignment) return;
  mStylesDirty = true;
  mAlignment = kind;
  // Kinds 0 and 1 both mean left, 2 centre, 3 right. Another kind is remembered, and Alignment()
  // answers it, but the widget keeps the alignment it had.
  if (kind < 0 || kind > 3) return;
  if (mTextView) {
    GtkJustification j = kind == 2 ? GTK_JUSTIFY_CENTER : kind == 3 ? GTK_JUSTIFY_RIGHT : GTK_JUSTIFY_LEFT;
    gtk_text_view_set_justification(GTK_TEXT_VIEW(mTextView), j);
  } else {
    SetEntryAlignment(kind);
  }
}

void EditControlGTK::SetEntryAlignment(int32_t kind) {
  if (!mEntryAlignmentLooked) {
    // The flag, not the pointer, records the search, so a GTK without the function is asked only
    // once.
    mEntryAlignmentLooked = true;
    mEntrySetAlignment = LookupGtkFunction(0, "gtk_entry_set_alignment");
  }
  // An older GTK has no entry alignment: the field stays left-aligned.
  if (!mEntrySetAlignment) return;
  // GTK wants the share of free space left of the text: 0 puts it at the left, 0.5 in the middle,
  // 1 at the right.
  gfloat x = kind == 2 ? 0.5f : kind == 3 ? 1.0f : 0.0f;
  reinterpret_cast<EntrySetAlignment>(mEntrySetAlignment)(GTK_ENTRY(GetWidget()), x);
}

EditControlGTK* NewEditControlGTK(EditControlDelegate* delegate, SubPane* parent, int32_t panelIndex,
                                  VQ::Point topLeft, VQ::Point bottomRight, bool border, const TextStyle& style) {
  return new EditControlGTK(delegate, parent, panelIndex, topLeft, bottomRight, border, style, false, false, false,
                            false);
}
