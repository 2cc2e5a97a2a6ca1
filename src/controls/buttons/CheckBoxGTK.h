// The check-box pane: a GtkCheckButton that binds to a data control of its
// window by name (binding kind 4) and reports its toggles to a delegate.
#pragma once

#include "controls/buttons/ToggleButtonGTK.h"
#include "windows/panes/DataAwareClass.h"

class CheckBoxGTK : public ToggleButtonGTK, public DataAwareClass {
 public:
  CheckBoxGTK(ToggleDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
              const VQ::Rect& r, const string& caption, bool value);

  void SetObject(RuntimeObject* object) { mObject = object; }
  RuntimeObject* Object() const { return mObject; }
  void Bind() override;
  void Unbind() override;

 protected:
  ~CheckBoxGTK() override;
  void PaintIndicator(GtkStyle* style, GdkDrawable* drawable, GtkStateType state, GtkShadowType shadow,
                      GdkRectangle* area, GtkWidget* widget, int x, int y, int width, int height) override;

 private:
  RuntimeObject* mObject = nullptr;  // the language object, not counted
};
