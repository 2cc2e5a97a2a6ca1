// The push-button pane over a GtkButton. Clicks take the windows' common road
// (the shared press callback, the window's hit test, this pane's MouseDown and
// the mouse tracking to MouseUp); keyboard activation comes from GTK's
// "activate"; Return and Escape reach Press through the window.
#include "windows/controls/PushButtonGTK.h"

#include <pango/pango.h>

#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/text/Mnemonics.h"
#include "windows/LabelText.h"
#include "windows/window/WindowEvents.h"

namespace {

// The button's signals, in the order of the handlers the constructor connects.
const char* const kButtonSignals[] = {"activate", "button-press-event", "button-release-event", "grab-focus"};
constexpr size_t kButtonSignalCount = sizeof(kButtonSignals) / sizeof(kButtonSignals[0]);

// The signal ids, looked up once rather than parsed from their names per button.
const guint* ButtonSignalIds() {
  static guint ids[kButtonSignalCount];
  static const bool looked = [] {
    for (size_t i = 0; i < kButtonSignalCount; ++i) ids[i] = g_signal_lookup(kButtonSignals[i], GTK_TYPE_BUTTON);
    return true;
  }();
  (void)looked;
  return ids;
}

}  // namespace

PushButtonGTK::PushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                             int32_t panelIndex, const VQ::Rect& r, const string& caption)
    : PushButton(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}), mDelegate(delegate) {
  GtkWidget* button = gtk_button_new_with_label("");
  // The default button stays marked while another button has the focus.
  GTK_WIDGET_UNSET_FLAGS(button, GTK_RECEIVES_DEFAULT);
  SetWidget(button);
  // The caption before the button joins the window, the font after it: the
  // label then has the style it shows, and keeps it when the font is that one.
  mTextStyle = style;
  SetCaption(caption);
  AttachWidgetToWindow(true);
  SetTextStyle(style);
  // Connected last: the stored values above reach the widget without telling anyone.
  static const GCallback handlers[kButtonSignalCount] = {G_CALLBACK(OnActivate), G_CALLBACK(PaneButtonPressed),
                                                         G_CALLBACK(PaneButtonReleased), G_CALLBACK(PaneGrabbedFocus)};
  const guint* ids = ButtonSignalIds();
  for (size_t i = 0; i < kButtonSignalCount; ++i)
    g_signal_connect_closure_by_id(button, ids[i], 0, g_cclosure_new(handlers[i], this, nullptr), FALSE);
}

template <typename Call>
bool PushButtonGTK::CallDelegate(Call call) {
  // A button whose window closed under a running handler takes no more events.
  if (CountsAsClosed() || !LockForCallback()) return false;
  call();
  return !UnlockAfterCallback();
}

void PushButtonGTK::SetDefault(bool isDefault) {
  mIsDefault = isDefault;
  GtkWidget* button = GetWidget();
  if (!button) return;
  if (isDefault) {
    GTK_WIDGET_SET_FLAGS(button, GTK_CAN_DEFAULT);
    gtk_widget_grab_default(button);
  } else {
    // A window whose default this was shows none any more.
    if (gtk_widget_has_default(button)) {
      GtkWidget* top = gtk_widget_get_toplevel(button);
      if (GTK_IS_WINDOW(top)) gtk_window_set_default(GTK_WINDOW(top), nullptr);
    }
    GTK_WIDGET_UNSET_FLAGS(button, GTK_CAN_DEFAULT);
  }
}

void PushButtonGTK::Push() {
  if (mDelegate) CallDelegate([this] { mDelegate->Action(this); });
}

void PushButtonGTK::SetCaption(const string& caption) {
  if (GtkWidget* button = GetWidget())
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)))
      if (GTK_IS_LABEL(label)) SetLabelTextWithMnemonic(GTK_LABEL(label), caption, &mTextStyle);
  mCaption = caption;
}

void PushButtonGTK::SetTextStyle(const TextStyle& style) {
  mTextStyle = style;
  if (GtkWidget* button = GetWidget())
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button))) SetWidgetFontFromStyle(label, mTextStyle);
}

SubPane* PushButtonGTK::AnswerIfMarked(bool marked) {
  return marked && IsVisible() && IsPanelShown() && IsEnabled() ? this : nullptr;
}

SubPane* PushButtonGTK::GetDefaultButton() { return AnswerIfMarked(mIsDefault); }
SubPane* PushButtonGTK::GetCancelButton() { return AnswerIfMarked(mIsCancel); }

bool PushButtonGTK::MouseDown(int h, int v, int) {
  if (!IsEnabled() || !mDelegate) return false;
  bool answer = false;
  int32_t x = h - Left(), y = v - Top();
  if (!CallDelegate([&] { answer = mDelegate->MouseDown(this, x, y); })) return true;
  mMouseDownAnswer = answer;
  SetMouseTrackingPane(this);
  return mMouseDownAnswer;
}

void PushButtonGTK::MouseUp(int h, int v) {
  bool consumed = mMouseDownAnswer;
  mMouseDownAnswer = false;
  if (!mDelegate) return;
  bool inside = h >= Left() && h < Bounds().right && v >= Top() && v < Bounds().bottom;
  int32_t x = h - Left(), y = v - Top();
  CallDelegate([&] {
    if (consumed) mDelegate->MouseUp(this, x, y);
    else if (inside) mDelegate->Action(this);
  });
}

void PushButtonGTK::GotFocus() {
  if (mDelegate && !IsClosing()) CallDelegate([this] { mDelegate->GotFocus(this); });
}

void PushButtonGTK::LostFocus() {
  if (mDelegate && !IsClosing()) CallDelegate([this] { mDelegate->LostFocus(this); });
}

void PushButtonGTK::OnActivate(GtkButton*, gpointer data) {
  PushButtonGTK* pane = static_cast<PushButtonGTK*>(data);
  if (pane->mDelegate) pane->CallDelegate([pane] { pane->mDelegate->Action(pane); });
}

void PushButtonGTK::DrawAll(Graphics* g) {
  GtkWidget* button = GetWidget();
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!button || !drawable) return;
  GdkRectangle r = {Left() - g->OriginX(), Top() - g->OriginY(), Width(), Height()};
  if (!button->window) gtk_widget_realize(button);
  GtkStyle* style = gtk_widget_get_style(button);
  GtkStateType state = GtkStateType(GTK_WIDGET_STATE(button));
  gtk_paint_box(style, drawable, state, GTK_SHADOW_OUT, &r, button, mIsDefault ? "buttondefault" : "button", r.x, r.y,
                r.width, r.height);
  g->SetTextStyle(mTextStyle);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  if (label && GTK_IS_LABEL(label)) {
    if (!label->window) gtk_widget_realize(label);
    int textWidth = int(g->StringWidth(StripAmpersands(mCaption), false));
    int dx = int((Width() - textWidth) * 0.5);
    if (dx < 0) dx = 0;
    int dy = (Height() - g->TextHeight()) / 2;
    gtk_paint_layout(style, drawable, state, FALSE, &r, label, "label", r.x + dx, r.y + dy,
                     gtk_label_get_layout(GTK_LABEL(label)));
  }
  SubPane::DrawAll(g);
}

PushButtonGTK* NewPushButtonGTK(PushButtonDelegate* delegate, const TextStyle& style, SubPane* parent,
                                int32_t panelIndex, const VQ::Rect& r, const string& caption) {
  return new PushButtonGTK(delegate, style, parent, panelIndex, r, caption);
}
