// Drawing through another context inside a sub-rectangle of the owner pane.
#include "graphics/context/ClippedGraphics.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "graphics/context/GraphicsSavers.h"
#include "graphics/panes/Pane.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/arrays/RuntimeArray.h"

namespace {
// Lends another context out for one drawing or measuring call at a time. This object keeps its own
// colour, font, pen and origin; Wrapped has BeginDraw push them and the clip onto mInner, runs the
// call there, and has EndDraw put mInner back. When mInner is itself a ClippedGraphics, the call
// repeats the same steps one level down, until it reaches a context of another kind. The clip
// accessors, Handle and GetPixel skip this and go straight to mInner. With no mInner, drawing does
// nothing and queries give zero, false or nil.
constexpr const char* kSource = "../Common/Graphics";
constexpr int kDuplicateLine = 402;
constexpr int kSetterLine = 410;
}  // namespace

// The inner context is borrowed: it is never deleted here and must outlive this object.
ClippedGraphics::ClippedGraphics(Graphics* inner, int clipX, int clipY, int clipWidth, int clipHeight)
    : Graphics(inner ? inner->OwnerPane() : nullptr),
      mInner(inner),
      mClipX(clipX),
      mClipY(clipY),
      mClipWidth(clipWidth),
      mClipHeight(clipHeight) {}

// EndDraw leaves both savers nil, so these deletes matter only if the object goes between
// BeginDraw and EndDraw.
ClippedGraphics::~ClippedGraphics() {
  delete mStateSaver;
  delete mClipSaver;
}

// Sums the offsets down the chain, stopping at the first context that is not a ClippedGraphics: an
// offset of 10 drawn through one of 20 gives 30. The cast of a nil mInner gives nil, which ends
// the sum too.
int64_t ClippedGraphics::ChainX() const {
  const auto* inner = dynamic_cast<const ClippedGraphics*>(mInner);
  return mClipX + (inner ? inner->ChainX() : 0);
}

int64_t ClippedGraphics::ChainY() const {
  const auto* inner = dynamic_cast<const ClippedGraphics*>(mInner);
  return mClipY + (inner ? inner->ChainY() : 0);
}

