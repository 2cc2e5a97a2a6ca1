// The DataControl pane as a view: its geometry, its drawing with the theme,
// the mouse on its four buttons and when they are usable.
#include "databinding/datacontrol/DataControlPane.h"

#include <algorithm>

#include "databinding/datacontrol/DataControlObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "runtime/loop/MainLoop.h"
#include "windows/window/WindowEvents.h"

namespace {

// Draws four buttons around a caption and turns mouse input on them into record moves. ButtonSize
// and ButtonRect give the geometry that drawing, hit testing and invalidation share, while
// mCanGoBack and mCanGoForward decide which buttons react. MouseDown remembers a press in
// mPressedButton; MouseUp acts on it, asking the delegate first and moving by itself only if the
// event was not taken. MouseMove, ClearHover and MouseExit keep the hover state in mHotButton.
constexpr int32_t kMaxButtonSize = 35;
constexpr uint16_t kFrameGrey = 0x1313;

// The four stock icons, rendered once for every pane of the program.
GdkPixbuf* gIcons[4] = {};
// Measured on the first icon only; DrawButton uses this size to scale all four.
int32_t gIconWidth = 0, gIconHeight = 0;
int32_t gIconRenders = 0;

void RenderIcons(GtkWidget* widget) {
  if (gIcons[0]) return;
  // DrawButton picks an icon with button - 1, so this order has to follow the button numbers.
  static const char* const kStockNames[4] = {"gtk-goto-first", "gtk-go-back", "gtk-go-forward", "gtk-goto-last"};
  for (int i = 0; i < 4; ++i) gIcons[i] = gtk_widget_render_icon(widget, kStockNames[i], GTK_ICON_SIZE_MENU, nullptr);
  ++gIconRenders;
  if (gIcons[0]) {
    gIconWidth = gdk_pixbuf_get_width(gIcons[0]);
    gIconHeight = gdk_pixbuf_get_height(gIcons[0]);
  }
}

// Left and top edges belong to the rectangle, right and bottom do not. Where one button ends at 20
// and the next starts at 20, a click at 20 hits only the second.
bool Inside(const VQ::Rect& r, int h, int v) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; }

}  // namespace

int32_t DataControlIconRenders() { return gIconRenders; }

DataControl::DataControl(DataControlDelegate* delegate, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
                         VQ::Point bottomRight)
    : SubPane(window, panelIndex, topLeft, bottomRight, true), mControlDelegate(delegate) {
  GtkWidget* area = gtk_drawing_area_new();
  SetWidget(area);
  AttachWidgetToWindow(true);
  g_signal_connect(area, "expose-event", G_CALLBACK(PaneExposed), this);
}

DataControl::~DataControl() {
  if (mDatabase && mCursor) {
    cursorClose(mCursor);
    RuntimeUnlockObject(mCursor);
    mCursor = nullptr;
  }
  ClearFieldNames();
}

int32_t DataControl::ButtonSize() const {
  int32_t width = Bounds().right - Bounds().left, height = Bounds().bottom - Bounds().top;
  int32_t b = height;
  // Limits a button to a fifth of the width, so that four buttons leave a fifth for the caption.
  // At 100 wide and 30 high, 150 exceeds 100 and b becomes 20; at 300 by 40 it stays 40 and is
  // then cut to 35.
  if (5 * height > width) b = width / 5;
  return std::min(b, kMaxButtonSize);
}

// Buttons take the full height and sit in pairs at both ends. With bounds from 0 to 100 and b = 20
// they cover 0-20, 20-40, 60-80 and 80-100. Any other number gives an empty rectangle, which
// Inside never matches.
VQ::Rect DataControl::ButtonRect(int32_t button) const {
  const VQ::Rect& bounds = Bounds();
  int32_t b = ButtonSize();
  VQ::Rect r = bounds;
  switch (button) {
    case kFirstButton: r.left = bounds.left, r.right = int16_t(bounds.left + b); break;
    case kPreviousButton: r.left = int16_t(bounds.left + b), r.right = int16_t(bounds.left + 2 * b); break;
    case kNextButton: r.left = int16_t(bounds.right - 2 * b), r.right = int16_t(bounds.right - b); break;
    case kLastButton: r.left = int16_t(bounds.right - b), r.right = bounds.right; break;
    default: r.right = r.left; break;
  }
  return r;
}

bool DataControl::ButtonUsable(int32_t button) const {
  return button == kFirstButton || button == kPreviousButton ? mCanGoBack != 0 : mCanGoForward != 0;
}

// A pressed button looks pressed whatever else holds; hover shows only on a button that is enabled
// and usable.
int32_t DataControl::ButtonState(int32_t button) const {
  if (mPressedButton == button) return GTK_STATE_ACTIVE;
  if (IsEnabled() && ButtonUsable(button)) return mHotButton == button ? GTK_STATE_PRELIGHT : GTK_STATE_NORMAL;
  return GTK_STATE_INSENSITIVE;
}

