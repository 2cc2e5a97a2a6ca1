// Keys, clipboard, focus and mouse of the GTK edit pane: what happens in the
// widget becomes calls of the delegate, in a fixed order, and the
// delegate's answers decide whether GTK goes on. Every key that edits,
// Tab, Return and the word deletions included, is first offered to the
// delegate's filter.
#include <string>

#include "runtime/loop/MainLoop.h"
#include "windows/Clipboards.h"
#include "windows/edit/EditInternals.h"
#include "windows/clipboard/BoundedWait.h"
#include "windows/keys/KeyboardModule.h"
#include "windows/panes/PaneHold.h"
#include "windows/panes/WindowPane.h"

namespace {

constexpr uint32_t kBackspace = 8, kTab = 9, kLineFeed = 10, kReturn = 13, kDelete = 127;
constexpr int kShortcutModifiers = kModifierCommand | kModifierOption | kModifierControl;

// The modifier word has no Meta: the key press being handled tells.
bool MetaHeld() {
  GdkModifierType state = GdkModifierType(0);
  return gtk_get_current_event_state(&state) && (state & GDK_META_MASK);
}

// A key held with Control, Alt or Meta.
bool IsShortcut(int modifiers) { return (modifiers & kShortcutModifiers) || MetaHeld(); }

// Control alone with Delete or Backspace: the widget deletes a word.
bool IsWordDeletion(uint32_t character, int modifiers) {
  return (character == kDelete || character == kBackspace) &&
         (modifiers & (kShortcutModifiers | kModifierShift)) == kModifierControl && !MetaHeld();
}

bool WindowClosing(SubPane* pane) {
  WindowPane* window = GetPaneWindow(pane);
  return window && window->IsClosing();
}

}  // namespace

void EditControlGTK::Cut() {
  mStylesDirty = true;
  FlushCaretScroll();
  if (mTextBuffer) gtk_text_buffer_cut_clipboard(mTextBuffer, GetClipboard(), TRUE);
  else gtk_editable_cut_clipboard(GTK_EDITABLE(GetWidget()));
}

void EditControlGTK::Copy() {
  if (mTextBuffer) gtk_text_buffer_copy_clipboard(mTextBuffer, GetClipboard());
  else gtk_editable_copy_clipboard(GTK_EDITABLE(GetWidget()));
}

void EditControlGTK::Paste() {
  // The wait for the clipboard runs the loop, whose events may close the pane.
  PaneHold hold(this);
  if (hold.Open()) PasteClipboardText();
}

// Every paste (the menu's, the widget's own keys and menu) comes here: the
// text is offered to the delegate's filter (a field's mask) as typed text
// is, and goes in as it is only when the filter leaves it to the pane.
void EditControlGTK::PasteClipboardText() {
  if (IsReadOnly()) return;
  std::string utf8;
  if (!ClipboardTextWithin(GetClipboard(), &utf8) || IsClosing()) return;
  mStylesDirty = true;
  FlushCaretScroll();
  if (mEditDelegate) {
    const int32_t start = GetSelStart(), length = GetSelLength();
    string text = ToolkitString(string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8));
    bool filtered = false;
    if (!CallDelegate([&] { filtered = mEditDelegate->FilterTextInput(this, start, length, start, text, false, 0); }))
      return;
    if (filtered || IsClosing()) return;
  }
  // A styled pane takes the text from the toolkit, which keeps the styles of
  // text copied from a styled pane.
  if (IsStyled()) {
    gtk_text_buffer_paste_clipboard(mTextBuffer, GetClipboard(), nullptr, TRUE);
    return;
  }
  utf8 = ToolkitText(string(utf8.data(), uint32_t(utf8.size()), kEncodingUTF8));
  // The selection's removal and the insertion are one change of the user's,
  // told once, as the toolkit's own paste tells it.
  auto bytes = [this] {
    const string text = GetText(kEncodingUTF8);
    return std::string(text.CString(), size_t(text.Length() > 0 ? text.Length() : 0));
  };
  const std::string before = bytes();
  {
    ProgrammaticChange change(this);
    InsertAtCursor(utf8.data(), int(utf8.size()));
  }
  if (mEditDelegate && !IsClosing() && bytes() != before) CallDelegate([this] { mEditDelegate->TextChanged(this); });
}