namespace {

// Pins a value to the 16-bit range, so 40000 becomes 32767 where a plain cast would wrap to a
// negative coordinate.
int16_t Narrowed(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

// The clip is where this context's drawing lands: its offset is added to those
// of the clips it draws through (as a polygon's points are), and it is cut to
// the clip already set on the context underneath (a clip of a clip paints only
// inside both). The rectangle is formed in 64 bits and narrowed at the end.
void ClippedGraphics::BeginDraw() {
  // Both savers are made before anything on mInner changes. Each BeginDraw needs its EndDraw
  // before the next one, since a second call would overwrite these pointers. mInner must not be
  // nil here, which Wrapped checks.
  mClipSaver = new GraphicsClipSaver(mInner);
  mStateSaver = new GraphicsStateSaver(mInner);
  mStateSaver->Save();
  Pane* owner = OwnerPane();
  int64_t left = (owner ? owner->Left() : 0) + ChainX();
  int64_t top = (owner ? owner->Top() : 0) + ChainY();
  int64_t right = left + mClipWidth, bottom = top + mClipHeight;
  // The clip and origin to compare with are those of the context at the bottom of the chain, so
  // the wrappers are walked through first.
  Graphics* base = mInner;
  while (auto* clipped = dynamic_cast<ClippedGraphics*>(base)) base = clipped->Inner();
  // A clip of 100 to 150 over a current one of 120 to 140 is cut to 120 to 140. With no current
  // clip, the rectangle stands as computed.
  if (const VQ::Rect* current = base && base->HasClip() ? base->GetClip() : nullptr) {
    // The context keeps its clip moved by its origin (see SetClipRect).
    left = std::max<int64_t>(left, int64_t(current->left) + base->OriginX());
    top = std::max<int64_t>(top, int64_t(current->top) + base->OriginY());
    right = std::min<int64_t>(right, int64_t(current->right) + base->OriginX());
    bottom = std::min<int64_t>(bottom, int64_t(current->bottom) + base->OriginY());
  }
  // Rectangles that do not meet leave the edges crossed, such as left 200 and right 150; right is
  // then raised to 200, giving an empty clip rather than an inverted one.
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  mInner->SetClipRect(VQ::Rect{Narrowed(top), Narrowed(left), Narrowed(bottom), Narrowed(right)});
  // The setters called on this object since the last call reach mInner only now, so a new drawing
  // attribute must be pushed here as well to have any effect.
  mInner->SetForeColor(mForeColor);
  mInner->SetOrigin(mOriginX, mOriginY);
  mInner->SetModeWord(mModeWord);
  mInner->SetPenSize(mPenWidth, mPenHeight);
  mInner->SetTextFont(mFontName);
  mInner->SetTextSize(mTextSize);
  mInner->SetStyleBits(uint8_t(mStyleBits));
  mInner->SetScale(mScale);
  mInner->SetPattern(mAlignedPattern);
}

// Undoes BeginDraw in reverse: the state goes back first, then the clip saver made before it is
// released.
void ClippedGraphics::EndDraw() {
  mStateSaver->Restore();
  delete mStateSaver;
  mStateSaver = nullptr;
  delete mClipSaver;
  mClipSaver = nullptr;
}

template <typename Call>
auto ClippedGraphics::Wrapped(Call call) -> decltype(call(*static_cast<Graphics*>(nullptr))) {
  using Result = decltype(call(*mInner));
  // Result() is a zero value, or nothing for a void call, so callers need no check of their own.
  if (!mInner) return Result();
  BeginDraw();
  if constexpr (std::is_void_v<Result>) {
    call(*mInner);
    EndDraw();
  } else {
    // The result is held in a local so that EndDraw runs before it is returned.
    Result result = call(*mInner);
    EndDraw();
    return result;
  }
}

Pane* ClippedGraphics::OwnerPane() const { return mInner ? mInner->OwnerPane() : nullptr; }

// This and the other clip accessors act on the context underneath, not on this object's own clip
// rectangle, which is applied only during a wrapped call.
bool ClippedGraphics::HasClip() { return mInner && mInner->HasClip(); }
void ClippedGraphics::SetClipRect(const VQ::Rect& r) {
  if (mInner) mInner->SetClipRect(r);
}
void ClippedGraphics::SetClip(const VQ::Rect* r) {
  if (mInner) mInner->SetClip(r);
}
const VQ::Rect* ClippedGraphics::GetClip() { return mInner ? mInner->GetClip() : nullptr; }
void* ClippedGraphics::Handle(int kind) { return mInner ? mInner->Handle(kind) : nullptr; }
void ClippedGraphics::GetPixel(int x, int y, RGBColor& out) {
  if (mInner) mInner->GetPixel(x, y, out);
}

void ClippedGraphics::FrameRect(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.FrameRect(r); });
}
void ClippedGraphics::PaintRect(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.PaintRect(r); });
}
void ClippedGraphics::EraseRect(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.EraseRect(r); });
}
void ClippedGraphics::FrameRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) {
  Wrapped([&](Graphics& g) { g.FrameRoundRect(r, arcWidth, arcHeight); });
}
void ClippedGraphics::PaintRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) {
  Wrapped([&](Graphics& g) { g.PaintRoundRect(r, arcWidth, arcHeight); });
}
void ClippedGraphics::FrameOval(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.FrameOval(r); });
}
void ClippedGraphics::PaintOval(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.PaintOval(r); });
}
// The pen position is only noted here, because mInner is borrowed for single calls. LineTo replays
// it inside its own bracket, just before the line.
void ClippedGraphics::MoveTo(int x, int y) {
  mOwnPenX = x;
  mOwnPenY = y;
}
void ClippedGraphics::LineTo(int x, int y) {
  Wrapped([&](Graphics& g) {
    g.MoveTo(mOwnPenX, mOwnPenY);
    g.LineTo(x, y);
  });
}

