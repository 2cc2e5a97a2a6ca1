// The Graphics class's road to the native context, its shapes, pixels, icons,
// polygons, clip objects and the object's life.
#include "graphics/language/GraphicsRoad.h"

#include <algorithm>
#include <cstdint>

#include "graphics/context/ClippedGraphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/panes/Pane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/ObjectDefinition.h"

using namespace graphicsroad;

namespace {

// The source name and the line numbers below are fixed arguments for ReportFailedAssertion. They
// do not follow this file's own lines, so editing the code leaves the reported places unchanged.
constexpr const char* kSource = "../Common/Graphics2D/RuntimeGraphics";
constexpr int kPaneLine = 88;
constexpr int kHandleLine = 1012;

// The kinds go to DrawSystemIcon as they are. kIconSize is not a kind but the side of the icon's
// square, used for both the visibility test and the drawing.
enum : int32_t { kIconStop = 0, kIconNote = 1, kIconCaution = 2, kIconSize = 32 };

// Picks the native call in DrawShape, so that every shape given by a plain rectangle shares one
// path and one visibility test.
enum class Shape { kClear, kFrame, kPaint, kFrameOval, kPaintOval, kFocusRing };

__attribute__((noinline)) void DrawShape(RuntimeObject* o, Shape shape, int32_t x, int32_t y, int32_t width,
                                         int32_t height) {
  Origin origin;
  Graphics* g = Begin(o, &origin);
  VQ::Rect r;
  // The context is tested first because Begin leaves the origin unset when the call is skipped;
  // MovedRectShows must not read it then.
  if (!g || !MovedRectShows(origin, x, y, width, height, &r)) return;
  switch (shape) {
    case Shape::kClear: g->EraseRect(r); break;
    case Shape::kFrame: g->FrameRect(r); break;
    case Shape::kPaint: g->PaintRect(r); break;
    case Shape::kFrameOval: g->FrameOval(r); break;
    case Shape::kPaintOval: g->PaintOval(r); break;
    case Shape::kFocusRing: g->DrawFocusRing(r); break;
  }
}

// Only the rectangle is moved by the origin. The arc sizes are lengths, not positions, and pass
// through unchanged.
__attribute__((noinline)) void DrawRoundRect(RuntimeObject* o, bool fill, int32_t x, int32_t y, int32_t width,
                                             int32_t height, int32_t arcWidth, int32_t arcHeight) {
  Origin origin;
  Graphics* g = Begin(o, &origin);
  VQ::Rect r;
  if (!g || !MovedRectShows(origin, x, y, width, height, &r)) return;
  if (fill) g->PaintRoundRect(r, arcWidth, arcHeight);
  else g->FrameRoundRect(r, arcWidth, arcHeight);
}

__attribute__((noinline)) void DrawLine(RuntimeObject* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Origin origin;
  Graphics* g = Begin(o, &origin);
  if (!g) return;
  // The sums may pass 32 bits; the context clips the line to what it can show.
  g->MoveTo(Saturated(int64_t(x1) + origin.x), Saturated(int64_t(y1) + origin.y));
  // Each end is held on its own: x2 = 2147483647 with an origin of 10 stays 2147483647, where a
  // 32-bit sum would wrap to a large negative number and turn the line round.
  g->LineTo(Saturated(int64_t(x2) + origin.x), Saturated(int64_t(y2) + origin.y));
}

__attribute__((noinline)) void DrawIcon(RuntimeObject* o, int32_t kind, int32_t x, int32_t y) {
  Origin origin;
  Graphics* g = Begin(o, &origin);
  const int64_t left = int64_t(x) + origin.x, top = int64_t(y) + origin.y;
  if (!g || !SpanShows(left, kIconSize) || !SpanShows(top, kIconSize)) return;
  // Narrowing to int loses nothing here: SpanShows has let through only positions from -32032 to
  // 32000. An icon at -32010 ends at -31978 and is drawn; one at -32040 ends at -32008 and is
  // dropped.
  g->DrawSystemIcon(kind, int(left), int(top), kIconSize, kIconSize);
}

// Reading takes the skip test but not Begin, so the pane's cached pixels are kept and a missing
// owner pane is not reported.
__attribute__((noinline)) uint32_t GetPixel(RuntimeObject* o, int32_t x, int32_t y) {
  if (Skipped(o)) return 0;
  Graphics* g = AsGraphics(o)->context;
  RGBColor colour{0, 0, 0};
  int mx, my;
  // A point out of range leaves the colour at its initial black, which is then converted and
  // returned like a pixel that was read.
  if (MovedPointShows(OriginOf(o), x, y, &mx, &my)) g->GetPixel(mx, my, colour);
  return ColorFromRGB(colour);
}

__attribute__((noinline)) void SetPixel(RuntimeObject* o, int32_t x, int32_t y, uint32_t rgb) {
  Origin origin;
  Graphics* g = Begin(o, &origin);
  int mx, my;
  if (!g || !MovedPointShows(origin, x, y, &mx, &my)) return;
  g->SetPixel(mx, my, RGBFromColor(rgb));
}

__attribute__((noinline)) void DrawPolygon(RuntimeObject* o, RuntimeArray* points, bool fill) {
  Graphics* g = Begin(o);
  // Begin has already run, so the pane is prepared, or its absence reported, even when the array
  // is nil or its upper bound is 0 or less and nothing is drawn.
  if (!g || !points || RuntimeUBound(points) <= 0) return;
  g->DrawPolygon(points, fill);
}

// Nothing at all once the owner pane is gone.
__attribute__((noinline)) void NextPage(RuntimeObject* o) {
  if (Skipped(o)) return;
  Pane* owner = AsGraphics(o)->context->OwnerPane();
  if (!owner) return;
  // The owner pane is fetched here rather than through Begin, which would report a missing one.
  // The cached pixels are dropped before the erase, since they would no longer match the pane.
  if (Drawable* drawable = DrawableOfPane(owner)) drawable->InvalidateCache();
  owner->Erase();
}

// Makes a new object with its own context layered on the parent's. The clip holds a lock on its
// parent until Destroy, because its drawing goes through the parent's context.
__attribute__((noinline)) RuntimeObject* Clip(RuntimeObject* o, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
  if (Skipped(o)) return nullptr;
  GraphicsObject* parent = AsGraphics(o);
  // For a nested clip these are the parent clip's own sizes, so each level is limited by the one
  // around it.
  int32_t parentWidth = graphicsWidthGetter(o, 0), parentHeight = graphicsHeightGetter(o, 0);
  // NewGraphicsObject takes the new context over and deletes it if no object can be made, so the
  // failure return below has nothing to free.
  RuntimeObject* clip = NewGraphicsObject(new ClippedGraphics(parent->context, x, y, width, height));
  if (!clip) return nullptr;
  GraphicsObject* c = AsGraphics(clip);
  // Locked only once the clip exists, so the failure path leaves the parent's count as it was.
  // Destroy gives this lock back.
  RuntimeLockObject(o);
  c->parent = o;
  // Formed in 64 bits: offsets and sizes near the Integer limits are held
  // there, far beyond anything a drawable shows, instead of wrapping.
  c->offsetX = Saturated(int64_t(x) + parent->offsetX);
  c->offsetY = Saturated(int64_t(y) + parent->offsetY);
  // The size is cut to what remains of the parent: in a parent 100 wide, a clip at x = 70 asking
  // for 50 gets min(50, 30) = 30.
  c->clipWidth = Saturated(std::min<int64_t>(width, int64_t(parentWidth) - x));
  c->clipHeight = Saturated(std::min<int64_t>(height, int64_t(parentHeight) - y));
  return clip;
}

__attribute__((noinline)) void Destroy(RuntimeObject* o) {
  GraphicsObject* g = AsGraphics(o);
  // The clip's context draws through the parent's, so it goes first.
  DeleteGraphics(g->context);
  g->context = nullptr;
  if (RuntimeObject* parent = g->parent) {
    // Cleared before the unlock, so this object no longer points at a parent that the unlock may
    // release.
    g->parent = nullptr;
    RuntimeUnlockObject(parent);
  }
}

__attribute__((noinline)) void* Handle(RuntimeObject* o, int32_t type) {
  // A nil object is reported as a failed assertion, while an object without a usable context gets
  // a quiet nil below.
  if (!o) {
    ReportFailedAssertion(kSource, kHandleLine, "obj");
    return nullptr;
  }
  if (Skipped(o)) return nullptr;
  return AsGraphics(o)->context->Handle(type);
}

// The owner pane's size, or a clip object's; 0 once the pane is gone.
__attribute__((noinline)) int32_t Extent(RuntimeObject* o, bool height) {
  if (Skipped(o)) return 0;
  GraphicsObject* g = AsGraphics(o);
  Pane* owner = g->context->OwnerPane();
  if (!owner) return 0;
  // Tested after the owner pane, so a clip also reads 0 once the pane is gone. A clip keeps the
  // size worked out when it was made; a plain object follows the pane's present size.
  if (g->parent) return height ? g->clipHeight : g->clipWidth;
  return height ? owner->Height() : owner->Width();
}

}  // namespace