void EditControlGTK::OnPasteRequested(GtkWidget* widget, gpointer data) {
  g_signal_stop_emission_by_name(widget, "paste-clipboard");
  static_cast<EditControlGTK*>(data)->Paste();
}

void EditControlGTK::Clear() {
  mStylesDirty = true;
  if (mTextBuffer) gtk_text_buffer_delete_selection(mTextBuffer, FALSE, TRUE);
  else gtk_editable_delete_selection(GTK_EDITABLE(GetWidget()));
}

void EditControlGTK::CheckSelectionChanged() {
  if (!mEditDelegate) return;
  int32_t start = GetSelStart(), length = GetSelLength();
  if (start == mLastSelStart && length == mLastSelLength) return;
  mLastSelStart = start;
  mLastSelLength = length;
  // No menu-enabling pass here: it runs when a menu opens or a shortcut
  // dispatches, and it asks the clipboard, whose owner may be slow.
  CallDelegate([this] { mEditDelegate->SelectionChanged(this); });
}

bool EditControlGTK::KeyDown(int character, int, int modifiers) { return HandleKey(uint32_t(character) & 0xFF, modifiers); }

bool EditControlGTK::KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) {
  if (codePoint < 128) return KeyDown(int(codePoint), key, modifiers);
  return HandleKey(codePoint, modifiers);
}

void EditControlGTK::InsertAtCursor(const char* utf8, int bytes) {
  Clear();
  if (mTextBuffer) {
    gtk_text_buffer_insert_at_cursor(mTextBuffer, utf8, bytes);
    ScrollToInsertion();
    return;
  }
  GtkEditable* editable = GTK_EDITABLE(GetWidget());
  gint position = gtk_editable_get_position(editable);
  gtk_editable_insert_text(editable, utf8, bytes, &position);
  gtk_editable_set_position(editable, position);
}

bool EditControlGTK::HandleKey(uint32_t character, int modifiers) {
  mStylesDirty = true;
  if (mEditDelegate) {
    bool consumed = false;
    bool alive = CallDelegate([&] {
      if (character < 128) {
        consumed = mEditDelegate->KeyDownChar(this, uint8_t(character), uint8_t(modifiers), 0);
      } else {
        consumed = mEditDelegate->KeyDown(this, UnicodeChar(character, kEncodingUTF8), modifiers, 0);
      }
    });
    if (!alive || consumed) return true;
    if (WindowClosing(this)) return true;
    CheckSelectionChanged();
    if (IsClosing()) return true;
  }
  if (WindowClosing(this)) return true;
  // A word deletion is a deletion like Delete and Backspace: the filter (a
  // field's mask) is asked about the characters the widget would remove, and
  // the widget removes them only when the filter leaves the key to it. A
  // read-only widget removes nothing.
  if (mEditDelegate && IsWordDeletion(character, modifiers) && !IsReadOnly()) {
    int32_t start = 0, length = 0;
    if (!WordDeletionRange(character == kDelete, &start, &length)) return false;
    string none;
    bool filtered = false;
    if (!CallDelegate([&] { filtered = mEditDelegate->FilterTextInput(this, start, length, start, none, false, int32_t(character)); }))
      return true;
    return filtered;
  }
  // Any other shortcut is not text: GTK's own (select all, copy, cut, paste)
  // act on it and the filter never sees it.
  if (IsShortcut(modifiers)) return false;

  // Tab (when tabs go into the text) and Return (several lines) are inserted
  // by the pane itself, once the filter let them through; a read-only field
  // leaves them to the window, and a full entry takes no tab.
  const bool paneInserts = (character == kTab && mAcceptTabs) || (character == kReturn && mMultiline);
  if (paneInserts && IsReadOnly()) return false;
  if (paneInserts && !mTextBuffer) {
    gint limit = gtk_entry_get_max_length(GTK_ENTRY(GetWidget()));
    if (limit > 0 && !HasSelection() && TextLength() >= limit) {
      gtk_widget_error_bell(GetWidget());
      return true;
    }
  }
  if (!mEditDelegate) {
    if (!paneInserts) return false;
    const char text[2] = {char(character == kReturn ? kLineFeed : kTab), 0};
    InsertAtCursor(text, 1);
    return true;
  }

  int32_t start = GetSelStart(), length = GetSelLength();
  string text;
  if (character == kBackspace) {
    if (length == 0 && start > 0) start -= 1, length = 1;
  } else if (character == kDelete) {
    if (length == 0) length = 1;
  } else if (paneInserts) {
    text = UnicodeChar(character == kReturn ? kLineFeed : kTab, kEncodingUTF8);
  } else if (character > 31) {
    text = UnicodeChar(character, kEncodingUTF8);
  } else {
    return false;
  }
  bool filtered = false;
  if (!CallDelegate([&] { filtered = mEditDelegate->FilterTextInput(this, start, length, start, text, false, int32_t(character)); }))
    return true;
  if (filtered || !paneInserts) return filtered;
  std::string utf8 = ToolkitText(text);
  InsertAtCursor(utf8.data(), int(utf8.size()));
  return true;
}

