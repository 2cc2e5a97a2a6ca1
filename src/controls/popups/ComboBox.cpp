// What every popup pane shares: binding to a data control and firing the
// controls' events on the language object, each handler looked up at firing.
#include "controls/popups/ComboBox.h"

#include "controls/ControlRouter.h"
#include "controls/DataBoundControls.h"
#include "controls/popups/PopupMenuObject.h"
#include "runtime/strings/TextEncodingUtil.h"

ComboBox::~ComboBox() = default;

void ComboBox::Bind() { BindDataAwarePane(this, mObject, kBoundPopupMenu); }
void ComboBox::Unbind() { UnbindDataAwarePane(this, mObject, kBoundPopupMenu); }

void ComboBox::FireChange() {
  RuntimeObject* o = mObject;
  if (!o) return;
  PopupMenuObject* p = AsPopupMenu(o);
  if (p->changeBusy) return;
  // A handler may drop the last other reference to the object.
  RuntimeLockObject(o);
  p->changeBusy = 1;
  FireObjectEvent(o, PopupMenuEventDescriptor(kPopupChange));
  NotifyDataChanged(p->dataReceivers);
  p->changeBusy = 0;
  RuntimeUnlockObject(o);
}

void ComboBox::FireGotFocus() {
  if (mObject) FireObjectEvent(mObject, PopupMenuEventDescriptor(kPopupGotFocus));
}

void ComboBox::FireLostFocus() {
  if (mObject) FireObjectEvent(mObject, PopupMenuEventDescriptor(kPopupLostFocus));
}

void ComboBox::FireTextChanged() {
  if (mObject && IsComboBoxObject(mObject)) FireObjectEvent(mObject, ComboBoxEventDescriptor(kComboTextChanged));
}

void* ComboBoxKeyDownHandler(RuntimeObject* object) {
  if (!object || !IsComboBoxObject(object)) return nullptr;
  return GetEventHandler(object, ComboBoxEventDescriptor(kComboKeyDown).hook);
}

bool ComboBox::FireKeyDown(int character) {
  if (IsPopup() || !ComboBoxKeyDownHandler(mObject)) return false;
  char byte = char(character & 0xFF);
  string key(&byte, 1, (character & 0xFF) < 128 ? kEncodingASCII : GetSystemEncoding());
  return FireBooleanObjectEvent(mObject, ComboBoxEventDescriptor(kComboKeyDown), key.Storage());
}
