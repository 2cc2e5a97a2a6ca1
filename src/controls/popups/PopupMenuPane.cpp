// The popup pane over a text GtkComboBox, a GtkComboBoxEntry with a list store,
// or the older GtkCombo.
#include "controls/popups/PopupMenuPane.h"

#include <cstring>

#include "controls/display/PaneMouseEvents.h"
#include "controls/popups/PopupMenuObject.h"
#include "graphics/context/Graphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/text/Mnemonics.h"
#include "windows/GtkLookup.h"
#include "windows/LabelText.h"
#include "windows/window/WindowEvents.h"

namespace {

// The newer combo box functions, found by name once per process; used only
// when all seven are there.
struct NewerComboFunctions {
  // These pointers are filled by raw copies from untyped addresses, so the compiler cannot check
  // them. Each signature has to match the GTK function of its name exactly.
  GtkWidget* (*newText)();
  void (*appendText)(GtkComboBox*, const gchar*);
  void (*insertText)(GtkComboBox*, gint, const gchar*);
  void (*removeText)(GtkComboBox*, gint);
  gint (*getActive)(GtkComboBox*);
  void (*setActive)(GtkComboBox*, gint);
  GtkWidget* (*entryNewWithModel)(GtkTreeModel*, gint);
  bool all;
};

const NewerComboFunctions& Newer() {
  // The static is filled on the first call and kept, so every pane in the process sees the same
  // answer and the kind of widget cannot change between panes.
  static NewerComboFunctions f = [] {
    NewerComboFunctions n = {};
    const char* names[] = {"gtk_combo_box_new_text",       "gtk_combo_box_append_text", "gtk_combo_box_insert_text",
                           "gtk_combo_box_remove_text",    "gtk_combo_box_get_active",  "gtk_combo_box_set_active",
                           "gtk_combo_box_entry_new_with_model"};
    void* found[7];
    n.all = true;
    // The lookup stands before the && so that a miss does not stop the loop: every slot of found
    // is filled, and one null leaves all false for good.
    for (int i = 0; i < 7; ++i) n.all = (found[i] = LookupGtkFunction(0, names[i])) != nullptr && n.all;
    // The indexes follow the order of the names array, so a name added or moved there needs the
    // same change here. The copy avoids a direct cast from an object pointer to a function
    // pointer.
    std::memcpy(&n.newText, &found[0], sizeof(void*));
    std::memcpy(&n.appendText, &found[1], sizeof(void*));
    std::memcpy(&n.insertText, &found[2], sizeof(void*));
    std::memcpy(&n.removeText, &found[3], sizeof(void*));
    std::memcpy(&n.getActive, &found[4], sizeof(void*));
    std::memcpy(&n.setActive, &found[5], sizeof(void*));
    std::memcpy(&n.entryNewWithModel, &found[6], sizeof(void*));
    return n;
  }();
  return f;
}

// The style differs from the desktop's interface font at its default size.
bool IsCustomFont(const TextStyle& s) {
  // Sizes 0 and 12 both count as the default: plain System at 12 gives false, System at 14 or in
  // bold gives true.
  return string("System").Compare(s.fontName) != 0 || (s.size != 0 && s.size != 12) || s.bold || s.italic ||
         s.underline;
}

}  // namespace

// Blocks the pane's "changed" handler for its lifetime.
class PopupMenu::Blocked {
 public:
  // An id of 0 means no handler is connected and nothing is blocked. GLib counts blocks, so guards
  // may nest, but the id and the carrier must stay the same until the destructor undoes this
  // block.
  explicit Blocked(PopupMenu* pane) : mPane(pane) {
    if (mPane->mChangedId) g_signal_handler_block(mPane->ChangeCarrier(), mPane->mChangedId);
  }
  ~Blocked() {
    if (mPane->mChangedId) g_signal_handler_unblock(mPane->ChangeCarrier(), mPane->mChangedId);
  }

