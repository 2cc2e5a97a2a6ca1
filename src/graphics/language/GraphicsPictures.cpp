// DrawPicture: a picture's pixels into a Graphics object, at full size, scaled,
// or a part of them, with the source cut to the picture; then its vector
// contents, clipped to the destination.
#include <algorithm>
#include <limits>

#include "graphics/context/GraphicsSavers.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsRoad.h"
#include "graphics/panes/Pane.h"
#include "graphics/pictures/Picture.h"

using namespace graphicsroad;

namespace {

constexpr int32_t kNotGiven = -10000;

// The group's offset along one axis: the destination position brought back to
// the source's scale, less the source's start (w1 > 0).
int32_t GroupOffset(int32_t at, int32_t w2, int32_t w1, int32_t source) {
  const int64_t v = int64_t(at) * w2 / w1 - source;
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One axis of a copy, its destination at `at` (moved by the origin) cut to
// the far edges, the source cut alike at the copy's scale. False when none of
// it can be shown.
bool CutAxis(int64_t at, int32_t& x, int32_t& w1, int32_t& sx, int32_t& w2) {
  if (w1 <= 0 || w2 <= 0 || !SpanShows(at, w1)) return false;
  int64_t left = at, width = w1, source = sx, sourceWidth = w2;
  if (left < -kFarEdge) {
    const int64_t cut = -kFarEdge - left, sourceCut = cut * sourceWidth / width;
    left += cut, width -= cut, source += sourceCut, sourceWidth -= sourceCut;
  }
  if (left + width > kFarEdge) {
    const int64_t kept = kFarEdge - left;
    sourceWidth = std::max<int64_t>(1, (kept * sourceWidth + width - 1) / width);
    width = kept;
  }
  if (width <= 0 || sourceWidth <= 0) return false;
  x = int32_t(left), w1 = int32_t(width), sx = int32_t(source), w2 = int32_t(sourceWidth);
  return true;
}

// The copy's destination moved by the origin and cut to what any drawable can
// show, so that narrowing it to 16 bits never wraps it into view.
bool CutToFarEdges(ScaledCopy& c, const Origin& origin) {
  return CutAxis(int64_t(c.x) + origin.x, c.x, c.w1, c.sx, c.w2) &&
         CutAxis(int64_t(c.y) + origin.y, c.y, c.h1, c.sy, c.h2);
}

// The picture's Objects group drawn inside the destination rectangle, which is
// given in the owner pane's coordinates without the origin.
void DrawObjects(RuntimeObject* o, Graphics* g, RuntimeObject* picture, ScaledCopy c) {
  RuntimeObject* group = PictureObjects(picture);
  if (!group) return;
  if (c.w1 == kNotGiven) c.w1 = pictureWidthGetter(picture, 0);
  if (c.h1 == kNotGiven) c.h1 = pictureHeightGetter(picture, 0);
  if (c.w2 == kNotGiven) c.w2 = c.w1;
  if (c.h2 == kNotGiven) c.h2 = c.h1;
  if (c.w1 <= 0 || c.h1 <= 0) return;
  GraphicsClipSaver keep(g);
  Pane* owner = g->OwnerPane();
  g->SetClipRect(MovedRect(Origin{owner ? owner->Left() : 0, owner ? owner->Top() : 0}, c.x, c.y, c.w1, c.h1));
  RuntimeGraphicsDrawObjectXY(o, group, GroupOffset(c.x, c.w2, c.w1, c.sx), GroupOffset(c.y, c.h2, c.h1, c.sy));
}

__attribute__((noinline)) void DrawPicture(RuntimeObject* o, RuntimeObject* picture, int32_t x, int32_t y,
                                           int32_t w1, int32_t h1, int32_t sx, int32_t sy, int32_t w2, int32_t h2) {
  ScaledCopy c{x, y, w1, h1, sx, sy, w2, h2};
  if (Skipped(o) || !picture) return;
  Graphics* g = Begin(o);
  if (Drawable* drawable = PictureDrawable(picture)) {
    Origin origin = OriginOf(o);
    int pw = 0, ph = 0;
    drawable->GetSize(pw, ph);
    // A source not given is the whole picture, so that a destination size alone
    // scales the whole picture into it.
    if (c.w1 == kNotGiven) c.w1 = pw;
    if (c.h1 == kNotGiven) c.h1 = ph;
    if (c.w2 == kNotGiven) c.w2 = pw;
    if (c.h2 == kNotGiven) c.h2 = ph;
    if (c.w1 <= 0 || c.h1 <= 0 || c.w2 <= 0 || c.h2 <= 0) return;
    ClipSourceToImage(c, pw, ph);
    ScaledCopy shown = c;
    if (CutToFarEdges(shown, origin))
      g->DrawDrawable(shown.x, shown.y, shown.w1, shown.h1, drawable, shown.sx, shown.sy, shown.w2, shown.h2,
                      PictureTransparent(picture) != 0);
  }
  DrawObjects(o, g, picture, c);
}

}  // namespace

extern "C" void RuntimeGraphicsDrawPicture(RuntimeObject* g, RuntimeObject* picture, int32_t x, int32_t y,
                                           int32_t w1, int32_t h1, int32_t sx, int32_t sy, int32_t w2, int32_t h2) {
  DrawPicture(g, picture, x, y, w1, h1, sx, sy, w2, h2);
}
