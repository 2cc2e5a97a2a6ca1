// The message dialog record: the settings of one alert (icon, title, message,
// explanation, up to three buttons with captions, the default and cancel
// buttons). The MessageDialog language object is this record; the runtime's
// own alerts (MsgBox, the unhandled-exception alert) build it on the stack.
// Running it needs the window layer, which installs the runner at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class ObjectDefinition;

enum : int32_t {
  kMessageIconNone = -1,
  kMessageIconNote = 0,
  kMessageIconCaution = 1,
  kMessageIconStop = 2,
  kMessageIconQuestion = 3,
};

// Button indexes: which button closed the dialog, which one is the default and
// which one the cancel key presses.
enum : int32_t { kMessageButtonNone = -1, kMessageButtonCancel = 0, kMessageButtonAction = 1, kMessageButtonAlternate = 2 };

constexpr int32_t kMessageDialogInstanceSize = 704;

class MessageDialog {
 public:
  // A record of the runtime's own (object header cleared), initialised as a new
  // MessageDialog object is.
  MessageDialog();
  ~MessageDialog();
  MessageDialog(const MessageDialog&) = delete;
  MessageDialog& operator=(const MessageDialog&) = delete;

  // Shows the record modally and answers the index of the button that ended it
  // (kMessageButtonNone when no display is to be had or no window layer runs it).
  int32_t Run();

  // The dialog window of the window layer.
  class Imp;

  // The three button objects (counted) and the fields the language object shares.
  RuntimeObject header;
  int32_t reserved24;
  RuntimeObject* mActionButton;
  RuntimeObject* mCancelButton;
  RuntimeObject* mAlternateButton;
  int32_t mIcon;
  string mTitle;
  string mMessage;
  string mExplanation;
  uint8_t mHasCancelButton;
  uint8_t mHasAlternateActionButton;
  uint8_t reserved58;
  uint8_t unused59;
  string mActionCaption;     // empty: "OK"
  string mCancelCaption;     // empty: "Cancel"
  string mAlternateCaption;  // empty: "Alternate Action"
  int32_t mDefaultButton;
  int32_t mCancelButtonIndex;
  uint8_t mUseGtkDialog;  // the plain box with one OK button (the simple MsgBox)
  uint8_t unused81[3];
  int32_t mButtonLayout;  // 1: one centred row
  void* reserved88;
};

#if defined(__i386__)
static_assert(offsetof(MessageDialog, mActionButton) == 28 && offsetof(MessageDialog, mIcon) == 40 &&
                  offsetof(MessageDialog, mTitle) == 44 && offsetof(MessageDialog, mExplanation) == 52,
              "message dialog buttons, icon and texts");
static_assert(offsetof(MessageDialog, mHasCancelButton) == 56 && offsetof(MessageDialog, mActionCaption) == 60 &&
                  offsetof(MessageDialog, mDefaultButton) == 72 && offsetof(MessageDialog, mUseGtkDialog) == 80 &&
                  offsetof(MessageDialog, mButtonLayout) == 84 && offsetof(MessageDialog, reserved88) == 88,
              "message dialog flags, captions and indexes");
#endif

// A button object: which button it is follows from the record's fields.
struct MessageDialogButtonObject {
  RuntimeObject header;
  int32_t reserved;
  MessageDialog* record;  // not counted; nil once the record is gone
};

// The button index of a button object of its record; kMessageButtonNone without record.
int32_t MessageDialogButtonIndex(const MessageDialogButtonObject* button);
// The caption shown for a button: the stored one, or its standard caption when empty.
string MessageDialogCaption(const MessageDialog* record, int32_t index);

// The window layer's run of a record; nil: none.
using MessageDialogRunner = int32_t (*)(MessageDialog* record);
void SetMessageDialogRunner(MessageDialogRunner runner);

ObjectDefinition* GetMessageDialogButtonDefinition();
ObjectDefinition* GetActionButtonDefinition();
ObjectDefinition* GetCancelButtonDefinition();
ObjectDefinition* GetAlternateActionButtonDefinition();
ObjectDefinition* GetMessageDialogDefinition();
// Registers MessageDialogButton, its three subclasses and MessageDialog, in this order.
void RegisterMessageDialogClasses();

extern "C" {
void MessageDialogInitializer(RuntimeObject* dialog);
void MessageDialogFinalizer(RuntimeObject* dialog);
RuntimeObject* MessageDialogShowModal(RuntimeObject* dialog);
RuntimeObject* MessageDialogShowModalWithin(RuntimeObject* dialog, RuntimeObject* parent);
void MDIconSetter(RuntimeObject* dialog, int32_t parameter, int32_t value);
RuntimeObject* MDButtonGetter(RuntimeObject* dialog, int32_t index);
int32_t MDBBooleanGetter(RuntimeObject* button, int32_t selector);
void MDBBooleanSetter(RuntimeObject* button, int32_t selector, int32_t value);
stringStorage* MDBCaptionGetter(RuntimeObject* button, int32_t parameter);
void MDBCaptionSetter(RuntimeObject* button, int32_t parameter, stringStorage* value);
}
