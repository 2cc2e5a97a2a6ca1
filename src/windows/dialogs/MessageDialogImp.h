// The runtime's message dialog window: a movable modal window that lays out the
// record's icon, message, explanation and buttons itself, and the run of a
// record (this window, or GTK's own message dialog for the simple MsgBox).
#pragma once

#include "graphics/context/TextStyle.h"
#include "runtime/messagedialog/MessageDialog.h"
#include "windows/controls/PushButtonGTK.h"
#include "windows/window/Window.h"

class MessageDialog::Imp : public Window, public PushButtonDelegate {
 public:
  static constexpr int kIconLeft = 10;
  static constexpr int kIconTop = 12;
  static constexpr int kIconSize = 32;

  // Lays the dialog out for the record; the window shows on the next turn of the loop.
  Imp(MessageDialog* record, const VQ::Rect& bounds);

  void Draw(Graphics* g) override;
  bool IsRuntimeWindow() override { return false; }
  // The close box: as the cancel button, also when that is not shown.
  bool CloseRequested() override;
  void Action(PushButtonGTK* button) override;

  // The panes of the buttons shown (nil for the others) and the text rectangles.
  PushButtonGTK* ActionPane() const { return mActionButton; }
  PushButtonGTK* CancelPane() const { return mCancelButton; }
  PushButtonGTK* AlternatePane() const { return mAlternateButton; }
  const VQ::Rect& MessageRect() const { return mMessageRect; }
  const VQ::Rect& ExplanationRect() const { return mExplanationRect; }
  const MessageDialog* Record() const { return mRecord; }
  // The index of the button that ended the dialog; -1 while it runs, and for
  // a dialog closed without an answer. Each dialog has its own: one run
  // inside another's wait (or ended during it) answers only for itself.
  int32_t Result() const { return mResult; }

 protected:
  ~Imp() override = default;

 private:
  void MakeButtons(const VQ::Rect& action, const VQ::Rect& alternate, const VQ::Rect& cancel);
  void ChooseDefaultAndCancel();
  void Finish(int32_t result);

  MessageDialog* mRecord;
  int32_t mResult = kMessageButtonNone;
  PushButtonGTK* mActionButton = nullptr;
  PushButtonGTK* mCancelButton = nullptr;
  PushButtonGTK* mAlternateButton = nullptr;
  VQ::Rect mMessageRect = {};
  VQ::Rect mExplanationRect = {};
  TextStyle mMessageStyle;
  TextStyle mExplanationStyle;
  TextStyle mButtonStyle;
};

// Runs the record modally: GTK's dialog when the record asks for it, else the
// dialog window turning the host's own loop while it is visible.
int32_t RunMessageDialog(MessageDialog* record);