namespace graphicsroad {

// Climbs the chain of parents. Ending a borrowed Graphics clears only that object's context, so a
// clip made from it still has a context of its own, and only this climb finds that it must not be
// used.
bool Skipped(RuntimeObject* o) {
  GraphicsObject* g = AsGraphics(o);
  // A clip draws through its parent's context, which a borrowed Graphics gives back.
  return !g || !g->context || (g->parent && Skipped(g->parent));
}

Graphics* Begin(RuntimeObject* o) {
  Origin unused;
  return Begin(o, &unused);
}

Graphics* Begin(RuntimeObject* o, Origin* origin) {
  // *origin is not written on this path, so callers must test the returned context before using
  // it.
  if (Skipped(o)) return nullptr;
  GraphicsObject* object = AsGraphics(o);
  Graphics* g = object->context;
  Pane* owner = g->OwnerPane();
  if (!owner) ReportFailedAssertion(kSource, kPaneLine, "thePane");
  else InvalidateDrawableCache(owner);
  *origin = OriginIn(object, owner);
  // The context is returned even without an owner pane; the origin then holds only a clip's
  // offset. GraphicsContextForDrawing answers nil in that case instead.
  return g;
}

// Every pixel a context can show lies inside [-kFarEdge, kFarEdge] of 16-bit
// coordinates (a drawable's side is at most pixels::kMaxSide), so an edge
// beyond it can be moved to it without changing what is drawn.
int16_t ToFarEdge(int64_t v) { return int16_t(std::clamp<int64_t>(v, -kFarEdge, kFarEdge)); }

// Hidden only when both ends lie beyond the same edge. From -40000 with length 80000 the span
// crosses the view and shows; from 33000 with length 500 it does not. A negative length works too,
// as neither end is taken to be the smaller.
bool SpanShows(int64_t a, int64_t length) {
  const int64_t b = a + length;
  return !((a > kFarEdge && b > kFarEdge) || (a < -kFarEdge && b < -kFarEdge));
}

bool MovedPointShows(const Origin& origin, int32_t x, int32_t y, int* outX, int* outY) {
  const int64_t mx = int64_t(x) + origin.x, my = int64_t(y) + origin.y;
  // The edges themselves count as inside, and the outputs are written only on success. Without the
  // test, x = 65546 would become 10 in 16 bits.
  if (mx < -kFarEdge || mx > kFarEdge || my < -kFarEdge || my > kFarEdge) return false;
  *outX = int(mx), *outY = int(my);
  return true;
}

int Saturated(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool Fits16Bits(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

VQ::Rect MovedRect(const Origin& origin, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t left = int64_t(x) + origin.x, top = int64_t(y) + origin.y;
  const int64_t right = left + width, bottom = top + height;
  // A rectangle the server can take is handed to it as it is: an oval's arc
  // depends on every edge, even those past what a drawable shows.
  if (Fits16Bits(left) && Fits16Bits(top) && Fits16Bits(right) && Fits16Bits(bottom))
    return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
  // One edge out of 16 bits sends all four through the far edge: left 10 with width 40000 gives 10
  // and 32000, while left 32700 with width 100 gives 32000 for both.
  return VQ::Rect{ToFarEdge(top), ToFarEdge(left), ToFarEdge(bottom), ToFarEdge(right)};
}

bool MovedRectShows(const Origin& origin, int32_t x, int32_t y, int32_t width, int32_t height, VQ::Rect* out) {
  const int64_t left = int64_t(x) + origin.x, top = int64_t(y) + origin.y;
  // Needed before MovedRect, which would flatten a rectangle wholly past one edge into an empty
  // one lying on that edge. *out stays untouched on this return.
  if (!SpanShows(left, width) || !SpanShows(top, height)) return false;
  *out = MovedRect(origin, x, y, width, height);
  return true;
}

}  // namespace graphicsroad

RuntimeObject* NewGraphicsObject(Graphics* context) {
  if (!context) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetGraphicsDefinition());
  if (!o) {
    // Ownership passes in with the call, even when it fails, so the caller must not delete the
    // context afterwards.
    DeleteGraphics(context);
    return nullptr;
  }
  AsGraphics(o)->context = context;
  return o;
}

RuntimeObject* NewBorrowedGraphicsObject(Graphics* context) {
  if (!context) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetGraphicsDefinition());
  // Unlike in NewGraphicsObject, a failure leaves the context alone, since it still belongs to the
  // caller.
  if (o) AsGraphics(o)->context = context;
  return o;
}

