// MsgBox in its two forms: the plain box with OK, and the classic form whose
// button code chooses the buttons, the default button and the icon and whose
// result code tells the button the user chose.
#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/text/EndOfLine.h"
#include "runtime/messagedialog/MessageDialog.h"
#include "runtime/text/SearchReplace.h"

namespace {

// The first line is the message, the rest the explanation; a text without a line
// feed, or one that starts with it, is all message.
void SplitMessage(const string& text, MessageDialog& dialog) {
  string eol = string::Adopt(RuntimeEndOfLine(nullptr));
  int32_t at = StringInStrB(1, text.Storage(), eol.Storage());
  if (at >= 2) {
    dialog.mMessage = left(text, at - 1);
    dialog.mExplanation = mid(text, at);
  } else {
    dialog.mMessage = text;
  }
}

struct ButtonLayout {
  const char* action;  // nil: the dialog's own caption
  int32_t actionCode;
  const char* cancel;
  int32_t cancelCode;
  bool hasCancel;
  const char* alternate;
  int32_t alternateCode;
  bool hasAlternate;
  int32_t defaults[4];  // the default button for the bits 0x300 = 0, 0x100, 0x200, 0x300
};

constexpr int32_t kA = kMessageButtonAction, kC = kMessageButtonCancel, kAlt = kMessageButtonAlternate,
                  kNone = kMessageButtonNone;

// Indexed by the low four bits of the button code; 6 to 15 are as 0 with the
// action button the default whatever the default bits say.
const ButtonLayout kLayouts[] = {
    {nullptr, 1, nullptr, 2, false, nullptr, 5, false, {kA, kNone, kNone, kNone}},
    {nullptr, 1, nullptr, 2, true, nullptr, 5, false, {kA, kC, kNone, kNone}},
    {"Retry", 4, "Abort", 3, true, "Ignore", 5, true, {kC, kA, kAlt, kNone}},
    {"Yes", 6, "Cancel", 2, true, "No", 7, true, {kA, kAlt, kC, kNone}},
    {"Yes", 6, nullptr, 2, false, "No", 7, true, {kA, kAlt, kNone, kNone}},
    {"Retry", 4, "Cancel", 2, true, nullptr, 5, false, {kA, kC, kNone, kNone}},
};
const ButtonLayout kOtherLayout = {nullptr, 1, nullptr, 2, false, nullptr, 5, false, {kA, kA, kA, kA}};

// The icon for the bits 0x70: none, stop, question, caution, information; the
// rest keep the dialog's initial icon.
const int32_t kIcons[8] = {kMessageIconNone,        kMessageIconStop,        kMessageIconQuestion,
                           kMessageIconCaution,     kMessageIconNote, kMessageIconNote,
                           kMessageIconNote, kMessageIconNote};

string Text(const char* caption) { return caption ? string(caption) : string(); }

}  // namespace

extern "C" void RuntimeMsgBox(stringStorage* text) {
  MessageDialog dialog;
  dialog.mUseGtkDialog = 1;
  SplitMessage(string(text), dialog);
  dialog.Run();
}

extern "C" int32_t VB_RuntimeMsgBox(stringStorage* text, int32_t buttons, stringStorage* title) {
  MessageDialog dialog;
  SplitMessage(string(text), dialog);
  dialog.mTitle = string(title);
  int32_t kind = buttons & 0x0F;
  const ButtonLayout& layout = kind < 6 ? kLayouts[kind] : kOtherLayout;
  dialog.mActionCaption = Text(layout.action);
  dialog.mCancelCaption = Text(layout.cancel);
  dialog.mAlternateCaption = Text(layout.alternate);
  dialog.mHasCancelButton = layout.hasCancel ? 1 : 0;
  dialog.mHasAlternateActionButton = layout.hasAlternate ? 1 : 0;
  dialog.mDefaultButton = layout.defaults[(buttons >> 8) & 3];
  dialog.mIcon = kIcons[(buttons >> 4) & 7];
  switch (dialog.Run()) {
    case kMessageButtonAction: return layout.actionCode;
    case kMessageButtonAlternate: return layout.alternateCode;
    default: return layout.cancelCode;
  }
}
