// The offscreen pane over a GDK pixmap: at once a Drawable (the pixels of a
// picture, a mask, a decoded bitmap) and a Pane, so that the native context that
// draws into windows draws into it too. Never current, never a sub-pane.
#pragma once

#include <gdk/gdk.h>

#include "graphics/drawables/Drawable.h"
#include "graphics/panes/Pane.h"

class DrawablePane : public Drawable, public Pane {
 public:
  // A pixmap of the rectangle's size (each side at least 1) in the screen's
  // depth, filled white; the depth is only recorded. Without a display there is
  // no pixmap and nothing is drawn. When the server refuses the pixmap there is
  // none either, and Refused() says so. Sizes from outside go through
  // NewDrawablePane, which checks them first.
  DrawablePane(const VQ::Rect& r, int32_t depth);
  ~DrawablePane() override;

  // Drawable.
  void LockDescription(PictureDescription& out) override;
  bool LockDescriptionOfKind(PictureDescription& out, int32_t kind) override;
  void WillDelete() override;
  void InvalidateCache() final {
    if (mPixbuf) g_object_unref(mPixbuf);
    mPixbuf = nullptr;
  }
  // The cached copy of the whole pixmap, every pixel opaque at first. While
  // the pixmap has not been handed out since it was filled white, the copy is
  // made white without reading it from the X server.
  GdkPixbuf* GetPixbuf() override;
  GdkPixmap* GetPixmap() override { return HandOut(); }
  bool LockPixels(int& depth, void*& base, int& rowBytes) override { return true; }
  // The recorded size (not clamped).
  void GetSize(int& width, int& height) override;
  void Draw(Graphics* g, const VQ::Rect& dst, bool transparent) override;
  void DrawPart(Graphics* g, const VQ::Rect& src, const VQ::Rect& dst, bool intoSubPane,
                bool transparent) override;
  Graphics* NewGraphics() override;

  // Pane.
  using Pane::Draw;
  void BecomeCurrent() override {}
  void ResignCurrent() override {}
  bool IsDrawablePane() override { return true; }
  void Validate() override {}
  void ValidateRect(const VQ::Rect&) override {}
  GdkGC* GetGC() override { return mGC; }
  void ReleaseGC() override {}
  GdkDrawable* GetGdkWindow() override { return HandOut(); }

  bool HasPixmap() const { return mPixmap != nullptr; }
  bool Refused() const { return mRefused; }
  bool HasCachedPixbuf() const { return mPixbuf != nullptr; }

 private:
  // Whoever is given the pixmap may draw into it.
  GdkPixmap* HandOut() {
    mKnownWhite = false;
    return mPixmap;
  }

  bool mKnownWhite = true;
  bool mRefused = false;
  GdkGC* mGC = nullptr;
  GdkPixmap* mPixmap = nullptr;
  GdkPixbuf* mPixbuf = nullptr;
  int32_t mWidth, mHeight;
};

// A white offscreen pane of width x height (one reference), or nil when the
// size breaks the picture limits (PixelLimits.h) or the X server refuses the
// pixmap. Without a display the pane is made, without a pixmap, as above.
DrawablePane* NewDrawablePane(int64_t width, int64_t height, int32_t depth);

// The drawable behind an offscreen pane (nil for other panes).
inline Drawable* DrawableOfPane(Pane* pane) {
  return pane && pane->IsDrawablePane() ? static_cast<DrawablePane*>(pane) : nullptr;
}

// Drops the cached copy of an offscreen pane's pixels before they are drawn
// into (nothing for other panes); every drawing call comes here, and the call
// is direct, as no kind of offscreen pane drops its copy otherwise.
inline void InvalidateDrawableCache(Pane* pane) {
  if (pane && pane->IsDrawablePane()) static_cast<DrawablePane*>(pane)->InvalidateCache();
}
