// The native image behind every picture: a reference-counted object with a size,
// a resolution, a depth and an optional mask, which draws itself, scaled or not,
// into any drawing context. The one concrete kind is DrawablePane (an offscreen
// pane over a GDK pixmap). Main thread only; the count is a plain 16-bit counter.
#pragma once

#include <cstdint>

#include "runtime/memory/PurgableObject.h"
#include "runtime/support/VQToolbox.h"

class Graphics;
typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GdkDrawable GdkPixmap;

// What LockDescription gives (plug-ins get it too).
struct PictureDescription {
  int32_t kind;  // kPictureDescriptionNone or kPictureDescriptionPixmap
  void* data;    // the GDK pixmap for kind 6
  int32_t width, height;
};
enum : int32_t { kPictureDescriptionNone = 0, kPictureDescriptionPixmap = 6 };

class Drawable : public purgableObject {
 public:
  // One reference, resolutions 72, no mask.
  explicit Drawable(int32_t depth = 0);
  // Releases the mask and runs ClearCache.
  ~Drawable() override;

  bool Purge() override { return false; }

  // The virtual operations, in slot order.
  virtual int32_t Placeholder1() { return 0; }
  // Retains; kind 0 with the size in the base.
  virtual void LockDescription(PictureDescription& out);
  // LockDescription; true when the kind is the one asked for, else the
  // reference is given back (UnlockDescription) and false.
  virtual bool LockDescriptionOfKind(PictureDescription& out, int32_t kind);
  virtual void UnlockDescription() { Release(); }
  // Told just before the last Release deletes the drawable.
  virtual void WillDelete() {}
  // Forgets copies of the pixels made before they changed.
  virtual void InvalidateCache() {}
  // The drawable's top-left part, unscaled, at dst (Draw when parts cannot be drawn).
  virtual void DrawInto(Graphics* g, const VQ::Rect& dst, bool transparent);
  virtual GdkPixbuf* GetPixbuf() { return nullptr; }
  virtual GdkPixmap* GetPixmap() { return nullptr; }
  virtual bool LockPixels(int& depth, void*& base, int& rowBytes) { return false; }
  virtual void UnlockPixels() {}
  virtual void GetSize(int& width, int& height) = 0;
  virtual void Draw(Graphics* g, const VQ::Rect& dst, bool transparent) = 0;
  // Draws the source rectangle of the image into the destination rectangle of g.
  virtual void DrawPart(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool intoSubPane,
                        bool transparent) {}
  virtual bool CanDrawPart() { return true; }
  // A native context drawing into the image; nil in the base. The caller deletes it.
  virtual Graphics* NewGraphics() { return nullptr; }
  virtual void Placeholder2() {}
  virtual int32_t Placeholder3() { return 0; }
  virtual int32_t HorizontalResolution() { return mHorizontalResolution; }
  virtual int32_t VerticalResolution() { return mVerticalResolution; }
  virtual void SetHorizontalResolution(int32_t dpi) { mHorizontalResolution = dpi; }
  virtual void SetVerticalResolution(int32_t dpi) { mVerticalResolution = dpi; }
  // A value that changes when the image's pixels are replaced; 0 for a plain drawable.
  virtual int32_t GetStamp() { return 0; }

  void Retain() { ++mRefCount; }
  // The last reference tells WillDelete and deletes the drawable.
  void Release();
  int32_t RefCount() const { return mRefCount; }
  // Nothing on this platform.
  void ClearCache() {}
  // A white offscreen mask of the drawable's size and depth 32, made once.
  void MakeMask();
  Drawable* GetMask() const { return mMask; }
  int32_t GetDepth() const { return mDepth; }
  int32_t ImageCount() const { return 1; }
  // The drawable itself, retained, for every index.
  Drawable* IndexedImage(int32_t index);

  // Calls the context's PrepareDrawing and BeginPictureDraw, then DrawPart with
  // whether the context's owner pane is a sub-pane.
  void DrawToGraphics(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool transparent);

 private:
  uint16_t mRefCount = 1;
  int32_t mHorizontalResolution = 72;
  int32_t mVerticalResolution = 72;
  int32_t mDepth;
  Drawable* mMask = nullptr;
};

// A source rectangle (sx, sy, w2 x h2) cut to an image of width x height, the
// destination (x, y, w1 x h1) scaled alike (integer arithmetic, truncating).
struct ScaledCopy {
  int32_t x, y, w1, h1;  // destination
  int32_t sx, sy, w2, h2;  // source
};
void ClipSourceToImage(ScaledCopy& copy, int32_t width, int32_t height);