 private:
  PopupMenu* mPane;
};

bool PopupMenu::UsesNewerWidgets() { return Newer().all; }

// Builds one of three widgets. A newer popup returns early and never gets an entry, which is why
// later methods test mEntry; the other two share the entry setup at the end.
PopupMenu::PopupMenu(RuntimeObject* object, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                     VQ::Point topLeft, VQ::Point bottomRight, bool editable)
    : ComboBox(object, style),
      ContainerPane(parent, panelIndex, topLeft, bottomRight),
      mEditable(editable),
      mNewer(Newer().all) {
  mCustomFont = IsCustomFont(style);
  if (mNewer && !editable) {
    mWidget = Newer().newText();
    SetWidget(mWidget);
    AttachWidgetToWindow(true);
    SetWidgetFontFromStyle(mWidget, mStyle);
    mChangedId = g_signal_connect(mWidget, "changed", G_CALLBACK(OnChanged), this);
    // The mouse handlers receive a SubPane pointer while OnChanged receives a PopupMenu pointer.
    // With two base classes these addresses can differ, and a void pointer loses the type, so each
    // cast must match what its handler casts back to.
    g_signal_connect(mWidget, "button-press-event", G_CALLBACK(PaneButtonPressed), static_cast<SubPane*>(this));
    g_signal_connect(mWidget, "button-release-event", G_CALLBACK(PaneButtonReleased), static_cast<SubPane*>(this));
    return;
  }
  if (mNewer) {
    // One string column, number 0, which is also the text column named to the entry widget. The
    // reference made here belongs to the pane until its destructor.
    mStore = gtk_list_store_new(1, G_TYPE_STRING);
    mWidget = Newer().entryNewWithModel(GTK_TREE_MODEL(mStore), 0);
    SetWidget(mWidget);
    AttachWidgetToWindow(true);
    mEntry = gtk_bin_get_child(GTK_BIN(mWidget));
  } else {
    mWidget = gtk_combo_new();
    // GtkCombo would put a row's own letter case into the entry as the user
    // types; the entry keeps what was typed (rows still match in any case).
    gtk_combo_set_case_sensitive(GTK_COMBO(mWidget), TRUE);
    SetWidget(mWidget);
    AttachWidgetToWindow(true);
    mEntry = GTK_COMBO(mWidget)->entry;
  }
  SetWidgetFontFromStyle(mEntry, mStyle);
  // Matters for the older GtkCombo, which also serves as the plain popup: its entry is then
  // read-only and just shows the chosen row.
  gtk_editable_set_editable(GTK_EDITABLE(mEntry), editable);
  mChangedId = g_signal_connect(mEntry, "changed", G_CALLBACK(OnChanged), this);
  g_signal_connect(mEntry, "grab-focus", G_CALLBACK(PaneGrabbedFocus), static_cast<SubPane*>(this));
  g_signal_connect(mEntry, "button-press-event", G_CALLBACK(PaneButtonPressed), static_cast<SubPane*>(this));
  g_signal_connect(mEntry, "button-release-event", G_CALLBACK(PaneButtonReleased), static_cast<SubPane*>(this));
}

PopupMenu::~PopupMenu() {
  for (RuntimeObject* tag : mRowTags) RuntimeUnlockObject(tag);
  mRowTags.clear();
  if (mStore) g_object_unref(mStore);
  Unbind();
  // The object's pointer is cleared only if it still names this pane, so a pane that has been
  // replaced does not wipe out its successor.
  if (mObject && AsPopupMenu(mObject)->comboPane == this) AsPopupMenu(mObject)->comboPane = nullptr;
}

// Every row passes through here before it is stored or given to GTK, so mRowTexts holds what the
// widget shows. Ampersands are stripped for a popup, while an editable box keeps them as text.
std::string PopupMenu::RowForm(const string& text) const {
  string utf8 = text.GetUTF8String();
  if (!mEditable) StripAmpersandsInPlace(utf8);
  return std::string(utf8.CString(), size_t(utf8.Length()));
}

