// The edit field router's operations (see RuntimeEditRouter.h).
#include "controls/fields/RuntimeEditRouter.h"

#include "runtime/loop/MainLoop.h"
#include "runtime/numbers/NumberTexts.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/TextEntryPoints.h"
#include "windows/clipboard/ClipboardText.h"
#include "windows/controls/ControlClasses.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"

namespace {

constexpr int32_t kFocusGained = 52;
constexpr int32_t kFocusLost = 53;

// Sets a guard byte for the life of the scope; a guard already set stays set.
class GuardScope {
 public:
  // Scopes nest: when TextChanged calls ApplyFormat the guard is already 1, so the inner scope
  // remembers that and leaves it set, and TextChanged clears it itself.
  explicit GuardScope(uint8_t* guard) : mGuard(guard), mWasSet(*guard != 0) { *guard = 1; }
  ~GuardScope() {
    if (!mWasSet) *mGuard = 0;
  }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

 private:
  uint8_t* mGuard;
  bool mWasSet;
};

// Enables the item of the front window's menu bar when there is one and the
// condition (asked only then) holds.
void EnableItemNamed(const char* name, bool (*condition)() = nullptr) {
  string itemName(name);
  if (RuntimeObject* item = RuntimeMenuReference(itemName.Storage())) {
    if (!condition || condition()) RuntimeEnableMenu(item);
    RuntimeUnlockObject(item);
  }
}

// Menu item names compare without regard to case.
bool NameIs(const string& name, const char* command) { return name.Compare(string(command)) == 0; }

}  // namespace

bool RuntimeEditRouter::FilterTextInput(EditControl* pane, int32_t start, int32_t length, int32_t insertion,
                                        string& text, bool selectInserted, int32_t) {
  return ApplyMask(pane, start, length, insertion, text, selectInserted);
}

// A change made by the handler itself that comes back here leaves at the guard, so TextChange does
// not recurse.
void RuntimeEditRouter::TextChanged(EditControl* pane) {
  EditFieldObject* f = Field();
  if (f->textChangeGuard) return;
  RuntimeObject* object = Object();
  RuntimeLockObject(object);
  f->textChangeGuard = 1;
  Fire(EditFieldEventDescriptor(kEditTextChange));
  // Only this hold left: the object goes at the unlock, and nothing more is owed
  // to it; nor to a pane whose window or container the handler closed.
  if (HeldElsewhere() && !pane->CountsAsClosed()) {
    if (f->dataNotifier && f->liveUpdate) EditFieldPushTextToNotifier(object);
    ApplyFormat(pane);
  }
  // Cleared while the hold still stands: the unlock may free the object, and f with it.
  f->textChangeGuard = 0;
  RuntimeUnlockObject(object);
}

void RuntimeEditRouter::SelectionChanged(EditControl* pane) {
  EditFieldObject* f = Field();
  if (f->selectionChangeGuard) return;
  RuntimeObject* object = Object();
  RuntimeLockObject(object);
  f->selectionChangeGuard = 1;
  Fire(EditFieldEventDescriptor(kEditSelChange));
  f->selectionChangeGuard = 0;
  RuntimeUnlockObject(object);
}

// The remembered range becomes the whole text, such as 0 to 4 for "1234", and GotFocus selects it
// when the field is next entered. Without a Format nothing is remembered and the answer is false.
bool RuntimeEditRouter::ResetRememberedSelection() {
  EditFieldObject* f = Field();
  if (!f->format) return false;
  f->rememberedSelectionStart = 0;
  f->rememberedSelectionEnd = StringDBCSLen(f->text);
  return true;
}

void RuntimeEditRouter::GotFocus(EditControl* pane) {
  EditFieldObject* f = Field();
  if (f->format) {
    {
      // The typed text replaces the formatted one silently. The inner block ends the guard before
      // the GotFocus event, so a text change made by its handler is reported.
      GuardScope guard(&f->textChangeGuard);
      pane->SetText(string(f->text));
    }
    pane->SetSelection(f->rememberedSelectionStart, f->rememberedSelectionEnd);
  }
  FireHeld(kEditGotFocus);
}

void RuntimeEditRouter::LostFocus(EditControl* pane) {
  RuntimeObject* object = Object();
  RuntimeLockObject(object);
  // The event goes first, while the pane still shows the typed text. If the handler puts the focus
  // back, ApplyFormat sees that and leaves the text unformatted.
  Fire(EditFieldEventDescriptor(kEditLostFocus));
  if (HeldElsewhere() && !pane->CountsAsClosed()) {
    if (Field()->dataNotifier) EditFieldPushTextToNotifier(object);
    ApplyFormat(pane);
  }
  RuntimeUnlockObject(object);
}

