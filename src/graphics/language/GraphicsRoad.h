// The road every drawing entry point of the Graphics class takes, shared by the
// files of the class.
#pragma once

#include <cstdint>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/panes/Pane.h"

namespace graphicsroad {

inline GraphicsObject* AsGraphics(RuntimeObject* o) { return reinterpret_cast<GraphicsObject*>(o); }

// The skip test: a printing context asks its print pane, which answers no, and
// nothing is skipped otherwise; an object without context (a borrowed one given
// back), or a clip of such an object, skips everything.
bool Skipped(RuntimeObject* o);

struct Origin {
  int32_t x, y;
};

// The origin of the object when its context draws into the pane (nil: none):
// the pane's left and top, plus the accumulated offset of a clip object.
inline Origin OriginIn(const GraphicsObject* g, const Pane* owner) {
  int64_t x = owner ? owner->Left() : 0, y = owner ? owner->Top() : 0;
  if (g->parent) x += g->offsetX, y += g->offsetY;
  // Held to 32 bits: an origin that far lies beyond any drawable.
  const auto held = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
  return Origin{held(x), held(y)};
}

// The skip test and the owner pane's preparation: the context to draw with, nil
// when the call is skipped. A missing owner pane is reported ("thePane") and the
// call goes on with a context that draws nothing.
Graphics* Begin(RuntimeObject* o);
// The same, and the object's origin (as OriginOf gives it) into *origin when
// the call is not skipped: the owner pane is looked up once for both.
Graphics* Begin(RuntimeObject* o, Origin* origin);
inline Origin OriginOf(RuntimeObject* o) {
  Origin origin;
  GraphicsGetOrigin(o, &origin.x, &origin.y);
  return origin;
}

// The rectangle (x, y, width, height) moved by the origin, in 16-bit
// coordinates, formed in 64 bits: as it is when every edge fits 16 bits, else
// with the edges beyond what any drawable can show moved to its far edge
// (never wrapped into view).
VQ::Rect MovedRect(const Origin& origin, int32_t x, int32_t y, int32_t width, int32_t height);
// The same, or false when the rectangle lies wholly beyond what can be shown.
bool MovedRectShows(const Origin& origin, int32_t x, int32_t y, int32_t width, int32_t height, VQ::Rect* out);
// Whether a coordinate fits the 16 bits the server takes.
bool Fits16Bits(int64_t v);
// A 64-bit coordinate held to the 32-bit range.
int Saturated(int64_t v);
// The point (x, y) moved by the origin into *outX, *outY, or false when it
// lies beyond what any drawable can show (a pixel, or where text or an icon
// starts: narrowed to 16 bits it would wrap into view).
bool MovedPointShows(const Origin& origin, int32_t x, int32_t y, int* outX, int* outY);
// Whether the span from a to a + length (either order) reaches inside what
// any drawable can show.
bool SpanShows(int64_t a, int64_t length);
// A coordinate beyond what any drawable can show moved to its far edge.
int16_t ToFarEdge(int64_t v);
// The far edge: every pixel a context can show lies inside [-kFarEdge, kFarEdge].
constexpr int64_t kFarEdge = 32000;

}  // namespace graphicsroad