void EditControlGTK::GotFocus() {
  if (mTextView && !GTK_WIDGET_HAS_FOCUS(mTextView)) gtk_widget_grab_focus(mTextView);
  if (mEditDelegate && !IsClosing() && !CallDelegate([this] { mEditDelegate->GotFocus(this); })) return;
  mLastSelStart = GetSelStart();
  mLastSelLength = GetSelLength();
}

void EditControlGTK::LostFocus() {
  if (mEditDelegate && !IsClosing()) CallDelegate([this] { mEditDelegate->LostFocus(this); });
}

bool EditControlGTK::MouseDown(int h, int v, int) {
  if (!mEditDelegate) return false;
  bool consumed = false;
  int32_t x = h - Left(), y = v - Top();
  if (!CallDelegate([&] { consumed = mEditDelegate->MouseDown(this, x, y); })) return true;
  if (!consumed) return false;
  SetMouseTrackingPane(this);
  return true;
}

void EditControlGTK::MouseUp(int h, int v) {
  if (!mEditDelegate) return;
  int32_t x = h - Left(), y = v - Top();
  CallDelegate([&] { mEditDelegate->MouseUp(this, x, y); });
}

void EditControlGTK::EnableMenuItems() {
  if (mEditDelegate && !CallDelegate([this] { mEditDelegate->EnableMenuItems(this); })) return;
  SubPane::EnableMenuItems();
}

bool EditControlGTK::MenuItemAction(RuntimeObject* item) {
  bool handled = false;
  if (mEditDelegate && !CallDelegate([&] { handled = mEditDelegate->MenuCommand(this, item); })) return true;
  return handled || SubPane::MenuItemAction(item);
}

gboolean EditControlGTK::OnButtonReleased(GtkWidget*, GdkEventButton*, gpointer data) {
  EditControlGTK* pane = static_cast<EditControlGTK*>(data);
  pane->Lock();
  pane->CheckSelectionChanged();
  if (!pane->IsClosing() && GetMouseTrackingPane() == pane) {
    ClearMouseTrackingPane();
    VQ::Point at = GetPaneMousePosition(pane);
    pane->MouseUp(at.h, at.v);
  }
  pane->Unlock();
  return FALSE;
}

gboolean EditControlGTK::OnKeyReleased(GtkWidget*, GdkEventKey*, gpointer data) {
  static_cast<EditControlGTK*>(data)->CheckSelectionChanged();
  return FALSE;
}
