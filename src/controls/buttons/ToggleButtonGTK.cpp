// The toggle panes' common part over a GtkToggleButton: clicks take the
// windows' common road (the shared press callback, the window's hit test, this
// pane's MouseDown), and a press the delegate does not take falls through to
// GTK, which toggles the widget and reports "toggled".
#include "controls/buttons/ToggleButtonGTK.h"

#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/loop/MainLoop.h"
#include "windows/LabelText.h"
#include "windows/window/WindowEvents.h"

ToggleButtonGTK::ToggleButtonGTK(ToggleDelegate* delegate, SubPane* parent, int32_t panelIndex, const VQ::Rect& r)
    : ContainerPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}), mDelegate(delegate) {}

// The subclass constructor calls this from its own body, once it has made the widget, so the
// virtual SetValue below already reaches the subclass's version. For a radio button that means its
// group must be joined before this call.
void ToggleButtonGTK::Attach(GtkWidget* widget, const TextStyle& style, const string& caption, bool value) {
  SetWidget(widget);
  AttachWidgetToWindow(true);
  // The style goes before the caption, because SetCaption hands mTextStyle to the label along with
  // the text.
  SetTextStyle(style);
  SetCaption(caption);
  SetValue(value);
  g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), this);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(PaneButtonPressed), this);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(PaneButtonReleased), this);
  g_signal_connect(widget, "grab-focus", G_CALLBACK(PaneGrabbedFocus), this);
}

void ToggleButtonGTK::SetValue(bool on) {
  // GTK emits "toggled" only when the state really changes, and does so before this call returns.
  // Setting the current value therefore reports nothing, while a change made by the program
  // reaches the delegate just as a click does.
  if (GtkWidget* w = GetWidget()) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on);
}

bool ToggleButtonGTK::GetValue() {
  GtkWidget* w = GetWidget();
  return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

void ToggleButtonGTK::SetCaption(const string& caption) {
  if (GtkWidget* w = GetWidget())
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(w)))
      if (GTK_IS_LABEL(label)) SetLabelTextWithMnemonic(GTK_LABEL(label), caption, &mTextStyle);
  // The caption is kept even when there is no widget or label to show it.
  mCaption = caption;
}

void ToggleButtonGTK::SetTextStyle(const TextStyle& style) {
  mTextStyle = style;
  if (GtkWidget* w = GetWidget())
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(w))) SetWidgetFontFromStyle(label, mTextStyle);
}

// GTK needs a plain function, so the pane travels as the user data; the virtual Toggled then lets
// the radio button tell on from off.
void ToggleButtonGTK::OnToggled(GtkToggleButton*, gpointer data) { static_cast<ToggleButtonGTK*>(data)->Toggled(); }

void ToggleButtonGTK::Toggled() {
  if (mDelegate) CallDelegate([this] { mDelegate->Action(this); });
}

bool ToggleButtonGTK::MouseDown(int h, int v, int) {
  if (!IsEnabled() || !mDelegate) return false;
  bool taken = false;
  // The point arrives in the coordinates of Left and Top and is made relative to the pane: with
  // Left 40 and Top 100, a press at 52, 107 is passed on as 12, 7.
  int32_t x = h - Left(), y = v - Top();
  // When the pane was closing or the handler closed it, the press counts as taken and the method
  // returns at once, since no member may be touched any more. The locals live on the stack, so the
  // call can still write them.
  if (!CallDelegate([&] { taken = mDelegate->MouseDown(this, x, y); })) return true;
  if (taken) SetMouseTrackingPane(this);
  return taken;
}

void ToggleButtonGTK::MouseUp(int h, int v) {
  if (!mDelegate) return;
  int32_t x = h - Left(), y = v - Top();
  CallDelegate([&] { mDelegate->MouseUp(this, x, y); });
}

void ToggleButtonGTK::GotFocus() {
  // A pane that is closing reports no focus changes, so its teardown does not raise events.
  if (mDelegate && !IsClosing()) CallDelegate([this] { mDelegate->GotFocus(this); });
}

void ToggleButtonGTK::LostFocus() {
  if (mDelegate && !IsClosing()) CallDelegate([this] { mDelegate->LostFocus(this); });
}

void ToggleButtonGTK::DrawAll(Graphics* g) {
  GtkWidget* w = GetWidget();
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!w || !drawable) return;
  // Realizing attaches the style to a window, which the paint functions need. It can also replace
  // the widget's style, so the style is fetched only afterwards.
  if (!w->window) gtk_widget_realize(w);
  // The Graphics origin is subtracted: Left 30 with an origin of 10 gives x 20, so the indicator
  // spans 20 to 37 and the label starts at 40.
  GdkRectangle r = {Left() - g->OriginX(), Top() - g->OriginY(), 18, Height()};
  GtkStyle* style = gtk_widget_get_style(w);
  PaintIndicator(style, drawable, IsEnabled() ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE,
                 GetValue() ? GTK_SHADOW_IN : GTK_SHADOW_OUT, &r, w, r.x, r.y, 18, Height());
  g->SetTextStyle(mTextStyle);
  // The same rectangle now clips the label, which begins 20 pixels in; left at the indicator's 18
  // pixels it would cut off the whole text.
  r.width = Width();
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
  if (label && GTK_IS_LABEL(label)) {
    if (!label->window) gtk_widget_realize(label);
    // The text is centred by the height measured in the style set above: a height of 24 and a text
    // height of 14 put it 5 pixels down.
    gtk_paint_layout(style, drawable, GtkStateType(GTK_WIDGET_STATE(w)), FALSE, &r, label, "label", r.x + 20,
                     r.y + (Height() - g->TextHeight()) / 2, gtk_label_get_layout(GTK_LABEL(label)));
  }
  SubPane::DrawAll(g);
}