void ClippedGraphics::DrawPolygon(RuntimeArray* points, bool fill) {
  if (!points || !mInner) return;
  int32_t upper = RuntimeUBound(points);
  if (upper < 0) return;
  // Elements 1..upper hold x, y pairs; the copy keeps the same count, and an
  // unpaired last element is dropped.
  int32_t count = upper + 1;
  // An upper bound of 5 gives a count of 6, cut to 5, so elements 1 to 4 are copied as two points
  // and the fifth is left out.
  if ((count & 1) == 0) --count;
  RuntimeArray* copy = CreateArray(1, kArrayInt32, count - 1);
  if (!copy || !copy->ops) {
    ReportFailedAssertion(kSource, kDuplicateLine, "duplicateArray");
    // An array that was made but has no operations table still holds a reference, which is
    // released before leaving.
    if (copy) RuntimeUnlockArray(copy);
    return;
  }
  if (!copy->ops->set) {
    ReportFailedAssertion(kSource, kSetterLine, "ArraySetInt32");
    RuntimeUnlockArray(copy);
    return;
  }
  // The setter takes the value before the index.
  auto set = reinterpret_cast<void (*)(RuntimeArray*, int32_t, int32_t)>(copy->ops->set);
  for (int32_t i = 1; i < count; ++i) {
    // Odd elements are x and even ones y: with a clip at 10, 20 the pair 3, 4 becomes 13, 24. The
    // caller's array is left as it was.
    int32_t value = RuntimeDirectReadIntArray(points, i);
    // The sum is held to 32 bits: a point that far lies beyond any drawable.
    const int64_t moved = int64_t(value) + ((i & 1) ? mClipX : mClipY);
    set(copy, int32_t(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX)), i);
  }
  // Only this object's offset has been added; an inner ClippedGraphics adds its own in turn, so
  // nested offsets build up as in ChainX.
  Wrapped([&](Graphics& g) { g.DrawPolygon(copy, fill); });
  RuntimeUnlockArray(copy);
}

void ClippedGraphics::DrawString(const string& text, int x, int y, int flags) {
  Wrapped([&](Graphics& g) { g.DrawString(text, x, y, flags); });
}
// Measuring is wrapped as well, since the answer depends on the font, size and style that
// BeginDraw sets on mInner.
double ClippedGraphics::StringWidth(const string& text, bool precise) {
  return Wrapped([&](Graphics& g) { return g.StringWidth(text, precise); });
}
int ClippedGraphics::DefaultDirection() {
  return Wrapped([&](Graphics& g) { return g.DefaultDirection(); });
}
int ClippedGraphics::StringDirection(const string& text) {
  return Wrapped([&](Graphics& g) { return g.StringDirection(text); });
}
int ClippedGraphics::TextAscent() {
  return Wrapped([&](Graphics& g) { return g.TextAscent(); });
}
int ClippedGraphics::TextDescent() {
  return Wrapped([&](Graphics& g) { return g.TextDescent(); });
}
int ClippedGraphics::TextLeading() {
  return Wrapped([&](Graphics& g) { return g.TextLeading(); });
}
int ClippedGraphics::TextHeight() {
  return Wrapped([&](Graphics& g) { return g.TextHeight(); });
}
void ClippedGraphics::DrawDrawable(int x, int y, int width, int height, Drawable* drawable, int srcX, int srcY,
                                   int srcWidth, int srcHeight, bool transparent) {
  Wrapped([&](Graphics& g) {
    g.DrawDrawable(x, y, width, height, drawable, srcX, srcY, srcWidth, srcHeight, transparent);
  });
}
int ClippedGraphics::StringHeight(const string& text, int wrapWidth) {
  return Wrapped([&](Graphics& g) { return g.StringHeight(text, wrapWidth); });
}
void ClippedGraphics::DrawStringWrapped(const string& text, const VQ::Rect& r, int alignment) {
  Wrapped([&](Graphics& g) { g.DrawStringWrapped(text, r, alignment); });
}
void ClippedGraphics::DrawSystemIcon(int kind, int x, int y, int width, int height) {
  Wrapped([&](Graphics& g) { g.DrawSystemIcon(kind, x, y, width, height); });
}
void ClippedGraphics::SetPixel(int x, int y, const RGBColor& color) {
  Wrapped([&](Graphics& g) { g.SetPixel(x, y, color); });
}
void ClippedGraphics::DrawFocusRing(const VQ::Rect& r) {
  Wrapped([&](Graphics& g) { g.DrawFocusRing(r); });
}
