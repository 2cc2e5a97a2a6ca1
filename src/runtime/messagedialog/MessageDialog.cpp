// The message dialog record: its initialisation and release, the accessors of
// the MessageDialog and MessageDialogButton classes, and the run, which the
// window layer performs.
#include "runtime/messagedialog/MessageDialog.h"

#include <gtk/gtk.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// One runner for the whole process; while it is nil, Run shows nothing and answers
// kMessageButtonNone.
MessageDialogRunner gRunner = nullptr;

// The casts reuse the object's address unchanged, so both structures must begin where the runtime
// object begins.
MessageDialog* AsRecord(RuntimeObject* o) { return reinterpret_cast<MessageDialog*>(o); }
MessageDialogButtonObject* AsButton(RuntimeObject* o) { return reinterpret_cast<MessageDialogButtonObject*>(o); }

// The button points back to its record without locking it, which is why ReleaseButton has to cut
// that pointer. When no instance can be made the field stays nil, and the users of the field allow
// for that.
RuntimeObject* NewButton(ObjectDefinition* definition, MessageDialog* record) {
  RuntimeObject* button = ObjectDefinition::NewInstance(definition);
  if (button) AsButton(button)->record = record;
  return button;
}

// The record's fields as a new object or a stack record starts them.
void InitializeRecord(MessageDialog* d) {
  d->mActionButton = NewButton(GetActionButtonDefinition(), d);
  d->mCancelButton = NewButton(GetCancelButtonDefinition(), d);
  d->mAlternateButton = NewButton(GetAlternateActionButtonDefinition(), d);
  d->mIcon = kMessageIconNote;
  d->mHasCancelButton = 0;
  d->mHasAlternateActionButton = 0;
  d->reserved58 = 0;
  // The action button starts as the default and the cancel button holds the cancel role, even
  // though the latter starts hidden: role and visibility are separate fields.
  d->mDefaultButton = kMessageButtonAction;
  d->mCancelButtonIndex = kMessageButtonCancel;
  d->mButtonLayout = 1;
  d->mUseGtkDialog = 0;
}

// A button object the application still holds must not reach a record that is gone.
void ReleaseButton(RuntimeObject*& button) {
  if (!button) return;
  AsButton(button)->record = nullptr;
  // The field is emptied before the unlock, so whatever the unlock sets off no longer finds the
  // button in the record, and a second release does nothing.
  RuntimeObject* old = button;
  button = nullptr;
  RuntimeUnlockObject(old);
}

// Serves both the destructor and MessageDialogFinalizer. The finalizer runs no C++ destructor on
// the record, so the texts have to be let go here by assigning empty ones.
void ReleaseRecord(MessageDialog* d) {
  ReleaseButton(d->mActionButton);
  ReleaseButton(d->mCancelButton);
  ReleaseButton(d->mAlternateButton);
  for (string* text : {&d->mTitle, &d->mMessage, &d->mExplanation, &d->mActionCaption, &d->mCancelCaption,
                       &d->mAlternateCaption})
    *text = string();
}

// Answers the field's address, so that one lookup serves reading and writing; nil for an index
// that names no button.
string* CaptionField(MessageDialog* d, int32_t index) {
  switch (index) {
    case kMessageButtonAction: return &d->mActionCaption;
    case kMessageButtonCancel: return &d->mCancelCaption;
    case kMessageButtonAlternate: return &d->mAlternateCaption;
    default: return nullptr;
  }
}

RuntimeObject* ButtonOf(MessageDialog* d, int32_t index) {
  switch (index) {
    case kMessageButtonCancel: return d->mCancelButton;
    case kMessageButtonAction: return d->mActionButton;
    case kMessageButtonAlternate: return d->mAlternateButton;
    default: return nullptr;
  }
}

// Callers pass these numbers through MDBBooleanGetter and MDBBooleanSetter, so the values must not
// change.
enum : int32_t { kSelectVisible = 0, kSelectDefault = 1, kSelectCancel = 2 };

__attribute__((noinline)) void SetIcon(RuntimeObject* dialog, int32_t value) {
  if (!dialog) return;
  // The single range test needs kMessageIconNone to stay the lowest icon value and
  // kMessageIconQuestion the highest. A refused value raises the exception and leaves the old icon
  // in place.
  if (value < kMessageIconNone || value > kMessageIconQuestion) {
    string message = string("The integer value ");
    message += std::to_string(value).c_str();
    message += " is not in the range of enumerated icons for the MessageDialog class.";
    RaiseNewExceptionWithMessage(GetOutOfBoundsExceptionDefinition(), message, 0);
    return;
  }
  AsRecord(dialog)->mIcon = value;
}

__attribute__((noinline)) RuntimeObject* GetButton(RuntimeObject* dialog, int32_t index) {
  if (!dialog) return nullptr;
  RuntimeObject* button = ButtonOf(AsRecord(dialog), index);
  // The caller gets a lock of its own; the record keeps the one that ReleaseButton gives up.
  if (button) RuntimeLockObject(button);
  return button;
}

__attribute__((noinline)) int32_t GetFlag(RuntimeObject* button, int32_t selector) {
  MessageDialog* d = button ? AsButton(button)->record : nullptr;
  if (!d) return 0;
  int32_t index = MessageDialogButtonIndex(AsButton(button));
  switch (selector) {
    case kSelectVisible:
      if (index == kMessageButtonCancel) return d->mHasCancelButton ? 1 : 0;
      if (index == kMessageButtonAlternate) return d->mHasAlternateActionButton ? 1 : 0;
      // The action button has no visibility field: it always reads as visible, and SetFlag ignores
      // attempts to hide it.
      return 1;
    case kSelectDefault: return d->mDefaultButton == index ? 1 : 0;
    case kSelectCancel: return d->mCancelButtonIndex == index ? 1 : 0;
    default: return 0;
  }
}

