// The message dialog record that the runtime's message boxes build on the stack
// and run modally: a message, an explanation, a title, an icon and up to three
// buttons, shown through GTK.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

enum : int32_t {
  kMessageIconNone = -1,
  kMessageIconInformation = 0,
  kMessageIconCaution = 1,
  kMessageIconStop = 2,
  kMessageIconQuestion = 3,
};

// Which button closed the dialog, and which one is the default.
enum : int32_t { kMessageButtonNone = -1, kMessageButtonCancel = 0, kMessageButtonAction = 1, kMessageButtonAlternate = 2 };

class MessageDialog {
 public:
  MessageDialog();
  // Shows the dialog modally; answers the button that closed it (kMessageButton…),
  // kMessageButtonCancel when it was closed without one or no display is to be had.
  int32_t Run();

  string mTitle;
  string mMessage;
  string mExplanation;
  int32_t mIcon = kMessageIconInformation;
  bool mHasCancelButton = false;
  bool mHasAlternateActionButton = false;
  string mActionCaption;     // empty: "OK"
  string mCancelCaption;     // empty: "Cancel"
  string mAlternateCaption;  // empty: "Alternate Action"
  int32_t mDefaultButton = kMessageButtonAction;
  bool mPlatformMessageBox = false;  // the plain box with one OK button
};
