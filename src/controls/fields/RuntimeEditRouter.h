// The edit field's router: the one delegate of an edit pane, turning what
// the pane reports into the EditField object's events, applying the field's
// mask and display format, keeping a bound data notifier informed, and
// answering the standard edit menu items. It reads and writes only fields of
// the EditField object it serves, so the listbox's cell editor can derive from
// it with an EditField object of its own and replace only what it must.
#pragma once

#include "controls/ControlRouter.h"
#include "controls/fields/EditFieldObject.h"
#include "windows/edit/EditControl.h"

class RuntimeEditRouter : public ControlRouter<EditControlDelegate> {
 public:
  using ControlRouter::ControlRouter;

  bool FilterTextInput(EditControl* pane, int32_t start, int32_t length, int32_t insertion, string& text,
                       bool selectInserted, int32_t character) override;
  void TextChanged(EditControl* pane) override;
  void SelectionChanged(EditControl* pane) override;
  bool ResetRememberedSelection() override;
  void GotFocus(EditControl* pane) override;
  void LostFocus(EditControl* pane) override;
  bool KeyDownChar(EditControl* pane, uint8_t character, uint8_t modifiers, int16_t extra) override;
  bool KeyDown(EditControl* pane, const string& key, int32_t modifiers, int16_t extra) override;
  void EnableMenuItems(EditControl* pane) override;
  bool ReservedQueryB() override { return false; }
  bool MenuCommand(EditControl* pane, RuntimeObject* item) override;
  bool FocusNotification(EditControl* pane, int32_t code) override;
  bool MouseDown(EditControl* pane, int32_t x, int32_t y) override;
  bool MouseUp(EditControl* pane, int32_t x, int32_t y) override;

  // Outside the focus a field with a Format shows its number formatted; the
  // typed text stays in the object. Runs silently (no TextChange).
  void ApplyFormat(EditControl* pane);
  // Enables (never disables) the edit items of the front window's menu bar.
  void EnableEditMenuItems(EditControl* pane);
  // The mask applied to one edit (RuntimeEditMask.cpp): false without a mask
  // (an empty one is none). A new mask re-matches the whole text instead.
  bool ApplyMask(EditControl* pane, int32_t start, int32_t length, int32_t insertion, const string& text,
                 bool selectInserted, bool newMask = false);

 protected:
  EditFieldObject* Field() const { return AsEditField(Object()); }
  // Fires the event with the object held, so that a handler dropping the last
  // reference cannot free the router under its own call.
  template <typename... Args>
  void FireHeld(EditFieldEvent event, Args... args) {
    RuntimeObject* object = Object();
    RuntimeLockObject(object);
    Fire(EditFieldEventDescriptor(event), args...);
    RuntimeUnlockObject(object);
  }
  // True while someone besides the caller's own hold keeps the object.
  bool HeldElsewhere() const { return Object()->refCount > 1; }
};
