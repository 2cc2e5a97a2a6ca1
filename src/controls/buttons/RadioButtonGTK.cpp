// The radio-button pane over a GtkRadioButton and the GTK side of the group
// table: each group's anchor is a hidden GtkRadioButton never put in a window.
#include "controls/buttons/RadioButtonGTK.h"

namespace {

void* MakeAnchor() {
  GtkWidget* anchor = gtk_radio_button_new_with_label(nullptr, "");
  g_object_ref_sink(anchor);
  return anchor;
}

void DestroyAnchor(void* anchor) {
  gtk_widget_destroy(GTK_WIDGET(anchor));
  g_object_unref(anchor);
}

GSList* GroupList(const RadioGroupRecord* record) {
  return record && record->anchor ? gtk_radio_button_get_group(GTK_RADIO_BUTTON(record->anchor)) : nullptr;
}

}  // namespace

RadioButtonGTK::RadioButtonGTK(RadioDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                               const VQ::Rect& r, const string& caption, bool value)
    : ToggleButtonGTK(delegate, parent, panelIndex, r) {
  SetRadioAnchorHooks({MakeAnchor, DestroyAnchor});
  mGroup = JoinRadioGroup(nullptr, GetParent(), PanelIndex());
  Attach(gtk_radio_button_new_with_label(GroupList(mGroup), ""), style, caption, value);
}

RadioButtonGTK::~RadioButtonGTK() {
  // The widget leaves the GTK group first, so the anchor never outlives a
  // group that still names this button, nor this button an anchor.
  if (GtkWidget* w = GetWidget()) {
    mSilent = true;
    gtk_radio_button_set_group(GTK_RADIO_BUTTON(w), nullptr);
  }
  LeaveRadioGroup(mGroup);
  mGroup = nullptr;
}

void RadioButtonGTK::JoinGroup(SubPane* parent) {
  mGroup = JoinRadioGroup(mGroup, parent, PanelIndex());
  GtkWidget* w = GetWidget();
  if (!w) return;
  bool on = GetValue();
  mSilent = true;
  gtk_radio_button_set_group(GTK_RADIO_BUTTON(w), GroupList(mGroup));
  // Joining turns the button off in GTK; a selected button stays selected.
  if (on) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), TRUE);
  mSilent = false;
}

void RadioButtonGTK::RejoinIfMoved() {
  if (!mGroup || mGroup->parent != GetParent() || mGroup->panelIndex != PanelIndex()) JoinGroup(GetParent());
}

void RadioButtonGTK::SetParent(SubPane* newParent) {
  ToggleButtonGTK::SetParent(newParent);
  RejoinIfMoved();
}

void RadioButtonGTK::SetPanelIndex(int32_t index) {
  ToggleButtonGTK::SetPanelIndex(index);
  RejoinIfMoved();
}

void RadioButtonGTK::SetValue(bool on) {
  GtkWidget* w = GetWidget();
  if (!w) return;
  if (on || !GetValue()) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on);
    return;
  }
  if (mGroup && mGroup->anchor) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(mGroup->anchor), TRUE);
}

bool RadioButtonGTK::AcceptsFocus() { return ToggleButtonGTK::AcceptsFocus() && GetValue(); }

void RadioButtonGTK::Toggled() {
  if (mSilent) return;
  RadioDelegate* delegate = static_cast<RadioDelegate*>(Delegate());
  if (!delegate) return;
  if (GetValue()) CallDelegate([&] { delegate->Action(this); });
  else CallDelegate([&] { delegate->ValueChanged(this); });
}

void RadioButtonGTK::PaintIndicator(GtkStyle* style, GdkDrawable* drawable, GtkStateType state, GtkShadowType shadow,
                                    GdkRectangle* area, GtkWidget* widget, int x, int y, int width, int height) {
  gtk_paint_option(style, drawable, state, shadow, area, widget, "checkbox", x, y, width, height);
}
