// The window's key-press handler: modifier keys, the contextual-menu key,
// dead-key composition (the runtime's own, never the widgets'), menu shortcuts, the focus pane (and whether its native
// text widget keeps the key), the window, and last the navigation keys.
#include <gdk/gdkkeysyms.h>

#include <string>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UStr.h"
#include "windows/edit/EditControl.h"
#include "windows/keys/DeadKeys.h"
#include "windows/keys/KeyCodes.h"
#include "windows/window/Window.h"
#include "windows/window/WindowEventSeams.h"
#include "windows/window/WindowEvents.h"

gboolean WindowKeyPressed(GtkWidget* widget, GdkEventKey* event, gpointer window);

namespace {

constexpr int kTab = 9, kEnter = 3, kReturn = 13, kEscape = 27;
constexpr int16_t kShift = 0x200, kOption = 0x800;

// Keys that are never delivered: the modifiers themselves and the locks.
bool IsSilentKey(guint keyval) {
  switch (keyval) {
    case GDK_Shift_L: case GDK_Shift_R: case GDK_Control_L: case GDK_Control_R:
    case GDK_Caps_Lock: case GDK_Shift_Lock: case GDK_Meta_L: case GDK_Meta_R:
    case GDK_Super_L: case GDK_Super_R: case GDK_Hyper_L: case GDK_Hyper_R:
    case GDK_Mode_switch: case GDK_Num_Lock: case GDK_Scroll_Lock: case GDK_ISO_Level3_Shift:
      return true;
    default:
      return false;
  }
}

struct NamedKey {
  guint keyval;
  const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {GDK_BackSpace, "Bksp"},     {GDK_Return, "Enter"},        {GDK_KP_Enter, "Enter"},
    {GDK_Left, "Left Arrow"},    {GDK_KP_Left, "Left Arrow"},  {GDK_Up, "Up Arrow"},
    {GDK_KP_Up, "Up Arrow"},     {GDK_Right, "Right Arrow"},   {GDK_KP_Right, "Right Arrow"},
    {GDK_Down, "Down Arrow"},    {GDK_KP_Down, "Down Arrow"},  {GDK_Page_Up, "Page Up"},
    {GDK_KP_Page_Up, "Page Up"}, {GDK_Page_Down, "Page Down"}, {GDK_KP_Page_Down, "Page Down"},
    {GDK_Insert, "Ins"},         {GDK_KP_Insert, "Ins"},       {GDK_Delete, "Del"},
    {GDK_KP_Delete, "Del"},
};

// The key's name for the menu shortcuts.
string ShortcutName(guint keyval, uint32_t code) {
  if (keyval >= GDK_F1 && keyval <= GDK_F35) {
    std::string name = "F" + std::to_string(keyval - GDK_F1 + 1);
    return string(name.c_str(), uint32_t(name.size()), kEncodingASCII);
  }
  for (const NamedKey& key : kNamedKeys)
    if (key.keyval == keyval) return string(key.name);
  // A character beyond ASCII is named as the shortcut's text names it: in UTF-8.
  if (code >= 0x80) return UnicodeChar(code, kEncodingUTF8);
  char byte = char(code);
  return string(&byte, 1, GetSystemEncoding());
}

// Characters from 0x80 (a composed result or a key's Latin-1 value) travel as
// code points; the key codes of function and keypad keys keep the one-byte road.
bool TravelsAsCodePoint(guint keyval, uint32_t code) {
  if (code < 0x80) return false;
  const bool functionKey = keyval >= 0xFF00 && keyval <= 0xFFFF;
  return !(functionKey && code == KeysymToKeyCode(keyval));
}

bool IsComboWidget(GtkWidget* widget) {
  return GTK_IS_COMBO(widget) || ustrcasecmpASCII(gtk_widget_get_name(widget), "GtkComboBoxEntry") == 0;
}

// A GtkEntry, or a GtkScrolledWindow holding a GtkTextView.
bool IsTextWidget(GtkWidget* widget) {
  if (GTK_IS_ENTRY(widget)) return true;
  if (!GTK_IS_SCROLLED_WINDOW(widget)) return false;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  return child && GTK_IS_TEXT_VIEW(child);
}

// Whether the focus pane's native widget keeps the key (GTK handles it);
// false lets the window have it.
bool WidgetKeepsKey(SubPane* focus, Window* window, int character) {
  GtkWidget* widget = focus->GetWidget();
  if (!widget) return false;
  if (IsComboWidget(widget)) return true;
  if (!IsTextWidget(widget)) return false;
  EditControl* edit = dynamic_cast<EditControl*>(focus);
  const bool multiLine = edit ? edit->IsMultiline() : !GTK_IS_ENTRY(widget);
  if (edit && edit->IsReadOnly()) return false;
  switch (character) {
    case kTab: return edit && edit->GetAcceptTabs();
    case kReturn: return !(window->GetDefaultButton() && !multiLine);
    case kEnter: return !window->GetDefaultButton();
    case kEscape: return !window->GetCancelButton();
    default: return true;
  }
}

// A character composed from a sequence enters the window's focused text widget
// as its input method would commit it (replacing the selection); false when
// the focus is on no text widget.
bool CommitComposed(Window* window, uint32_t code) {
  GtkWidget* focus = gtk_window_get_focus(window->GetGtkWindow());
  GtkIMContext* method = nullptr;
  if (focus && GTK_IS_ENTRY(focus)) method = GTK_ENTRY(focus)->im_context;
  else if (focus && GTK_IS_TEXT_VIEW(focus)) method = GTK_TEXT_VIEW(focus)->im_context;
  if (!method) return false;
  gchar utf8[8] = {};
  g_unichar_to_utf8(gunichar(code), utf8);
  g_signal_emit_by_name(method, "commit", utf8);
  return true;
}

// F10 alone, or a character with Alt (and without Control): the keys with
// which GTK opens a window's menu bar.
bool MayOpenMenuBar(const GdkEventKey* event) {
  const guint held = event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  if (event->keyval == GDK_F10) return held == 0;
  return (held & GDK_MOD1_MASK) && !(held & GDK_CONTROL_MASK) && gdk_keyval_to_unicode(event->keyval) > 0x20;
}

// The key to a pane: one byte below 0x80, else the code point.
bool KeyToPane(SubPane* pane, bool codePoint, uint32_t code, int key, int modifiers) {
  return codePoint ? pane->KeyDownCodePoint(code, key, modifiers) : pane->KeyDown(int(code), key, modifiers);
}

// Steps from the contextual-menu key on, with the window locked by the
// caller; a window closed by a handler ends them (the key was used).
bool DeliverKey(Window* window, GdkEventKey* event) {
  const int16_t modifiers = gRuntimeGlobals.modifiers;
  if (event->keyval == GDK_F10 && modifiers == kShift) {
    SubPane* focus = GetFocusPane();
    int h = focus ? focus->Left() : 0, v = focus ? focus->Top() : 0;
    if (window->HandleContextualClick(h, v)) return true;
    if (window->IsClosing()) return true;
  }
  // The composer alone composes: a key it keeps for a sequence never reaches
  // a text widget's own input method, so nothing GTK does between the keys
  // (a word deletion or select-all resets that method) loses the sequence,
  // and the character composed enters the widget as that method's would. The
  // key that ends a failed sequence is used up too: the bell rang for it, and
  // GTK must not type it past the pane's key handling.
  uint32_t code = 0;
  const bool inSequence = DeadKeySequencePending();
  if (!DeadKeyCompose(event, &code)) return inSequence || DeadKeySequencePending();
  const bool composed = code != KeysymToCharacter(event->keyval);
  const int key = int(event->keyval & 0xFF);
  const bool codePoint = TravelsAsCodePoint(event->keyval, code);
  const int character = codePoint ? 0 : int(code & 0xFF);

  bool ran = false;
  if (FindMenuShortcut(ShortcutName(event->keyval, code), modifiers, window, &ran)) return true;
  if (window->IsClosing()) return true;
  // GTK opens the menu bar with F10 and the Alt mnemonics once the panes leave
  // the key to it: the items get their state first, as under the pointer.
  if (MayOpenMenuBar(event) && window->HasMenuBar()) {
    EnableMenuItemsFor(window->IsModal(), window);
    if (window->IsClosing()) return true;
  }

  SubPane* focus = GetFocusPane();
  if (focus && focus != window) {
    if (KeyToPane(focus, codePoint, code, key, modifiers)) return true;
    if (window->IsClosing()) return true;
    // The pane answered false, so it is still there.
    if (WidgetKeepsKey(focus, window, character)) return (composed && CommitComposed(window, code)) || ran;
  }
  if (KeyToPane(window, codePoint, code, key, modifiers)) return true;
  if (window->IsClosing()) return true;
  bool navigated = window->HandleNavigationKey(character, key, modifiers);
  return ran || navigated;
}

}  // namespace

gboolean WindowKeyPressed(GtkWidget*, GdkEventKey* event, gpointer data) {
  gRuntimeGlobals.modifiers = ModifiersOfState(event->state);
  if (event->keyval == GDK_Alt_L || event->keyval == GDK_Alt_R) {
    gRuntimeGlobals.modifiers |= kOption;
    return FALSE;
  }
  if (IsSilentKey(event->keyval)) return FALSE;
  Window* window = static_cast<Window*>(data);
  if (window->IsClosing()) return FALSE;
  window->Lock();
  bool used = DeliverKey(window, event);
  if (window->Unlock()) return TRUE;
  return used ? TRUE : FALSE;
}
