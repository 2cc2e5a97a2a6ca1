// The check-box pane over a GtkCheckButton.
#include "controls/buttons/CheckBoxGTK.h"

#include "controls/DataBoundControls.h"

// Wraps a GtkCheckButton as a toggle pane that can be bound to a data control; the label starts
// empty because Attach receives the caption.
CheckBoxGTK::CheckBoxGTK(ToggleDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                         const VQ::Rect& r, const string& caption, bool value)
    : ToggleButtonGTK(delegate, parent, panelIndex, r) {
  Attach(gtk_check_button_new_with_label(""), style, caption, value);
}

// Ends the binding while mObject and the data-aware base still exist.
CheckBoxGTK::~CheckBoxGTK() { Unbind(); }

// Uses mObject, so SetObject has to run first, as CreatePaneWork does.
void CheckBoxGTK::Bind() { BindDataAwarePane(this, mObject, kBoundCheckBox); }
void CheckBoxGTK::Unbind() { UnbindDataAwarePane(this, mObject, kBoundCheckBox); }

void CheckBoxGTK::PaintIndicator(GtkStyle* style, GdkDrawable* drawable, GtkStateType state, GtkShadowType shadow,
                                 GdkRectangle* area, GtkWidget* widget, int x, int y, int width, int height) {
  gtk_paint_check(style, drawable, state, shadow, area, widget, "checkbox", x, y, width, height);
}
