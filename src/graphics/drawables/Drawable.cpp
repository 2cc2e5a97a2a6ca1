// The drawable base: references, descriptions, the mask and drawing through a context.
#include "graphics/drawables/Drawable.h"

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/panes/Pane.h"

// Manages the life of an image and leads drawing requests to the virtual Draw and DrawPart of the
// concrete kind. A drawable starts with one reference, and descriptions and indexed images take
// another that the receiver must give back. The mask is a drawable of its own, held by one
// reference until destruction.
Drawable::Drawable(int32_t depth) : mDepth(depth) {}

Drawable::~Drawable() {
  if (mMask) mMask->Release();
  mMask = nullptr;
  ClearCache();
}

void Drawable::Release() {
  // Tests the count before the decrement: 2 becomes 1 and returns, 1 goes on to deletion.
  if (mRefCount-- > 1) return;
  // Must come before delete, since a virtual call from the base destructor would no longer reach a
  // derived override.
  WillDelete();
  delete this;
}

void Drawable::LockDescription(PictureDescription& out) {
  Retain();
  out.kind = kPictureDescriptionNone;
  out.data = nullptr;
  GetSize(out.width, out.height);
}

bool Drawable::LockDescriptionOfKind(PictureDescription& out, int32_t kind) {
  LockDescription(out);
  if (out.kind == kind) return true;
  UnlockDescription();
  return false;
}

void Drawable::DrawInto(Graphics* g, const VQ::Rect& dst, bool transparent) {
  if (!g) return;
  if (!CanDrawPart()) {
    g->PrepareDrawing();
    Draw(g, dst, transparent);
    return;
  }
  // The source takes the size of the destination, which keeps the scale at 1.
  VQ::Rect src{0, 0, int16_t(dst.bottom - dst.top), int16_t(dst.right - dst.left)};
  DrawToGraphics(g, src, dst, transparent);
}

void Drawable::MakeMask() {
  if (mMask) return;
  int width = 0, height = 0;
  GetSize(width, height);
  mMask = NewDrawablePane(width, height, 32);
}

Drawable* Drawable::IndexedImage(int32_t) {
  Retain();
  return this;
}

void Drawable::DrawToGraphics(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool transparent) {
  if (!g) return;
  g->PrepareDrawing();
  g->BeginPictureDraw();
  Pane* owner = g->OwnerPane();
  DrawPart(g, src, dst, owner && owner->IsSubPane(), transparent);
}

void ClipSourceToImage(ScaledCopy& c, int32_t width, int32_t height) {
  // An empty source is left as it is; the divisions below need sizes above zero.
  if (c.w2 <= 0 || c.h2 <= 0) return;
  // Products of a size and an offset may pass 32 bits: formed in 64, and every
  // result lies between values already held in 32.
  if (c.sx < 0) {
    // With sx -10, w2 100, w1 200 and x 0, t is 20, giving x 20, w1 180, w2 90 and sx 0.
    const int64_t t = -int64_t(c.sx) * c.w1 / c.w2;
    c.x = int32_t(int64_t(c.x) + t), c.w1 = int32_t(c.w1 - t), c.w2 = int32_t(int64_t(c.w2) + c.sx), c.sx = 0;
  }
  // The left cut can bring w2 to zero or below, so it is tested again before dividing. Going on
  // from 90 source columns with an image width of 50, w1 becomes 180 * 50 / 90 = 100 and w2 50. A
  // source starting beyond the right edge ends with a negative w2.
  if (c.w2 > 0 && int64_t(c.sx) + c.w2 > width) {
    c.w1 = int32_t(int64_t(c.w1) * (int64_t(width) - c.sx) / c.w2);
    c.w2 = int32_t(int64_t(width) - c.sx);
  }
  if (c.sy < 0) {
    const int64_t t = -int64_t(c.sy) * c.h1 / c.h2;
    c.y = int32_t(int64_t(c.y) + t), c.h1 = int32_t(c.h1 - t), c.h2 = int32_t(int64_t(c.h2) + c.sy), c.sy = 0;
  }
  if (c.h2 > 0 && int64_t(c.sy) + c.h2 > height) {
    c.h1 = int32_t(int64_t(c.h1) * (int64_t(height) - c.sy) / c.h2);
    c.h2 = int32_t(int64_t(height) - c.sy);
  }
}
