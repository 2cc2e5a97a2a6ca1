// Themed pictures of scroll bars and sliders, painted with the widget's GTK
// style at fixed metrics (16-pixel bars, 14-pixel buttons), so that a window
// drawn into a picture shows its range controls where their values are.
#include "windows/controls/ThemedScrollDrawing.h"

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "windows/controls/Scroller.h"

namespace {

// The widget's style, with a GdkWindow made first when it has none.
GtkStyle* StyleOf(GtkWidget* widget) {
  // Realizing the widget gives its style the graphics contexts that the gtk_paint functions draw
  // with, so a widget that was never shown can still be painted into a picture.
  if (!widget->window) gtk_widget_realize(widget);
  return gtk_widget_get_style(widget);
}

// A fraction of the range from 0 to 1; 0 for an empty range.
double RangeFraction(int32_t value, int32_t minimum, int32_t maximum) {
  if (maximum == minimum) return 0;
  // Both operands become doubles before the subtraction, so a range from -2147483648 to 2147483647
  // does not overflow. The value is not clamped: 25 in 0 to 100 gives 0.25, but 120 gives 1.2.
  return (double(value) - minimum) / (double(maximum) - minimum);
}

}  // namespace

// Paints from back to front: the trough, the two buttons with their arrows, then the thumb, since
// the later parts lie on the trough.
void DrawThemedScrollBar(GtkWidget* widget, Graphics* g, VQ::Point topLeft, VQ::Point bottomRight, bool vertical,
                         bool enabled, int32_t value, int32_t minimum, int32_t maximum) {
  GdkDrawable* drawable = (widget && g) ? GraphicsGdkDrawable(g) : nullptr;
  if (!drawable) return;
  GtkStyle* style = StyleOf(widget);
  const int ox = g->OriginX(), oy = g->OriginY();
  int x = topLeft.h - ox, y = topLeft.v - oy;
  const int right = bottomRight.h - ox, bottom = bottomRight.v - oy;
  const int W = bottomRight.h - topLeft.h, H = bottomRight.v - topLeft.v;
  const int s = vertical ? 0 : 1;
  int T, L, Bl;
  if (vertical) {
    // A button takes at most half the length so that the two cannot overlap: a bar 20 high gets
    // 10-pixel buttons. In a rectangle 20 wide the 16-pixel bar is centered by moving x by 2.
    T = std::min(W, 16), L = H, Bl = std::min(H / 2, 14);
    if (T < W) x += (W - T) / 2;
  } else {
    T = std::min(H, 16), L = W, Bl = std::min(W / 2, 14);
    if (T < H) y += (H - T) / 2;
  }
  const int Bt = T - 2;
  const GtkStateType partState = enabled ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE;
  const char* detail = vertical ? "vscrollbar" : "hscrollbar";
  auto box = [&](GtkStateType state, GtkShadowType shadow, const char* what, int bx, int by, int bw, int bh) {
    // GTK's default style reads a size of -1 as the whole drawable, so a collapsed part has to be
    // skipped instead of passed on.
    if (bw > 0 && bh > 0) gtk_paint_box(style, drawable, state, shadow, nullptr, widget, what, bx, by, bw, bh);
  };
  auto arrow = [&](GtkArrowType type, int ax, int ay, int aw, int ah) {
    if (aw > 0 && ah > 0)
      gtk_paint_arrow(style, drawable, partState, GTK_SHADOW_OUT, nullptr, widget, detail, type, TRUE, ax, ay, aw, ah);
  };
  // Along the bar (a) and across it (c).
  auto place = [&](int a, int c, int along, int across, const char* what) {
    if (vertical) box(partState, GTK_SHADOW_OUT, what, c, a, across, along);
    else box(partState, GTK_SHADOW_OUT, what, a, c, along, across);
  };

  if (vertical) box(enabled ? GTK_STATE_ACTIVE : GTK_STATE_INSENSITIVE, GTK_SHADOW_IN, "trough", x, y, T, L);
  else box(enabled ? GTK_STATE_ACTIVE : GTK_STATE_INSENSITIVE, GTK_SHADOW_IN, "trough", x, y, L, T);

  const int buttonW = vertical ? Bt : Bl, buttonH = vertical ? Bl : Bt;
  // A 14 by 14 button gets an arrow box of 10 by 4 on a vertical bar and 14 by 8 on a horizontal
  // one. With 10-pixel buttons the vertical box has height 0 and no arrow is painted.
  const int arrowW = buttonW + 4 * s - 4, arrowH = buttonH + 4 * s - 10;
  box(partState, GTK_SHADOW_OUT, detail, x + 1, y + 1, buttonW, buttonH);
  arrow(vertical ? GTK_ARROW_UP : GTK_ARROW_LEFT, x - 2 * s + 3, y - s + 5, arrowW, arrowH);
  if (vertical) {
    box(partState, GTK_SHADOW_OUT, detail, x + 1, bottom - Bl - 1, buttonW, buttonH);
    arrow(GTK_ARROW_DOWN, x + 3, bottom - Bl + 4, arrowW, arrowH);
  } else {
    box(partState, GTK_SHADOW_OUT, detail, right - Bl - 1, y + 1, buttonW, buttonH);
    arrow(GTK_ARROW_RIGHT, right - Bl - 1, y + 4, arrowW, arrowH);
  }

  // The track runs from just after the first button to the start of the second.
  const int G = (vertical ? y : x) + 1 + Bl;
  // For a vertical bar from 0 to 100, G is 15, the second button starts at 85 and E is 70.
  const int E = (vertical ? bottom : right) - Bl - 1 - G;
  if (E < 2) return;
  // A track of 2 to 7 pixels is filled by the thumb up to its last pixel; from 8 on the thumb is 7
  // long. An empty range leaves it at the start.
  int P = G, length = E - 1;
  if (E >= 8) {
    length = 7;
    if (maximum != minimum) {
      double f = RangeFraction(value, minimum, maximum);
      P = G + int(f * (E - 1));
      // Past the middle the thumb moves back by about half its length: with G 15 and E 70, a
      // fraction of 0.5 gives 15 + 34 - 3 = 46.
      if (f >= 0.5) P -= 3;
      P = std::max(P, G);
      // At the maximum 15 + 69 - 3 = 81 would reach into the second button, so the thumb is pulled
      // back to 77. This and the line before also hold a value outside the range on the track.
      if (P + 7 > G + E - 1) P = G + (E - 1) - 7;
    }
  }
  place(P, (vertical ? x : y) + 1, length, Bt, detail);
}

