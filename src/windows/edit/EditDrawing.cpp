// The edit pane drawn into a Graphics (a window or a control drawn into a
// picture or onto paper): the themed entry background and frame, the text
// in the field's font and colours, and a multi-line pane's scroll bars at
// rest. Styled runs, the selection and the caret are not drawn.
#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "windows/controls/ThemedScrollDrawing.h"
#include "windows/edit/EditInternals.h"

namespace {
// Paints the pane in layers at its place less the Graphics' origin: themed background and frame,
// then the text by way of an offscreen pane, then the scroll bars, and last whatever
// SubPane::DrawAll adds. Each bar of a multi-line pane takes 20 pixels from the text area but is
// drawn 16 thick, leaving a gap of 4: a 200 by 100 pane with both bars keeps 180 by 80 for text.
constexpr int kScrollBarRoom = 20, kScrollBarThickness = 16;
}

void EditControlGTK::DrawAll(Graphics* g) {
  GtkWidget* widget = GetWidget();
  GdkDrawable* drawable = g ? GraphicsGdkDrawable(g) : nullptr;
  if (!widget || !drawable) return;
  int w = Width(), h = Height();
  if (mMultiline) {
    if (mHorizontalScrollBar) h -= kScrollBarRoom;
    if (mVerticalScrollBar) w -= kScrollBarRoom;
  }
  const int x = Left() - g->OriginX(), y = Top() - g->OriginY();
  // A widget never shown has no GDK window yet; realizing it attaches its style, without which the
  // theme painting below has no drawing contexts to use.
  if (!widget->window) gtk_widget_realize(widget);
  GtkStyle* style = gtk_widget_get_style(widget);
  const GtkStateType state = GtkStateType(GTK_WIDGET_STATE(widget));
  GdkRectangle area = {x, y, w, h};
  if (w > 0 && h > 0) {
    gtk_paint_flat_box(style, drawable, state, GTK_SHADOW_NONE, &area, widget, "entry_bg", x, y, w, h);
    if (mBorder)
      gtk_paint_shadow(style, drawable, state, mMultiline ? GTK_SHADOW_ETCHED_IN : GTK_SHADOW_IN, &area, widget,
                       "entry", x, y, w, h);
  }
  // Text that runs past the area is cut off at the offscreen's edge. An area the bars have used up
  // gets no offscreen at all.
  if (DrawablePane* offscreen = w > 0 && h > 0 ? NewDrawablePane(w, h, 24) : nullptr) {
    if (Graphics* og = offscreen->NewGraphics()) {
      og->SetTextStyle(mTextStyle);
      GtkStyle* inputStyle = gtk_widget_get_style(InputWidget());
      const GdkColor base = inputStyle->base[state];
      og->SetForeColor(mHasBackColor ? mBackColor : RGBColor{base.red, base.green, base.blue});
      og->FillRect(VQ::Rect{0, 0, int16_t(h), int16_t(w)});
      const GdkColor ink = mMultiline ? inputStyle->fg[state] : inputStyle->text[state];
      og->SetForeColor(RGBColor{ink.red, ink.green, ink.blue});
      string text = GetText(kEncodingUTF8);
      if (mMultiline) {
        // Maps the field's kinds to the wrapped drawing's own: 2 becomes 1, 3 becomes 2, and the
        // rest 0.
        const int alignment = mAlignment == 2 ? 1 : mAlignment == 3 ? 2 : 0;
        og->DrawStringWrapped(text, VQ::Rect{3, 4, int16_t(h), int16_t(w - 3)}, alignment);
      } else {
        og->DrawString(text, 4, og->TextAscent() + 3, 0);
      }
      DeleteGraphics(og);
      VQ::Rect src{0, 0, int16_t(h), int16_t(w)};
      VQ::Rect dst{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)};
      // Inside the frame, which stays visible.
      if (mBorder) {
        // Rects run top, left, bottom, right. Both shrink by 2 on each side, so the copy is not
        // scaled: a 100 by 20 area copies 96 by 16.
        src = VQ::Rect{2, 2, int16_t(h - 2), int16_t(w - 2)};
        dst = VQ::Rect{int16_t(y + 2), int16_t(x + 2), int16_t(y + h - 2), int16_t(x + w - 2)};
      }
      offscreen->DrawToGraphics(g, src, dst, false);
    }
    offscreen->Release();
  }
  if (mMultiline && GTK_IS_SCROLLED_WINDOW(widget)) {
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    const VQ::Rect b = Bounds();
    if (mHorizontalScrollBar) {
      // Stops short of the corner when there is a vertical bar too, so the bars do not overlap.
      // Points here give the vertical coordinate first.
      int right = b.right - (mVerticalScrollBar ? kScrollBarRoom : 0);
      DrawThemedScrollBar(scrolled->hscrollbar, g, VQ::Point{b.bottom - kScrollBarThickness, b.left},
                          VQ::Point{b.bottom, right}, false, true, 0, 0, 100);
    }
    if (mVerticalScrollBar) {
      int bottom = b.bottom - (mHorizontalScrollBar ? kScrollBarRoom : 0);
      DrawThemedScrollBar(scrolled->vscrollbar, g, VQ::Point{b.top, b.right - kScrollBarThickness},
                          VQ::Point{bottom, b.right}, true, true, 0, 0, 100);
    }
  }
  SubPane::DrawAll(g);
}
