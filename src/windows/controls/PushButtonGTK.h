// The push-button pane: a GtkButton in a window with a caption in a text style,
// which can be the window's default button (the one Return presses) and the
// button the cancel key presses, and whose clicks reach a delegate. The
// PushButton language class and the message dialogs both build it.
#pragma once

#include "graphics/context/TextStyle.h"
#include "runtime/support/VQToolbox.h"
#include "windows/panes/SubPane.h"

class PushButtonGTK;

// The callback interface of a push-button pane; points are relative to the
// button's top-left corner.
class PushButtonDelegate {
 public:
  virtual ~PushButtonDelegate() = default;
  // The button was clicked (by the pointer, a key or Push).
  virtual void Action(PushButtonGTK*) {}
  // True consumes the press: its release then reaches MouseUp instead of Action.
  virtual bool MouseDown(PushButtonGTK*, int32_t, int32_t) { return false; }
  virtual bool MouseUp(PushButtonGTK*, int32_t, int32_t) { return false; }
  virtual void GotFocus(PushButtonGTK*) {}
  virtual void LostFocus(PushButtonGTK*) {}
};

// The operations a push button adds to a container pane.
class PushButton : public ContainerPane {
 public:
  PushButton(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
      : ContainerPane(parent, panelIndex, topLeft, bottomRight) {}

  virtual void SetDefault(bool isDefault) = 0;
  virtual void SetCancel(bool isCancel) = 0;
  // The delegate's Action, enabled or not; nothing without a delegate.
  virtual void Push() = 0;
  virtual void SetCaption(const string& caption) = 0;
  virtual void SetTextStyle(const TextStyle& style) = 0;

 protected:
  ~PushButton() override = default;
};

class PushButtonGTK : public PushButton {
 public:
  PushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                const VQ::Rect& r, const string& caption);

  // True makes the button the window's GTK default widget; false only stops
  // it taking the default.
  void SetDefault(bool isDefault) override;
  // The cancel button has no GTK counterpart: the flag only.
  void SetCancel(bool isCancel) override { mIsCancel = isCancel; }
  void Push() override;
  // The caption's "&" marks the mnemonic, "&&" a literal "&".
  void SetCaption(const string& caption) override;
  void SetTextStyle(const TextStyle& style) override;

  bool IsDefault() const { return mIsDefault; }
  bool IsCancel() const { return mIsCancel; }
  const string& Caption() const { return mCaption; }
  const TextStyle& Style() const { return mTextStyle; }

  // Itself when marked, visible, shown on its panel and enabled; else nil.
  SubPane* GetDefaultButton() override;
  SubPane* GetCancelButton() override;
  void Press() override { Push(); }
  // The delegate's MouseDown (locked); the pane tracks the mouse whatever it
  // answers. False (the press is not taken) when disabled or without delegate.
  bool MouseDown(int h, int v, int modifiers) override;
  // After a consumed press the delegate's MouseUp; otherwise Action when the
  // release is inside the button.
  void MouseUp(int h, int v) override;
  void GotFocus() override;
  void LostFocus() override;
  // Paints the button and its centred caption with GTK into the graphics.
  void DrawAll(Graphics* g) override;

 protected:
  ~PushButtonGTK() override = default;

 private:
  static void OnActivate(GtkButton* widget, gpointer pane);
  // Runs the call on the delegate with the pane locked; false when the pane
  // was closing, or closed by the call (then nothing of it may be touched).
  template <typename Call>
  bool CallDelegate(Call call);
  SubPane* AnswerIfMarked(bool marked);

  bool mIsCancel = false;
  string mCaption;
  bool mIsDefault = false;
  PushButtonDelegate* mDelegate;
  TextStyle mTextStyle;
  bool mMouseDownAnswer = false;
};

// A new push-button pane placed at the rectangle in the parent pane.
PushButtonGTK* NewPushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                                int32_t panelIndex, const VQ::Rect& r, const string& caption);