bool RuntimeEditRouter::KeyDownChar(EditControl* pane, uint8_t character, uint8_t modifiers, int16_t extra) {
  char byte = char(character);
  // A byte from 0x80 up means nothing without its encoding, so 0x41 goes out as ASCII but 0xE9
  // with the encoding left unknown.
  string key(&byte, 1, character < 0x80 ? kEncodingASCII : kEncodingUnknown);
  return KeyDown(pane, key, modifiers, extra);
}

bool RuntimeEditRouter::KeyDown(EditControl*, const string& key, int32_t, int16_t) {
  void* code = GetEventHandler(Object(), ControlEventHook(kControlKeyDown));
  if (!code) return false;
  RuntimeObject* object = Object();
  RuntimeLockObject(object);
  int32_t answer = reinterpret_cast<int32_t (*)(RuntimeObject*, stringStorage*)>(code)(object, key.Storage());
  RuntimeUnlockObject(object);
  // Only the low byte holds the handler's Boolean: an answer of 0x100 counts as false.
  return (answer & 0xFF) != 0;
}

void RuntimeEditRouter::EnableMenuItems(EditControl* pane) {
  EnableEditMenuItems(pane);
  FireHeld(kEditEnableMenuItems);
}

void RuntimeEditRouter::EnableEditMenuItems(EditControl* pane) {
  const bool readOnly = pane->IsReadOnly();
  if (pane->HasSelection()) {
    // Cut and Copy would put a password on the clipboard; Clear copies nothing there and stays
    // available.
    if (!Field()->password) {
      if (!readOnly) EnableItemNamed("EditCut");
      EnableItemNamed("EditCopy");
    }
    if (!readOnly) EnableItemNamed("EditClear");
  }
  // The clipboard is asked (a round trip to the X server) only when there is a Paste item.
  if (!readOnly) EnableItemNamed("EditPaste", ClipboardHasText);
  EnableItemNamed("EditSelectAll");
}

// The conditions match those of EnableEditMenuItems and are tested again here, so they hold
// however the item came to be enabled. False leaves the command unhandled, as does Paste with no
// text on the clipboard.
bool RuntimeEditRouter::MenuCommand(EditControl* pane, RuntimeObject* item) {
  if (!item) return false;
  string name = string::Adopt(RuntimeMenuItemNameGetter(item, 0));
  const bool readOnly = pane->IsReadOnly();
  const bool password = Field()->password != 0;
  if (pane->HasSelection()) {
    if (NameIs(name, "EditCut") && !readOnly && !password) {
      pane->Cut();
      return true;
    }
    if (NameIs(name, "EditCopy") && !password) {
      pane->Copy();
      return true;
    }
    if (NameIs(name, "EditClear") && !readOnly) {
      pane->Clear();
      return true;
    }
  }
  if (NameIs(name, "EditPaste") && !readOnly) {
    if (!ClipboardHasText()) return false;
    pane->Paste();
    return true;
  }
  if (NameIs(name, "EditSelectAll")) {
    pane->SetSelection(0, pane->TextLength());
    return true;
  }
  return false;
}

// Only the events are fired here: neither the typed text nor the formatted one is put into the
// pane, and the answer is false for every code.
bool RuntimeEditRouter::FocusNotification(EditControl* pane, int32_t code) {
  if (code == kFocusGained) FireHeld(kEditGotFocus);
  else if (code == kFocusLost) FireHeld(kEditLostFocus);
  return false;
}

bool RuntimeEditRouter::MouseDown(EditControl*, int32_t x, int32_t y) {
  return FireBoolean(EditFieldEventDescriptor(kEditMouseDown), x, y);
}

bool RuntimeEditRouter::MouseUp(EditControl*, int32_t x, int32_t y) {
  return FireBoolean(EditFieldEventDescriptor(kEditMouseUp), x, y);
}

void RuntimeEditRouter::ApplyFormat(EditControl* pane) {
  EditFieldObject* f = Field();
  if (!f->format) return;
  GuardScope guard(&f->textChangeGuard);
  if (GetFocusPane() == pane) return;
  // Read before SetText below, which may disturb them; GotFocus restores them over the typed text.
  f->rememberedSelectionStart = pane->GetSelStart();
  f->rememberedSelectionEnd = pane->GetSelEnd();
  string raw = pane->GetText(kEncodingUTF8);
  // With a format of two decimals, a typed 5 shows as 5.00 while f->text keeps "5" for GotFocus to
  // put back.
  stringStorage* formatted = StringFormat(StringVal(raw.Storage()), f->format);
  stringStorage::RemoveReference(f->formattedText);
  f->formattedText = formatted;
  pane->SetText(string(formatted));
  stringStorage* stored = raw.ExtractStringStorage();
  // The object owns one reference to each of its two strings, so the old one is released as the
  // new one takes its place.
  stringStorage::RemoveReference(f->text);
  f->text = stored;
}