// Giving up a role clears it only on the button that holds it.
void SetRole(int32_t* role, int32_t index, bool on) {
  // With the action button as default, clearing the flag on the cancel button changes nothing,
  // while clearing it on the action button leaves no default. Setting it on another button takes
  // the role over, so at most one button holds it.
  if (on) *role = index;
  else if (*role == index) *role = kMessageButtonNone;
}

__attribute__((noinline)) void SetFlag(RuntimeObject* button, int32_t selector, int32_t value) {
  MessageDialog* d = button ? AsButton(button)->record : nullptr;
  if (!d) return;
  int32_t index = MessageDialogButtonIndex(AsButton(button));
  switch (selector) {
    case kSelectVisible:
      if (index == kMessageButtonCancel) d->mHasCancelButton = value ? 1 : 0;
      else if (index == kMessageButtonAlternate) d->mHasAlternateActionButton = value ? 1 : 0;
      break;
    case kSelectDefault: SetRole(&d->mDefaultButton, index, value != 0); break;
    case kSelectCancel: SetRole(&d->mCancelButtonIndex, index, value != 0); break;
    default: break;
  }
}

__attribute__((noinline)) stringStorage* GetCaption(RuntimeObject* button) {
  MessageDialog* d = button ? AsButton(button)->record : nullptr;
  string* caption = d ? CaptionField(d, MessageDialogButtonIndex(AsButton(button))) : nullptr;
  return caption ? caption->ExtractStringStorage() : nullptr;
}

__attribute__((noinline)) void SetCaption(RuntimeObject* button, stringStorage* value) {
  MessageDialog* d = button ? AsButton(button)->record : nullptr;
  if (string* caption = d ? CaptionField(d, MessageDialogButtonIndex(AsButton(button))) : nullptr)
    *caption = string(value);
}

__attribute__((noinline)) RuntimeObject* ShowModal(RuntimeObject* dialog) {
  if (!dialog) return nullptr;
  // A run that ends with kMessageButtonNone matches no button, so the caller gets nil.
  return GetButton(dialog, AsRecord(dialog)->Run());
}

}  // namespace

MessageDialog::MessageDialog() {
  // Must come before InitializeRecord, which sets neither the texts nor reserved88; zeroing
  // afterwards would wipe the button pointers.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  InitializeRecord(this);
}

MessageDialog::~MessageDialog() { ReleaseRecord(this); }

int32_t MessageDialog::Run() {
  reserved88 = nullptr;
  if (!gRunner) return kMessageButtonNone;
  // GTK is initialised only when no display is open yet. gtk_init_check reports failure where
  // gtk_init would end the program, so without a display the run answers kMessageButtonNone;
  // VB_RuntimeMsgBox turns that into the layout's cancel code, 2 for button code 0.
  if (!gdk_display_get_default() && !gtk_init_check(nullptr, nullptr)) return kMessageButtonNone;
  return gRunner(this);
}

void SetMessageDialogRunner(MessageDialogRunner runner) { gRunner = runner; }

// A button stores no index: its role is found by comparing its address with the record's three
// buttons. Once ReleaseButton has cleared the record, the answer is kMessageButtonNone.
int32_t MessageDialogButtonIndex(const MessageDialogButtonObject* button) {
  const MessageDialog* d = button ? button->record : nullptr;
  if (!d) return kMessageButtonNone;
  const RuntimeObject* self = &button->header;
  if (self == d->mActionButton) return kMessageButtonAction;
  if (self == d->mCancelButton) return kMessageButtonCancel;
  if (self == d->mAlternateButton) return kMessageButtonAlternate;
  return kMessageButtonNone;
}

string MessageDialogCaption(const MessageDialog* record, int32_t index) {
  string* caption = CaptionField(const_cast<MessageDialog*>(record), index);
  if (!caption) return string();
  // An empty caption falls back to a built-in one: button code 1 sets no captions and shows OK and
  // Cancel, while code 2 keeps Retry, Abort and Ignore. GetCaption reads the stored text without
  // this fallback.
  if (caption->Length() != 0) return *caption;
  return index == kMessageButtonAction ? string("OK") : index == kMessageButtonCancel ? string("Cancel")
                                                                                     : string("Alternate Action");
}

extern "C" {

// Unlike the constructor this zeroes nothing first, so the object's text fields must already be
// valid when it is called.
void MessageDialogInitializer(RuntimeObject* dialog) { InitializeRecord(AsRecord(dialog)); }
void MessageDialogFinalizer(RuntimeObject* dialog) { ReleaseRecord(AsRecord(dialog)); }
RuntimeObject* MessageDialogShowModal(RuntimeObject* dialog) { return ShowModal(dialog); }
RuntimeObject* MessageDialogShowModalWithin(RuntimeObject* dialog, RuntimeObject*) { return ShowModal(dialog); }
void MDIconSetter(RuntimeObject* dialog, int32_t, int32_t value) { SetIcon(dialog, value); }
RuntimeObject* MDButtonGetter(RuntimeObject* dialog, int32_t index) { return GetButton(dialog, index); }
int32_t MDBBooleanGetter(RuntimeObject* button, int32_t selector) { return GetFlag(button, selector); }
void MDBBooleanSetter(RuntimeObject* button, int32_t selector, int32_t value) { SetFlag(button, selector, value); }
stringStorage* MDBCaptionGetter(RuntimeObject* button, int32_t) { return GetCaption(button); }
void MDBCaptionSetter(RuntimeObject* button, int32_t, stringStorage* value) { SetCaption(button, value); }

}  // extern "C"