// The list is set anew; GtkCombo then shows its first row in the entry, so
// the entry's text is put back (the callers block the change handler).
void PopupMenu::RefillOldCombo() {
  // A copy is needed because GTK returns a pointer into the entry's own buffer, which the refill
  // overwrites.
  std::string text = gtk_entry_get_text(GTK_ENTRY(mEntry));
  GList* items = nullptr;
  // The list borrows pointers into mRowTexts, and GTK copies the text into its item labels, so
  // freeing the list nodes afterwards is enough.
  for (const std::string& row : mRowTexts) items = g_list_append(items, const_cast<char*>(row.c_str()));
  if (items) {
    gtk_combo_set_popdown_strings(GTK_COMBO(mWidget), items);
  } else {
    // GtkCombo rejects an empty list of strings, so a combo left without rows has its list cleared
    // directly.
    gtk_list_clear_items(GTK_LIST(GTK_COMBO(mWidget)->list), 0, -1);
  }
  g_list_free(items);
  gtk_entry_set_text(GTK_ENTRY(mEntry), text.c_str());
  // The refill made new list items, which start in the default font.
  if (mCustomFont) ApplyFontToOldComboItems();
}

void PopupMenu::ApplyFontToOldComboItems() {
  GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_COMBO(mWidget)->list));
  for (GList* i = children; i; i = i->next)
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(i->data))) SetWidgetFontFromStyle(child, mStyle);
  g_list_free(children);
}

// mRowTexts, mRowTags and the widget's own rows are three parallel lists; each method that changes
// rows must keep them at the same length and in the same order, with the change handler blocked.
void PopupMenu::AddRow(const string& text, RuntimeObject* tag) {
  Blocked blocked(this);
  std::string row = RowForm(text);
  mRowTexts.push_back(row);
  // The pane holds one reference for each tag until the row goes or its tag is replaced.
  RuntimeLockObject(tag);
  mRowTags.push_back(tag);
  if (!mNewer) {
    RefillOldCombo();
  } else if (!mEditable) {
    Newer().appendText(GTK_COMBO_BOX(mWidget), row.c_str());
  } else {
    GtkTreeIter iter;
    gtk_list_store_append(mStore, &iter);
    gtk_list_store_set(mStore, &iter, 0, row.c_str(), -1);
  }
}

void PopupMenu::AddRows(const std::vector<string>& rows) {
  Blocked blocked(this);
  GtkTreeIter iter;
  for (const string& text : rows) {
    std::string row = RowForm(text);
    mRowTexts.push_back(row);
    mRowTags.push_back(nullptr);
    if (!mNewer) continue;
    if (!mEditable) {
      Newer().appendText(GTK_COMBO_BOX(mWidget), row.c_str());
    } else {
      gtk_list_store_append(mStore, &iter);
      gtk_list_store_set(mStore, &iter, 0, row.c_str(), -1);
    }
  }
  // The older widget is rebuilt once after the loop: 100 rows cost one refill here and 100 through
  // AddRow.
  if (!mNewer) RefillOldCombo();
}

// A separator is an ordinary row with the text "-", so it counts in the row numbers.
void PopupMenu::AddSeparator() { AddRow(string("-"), nullptr); }

string PopupMenu::GetRowText(int32_t row) {
  // GetText relies on this test: with nothing selected it passes -1 and gets an empty string.
  if (row < 0 || row >= GetRowCount()) return string();
  const std::string& text = mRowTexts[size_t(row)];
  return string(text.data(), uint32_t(text.size()), kEncodingUTF8);
}

