// The offscreen pane's life, its pixmap, its cached pixbuf and its descriptions.
#include "graphics/drawables/DrawablePane.h"

#include <algorithm>

#include "graphics/drawables/PixelLimits.h"
#include "graphics/gtk/DrawablePixels.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/XErrorTrap.h"

// Builds the server pixmap and its GC under one X error trap, so a pane ends up with both or
// neither, and keeps one client-side pixbuf made on demand. Each route that gives out the pixmap
// passes through HandOut, which ends the white shortcut in GetPixbuf. It does not drop a pixbuf
// already cached; InvalidateCache does that separately.
DrawablePane::DrawablePane(const VQ::Rect& r, int32_t depth)
    : Drawable(depth),
      Pane(VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}),
      mWidth(int32_t(r.right) - r.left),
      mHeight(int32_t(r.bottom) - r.top) {
  GdkWindow* root = gdk_get_default_root_window();
  if (!root) return;
  const int width = std::max(mWidth, 1), height = std::max(mHeight, 1);
  mRefused = !RunTrappingXErrors([&] {
    mPixmap = gdk_pixmap_new(root, width, height, -1);
    gdk_drawable_set_colormap(mPixmap, gdk_drawable_get_colormap(root));
    mGC = gdk_gc_new(mPixmap);
    GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
    // Fills in white.pixel, which the GC's foreground is set from, so it has to come first.
    gdk_colormap_alloc_color(gdk_drawable_get_colormap(mPixmap), &white, FALSE, TRUE);
    gdk_gc_set_foreground(mGC, &white);
    gdk_draw_rectangle(mPixmap, mGC, TRUE, 0, 0, width, height);
  });
  if (!mRefused) return;
  // Freeing what the server never made fails too: inside a trap of its own.
  RunTrappingXErrors([&] {
    g_object_unref(mGC);
    g_object_unref(mPixmap);
  });
  // Null pointers keep the destructor from unreferencing these again and make GetPixbuf answer
  // nil.
  mGC = nullptr;
  mPixmap = nullptr;
}

DrawablePane* NewDrawablePane(int64_t width, int64_t height, int32_t depth) {
  if (!pixels::SizeAllowed(width, height)) return nullptr;
  // The casts rely on the check above: a height of 40000 would wrap to -25536.
  DrawablePane* pane = new DrawablePane(VQ::Rect{0, 0, int16_t(height), int16_t(width)}, depth);
  if (!pane->Refused()) return pane;
  pane->Release();
  return nullptr;
}

DrawablePane::~DrawablePane() {
  if (mPixmap) g_object_unref(mPixmap);
  if (mGC) g_object_unref(mGC);
  InvalidateCache();
}

void DrawablePane::LockDescription(PictureDescription& out) {
  Retain();
  out.kind = kPictureDescriptionPixmap;
  out.data = HandOut();
  // Reports the recorded size: a 0 x 5 pane says width 0 though its pixmap is 1 x 5.
  GetSize(out.width, out.height);
}

bool DrawablePane::LockDescriptionOfKind(PictureDescription& out, int32_t kind) {
  // Refused before LockDescription, so a false answer leaves no extra reference.
  if (kind != kPictureDescriptionPixmap) return false;
  LockDescription(out);
  return true;
}

void DrawablePane::WillDelete() {
  if (currentPane == this) ClearCurrentPane();
}

GdkPixbuf* DrawablePane::GetPixbuf() {
  if (mPixbuf || !mPixmap) return mPixbuf;
  int width = std::max(mWidth, 1), height = std::max(mHeight, 1);
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  if (pixbuf && mKnownWhite) {
    gdk_pixbuf_fill(pixbuf, 0xFFFFFFFF);
  } else if (pixbuf) {
    // Reading a large pixmap back needs memory in the server as well.
    bool read = false;
    // Fails on either a trapped X error or a nil answer from the copy.
    if (!RunTrappingXErrors([&] {
          read = CopyDrawablePixels(pixbuf, mPixmap, nullptr, 0, 0, 0, 0, width, height) != nullptr;
        }) ||
        !read) {
      g_object_unref(pixbuf);
      pixbuf = nullptr;
    }
  }
  // A failure stores nil, so the next call tries again.
  mPixbuf = pixbuf;
  return mPixbuf;
}

void DrawablePane::GetSize(int& width, int& height) {
  width = mWidth;
  height = mHeight;
}

void DrawablePane::Draw(Graphics* g, const VQ::Rect& dst, bool transparent) {
  // A recorded side of 0 or less makes DrawPart return without drawing.
  DrawPart(g, VQ::Rect{0, 0, int16_t(mHeight), int16_t(mWidth)}, dst, false, transparent);
}

Graphics* DrawablePane::NewGraphics() { return PrepareGraphics(NewGraphicsGTK(this)); }