void DataControl::Draw(Graphics* g) {
  if (!g || !IsVisible()) return;
  const VQ::Rect& bounds = Bounds();
  int32_t b = ButtonSize();
  g->SetTextFont(mTextStyle.fontName);
  g->SetTextSize(mTextStyle.size);
  g->SetStyleBits(mTextStyle.StyleBits());
  // The caller's color is put back at the end of the method.
  RGBColor kept = g->ForeColor();
  g->SetForeColor(RGBColor{kFrameGrey, kFrameGrey, kFrameGrey});
  for (int32_t button : {kFirstButton, kPreviousButton, kLastButton, kNextButton})
    DrawButton(g, ButtonRect(button), button, ButtonState(button));

  VQ::Rect box = bounds;
  // The caption box reaches 2 pixels over the inner button on each side, so it is drawn after the
  // buttons.
  box.left = int16_t(bounds.left + 2 * b - 2);
  box.right = int16_t(bounds.right - 2 * b + 2);
  g->FrameRect(box);
  VQ::InsetRect(&box, 1, 1);
  g->SetForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  g->FillRect(box);

  int32_t l = bounds.left + 2 * b + 5;
  int32_t baseline = 0;
  GetTextBaseline(&baseline);
  int32_t y = bounds.top + baseline;
  int32_t w = int32_t(g->StringWidth(mCaption, false));
  int32_t x = l;
  // For bounds 0 to 300, b = 20 and a text 100 wide, l is 45; centred text starts at 100 and
  // right-aligned text at 155.
  if (mTextAlign == 1) x = (bounds.right - 2 * b - l - w - 5) / 2 + l;
  else if (mTextAlign == 2) x = bounds.right - 2 * b - w - 5;
  // A caption wider than its space would start over the left buttons, so it is held at l.
  x = std::max(x, l);

  uint32_t channels[3] = {(mTextColor >> 16) & 0xFF, (mTextColor >> 8) & 0xFF, mTextColor & 0xFF};
  for (uint32_t& c : channels) {
    // Multiplying by 257 spreads 8 bits over 16: 0xFF becomes 0xFFFF. The inactive formula pulls
    // colors towards grey: black turns into 0x6000 and white into 0x9FFF.
    c *= 257;
    if (!IsActive() || !IsEnabled()) c = (c + 0x18000) / 4;
  }
  g->SetForeColor(RGBColor{uint16_t(channels[0]), uint16_t(channels[1]), uint16_t(channels[2])});
  string caption = mCaption;
  g->DrawStringCondensed(caption, x, y, bounds.right - 2 * b - l - 5, string("..."), 0);
  g->SetForeColor(kept);
}

void DataControl::DrawButton(Graphics* g, const VQ::Rect& r, int32_t button, int32_t state) {
  GtkWidget* widget = GetWidget();
  GdkDrawable* drawable = GraphicsGdkDrawable(g);
  if (!widget || !drawable) return;
  // The widget's style needs a realized widget before it can paint.
  if (!GTK_WIDGET_REALIZED(widget)) gtk_widget_realize(widget);
  VQ::Rect d = ToDrawableRect(g, r, false);
  GdkRectangle area = {d.left, d.top, d.right - d.left, d.bottom - d.top};
  if (area.width <= 0 || area.height <= 0) return;
  gtk_paint_box(gtk_widget_get_style(widget), drawable, GtkStateType(state), GTK_SHADOW_OUT, &area, widget, nullptr,
                area.x, area.y, area.width, area.height);
  RenderIcons(widget);
  GdkPixbuf* icon = gIcons[button - 1];
  // Leaves a margin of 3 pixels on each side, matching the + 3 where the icon is drawn.
  int32_t innerWidth = area.width - 6, innerHeight = area.height - 6;
  if (!icon || innerWidth <= 0 || innerHeight <= 0 || gIconWidth <= 0 || gIconHeight <= 0) return;
  GdkPixbuf* scaled = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, innerWidth, innerHeight);
  if (!scaled) return;
  // A new pixbuf has undefined contents; zero makes it fully transparent, so the button face shows
  // around the icon.
  gdk_pixbuf_fill(scaled, 0);
  gdk_pixbuf_scale(icon, scaled, 0, 0, innerWidth, innerHeight, 0, 0, double(innerWidth) / gIconWidth,
                   double(innerHeight) / gIconHeight, GDK_INTERP_BILINEAR);
  GdkGC* gc = static_cast<GdkGC*>(g->Handle(4));
  gdk_draw_pixbuf(drawable, gc, scaled, 0, 0, area.x + 3, area.y + 3, innerWidth, innerHeight, GDK_RGB_DITHER_NONE,
                  0, 0);
  g_object_unref(scaled);
}

bool DataControl::GetTextBaseline(int32_t* baseline) {
  Graphics* g = NewGraphics();
  if (!g) {
    *baseline = 0;
    return true;
  }
  // The text's height is centred in the pane and the ascent added: for a pane 20 high, text 14
  // high and an ascent of 11, the baseline is 14. Draw adds the top of the bounds.
  g->SetTextStyle(mTextStyle);
  *baseline = g->TextAscent() + (Height() - g->TextHeight()) / 2;
  delete g;
  return true;
}