void PopupMenu::SetRowText(int32_t row, const string& text) {
  if (row < 0 || row >= GetRowCount()) return;
  Blocked blocked(this);
  std::string form = RowForm(text);
  mRowTexts[size_t(row)] = form;
  if (!mNewer) {
    RefillOldCombo();
  } else if (!mEditable) {
    // The text combo calls looked up above include none that rewrites a row, so the row is taken
    // out and put back at the same place.
    Newer().removeText(GTK_COMBO_BOX(mWidget), row);
    Newer().insertText(GTK_COMBO_BOX(mWidget), row, form.c_str());
  } else {
    GtkTreeIter iter;
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(mStore), &iter, nullptr, row))
      gtk_list_store_set(mStore, &iter, 0, form.c_str(), -1);
  }
}

RuntimeObject* PopupMenu::GetRowTag(int32_t row) {
  return row >= 0 && row < GetRowCount() ? mRowTags[size_t(row)] : nullptr;
}

void PopupMenu::SetRowTag(int32_t row, RuntimeObject* tag) {
  if (row < 0 || row >= GetRowCount()) return;
  // The new tag is locked before the old one is released, so setting the same tag again cannot
  // destroy it.
  RuntimeLockObject(tag);
  RuntimeUnlockObject(mRowTags[size_t(row)]);
  mRowTags[size_t(row)] = tag;
}

// Compares by identity and returns the first match, so a null tag finds the first row without one.
int32_t PopupMenu::FindRowTag(RuntimeObject* tag) {
  for (size_t i = 0; i < mRowTags.size(); ++i)
    if (mRowTags[i] == tag) return int32_t(i);
  return -1;
}

// The selected row stays selected, its index raised when the new row goes
// before it, and an editable box keeps the text typed in it: nothing the user
// chose changed, so no Change reports it.
void PopupMenu::InsertRow(int32_t row, const string& text, RuntimeObject* tag) {
  if (row < 0 || row > GetRowCount()) return;
  const bool popup = mNewer && !mEditable;
  // Read before the insertion, while the index still fits the old rows. The entry kinds keep -1,
  // since their selection follows from the entry's text.
  const int32_t selected = popup ? GetListIndex() : -1;
  Blocked blocked(this);
  std::string form = RowForm(text);
  mRowTexts.insert(mRowTexts.begin() + row, form);
  RuntimeLockObject(tag);
  mRowTags.insert(mRowTags.begin() + row, tag);
  if (!mNewer) {
    RefillOldCombo();
  } else if (!mEditable) {
    Newer().insertText(GTK_COMBO_BOX(mWidget), row, form.c_str());
    // With row 2 selected, inserting at 1 or 2 gives 3, and inserting at 3 leaves 2. The active
    // row is then set only if GTK does not already have it there.
    const int32_t kept = selected >= row ? selected + 1 : selected;
    if (selected >= 0 && Newer().getActive(GTK_COMBO_BOX(mWidget)) != kept)
      Newer().setActive(GTK_COMBO_BOX(mWidget), kept);
  } else {
    GtkTreeIter iter;
    gtk_list_store_insert(mStore, &iter, row);
    gtk_list_store_set(mStore, &iter, 0, form.c_str(), -1);
  }
}

void PopupMenu::RemoveRow(int32_t row) {
  if (row < 0 || row >= GetRowCount()) return;
  // Must be read before the rows change, because for the entry kinds the index is found by
  // comparing the entry's text with the rows.
  int32_t selected = GetListIndex();
  bool reselect = false;
  {
    Blocked blocked(this);
    RuntimeUnlockObject(mRowTags[size_t(row)]);
    mRowTags.erase(mRowTags.begin() + row);
    mRowTexts.erase(mRowTexts.begin() + row);
    if (!mNewer) {
      RefillOldCombo();
      // The count here is already the reduced one. With four rows and row 2 selected, removing row
      // 0 leaves three; 2 is still below 3, so the index drops to 1 and is selected again.
      // Removing the selected row 1 keeps index 1, which is now the row that followed it.
      reselect = !mRowTexts.empty() && selected >= 0 && selected < GetRowCount();
      // A row removed before the selected one moves it up.
      if (selected > row) selected -= 1;
    } else if (!mEditable) {
      Newer().removeText(GTK_COMBO_BOX(mWidget), row);
    } else {
      GtkTreeIter iter;
      if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(mStore), &iter, nullptr, row))
        gtk_list_store_remove(mStore, &iter);
    }
  }
  // The program's own removal reports no Change, whatever the widget.
  if (reselect) SetListIndex(selected, false);
}

