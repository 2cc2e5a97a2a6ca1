// The receiver of an edit pane's events: the one road out of the pane. The
// edit field's router and the listbox's cell editor both sit behind it. The
// slot order below is the interface's contract; do not reorder or insert.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

class EditControl;
struct RuntimeObject;

class EditControlDelegate {
 public:
  virtual ~EditControlDelegate() = default;
  // Asked before a key edits the text: the edit replaces length characters
  // from start with text (empty for a deletion). True: the key is consumed
  // (the delegate made or refused the change); false: GTK applies it.
  virtual bool FilterTextInput(EditControl* pane, int32_t start, int32_t length, int32_t insertion, string& text,
                               bool selectInserted, int32_t character) {
    return false;
  }
  virtual void TextChanged(EditControl* pane) {}
  virtual void SelectionChanged(EditControl* pane) {}
  virtual bool ResetRememberedSelection() { return false; }
  virtual void GotFocus(EditControl* pane) {}
  virtual void LostFocus(EditControl* pane) {}
  // True consumes the key.
  virtual bool KeyDownChar(EditControl* pane, uint8_t character, uint8_t modifiers, int16_t extra) { return false; }
  // The string form: its first byte in text encoding 0 (0 when empty) to
  // KeyDownChar, so that a delegate may implement either.
  virtual bool KeyDown(EditControl* pane, const string& key, int32_t modifiers, int16_t extra);
  virtual bool ReservedQueryA() { return false; }
  virtual void EnableMenuItems(EditControl* pane) {}
  virtual bool ReservedQueryB() { return false; }
  // True: handled; false: the command goes on to the parent pane.
  virtual bool MenuCommand(EditControl* pane, RuntimeObject* item) { return false; }
  virtual bool FocusNotification(EditControl* pane, int32_t code) { return false; }
  // Pane-relative points. True from MouseDown consumes the click.
  virtual bool MouseDown(EditControl* pane, int32_t x, int32_t y) { return false; }
  virtual bool MouseUp(EditControl* pane, int32_t x, int32_t y) { return false; }
};
