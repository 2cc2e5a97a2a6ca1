// The bevel button pane, drawn with the GTK theme at every expose.
#include "controls/buttons/BevelButton.h"

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/language/GraphicsObject.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/RuntimeObject.h"
#include "windows/screens/ThemeColours.h"
#include "windows/window/WindowEvents.h"

// Draws a push button by hand over an empty GtkFixed and turns mouse events into delegate calls.
// The expose-event handler is given this pane, and Draw then paints the face, the caption and the
// sort arrow from the stored state. Setters and mouse handlers change that state first and ask for
// a repaint afterwards. A press is followed by drags and a release, with the pressed flag deciding
// whether the release counts as a click. The delegate may be nil, and it can take over drawing
// through Redraw.
BevelButton::BevelButton(BevelButtonDelegate* delegate, const TextStyle& style, SubPane* parent, int32_t panelIndex,
                         VQ::Point topLeft, VQ::Point bottomRight, const string& caption, int32_t kind)
    : ContainerPane(parent, panelIndex, topLeft, bottomRight), mDelegate(delegate), mCaption(caption), mKind(kind) {
  GtkWidget* fixed = gtk_fixed_new();
  SetWidget(fixed);
  AttachWidgetToWindow(true);
  g_signal_connect(fixed, "expose-event", G_CALLBACK(PaneExposed), this);
  SetTextStyle(style);
  SetParent(parent);
  FinishInit();
}

void BevelButton::InvalidateIfShown() {
  if (IsVisible() && IsPanelShown()) Invalidate(true);
}

bool BevelButton::Inside(int h, int v) const {
  return h >= Left() && h < Bounds().right && v >= Top() && v < Bounds().bottom;
}

void BevelButton::SetCaption(const string& caption) {
  mCaption = caption;
  Invalidate(true);
}

// Setting 1 on a button already at 1 flips the direction: from 0 with direction 1, the first call
// stores 1 and keeps direction 1, the second makes it -1. A direction of 0 stays 0, and repeating
// any other value does nothing.
void BevelButton::SetValue(int32_t value) {
  if (value != mValue) {
    mValue = value;
  } else if (value == 1) {
    if (mSortDirection == 1 || mSortDirection == -1) mSortDirection = -mSortDirection;
  } else {
    return;
  }
  InvalidateIfShown();
}

void BevelButton::SetSortDirection(int32_t direction) {
  if (direction == mSortDirection) return;
  mSortDirection = direction;
  // The arrow shows only while the button is pressed.
  if (mValue != 0) InvalidateIfShown();
}

void BevelButton::SetCaptionAlignment(int32_t alignment, int32_t offset) {
  mCaptionAlignment = alignment;
  mAlignmentOffset = offset;
  Invalidate(true);
}

void BevelButton::SetTextStyle(const TextStyle& style) {
  SetFontName(style.fontName);
  SetTextSize(style.size);
  SetTextStyleBits(style.StyleBits());
  InvalidateIfShown();
}

void BevelButton::ApplyStateChange(int32_t code) {
  if (code != kBevelButtonClick || !mDelegate) {
    ContainerPane::ApplyStateChange(code);
    return;
  }
  // The delegate is called only if the lock is obtained.
  if (LockForCallback()) {
    mDelegate->Clicked(this);
    UnlockAfterCallback();
  }
}

void BevelButton::SetEnabled(bool enabled, bool redraw) {
  if (enabled == IsEnabled()) return;
  ContainerPane::SetEnabled(enabled, redraw);
  if (IsVisible() && IsPanelShown()) Redraw();
}

void BevelButton::Redraw() {
  if (mDelegate && mDelegate->Redraw(this)) return;
  ContainerPane::Redraw();
}

void BevelButton::DrawAll(Graphics* g) {
  // Makes Draw skip its visible-bounds test, so the button is painted into the given graphics even
  // when that test would refuse.
  mDrawingInto = true;
  Draw(g);
  mDrawingInto = false;
}

void BevelButton::Draw(Graphics* g) {
  if (!g) return;
  if (!mDrawingInto) {
    VQ::Rect visible;
    if (!GetVisibleBounds(&visible)) return;
  }
  // The face goes first: it paints under the arrow, and its caption step measures the width that
  // DrawSortArrow tests.
  DrawFace(g);
  DrawSortArrow(g);
}

void BevelButton::DrawFace(Graphics* g) {
  GtkWidget* widget = GetWidget();
  if (!widget) return;
  if (!widget->window) gtk_widget_realize(widget);
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  if (!widget->window || !drawable) return;
  // A selected button looks pressed too, and both take precedence over the hovered look.
  bool down = mValue != 0 || mPressed;
  GtkStateType state = down ? GTK_STATE_ACTIVE : mHovered ? GTK_STATE_PRELIGHT : GTK_STATE_NORMAL;
  GtkShadowType shadow = down ? GTK_SHADOW_IN : GTK_SHADOW_OUT;
  VQ::Rect r = ToDrawableRect(g, Bounds(), false);
  GdkRectangle area = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  if (area.width <= 0 || area.height <= 0) return;
  gtk_paint_box(gtk_widget_get_style(widget), drawable, state, shadow, &area, widget, "box", area.x, area.y,
                area.width, area.height);
  DrawCaption(g);
}