void PopupMenu::DeleteAllRows() {
  {
    Blocked blocked(this);
    for (RuntimeObject* tag : mRowTags) RuntimeUnlockObject(tag);
    if (!mNewer) {
      gtk_list_clear_items(GTK_LIST(GTK_COMBO(mWidget)->list), 0, -1);
    } else if (!mEditable) {
      // From the front: GTK finds a removed row's menu item by walking its
      // menu from the start, so the first row's is found at once, where the
      // last row's takes a walk of every item left (emptying 4,000 rows took
      // a quarter of the time this way).
      for (int32_t i = GetRowCount(); i-- > 0;) Newer().removeText(GTK_COMBO_BOX(mWidget), 0);
    } else {
      gtk_list_store_clear(mStore);
    }
    // Cleared after the widget, because the loop above takes its count from these lists.
    mRowTags.clear();
    mRowTexts.clear();
  }
}

// A newer popup asks GTK. The others have no stored index: the first row equal to the entry's text
// counts as selected, so typing a row's text selects it, and of two equal rows the lower number is
// given.
int32_t PopupMenu::GetListIndex() {
  if (mNewer && !mEditable) return Newer().getActive(GTK_COMBO_BOX(mWidget));
  string text = GetEntryText();
  for (size_t i = 0; i < mRowTexts.size(); ++i)
    if (string(mRowTexts[i].data(), uint32_t(mRowTexts[i].size()), kEncodingUTF8).Compare(text) == 0)
      return int32_t(i);
  return -1;
}

void PopupMenu::SetListIndex(int32_t index, bool notify) {
  {
    Blocked blocked(this);
    if (!mNewer) {
      if (index >= 0 && index < GetRowCount()) {
        gtk_list_select_item(GTK_LIST(GTK_COMBO(mWidget)->list), index);
      } else if (mEditable) {
        gtk_entry_set_text(GTK_ENTRY(mEntry), "");
      }
    } else if (index < GetRowCount()) {
      if (!mWidget->window) gtk_widget_realize(mWidget);
      Newer().setActive(GTK_COMBO_BOX(mWidget), index < 0 ? -1 : index);
      // Clearing the active row leaves the entry's text in place, so it is emptied separately.
      if (index < 0 && mEntry) gtk_entry_set_text(GTK_ENTRY(mEntry), "");
    }
  }
  // Runs after the guard has gone out of scope. As the handler was blocked, this is the only
  // Change for the call, and it is sent even if the index stayed the same.
  if (notify) FireChange();
}

void PopupMenu::TextStyleChanged() {
  // Kept up to date for RefillOldCombo, which decides by it whether newly made items need the
  // font.
  mCustomFont = IsCustomFont(mStyle);
  if (mNewer) {
    SetWidgetFontFromStyle(mEntry ? mEntry : mWidget, mStyle);
    // In the newer popup the visible text belongs to a child of the combo, which needs the font as
    // well as the combo itself.
    if (!mEntry) {
      if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(mWidget))) SetWidgetFontFromStyle(child, mStyle);
    }
  } else {
    ApplyFontToOldComboItems();
    SetWidgetFontFromStyle(mEntry, mStyle);
  }
}

string PopupMenu::GetText() { return mEditable ? GetEntryText() : GetRowText(GetListIndex()); }

void PopupMenu::SetText(const string& text) {
  if (mEditable) SetEntryText(text);
}

string PopupMenu::GetEntryText() {
  if (!mEntry) return string("");
  const char* text = gtk_entry_get_text(GTK_ENTRY(mEntry));
  return string(text, uint32_t(std::strlen(text)), kEncodingUTF8);
}