void EndBorrowedGraphics(RuntimeObject* o) {
  if (!o) return;
  // Must come before the unlock: if that releases the object, Destroy would otherwise delete a
  // context that someone else owns. If the application kept a reference, the nil makes Skipped
  // answer true.
  AsGraphics(o)->context = nullptr;
  RuntimeUnlockObject(o);
}

Graphics* GraphicsContextForDrawing(RuntimeObject* o) {
  if (Skipped(o)) return nullptr;
  Graphics* g = AsGraphics(o)->context;
  Pane* owner = g->OwnerPane();
  // Quiet where Begin reports. The origin is not handed out either; callers that need it ask
  // GraphicsGetOrigin.
  if (!owner) return nullptr;
  InvalidateDrawableCache(owner);
  return g;
}

// Makes no skip test and prepares no pane, so it suits looking at the context rather than drawing
// into it.
Graphics* GraphicsContextOf(RuntimeObject* o) { return o ? AsGraphics(o)->context : nullptr; }

void DetachGraphicsObject(RuntimeObject* o) {
  // The object keeps its context, so this alone does not make Skipped answer true; later calls
  // find the owner pane missing instead.
  if (Graphics* g = GraphicsContextOf(o)) g->DetachOwner();
}

extern "C" {

void RuntimeGraphicsDestructor(RuntimeObject* g) { Destroy(g); }

void RuntimeGraphicsClearRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kClear, x, y, width, height);
}
void RuntimeGraphicsDrawRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kFrame, x, y, width, height);
}
void RuntimeGraphicsFillRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kPaint, x, y, width, height);
}
void RuntimeGraphicsDrawOval(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kFrameOval, x, y, width, height);
}
void RuntimeGraphicsFillOval(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kPaintOval, x, y, width, height);
}
void RuntimeGraphicsDrawFocusRing(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  DrawShape(g, Shape::kFocusRing, x, y, width, height);
}
void RuntimeGraphicsDrawRoundRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t arcWidth, int32_t arcHeight) {
  DrawRoundRect(g, false, x, y, width, height, arcWidth, arcHeight);
}
void RuntimeGraphicsFillRoundRect(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t arcWidth, int32_t arcHeight) {
  DrawRoundRect(g, true, x, y, width, height, arcWidth, arcHeight);
}
void RuntimeGraphicsDrawLine(RuntimeObject* g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawLine(g, x1, y1, x2, y2);
}
void graphicsDrawStopIcon(RuntimeObject* g, int32_t x, int32_t y) { DrawIcon(g, kIconStop, x, y); }
void graphicsDrawNoteIcon(RuntimeObject* g, int32_t x, int32_t y) { DrawIcon(g, kIconNote, x, y); }
void graphicsDrawCautionIcon(RuntimeObject* g, int32_t x, int32_t y) { DrawIcon(g, kIconCaution, x, y); }
uint32_t graphicsPixelGetter(RuntimeObject* g, int32_t x, int32_t y) { return GetPixel(g, x, y); }
void graphicsPixelSetter(RuntimeObject* g, int32_t x, int32_t y, uint32_t colour) { SetPixel(g, x, y, colour); }
void graphicsDrawPolygon(RuntimeObject* g, RuntimeArray* points) { DrawPolygon(g, points, false); }
void graphicsFillPolygon(RuntimeObject* g, RuntimeArray* points) { DrawPolygon(g, points, true); }
void RuntimeGraphicsNextPage(RuntimeObject* g) { NextPage(g); }
RuntimeObject* RuntimeGraphicsClip(RuntimeObject* g, int32_t x, int32_t y, int32_t width, int32_t height) {
  return Clip(g, x, y, width, height);
}
void* RuntimeGraphicsHandleGetter(RuntimeObject* g, int32_t type) { return Handle(g, type); }
// The second argument belongs to the property accessors' common signature and is ignored here;
// Clip passes 0.
int32_t graphicsWidthGetter(RuntimeObject* g, int32_t) { return Extent(g, false); }
int32_t graphicsHeightGetter(RuntimeObject* g, int32_t) { return Extent(g, true); }

}  // extern "C"
