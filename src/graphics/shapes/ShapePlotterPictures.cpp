// The shape plotter's text and pictures: drawn directly when unrotated, else
// rendered into offscreen pictures, rotated pixel by pixel with a rotated mask,
// and drawn through that mask.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/PixMapRotate.h"
#include "graphics/shapes/ShapePlotter.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Draws text and pictures onto the plotter's Graphics. PlotString and PlotPixmap test whether the
// fill qualifies, set the opacity and draw at once when the rotation is near zero. Otherwise the
// rotated versions draw upright into an offscreen square, let RotatePixMap turn it into a second
// picture or a mask, and copy just the rotated bounding box back. A square that cannot be made
// ends the rotated drawing, and those already made are released.
constexpr char kSource[] = "../Common/Graphics2D/ShapePlotter";
constexpr double kTwoPi = 6.283185307179586;
constexpr double kUnrotated = 0.001;
constexpr int kDefaultTextSize = 12;

int Truncated(double v) { return int(std::trunc(v)); }

// An offscreen square for a rotated drawing, or nil when it cannot be made (a
// side beyond the picture limits, a pixmap the server refuses, no display):
// the rotated drawing is then skipped.
DrawablePane* NewSquare(int64_t side) {
  if (side < 1) return nullptr;
  DrawablePane* pane = NewDrawablePane(side, side, 32);
  // A pane can exist without its pixmap; it is released here, so callers need test only for nil.
  if (!pane || pane->HasPixmap()) return pane;
  pane->Release();
  return nullptr;
}

struct GraphicsDeleter {
  void operator()(Graphics* g) const { DeleteGraphics(g); }
};
using GraphicsPtr = std::unique_ptr<Graphics, GraphicsDeleter>;

// Reports the failure itself, so callers only test the pointer and skip their drawing.
GraphicsPtr GraphicsOf(Drawable* d) {
  GraphicsPtr g(d ? d->NewGraphics() : nullptr);
  if (!g) ReportFailedAssertion(kSource, __LINE__, "g");
  return g;
}

string TextOf(stringStorage* s) { return string(s); }

void ApplyStyle(Graphics* g, const StringShapeRecord* s) {
  g->SetTextFont(TextOf(s->textFont));
  g->SetTextSize(Truncated((s->textSize > 0 ? s->textSize : kDefaultTextSize) * s->scale));
  g->SetStyleBits(uint8_t((s->bold ? 1 : 0) | (s->italic ? 2 : 0) | (s->underline ? 4 : 0)));
  g->SetForeColor(RGBFromColor(s->fillColor & 0xFFFFFF));
}

VQ::Rect Box(int left, int top, int width, int height) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
}

int32_t Clamped(int64_t v) { return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v))); }

// The source rectangle cut to the picture, the destination shrinking in
// proportion; in 64 bits, since the application sets every one of the values.
void ClipAxis(int* s, int* extent, int picture, int* dst, int* dstExtent) {
  // Needs *extent above zero, since it divides by it. Source -10, length 40 and size 80 at 0 give
  // a cut of 20: size 60 at 20, length 30 from 0.
  int64_t source = *s, length = *extent, at = *dst, size = *dstExtent;
  if (source < 0) {
    const int64_t cut = (-source * size) / length;
    size -= cut, at += cut, length += source, source = 0;
  }
  // A source wholly before the picture has no length left here, hence the test before dividing.
  // One past the far end comes out with no positive length, which the caller rejects. Source 80,
  // length 40, picture 100 and size 80 give length 20 and size 40.
  if (length > 0 && source + length > picture) {
    size = ((picture - source) * size) / length;
    length = picture - source;
  }
  *s = Clamped(source), *extent = Clamped(length), *dst = Clamped(at), *dstExtent = Clamped(size);
}

}  // namespace

void ShapePlotter::ApplyStringStyle(const StringShapeRecord* s) { ApplyStyle(mGraphics, s); }

void ShapePlotter::PlotString(RuntimeObject* shape) {
  if (!shape) {
    ReportFailedAssertion(kSource, __LINE__, "str");
    return;
  }
  StringShapeRecord* s = As<StringShapeRecord>(shape);
  if (!Qualifies(s->fill)) return;
  SetOpacity(s->fill);
  // The width below is measured with this font, size and style, so they must be set first.
  ApplyStringStyle(s);
  const string text = TextOf(s->text);
  const int w = Truncated(mGraphics->StringWidth(text, false));
  const double r = std::fmod(s->rotation, kTwoPi);
  int left, top;
  PaneOffset(&left, &top);
  if (std::fabs(r) < kUnrotated) {
    // X is the middle of the text and Y its baseline.
    mGraphics->DrawString(text, Truncated(left + s->x - w / 2), Truncated(top + s->y), 0);
    return;
  }
  PlotRotatedString(s, r, w);
}