// With Left 0, width 100, caption width 40 and offset 0, alignment 2 gives 30. Alignment 3 gives
// 55, or 40 when an arrow shows, which leaves 15 more pixels at the right. Alignment 4 is 3 with
// the offset ignored. A caption too wide for its case starts near the left edge instead.
int32_t BevelButton::CaptionX(int32_t captionWidth) const {
  int32_t offset = mAlignmentOffset;
  int32_t arrowSpace = mValue != 0 && mSortDirection != 0 ? kBevelArrowSpace : 0;
  int32_t x = Left() + offset + 5;
  switch (mCaptionAlignment) {
    case 2:
      if (captionWidth < Width() - 10) x = Left() + offset + (Width() - captionWidth) / 2;
      break;
    case 4:
      offset = 0;
      x = Left() + 5;
      [[fallthrough]];
    case 3:
      if (captionWidth < Width() - 10 - arrowSpace) {
        if (arrowSpace != 0) offset = std::min(offset, -arrowSpace);
        x = Left() + offset + Width() - captionWidth - 5;
      }
      break;
    default:
      break;
  }
  // A negative offset can't push the text past the left edge.
  return std::max(x, Left() + 1);
}

void BevelButton::DrawCaption(Graphics* g) {
  RGBColor kept = g->ForeColor();
  g->SetTextFont(FontName());
  g->SetTextSize(TextSize());
  g->SetStyleBits(uint8_t(TextStyleBits()));
  mCaptionWidth = int32_t(g->StringWidth(mCaption, false));
  RGBColor text;
  if (mPressed) {
    text.red = text.green = text.blue = 65535;
  } else {
    UIColour theme;
    GetThemeColor(2, &theme, nullptr);
    text.red = theme.red, text.green = theme.green, text.blue = theme.blue;
  }
  g->SetForeColor(text);
  int32_t baseline = Top() + (g->TextAscent() + Height()) / 2 - 2;
  string caption = mCaption;
  g->DrawStringCondensed(caption, CaptionX(mCaptionWidth), baseline, Width() - 10, string("..."), 0);
  g->SetForeColor(kept);
}

void BevelButton::DrawSortArrow(Graphics* g) {
  if (mValue == 0 || mSortDirection == 0 || mCaptionWidth >= Width() - kBevelArrowSpace) return;
  Pane* owner = g->OwnerPane();
  // Arrow points are relative to the owner pane's origin, unlike the caption's.
  int32_t dx = Left() - (owner ? owner->Left() : 0), dy = Top() - (owner ? owner->Top() : 0);
  int32_t xR = dx + Width() - 5, xM = xR - 5, xL = xR - 10;
  int32_t yT = dy + (Height() - 5) / 2, yB = yT + 5;
  // Each triangle repeats its first point to close. At width 100, height 20 and origin 0, x runs
  // 85, 90, 95 and y from 7 to 12.
  int32_t up[8] = {xL, yB, xM, yT, xR, yB, xL, yB};
  int32_t down[8] = {xL, yT, xM, yB, xR, yT, xL, yT};
  const int32_t* points = mSortDirection == 1 ? up : down;
  RuntimeArray* array = CreateArray(1, kArrayInt32, 8);
  if (!array) return;
  int32_t* slots = static_cast<int32_t*>(array->storage);
  // Coordinates start at slot 1, so the array's bound of 8 has to give nine slots.
  slots[0] = 0;
  std::copy(points, points + 8, slots + 1);
  RuntimeObject* graphics = NewBorrowedGraphicsObject(g);
  graphicsFillPolygon(graphics, array);
  EndBorrowedGraphics(graphics);
  RuntimeUnlockArray(array);
}

bool BevelButton::MouseDown(int h, int v, int) {
  if (!IsEnabled() || !Inside(h, v)) return false;
  mPressed = true;
  SetCurrentPane(this);
  Redraw();
  if (mDelegate) {
    if (!LockForCallback()) return true;
    mDelegate->Pressed(this);
    // A true result ends the press here, before the pane is used again for tracking.
    if (UnlockAfterCallback()) return true;
  }
  SetMouseTrackingPane(this);
  return true;
}

void BevelButton::MouseDrag(int h, int v) {
  SetCurrentPane(this);
  bool inside = Inside(h, v);
  if (inside != mPressed) {
    // Dragging out clears the pressed flag and dragging back sets it, so a release outside makes
    // no click.
    mPressed = inside;
    Redraw();
  }
  if (mDelegate) mDelegate->Dragged(this, h, v);
}

void BevelButton::MouseUp(int, int) {
  if (!mPressed) return;
  mPressed = false;
  Redraw();
  if (mDelegate) mDelegate->Clicked(this);
}

void BevelButton::MouseMove(int h, int v) {
  if (!IsEnabled() || !mDelegate) return;
  mDelegate->MouseMoved(this, h + Left(), v + Top());
  // Tested again because MouseMoved may have called ForgetDelegate.
  if (mDelegate) mDelegate->Hovered(this, h + Left(), v + Top());
}

void BevelButton::MouseEnter() {
  if (!IsEnabled()) return;
  mHovered = true;
  Invalidate(true);
}

void BevelButton::MouseExit() {
  if (!IsEnabled()) return;
  mHovered = false;
  Invalidate(true);
}