void DrawThemedSlider(Scroller* scroller, Graphics* g) {
  GtkWidget* widget = scroller ? scroller->GetWidget() : nullptr;
  GdkDrawable* drawable = (widget && g) ? GraphicsGdkDrawable(g) : nullptr;
  if (!drawable) return;
  GtkStyle* style = StyleOf(widget);
  const bool vertical = scroller->IsVertical(), enabled = scroller->IsEnabled();
  const int ox = g->OriginX(), oy = g->OriginY();
  const int W = scroller->Width(), H = scroller->Height();
  int x = scroller->Left() - ox + 2, y = scroller->Top() - oy + 2;
  int troughW, troughH;
  if (vertical) {
    troughW = std::min(W - 4, 16), troughH = H - 4;
    x += (W - troughW) / 2;
  } else {
    troughH = std::min(H - 4, 16), troughW = W - 4;
    y += (H - troughH) / 2;
  }
  if (troughW > 0 && troughH > 0)
    gtk_paint_box(style, drawable, enabled ? GTK_STATE_ACTIVE : GTK_STATE_INSENSITIVE, GTK_SHADOW_IN, nullptr, widget,
                  "trough", x, y, troughW, troughH);
  const int right = scroller->Bounds().right - ox, bottom = scroller->Bounds().bottom - oy;
  // The trough's length less a pixel at each end: a slider 100 high has a 96-pixel trough and R is
  // 94.
  int R = vertical ? (bottom - y - 1) - 3 : (right - x - 1) - 3;
  if (R < 0) R = (vertical ? troughH : troughW) - 2;
  int position = (vertical ? y : x) + 1, length = R;
  if (R > 30) {
    length = 31;
    // Only the room the knob leaves free is scaled. With R 94 that is 63 pixels, so the middle
    // value moves the knob by 31 and the maximum by 63, ending it at the trough's inner edge. With
    // R 30 or less the knob fills the trough and the value does not show.
    position += int(RangeFraction(scroller->GetValue(), scroller->GetMinimum(), scroller->GetMaximum()) * (R - 31));
  }
  const int across = (vertical ? troughW : troughH) - 2;
  if (length <= 0 || across <= 0) return;
  const GtkStateType state = enabled ? GTK_STATE_NORMAL : GTK_STATE_INSENSITIVE;
  if (vertical)
    gtk_paint_slider(style, drawable, state, GTK_SHADOW_OUT, nullptr, widget, "slider", x + 1, position, across,
                     length, GTK_ORIENTATION_VERTICAL);
  else
    gtk_paint_slider(style, drawable, state, GTK_SHADOW_OUT, nullptr, widget, "slider", position, y + 1, length,
                     across, GTK_ORIENTATION_HORIZONTAL);
}