void PopupMenu::SetEntryText(const string& text) {
  if (!mEntry || (mNewer && !mEditable)) return;
  // The handler is not blocked here, so text set by the program goes through Changed like typed
  // text and raises TextChanged.
  gtk_entry_set_text(GTK_ENTRY(mEntry), text.GetUTF8String().CString());
}

int32_t PopupMenu::GetSelStart() {
  if (!mEntry) return 0;
  gint start = 0, end = 0;
  // Without a selection GTK returns false, and the caret position is the start.
  if (gtk_editable_get_selection_bounds(GTK_EDITABLE(mEntry), &start, &end)) return start;
  return gtk_editable_get_position(GTK_EDITABLE(mEntry));
}

int32_t PopupMenu::GetSelLength() {
  if (!mEntry) return 0;
  gint start = 0, end = 0;
  if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(mEntry), &start, &end)) return 0;
  return end - start;
}

void PopupMenu::SetSelStart(int32_t position) {
  // Moving the caret also drops any selection, so the start has to be set before the length.
  if (mEntry) gtk_editable_set_position(GTK_EDITABLE(mEntry), position);
}

void PopupMenu::SetSelLength(int32_t length) {
  if (!mEntry) return;
  int32_t start = GetSelStart();
  // The start is taken from the present selection or caret: with the caret at 2, a length of 3
  // selects from 2 to 5.
  gtk_editable_select_region(GTK_EDITABLE(mEntry), start, start + length);
}

void PopupMenu::FireChange() {
  // The lock is held around the application's handler and must be given back on the way out; if it
  // is refused, nothing is reported.
  if (!LockForCallback()) return;
  ComboBox::FireChange();
  // The object is tested after the handler, which may have ended the popup. The index is
  // remembered so that ApplyStateChange can tell whether it has moved since.
  if (mObject) mLastReported = GetListIndex();
  UnlockAfterCallback();
}

void PopupMenu::OnChanged(GtkWidget*, gpointer data) { static_cast<PopupMenu*>(data)->Changed(); }

// Every change of an entry's text reports TextChanged first; Change follows
// only when the text is a row's.
void PopupMenu::Changed() {
  if (mEntry && mEditable && mObject) {
    // A false result from Locked ends the method at once, without touching the pane again.
    if (!Locked([this] { FireTextChanged(); })) return;
  }
  // With a row "abc", typing "ab" stops here after TextChanged, and the next letter makes the text
  // a row's and raises Change too.
  if (GetListIndex() == -1) return;
  FireChange();
}

bool PopupMenu::GetTextBaseline(int32_t* baseline) {
  // This Graphics is made just for measuring and must be deleted again. If none can be made, the
  // result is false and baseline is left unset.
  Graphics* g = NewGraphics();
  if (!g) return false;
  g->SetTextStyle(mStyle);
  *baseline = (Height() - g->TextHeight()) / 2 + g->TextAscent();
  DeleteGraphics(g);
  return true;
}

void PopupMenu::Close() {
  // The rows go while the widget still exists, which also releases the tags, so the destructor's
  // loop then finds none.
  DeleteAllRows();
  ContainerPane::Close();
}

bool PopupMenu::MouseDown(int h, int v, int) {
  if (!IsEnabled()) return false;
  return FirePaneMouseDown(this, mObject, PopupMenuEventDescriptor(kPopupMouseDown), h, v);
}

void PopupMenu::MouseUp(int h, int v) {
  FirePaneMouseEvent(this, mObject, PopupMenuEventDescriptor(kPopupMouseUp), h, v);
}

// An editable box's key reaches the application once: the ComboBox's own
// KeyDown when the application has one, else the control's.
bool PopupMenu::KeyDown(int character, int key, int modifiers) {
  if (mEditable && ComboBoxKeyDownHandler(mObject)) {
    bool taken = false;
    // If the lock reports false, the key is answered as taken, so that it is not passed on.
    if (!Locked([&] { taken = FireKeyDown(character); })) return true;
    return taken;
  }
  return ContainerPane::KeyDown(character, key, modifiers);
}

