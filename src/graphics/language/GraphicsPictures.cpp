// DrawPicture: a picture's pixels into a Graphics object, at full size, scaled,
// or a part of them, with the source cut to the picture.
#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsRoad.h"
#include "graphics/pictures/Picture.h"

using namespace graphicsroad;

namespace {

constexpr int32_t kNotGiven = -10000;

__attribute__((noinline)) void DrawPicture(RuntimeObject* o, RuntimeObject* picture, int32_t x, int32_t y,
                                           int32_t w1, int32_t h1, int32_t sx, int32_t sy, int32_t w2, int32_t h2) {
  ScaledCopy c{x, y, w1, h1, sx, sy, w2, h2};
  if (Skipped(o) || !picture) return;
  Graphics* g = Begin(o);
  Drawable* drawable = PictureDrawable(picture);
  if (!drawable) return;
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
  g->DrawDrawable(c.x + origin.x, c.y + origin.y, c.w1, c.h1, drawable, c.sx, c.sy, c.w2, c.h2,
                  PictureTransparent(picture) != 0);
}

}  // namespace

extern "C" void RuntimeGraphicsDrawPicture(RuntimeObject* g, RuntimeObject* picture, int32_t x, int32_t y,
                                           int32_t w1, int32_t h1, int32_t sx, int32_t sy, int32_t w2, int32_t h2) {
  DrawPicture(g, picture, x, y, w1, h1, sx, sy, w2, h2);
}
