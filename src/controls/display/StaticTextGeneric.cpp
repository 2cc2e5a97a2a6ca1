// The static-text pane over a GtkLabel.
#include "controls/display/StaticTextGeneric.h"

#include <cmath>

#include "controls/DataBoundControls.h"
#include "controls/display/PaneMouseEvents.h"
#include "controls/display/StaticTextLayout.h"
#include "controls/display/StaticTextObject.h"
#include "graphics/context/Graphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "runtime/text/Mnemonics.h"
#include "windows/LabelText.h"

// Shows text in a GtkLabel, draws the same text by hand into a Graphics, and reports accelerator
// and mouse events to its language object. Setters keep a copy of each value beside the widget,
// because DrawText works from those copies. Bind and Unbind connect the pane to a data control and
// need the object set first. The answer to a mouse-down is kept in the object and decides whether
// drag and up events follow.
StaticTextGeneric::StaticTextGeneric(SubPane* parent, int32_t panelIndex, const VQ::Rect& r)
    : ContainerPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}) {
  GtkWidget* label = gtk_label_new("");
  SetWidget(label);
  AttachWidgetToWindow(true);
  gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
  // The label's mnemonic key, pressed in its window, reaches the application.
  g_signal_connect(label, "mnemonic-activate", G_CALLBACK(OnMnemonic), this);
}

// Undoes the data binding, so that the data control is not left with a pane that is gone.
StaticTextGeneric::~StaticTextGeneric() { Unbind(); }

void StaticTextGeneric::Bind() { BindDataAwarePane(this, mObject, kBoundStaticText); }
void StaticTextGeneric::Unbind() { UnbindDataAwarePane(this, mObject, kBoundStaticText); }

void StaticTextGeneric::SetText(const string& text) {
  // The label is only rebuilt when the text really differs.
  if (text.CompareWithCase(mText) != 0) {
    if (GtkWidget* label = GetWidget()) SetLabelTextWithMnemonic(GTK_LABEL(label), text, &mTextStyle);
  }
  mText = text;
}

void StaticTextGeneric::SetAlignment(int16_t alignment) {
  // Stored even when out of range: a value of 3 leaves the label as it was but is still what
  // DrawText passes on.
  mAlignment = alignment;
  GtkWidget* label = GetWidget();
  if (!label || alignment < 0 || alignment > 2) return;
  static const float kX[] = {0.0f, 0.5f, 1.0f};
  static const GtkJustification kJustify[] = {GTK_JUSTIFY_LEFT, GTK_JUSTIFY_CENTER, GTK_JUSTIFY_RIGHT};
  // GTK takes positions from 0 to 1, so center alignment gives 0.5 across. Wrapped text starts at
  // the top, other text sits in the middle of the height.
  gtk_misc_set_alignment(GTK_MISC(label), kX[alignment], mMultiLine ? 0.0f : 0.5f);
  gtk_label_set_justify(GTK_LABEL(label), kJustify[alignment]);
}

void StaticTextGeneric::SetMultiLine(bool on) {
  mMultiLine = on;
  if (GtkWidget* label = GetWidget()) gtk_label_set_line_wrap(GTK_LABEL(label), on);
  // The vertical position depends on mMultiLine, so the alignment has to be applied again after a
  // change.
  SetAlignment(mAlignment);
}

void StaticTextGeneric::SetTextColor(int32_t color) {
  // A color equal to the stored one leaves the widget untouched, including the initial color
  // before any call.
  if (color == mColor) return;
  if (GtkWidget* label = GetWidget()) {
    RGBColor c = RGBFromColor(uint32_t(color));
    GdkColor gdk = {0, c.red, c.green, c.blue};
    gtk_widget_modify_fg(label, GTK_STATE_NORMAL, &gdk);
  }
  mColor = color;
}

void StaticTextGeneric::SetTextStyle(const TextStyle& style) {
  mTextStyle = style;
  if (GtkWidget* label = GetWidget()) SetWidgetFontFromStyle(label, mTextStyle);
}

