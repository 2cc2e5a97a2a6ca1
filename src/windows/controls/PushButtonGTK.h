// The push-button pane: a GtkButton in a window with a caption in a text style,
// which can be the window's default button (the one Return presses) and the
// button the cancel key presses, and whose clicks reach a delegate.
#pragma once

#include "graphics/context/TextStyle.h"
#include "runtime/support/VQToolbox.h"
#include "windows/panes/SubPane.h"

class PushButtonGTK;

// The callback interface of a push-button pane.
class PushButtonDelegate {
 public:
  virtual ~PushButtonDelegate() = default;
  // The button was clicked (by the pointer, a key or Press).
  virtual void Action(PushButtonGTK* button) = 0;
  virtual void MouseDown(PushButtonGTK*) {}
  virtual void MouseUp(PushButtonGTK*) {}
  virtual void GotFocus(PushButtonGTK*) {}
  virtual void LostFocus(PushButtonGTK*) {}
};

class PushButtonGTK : public SubPane {
 public:
  PushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                const VQ::Rect& r, const string& caption);

  // Makes the button the window's default widget (or stops it being one).
  void SetDefault(bool isDefault);
  // Marks the button as the one the cancel key presses.
  void SetCancel(bool isCancel) { mIsCancel = isCancel; }
  bool IsDefault() const { return mIsDefault; }
  bool IsCancel() const { return mIsCancel; }

  SubPane* GetDefaultButton() override { return mIsDefault ? this : nullptr; }
  SubPane* GetCancelButton() override { return mIsCancel ? this : nullptr; }
  void Press() override;
  void GotFocus() override;
  void LostFocus() override;

 protected:
  ~PushButtonGTK() override = default;

 private:
  static void OnClicked(GtkButton* widget, gpointer pane);
  static gboolean OnPress(GtkWidget* widget, GdkEventButton* event, gpointer pane);
  static gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer pane);

  PushButtonDelegate* mDelegate;
  bool mIsDefault = false;
  bool mIsCancel = false;
};

// A new push-button pane placed at the rectangle in the parent window pane.
PushButtonGTK* NewPushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                                int32_t panelIndex, const VQ::Rect& r, const string& caption);
