// What the check-box and radio-button panes share: a GtkToggleButton in a
// window with a caption in a text style, its "toggled" report and its clicks
// going to a delegate under the callback lock, and its drawing into a
// Graphics (an 18-pixel indicator, then the label).
#pragma once

#include <gtk/gtk.h>

#include "graphics/context/TextStyle.h"
#include "runtime/support/VQToolbox.h"
#include "windows/panes/SubPane.h"

// The callbacks of a toggle pane; points are relative to the pane's top-left.
class ToggleDelegate {
 public:
  virtual ~ToggleDelegate() = default;
  // The widget toggled (by the user or the program).
  virtual void Action(SubPane*) {}
  // True takes the press away from GTK: the box does not toggle, and the
  // release reaches MouseUp.
  virtual bool MouseDown(SubPane*, int32_t, int32_t) { return false; }
  virtual bool MouseUp(SubPane*, int32_t, int32_t) { return false; }
  virtual void GotFocus(SubPane*) {}
  virtual void LostFocus(SubPane*) {}
};

class ToggleButtonGTK : public ContainerPane {
 public:
  ToggleButtonGTK(ToggleDelegate* delegate, SubPane* parent, int32_t panelIndex, const VQ::Rect& r);

  virtual void SetValue(bool on);
  bool GetValue();
  // The caption's "&" marks the mnemonic, "&&" a literal "&".
  void SetCaption(const string& caption);
  void SetTextStyle(const TextStyle& style);
  const string& Caption() const { return mCaption; }
  const TextStyle& Style() const { return mTextStyle; }

  bool MouseDown(int h, int v, int modifiers) override;
  void MouseUp(int h, int v) override;
  void GotFocus() override;
  void LostFocus() override;
  void DrawAll(Graphics* g) override;

 protected:
  ~ToggleButtonGTK() override = default;
  // Puts the widget into the window with the stored values, then connects the
  // signals, so that building the pane reports nothing.
  void Attach(GtkWidget* widget, const TextStyle& style, const string& caption, bool value);
  // The widget's "toggled": the delegate's Action (locked) by default.
  virtual void Toggled();
  // The indicator drawn into a Graphics.
  virtual void PaintIndicator(GtkStyle* style, GdkDrawable* drawable, GtkStateType state, GtkShadowType shadow,
                              GdkRectangle* area, GtkWidget* widget, int x, int y, int width, int height) = 0;
  // Runs the call with the pane locked for a callback; false when the pane
  // was closing, or closed by the call (then nothing of it may be touched).
  template <typename Call>
  bool CallDelegate(Call call) {
    if (!LockForCallback()) return false;
    call();
    return !UnlockAfterCallback();
  }
  ToggleDelegate* Delegate() const { return mDelegate; }

 private:
  static void OnToggled(GtkToggleButton*, gpointer pane);

  string mCaption;
  ToggleDelegate* mDelegate;  // not owned
  TextStyle mTextStyle;
};