void StaticTextGeneric::FireAcceleratorKey() {
  // The lock is tried last, so it is only taken when the event will fire and the unlock below will
  // run.
  if (!mObject || !IsEnabled() || !LockForCallback()) return;
  FireObjectEvent(mObject, StaticTextEventDescriptor(kStaticTextAcceleratorKey));
  UnlockAfterCallback();
}

gboolean StaticTextGeneric::OnMnemonic(GtkWidget*, gboolean, gpointer data) {
  static_cast<StaticTextGeneric*>(data)->FireAcceleratorKey();
  // TRUE tells GTK the mnemonic was handled, which stops its default handling.
  return TRUE;
}

bool StaticTextGeneric::MouseDown(int h, int v, int) {
  if (!mObject || !IsEnabled()) return false;
  StaticTextObject* o = AsStaticText(mObject);
  // The object outlives a pane closed by its handler: the answer is stored first.
  RuntimeLockObject(mObject);
  // A local copy, because the handler may close the pane and mObject could then no longer be read.
  // The lock keeps the object alive until its answer is stored.
  RuntimeObject* object = mObject;
  // Cleared first, so an earlier click's answer can't let drag events through while this handler
  // runs.
  o->mouseDownAnswer = 0;
  bool taken = FirePaneMouseDown(this, object, StaticTextEventDescriptor(kStaticTextMouseDown), h, v);
  // Also 1 when the handler closed the pane, since that counts as taken.
  o->mouseDownAnswer = taken ? 1 : 0;
  RuntimeUnlockObject(object);
  return taken;
}

// Drags are passed on only after a mouse-down that was taken; MouseUp follows the same rule.
void StaticTextGeneric::MouseDrag(int h, int v) {
  if (mObject && AsStaticText(mObject)->mouseDownAnswer)
    FirePaneMouseEvent(this, mObject, StaticTextEventDescriptor(kStaticTextMouseDrag), h, v);
}

void StaticTextGeneric::MouseUp(int h, int v) {
  if (mObject && AsStaticText(mObject)->mouseDownAnswer)
    FirePaneMouseEvent(this, mObject, StaticTextEventDescriptor(kStaticTextMouseUp), h, v);
}

bool StaticTextGeneric::AdjustInvalidRect(VQ::Rect* r) {
  *r = Bounds();
  // The whole pane is redrawn even when only a part was invalidated.
  return true;
}

// Draws nothing for a hidden pane or empty text. For unwrapped text the first baseline centers one
// line: with a height of 40, a text height of 16 and an ascent of 12, it lies 12 + 12 = 24 below
// Top(). Wrapped text ignores it and is laid out from the bounds.
void StaticTextGeneric::DrawText(Graphics* g) {
  if (!IsVisible() || !IsPanelShown()) return;
  string text = StripAmpersands(mText);
  if (text.Length() == 0) return;
  g->SetTextFont(mTextStyle.fontName);
  g->SetTextSize(mTextStyle.size);
  g->SetStyleBits(mTextStyle.StyleBits());
  // The baseline measured in the context drawn into, which has the pane's style now.
  int y = Top() + g->TextAscent() + (Height() - g->TextHeight()) / 2;
  RGBColor fore = g->ForeColor();
  g->SetForeColor(StaticTextColor(mColor, IsEnabled()));
  {
    // Limits the clip change to this block, so later drawing gets the previous clip back.
    GraphicsClipSaver keep(g);
    g->SetClipRect(Bounds());
    if (mMultiLine) {
      g->DrawStringWrapped(text, Bounds(), mAlignment);
    } else {
      for (const string& line : SplitStaticTextLines(text)) {
        if (line.Length() > 0) {
          // Rounded up, so a width of 40.2 counts as 41 when the line is placed.
          int width = int(std::ceil(g->StringWidth(line, true)));
          g->DrawString(line, StaticTextLineLeft(Left(), Bounds().right, width, mAlignment), y, 0);
        }
        // Runs for empty lines too, which keeps blank lines in the text. Lines sit one pixel
        // closer than the text height: 15 apart for a height of 16.
        y += g->TextHeight() - 1;
      }
    }
  }
  g->SetForeColor(fore);
}

void StaticTextGeneric::DrawAll(Graphics* g) {
  // The text is drawn before the children, so they appear on top of it.
  if (g) DrawText(g);
  SubPane::DrawAll(g);
}