void ShapePlotter::PlotRotatedString(StringShapeRecord* s, double r, int w) {
  const int a = mGraphics->TextAscent();
  // Room for the text at any angle about the middle of its baseline: ascent 10 and width 50 give
  // side 74, x0 12 and, below, a box 52 wide and 22 high at (11, 26). An even side puts the centre
  // on a whole pixel.
  int64_t side = 2 * int64_t(a) + w + 4;
  if (side % 2) ++side;
  const int x0 = Truncated((side - w) * 0.5);
  const string text = TextOf(s->text);
  DrawablePane* colour = NewSquare(side);
  if (!colour) return;
  if (GraphicsPtr g = GraphicsOf(colour)) {
    ApplyStyle(g.get(), s);
    g->FillRect(Box(0, 0, int(side), int(side)));
  }
  colour->MakeMask();
  Drawable* mask = colour->GetMask();
  DrawablePane* glyphs = NewSquare(side);
  if (glyphs && mask) {
    if (GraphicsPtr g = GraphicsOf(glyphs)) {
      ApplyStyle(g.get(), s);
      // Black marks where the flat colour shows through the mask; the white that fills uncovered
      // corners keeps it out.
      g->SetForeColor(RGBColor{0, 0, 0});
      g->DrawString(text, x0, Truncated(side * 0.5), 0);
    }
    glyphs->InvalidateCache();
    RotatePixMap(glyphs, mask, -r, kRotateFillWhite);
    int left = x0 - 1, top = Truncated(side * 0.5) - a - 1;
    int width = Truncated(side - 2.0 * left), height = Truncated(side - 2.0 * top);
    RotatedBounds(&left, &top, &width, &height, r);
    int paneLeft, paneTop;
    PaneOffset(&paneLeft, &paneTop);
    mGraphics->DrawDrawableAt(Truncated(s->x - width / 2) + paneLeft, Truncated(s->y - height / 2) + paneTop, colour,
                              left, top, width, height, false);
  }
  if (glyphs) glyphs->Release();
  colour->Release();
}

void ShapePlotter::PlotPixmap(RuntimeObject* shape) {
  if (!shape) {
    ReportFailedAssertion(kSource, __LINE__, "pic");
    return;
  }
  PixmapShapeRecord* p = As<PixmapShapeRecord>(shape);
  Drawable* image = PictureDrawable(p->image);
  if (Qualifies(p->fill) && image) {
    SetOpacity(p->fill);
    int pw = 0, ph = 0;
    image->GetSize(pw, ph);
    int w = Truncated(p->width * p->scale), h = Truncated(p->scale * p->height);
    int sl = p->sourceLeft, st = p->sourceTop, sw = p->sourceWidth, sh = p->sourceHeight;
    int left = Truncated(p->x - w / 2), top = Truncated(p->y - h / 2);
    // ClipAxis divides by the source extents, so they must be positive; the second test follows
    // because clipping may leave nothing.
    if (w > 0 && sw > 0 && sh > 0) {
      ClipAxis(&sl, &sw, pw, &left, &w);
      ClipAxis(&st, &sh, ph, &top, &h);
      if (w > 0 && h > 0 && sw > 0 && sh > 0) {
        int paneLeft, paneTop;
        PaneOffset(&paneLeft, &paneTop);
        if (std::fabs(p->rotation) <= kUnrotated)
          mGraphics->DrawDrawable(left + paneLeft, top + paneTop, w, h, image, sl, st, sw, sh,
                                  PictureTransparent(p->image) != 0);
        else
          PlotRotatedPixmap(p, image, p->image, left, top, w, h, sl, st, sw, sh);
      }
    }
  }
  if (p->border >= 0.5 && p->borderWidth > 0) {
    const double fill = p->fill;
    // PlotOutline would also paint the fill over the picture, so the fill is zero for the call and
    // restored after it.
    p->fill = 0;
    PlotOutline(shape);
    p->fill = fill;
  }
}

void ShapePlotter::PlotRotatedPixmap(PixmapShapeRecord* p, Drawable* image, RuntimeObject*, int, int, int w, int h,
                                     int sl, int st, int sw, int sh) {
  // Width plus height is never less than the diagonal, so no corner is cut off: 30 by 40 gives
  // side 70 for a diagonal of 50, with x0 20 and y0 15.
  int64_t side = int64_t(w) + h;
  if (side % 2) ++side;
  const int x0 = Truncated((side - w) * 0.5), y0 = Truncated((side - h) * 0.5);
  DrawablePane* a = NewSquare(side);
  DrawablePane* b = a ? NewSquare(side) : nullptr;
  if (a && b) {
    if (GraphicsPtr g = GraphicsOf(a)) {
      g->DrawDrawable(x0, y0, w, h, image, sl, st, sw, sh, false);
      // Repeats the outermost rows and columns one pixel beyond the picture, so samples taken at
      // its edges while rotating meet picture colour, not the empty square.
      g->DrawDrawable(x0, y0 - 1, w, 1, image, sl, st, sw, 1, false);
      g->DrawDrawable(x0, y0 + h, w, 1, image, sl, st + sh - 1, sw, 1, false);
      g->DrawDrawable(x0 - 1, y0, 1, h, image, sl, st, 1, sh, false);
      g->DrawDrawable(x0 + w, y0, 1, h, image, sl + sw - 1, st, 1, sh, false);
    }
    a->InvalidateCache();
    RotatePixMap(a, b, -p->rotation, kRotateExtendEdges);
    a->MakeMask();
    b->MakeMask();
    Drawable* aMask = a->GetMask();
    Drawable* bMask = b->GetMask();
    // Masks the server refused skip the drawing, as the squares would.
    if (aMask && bMask) {
      if (GraphicsPtr g = GraphicsOf(aMask)) {
        if (Drawable* imageMask = image->GetMask()) g->DrawDrawable(x0, y0, w, h, imageMask, sl, st, sw, sh, false);
        else g->FillRect(Box(x0, y0, w, h));
      }
      aMask->InvalidateCache();
      RotatePixMap(aMask, bMask, -p->rotation, kRotateFillWhite);
      int l = x0, t = y0, bw = w, bh = h;
      RotatedBounds(&l, &t, &bw, &bh, p->rotation);
      int paneLeft, paneTop;
      PaneOffset(&paneLeft, &paneTop);
      // The square, not the box, is centred on X, Y; l and t then lead to the box inside it.
      mGraphics->DrawDrawableAt(Truncated(p->x - side / 2) + paneLeft + l, Truncated(p->y - side / 2) + paneTop + t, b,
                                l, t, bw, bh, false);
    }
  }
  if (b) b->Release();
  if (a) a->Release();
}
