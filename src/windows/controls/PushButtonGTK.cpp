// The push-button pane over a GtkButton.
#include "windows/controls/PushButtonGTK.h"

#include <pango/pango.h>

namespace {

// Calls the delegate with the pane locked, so a handler that closes the
// window does not delete the button under the call.
template <typename Call>
void Notify(PushButtonGTK* pane, Call call) {
  if (!pane->LockForCallback()) return;
  call();
  pane->UnlockAfterCallback();
}

}  // namespace

PushButtonGTK::PushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                             int32_t panelIndex, const VQ::Rect& r, const string& caption)
    : SubPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}, false),
      mDelegate(delegate) {
  string utf8 = caption.GetUTF8String();
  GtkWidget* button = gtk_button_new_with_label(utf8.CString());
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button))) {
    PangoFontDescription* font = style.MakePangoFontDescription();
    gtk_widget_modify_font(label, font);
    pango_font_description_free(font);
  }
  // The default button stays marked while another button has the focus.
  GTK_WIDGET_UNSET_FLAGS(button, GTK_RECEIVES_DEFAULT);
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
  g_signal_connect(button, "button-press-event", G_CALLBACK(OnPress), this);
  g_signal_connect(button, "button-release-event", G_CALLBACK(OnRelease), this);
  SetWidget(button);
  AttachWidgetToWindow(true);
}

void PushButtonGTK::SetDefault(bool isDefault) {
  mIsDefault = isDefault;
  GtkWidget* button = GetWidget();
  if (!button) return;
  if (isDefault) {
    GTK_WIDGET_SET_FLAGS(button, GTK_CAN_DEFAULT);
    gtk_widget_grab_default(button);
  } else if (gtk_widget_has_default(button)) {
    GtkWidget* top = gtk_widget_get_toplevel(button);
    if (GTK_IS_WINDOW(top)) gtk_window_set_default(GTK_WINDOW(top), nullptr);
  }
}

void PushButtonGTK::Press() {
  if (GtkWidget* button = GetWidget()) gtk_button_clicked(GTK_BUTTON(button));
}

void PushButtonGTK::GotFocus() {
  if (!mDelegate) return;
  PushButtonGTK* self = this;
  Notify(this, [self] { self->mDelegate->GotFocus(self); });
}

void PushButtonGTK::LostFocus() {
  if (!mDelegate) return;
  PushButtonGTK* self = this;
  Notify(this, [self] { self->mDelegate->LostFocus(self); });
}

void PushButtonGTK::OnClicked(GtkButton*, gpointer data) {
  PushButtonGTK* pane = static_cast<PushButtonGTK*>(data);
  if (pane->mDelegate) Notify(pane, [pane] { pane->mDelegate->Action(pane); });
}

gboolean PushButtonGTK::OnPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  PushButtonGTK* pane = static_cast<PushButtonGTK*>(data);
  if (event->button == 1 && pane->mDelegate) Notify(pane, [pane] { pane->mDelegate->MouseDown(pane); });
  return FALSE;
}

gboolean PushButtonGTK::OnRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  PushButtonGTK* pane = static_cast<PushButtonGTK*>(data);
  if (event->button == 1 && pane->mDelegate) Notify(pane, [pane] { pane->mDelegate->MouseUp(pane); });
  return FALSE;
}

PushButtonGTK* NewPushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                                int32_t panelIndex, const VQ::Rect& r, const string& caption) {
  return new PushButtonGTK(delegate, style, parent, panelIndex, r, caption);
}
