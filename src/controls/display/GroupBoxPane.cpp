// The group-box pane over a GtkFrame.
#include "controls/display/GroupBoxPane.h"

#include <cstring>

#include "controls/display/GroupBoxObject.h"
#include "controls/display/PaneMouseEvents.h"
#include "graphics/context/Graphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/text/Mnemonics.h"
#include "windows/LabelText.h"

// Wraps a GtkFrame as a container pane and paints the same look by hand when asked to draw into a
// Graphics. The constructor passes an empty string, not null, because GTK makes a label widget
// only for a non-null label, and SetTextStyle and SetCaption both act on that label. The style
// goes in first because SetCaption hands mTextStyle on with the text. mCaption keeps the caption
// as given, for DrawAll to use. Mouse events do nothing until SetObject has supplied an object.
GroupBoxPane::GroupBoxPane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, const string& caption,
                           const TextStyle& style)
    : ContainerPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}) {
  GtkWidget* frame = gtk_frame_new("");
  SetWidget(frame);
  AttachWidgetToWindow(true);
  SetTextStyle(style);
  SetCaption(caption);
}

GtkWidget* GroupBoxPane::Label() {
  GtkWidget* frame = GetWidget();
  return frame ? gtk_frame_get_label_widget(GTK_FRAME(frame)) : nullptr;
}

// Reads the label rather than mCaption. GTK returns the displayed text without mnemonic marks, so
// the result can differ from the string given to SetCaption.
string GroupBoxPane::GetCaption() {
  GtkWidget* label = Label();
  if (!label || !GTK_IS_LABEL(label)) return string();
  const char* text = gtk_label_get_text(GTK_LABEL(label));
  return text ? string(text, uint32_t(strlen(text)), kEncodingUTF8) : string();
}

void GroupBoxPane::SetCaption(const string& caption) {
  mCaption = caption;
  GtkWidget* label = Label();
  if (label && GTK_IS_LABEL(label)) SetLabelTextWithMnemonic(GTK_LABEL(label), caption, &mTextStyle);
}

void GroupBoxPane::SetTextStyle(const TextStyle& style) {
  mTextStyle = style;
  if (GtkWidget* label = Label()) SetWidgetFontFromStyle(label, mTextStyle);
}

bool GroupBoxPane::MouseDown(int h, int v, int) {
  return FirePaneMouseDown(this, mObject, GroupBoxEventDescriptor(kGroupBoxMouseDown), h, v);
}
void GroupBoxPane::MouseDrag(int h, int v) {
  FirePaneMouseEvent(this, mObject, GroupBoxEventDescriptor(kGroupBoxMouseDrag), h, v);
}
void GroupBoxPane::MouseUp(int h, int v) {
  FirePaneMouseEvent(this, mObject, GroupBoxEventDescriptor(kGroupBoxMouseUp), h, v);
}

void GroupBoxPane::DrawAll(Graphics* g) {
  GtkWidget* frame = GetWidget();
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!frame || !drawable) return;
  // Realizing attaches the widget's style to a window, which the GTK paint call below relies on.
  if (!frame->window) gtk_widget_realize(frame);
  RGBColor fore = g->ForeColor();
  g->SetTextStyle(mTextStyle);
  g->SetForeColor(RGBColor{0, 0, 0});
  string text = StripAmpersands(mCaption);
  int h = g->TextHeight();
  int w = int(g->StringWidth(text, false));
  // The frame's top edge runs through the middle of the caption. With a text height of 16 and a
  // box 100 high, the frame starts 8 below Top() and is 92 high. GTK paints in drawable
  // coordinates, so the origin is subtracted here but not in the Graphics calls.
  GdkRectangle r = {Left() - g->OriginX(), Top() + h / 2 - g->OriginY(), Width(), Height() - h / 2};
  // The gap starts 4 in and is w + 2 wide, one pixel more than the text on each side: a 40-wide
  // caption drawn at 5 ends at 45, inside a gap from 4 to 46.
  gtk_paint_shadow_gap(gtk_widget_get_style(frame), drawable, GtkStateType(GTK_WIDGET_STATE(frame)),
                       GTK_SHADOW_ETCHED_IN, &r, frame, "frame", r.x, r.y, r.width, r.height, GTK_POS_TOP, 4, w + 2);
  {
    GraphicsClipSaver keep(g);
    g->SetClipRect(Bounds());
    g->DrawString(text, Left() + 5, Top() + g->TextAscent(), 0);
  }
  // Put back before the children draw, so they don't inherit the caption's black.
  g->SetForeColor(fore);
  SubPane::DrawAll(g);
}