bool PopupMenu::AcceptsFocus() {
  if (!IsVisible() || !IsPanelShown() || !IsEnabled()) return false;
  if (mNewer && !mEditable) return true;
  return mEntry && GTK_WIDGET_CAN_FOCUS(mEntry);
}

void PopupMenu::GotFocus() {
  if (mNewer && !mEditable) {
    gtk_widget_grab_focus(mWidget);
  } else if (mEntry) {
    gtk_widget_grab_focus(mEntry);
    // Focus by keyboard selects the whole text; a click places the caret.
    if (GdkEvent* event = gtk_get_current_event()) {
      // The end value -1 stands for the end of the text. The event is a copy that belongs to the
      // caller, hence the free after it.
      if (event->type != GDK_BUTTON_PRESS) gtk_editable_select_region(GTK_EDITABLE(mEntry), 0, -1);
      gdk_event_free(event);
    }
  }
  if (!IsClosing()) Locked([this] { FireGotFocus(); });
}

void PopupMenu::LostFocus() {
  if (!IsClosing()) Locked([this] { FireLostFocus(); });
}

void PopupMenu::ApplyStateChange(int32_t code) {
  if (code == 2000) {
    // Change is raised only if the index differs from the last one reported, so a selection
    // already announced is not announced again. This code does not reach the base class.
    if (GetListIndex() != mLastReported) FireChange();
    return;
  }
  ContainerPane::ApplyStateChange(code);
}

// The field with the selected row's text, the shadow, and the arrow button.
void PopupMenu::DrawAll(Graphics* g) {
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!drawable || !mWidget) return;
  if (!mWidget->window) gtk_widget_realize(mWidget);
  // GDK draws relative to the drawable, so the origin is subtracted for the gtk_paint calls, while
  // the Graphics calls below use Left and Top as they are. The button takes 21 pixels: a width of
  // 100 leaves 79 for the field.
  const int x = Left() - g->OriginX(), y = Top() - g->OriginY(), w = Width() - 21, h = Height();
  const GtkStateType state = IsEnabled() ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE;
  GtkStyle* style = gtk_widget_get_style(mWidget);
  GdkRectangle area = {x, y, Width(), h};
  gtk_paint_flat_box(style, drawable, state, GTK_SHADOW_NONE, &area, mWidget, "entry_bg", x, y, w, h);
  string text = GetText();
  if (text.Length() > 0) {
    GraphicsClipSaver keep(g);
    g->SetClipRect(VQ::Rect{int16_t(Top()), int16_t(Left()), int16_t(Top() + h), int16_t(Left() + w)});
    g->SetTextStyle(mStyle);
    // The colour is saved by hand and put back after the text, since this Graphics belongs to the
    // caller.
    RGBColor fore = g->ForeColor();
    g->SetForeColor(RGBColor{0, 0, 0});
    // Centres the line of text as GetTextBaseline does: height 22, text height 14 and ascent 11
    // put the baseline at 4 + 11 = 15 below the top.
    g->DrawString(text, Left() + 4, Top() + (h - g->TextHeight()) / 2 + g->TextAscent(), 0);
    g->SetForeColor(fore);
  }
  gtk_paint_shadow(style, drawable, state, GTK_SHADOW_IN, &area, mWidget, "entry", x, y, w, h);
  gtk_paint_box(style, drawable, state, GTK_SHADOW_OUT, &area, mWidget, "button", x + w, y + 1, 21, h - 2);
  gtk_paint_arrow(style, drawable, state, GTK_SHADOW_OUT, &area, mWidget, "arrow", GTK_ARROW_DOWN, TRUE, x + w + 6,
                  y + 7, 10, 5);
  SubPane::DrawAll(g);
}
