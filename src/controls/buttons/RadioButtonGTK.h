// The radio-button pane: a GtkRadioButton in the group of its parent pane and
// panel index, joined again whenever either changes. Only the selected button
// of a group takes the keyboard focus.
#pragma once

#include "controls/buttons/RadioGroups.h"
#include "controls/buttons/ToggleButtonGTK.h"

class RadioDelegate : public ToggleDelegate {
 public:
  // The button went off.
  virtual void ValueChanged(SubPane*) {}
};

class RadioButtonGTK : public ToggleButtonGTK {
 public:
  RadioButtonGTK(RadioDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                 const VQ::Rect& r, const string& caption, bool value);

  // On: selects this button (the others of the group go off). Off: makes the
  // group's anchor active, so the whole group is off.
  void SetValue(bool on) override;
  bool AcceptsFocus() override;
  void SetParent(SubPane* newParent) override;
  void SetPanelIndex(int32_t index) override;
  const RadioGroupRecord* Group() const { return mGroup; }

 protected:
  ~RadioButtonGTK() override;
  // On: the delegate's Action; off: its ValueChanged.
  void Toggled() override;
  void PaintIndicator(GtkStyle* style, GdkDrawable* drawable, GtkStateType state, GtkShadowType shadow,
                      GdkRectangle* area, GtkWidget* widget, int x, int y, int width, int height) override;

 private:
  // Joins the group of the parent and the panel index, the widget's GTK group
  // with it, keeping the button's state without reporting.
  void JoinGroup(SubPane* parent);
  // Joins again when the parent or the panel index differs from the group's keys.
  void RejoinIfMoved();

  RadioGroupRecord* mGroup = nullptr;
  bool mSilent = false;  // set while joining: GTK's own toggles are not reports
};