int32_t DataControl::HitButton(int h, int v) const {
  // Unusable buttons are passed over, so they can be neither pressed nor hovered.
  for (int32_t button : {kFirstButton, kPreviousButton, kNextButton, kLastButton})
    if (ButtonUsable(button) && Inside(ButtonRect(button), h, v)) return button;
  return kNoButton;
}

void DataControl::InvalidateButton(int32_t button) {
  if (button != kNoButton) InvalidateRect(ButtonRect(button));
}

bool DataControl::MouseDown(int h, int v, int) {
  // Drops any earlier press first, so a click beside the buttons or on a disabled control leaves
  // nothing for MouseUp to act on.
  mPressedButton = kNoButton;
  if (!IsEnabled()) return true;
  int32_t button = HitButton(h, v);
  if (button == kNoButton) return true;
  mPressedButton = button;
  SetMouseTrackingPane(this);
  InvalidateButton(button);
  return true;
}

void DataControl::MouseMove(int h, int v) {
  // The position comes relative to the pane, while ButtonRect works in the coordinates of Bounds.
  h += Left(), v += Top();
  FollowTableChanges();
  // Once each time the mouse comes onto Next or Last, usable or not.
  const bool overForward = Inside(ButtonRect(kNextButton), h, v) || Inside(ButtonRect(kLastButton), h, v);
  if (overForward && !mOverForward && IsEnabled()) LookForRowsAfter();
  mOverForward = overForward;
  if (!IsEnabled()) {
    if (mHotButton != kNoButton) ClearHover();
    return;
  }
  int32_t button = HitButton(h, v);
  if (button == kNoButton) {
    if (mHotButton != kNoButton) ClearHover();
    return;
  }
  if (button == mHotButton) return;
  ClearHover();
  mHotButton = button;
  InvalidateButton(button);
}

void DataControl::ClearHover() {
  int32_t hot = mHotButton;
  // The state changes before the repaint is requested, so the button is not drawn hot again.
  mHotButton = kNoButton;
  InvalidateButton(hot);
}

void DataControl::MouseExit() {
  mOverForward = 0;
  ClearHover();
}

void DataControl::MouseUp(int h, int v) {
  int32_t button = mPressedButton;
  if (button == kNoButton) return;
  // Letting go outside the pressed button cancels the move but still resets its look below.
  if (Inside(ButtonRect(button), h, v)) {
    bool taken = false;
    bool alive = Notify(
        [button](DataControlDelegate* d, RuntimeObject* o) {
          switch (button) {
            case kFirstButton: return d->MoveFirst(o);
            case kPreviousButton: return d->MovePrevious(o);
            case kNextButton: return d->MoveNext(o);
            default: return d->MoveLast(o);
          }
        },
        &taken);
    // An event handler or a move can end the pane; once alive is false, no member may be touched.
    if (!alive) return;
    if (!taken) {
      switch (button) {
        case kFirstButton: alive = MoveFirst(); break;
        case kPreviousButton: alive = MovePrevious(); break;
        case kNextButton: alive = MoveNext(); break;
        default: alive = MoveLast(); break;
      }
      if (!alive) return;
    }
  }
  // Read again, since a handler may have changed the press in the meantime.
  if (mPressedButton != kNoButton) {
    int32_t pressed = mPressedButton;
    mPressedButton = kNoButton;
    InvalidateButton(pressed);
  }
}

void DataControl::Activate() {
  SubPane::Activate();
  FollowTableChanges();
}
void DataControl::Deactivate() { SubPane::Deactivate(); }
void DataControl::SetBounds(const VQ::Rect& r, bool invalidate) { SubPane::SetBounds(r, invalidate); }

void DataControl::SetEnabled(bool enabled, bool redraw) {
  // Compared before the base class stores the new state; afterwards the two would be equal.
  if (enabled == IsEnabled()) return;
  SubPane::SetEnabled(enabled, redraw);
  if (redraw) InvalidateRect(Bounds());
}

// Whatever part is asked for, the whole pane is redrawn.
bool DataControl::AdjustInvalidRect(VQ::Rect* r) {
  *r = Bounds();
  return true;
}

void DataControl::UpdateButtons() {
  mCanGoBack = 0;
  // Treats the cursor as standing on its first row: there is no way back, and forward needs at
  // least two rows.
  mCanGoForward = mCursor && RowCount() >= 2 ? 1 : 0;
  InvalidateRect(Bounds());
}

void DataControl::SetCanGoBack(bool can) {
  if (uint8_t(can) == mCanGoBack) return;
  mCanGoBack = can;
  // First and Previous lie side by side, so one rectangle from the left edge of one to the right
  // edge of the other repaints both.
  VQ::Rect pair = ButtonRect(kFirstButton);
  pair.right = ButtonRect(kPreviousButton).right;
  InvalidateRect(pair);
}

void DataControl::SetCanGoForward(bool can) {
  if (uint8_t(can) == mCanGoForward) return;
  mCanGoForward = can;
  VQ::Rect pair = ButtonRect(kNextButton);
  pair.right = ButtonRect(kLastButton).right;
  InvalidateRect(pair);
}
