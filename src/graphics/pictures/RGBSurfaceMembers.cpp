// The RGBSurface class's making, pixels, flood fill and colour maps.
#include <gdk/gdk.h>

#include <string>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/RGBSurface.h"
#include "graphics/pictures/SeedFill.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Gives a picture's pixels to programs through a surface object that keeps the picture referenced
// and its drawable locked from MakeSurface to DestroySurface. Reads come from the pane's cached
// pixbuf. SetPixel draws straight into the pixmap and drops that cache, while FloodFill and
// Transform change the pixbuf in place and copy it back with Upload. The extern "C" functions at
// the end only forward to these helpers.
constexpr int32_t kSurfaceDepth = 32;
constexpr int32_t kMinimumDepth = 16;
constexpr int32_t kMapUpperBound = 255;
// The colour channels of a pixbuf word (red, green, blue bytes in memory).
constexpr uint32_t kColourBytes = 0x00FFFFFF;

RGBSurfaceObject* AsSurface(RuntimeObject* o) { return reinterpret_cast<RGBSurfaceObject*>(o); }

// Answers null for a nil surface and also when the picture's drawable is not a DrawablePane, so
// callers test the result before using it.
DrawablePane* PaneOf(RuntimeObject* surface) {
  return surface ? dynamic_cast<DrawablePane*>(PictureDrawable(AsSurface(surface)->picture)) : nullptr;
}

// Reads the surface's fields without a nil test, so callers check the surface first. The upper
// limits are exclusive: a width of 10 accepts x from 0 to 9.
bool Inside(RuntimeObject* surface, int32_t x, int32_t y) {
  const RGBSurfaceObject* s = AsSurface(surface);
  return x >= 0 && y >= 0 && x < s->width && y < s->height;
}

// The pixbuf word of 0xRRGGBB, and back.
uint32_t WordOf(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }
// The bytes 0x12, 0x34, 0x56 give 0x123456; the fourth byte, alpha, is not read.
uint32_t ColourOf(const guchar* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// The cached pixbuf when it covers the surface; nil otherwise.
GdkPixbuf* Pixels(RuntimeObject* surface, DrawablePane* pane) {
  GdkPixbuf* pixbuf = pane ? pane->GetPixbuf() : nullptr;
  // Four channels are required because the callers step four bytes per pixel or treat each pixel
  // as one 32-bit word.
  if (!pixbuf || !gdk_pixbuf_get_pixels(pixbuf) || gdk_pixbuf_get_n_channels(pixbuf) != 4) return nullptr;
  const RGBSurfaceObject* s = AsSurface(surface);
  // A larger pixbuf is accepted, a smaller one is not: the callers run up to the surface's own
  // width and height.
  if (gdk_pixbuf_get_width(pixbuf) < s->width || gdk_pixbuf_get_height(pixbuf) < s->height) return nullptr;
  return pixbuf;
}

// Draws the colour bytes of a rectangle of the pixbuf back into the pane's
// pixmap. On a pixmap of 24 bits or more that copy is exact, so the cache stays
// valid; otherwise it is dropped.
void Upload(DrawablePane* pane, GdkPixbuf* pixbuf, const FillBounds& box) {
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // The box includes its right and bottom edges, hence the + 1: left 3 and right 5 make a width of
  // 3. The source pointer is moved to the box's first pixel, while the stride stays that of the
  // whole pixbuf.
  gdk_draw_rgb_32_image(pane->GetPixmap(), pane->GetGC(), box.left, box.top, box.right - box.left + 1,
                        box.bottom - box.top + 1, GDK_RGB_DITHER_NONE,
                        gdk_pixbuf_get_pixels(pixbuf) + box.top * stride + box.left * 4, stride);
  if (gdk_drawable_get_depth(pane->GetPixmap()) < 24) pane->InvalidateCache();
}
void Upload(DrawablePane* pane, GdkPixbuf* pixbuf) {
  Upload(pane, pixbuf, FillBounds{0, 0, gdk_pixbuf_get_width(pixbuf) - 1, gdk_pixbuf_get_height(pixbuf) - 1});
}

// A successful LockPixels is paired with exactly one UnlockPixels: the failure paths below call it
// themselves, and a finished surface leaves it to DestroySurface.
__attribute__((noinline)) RuntimeObject* MakeSurface(RuntimeObject* picture) {
  Drawable* drawable = PictureDrawable(picture);
  if (!drawable) return nullptr;
  int depth = kSurfaceDepth, rowBytes = 0;
  void* base = nullptr;
  if (!drawable->LockPixels(depth, base, rowBytes)) return nullptr;
  if (depth < kMinimumDepth) {
    drawable->UnlockPixels();
    return nullptr;
  }
  RuntimeObject* o = ObjectDefinition::NewInstance(GetRGBSurfaceDefinition());
  if (!o) {
    drawable->UnlockPixels();
    return nullptr;
  }
  RGBSurfaceObject* s = AsSurface(o);
  // This reference keeps the picture alive as long as the surface points at it; DestroySurface
  // gives it back.
  RuntimeLockObject(picture);
  s->picture = picture;
  drawable->GetSize(s->width, s->height);
  // Transform tests this field, which starts as the constant 32 and not as the depth LockPixels
  // left behind.
  s->depth = kSurfaceDepth;
  return o;
}

// The drawable is unlocked while the picture is still referenced, since releasing the reference
// may end the picture's life. With the field cleared, a second call finds no picture and does
// nothing.
__attribute__((noinline)) void DestroySurface(RuntimeObject* o) {
  RGBSurfaceObject* s = AsSurface(o);
  if (RuntimeObject* picture = s->picture) {
    if (Drawable* drawable = PictureDrawable(picture)) drawable->UnlockPixels();
    s->picture = nullptr;
    RuntimeUnlockObject(picture);
  }
}

// A point past 16 bits is outside the surface like any other: narrowed, it
// would wrap onto a pixel that was not asked for.
__attribute__((noinline)) int32_t GetPixel(RuntimeObject* surface, int32_t x, int32_t y) {
  // A point outside reads 0, the same value as a black pixel, whereas FloodFill raises an
  // exception for it.
  if (!surface || !Inside(surface, x, y)) return 0;
  GdkPixbuf* pixbuf = Pixels(surface, PaneOf(surface));
  if (!pixbuf) return 0;
  return int32_t(ColourOf(gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * 4));
}

__attribute__((noinline)) void SetPixel(RuntimeObject* surface, int32_t x, int32_t y, uint32_t colour) {
  if (!surface || !Inside(surface, x, y)) return;
  DrawablePane* pane = PaneOf(surface);
  if (!pane || !pane->HasPixmap()) return;
  // The point goes to the pixmap and not to the cached pixbuf, so a cache left in place would keep
  // answering the old colour to GetPixel.
  pane->InvalidateCache();
  // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0x80 becomes 0x8080 and 0xFF
  // becomes 0xFFFF.
  GdkColor c = {0, guint16((colour >> 16 & 0xFF) * 257), guint16((colour >> 8 & 0xFF) * 257),
                guint16((colour & 0xFF) * 257)};
  gdk_gc_set_rgb_fg_color(pane->GetGC(), &c);
  // The picture's Graphics draws with this GC too: its colour is set again.
  pane->ForgetGCState();
  gdk_draw_point(pane->GetPixmap(), pane->GetGC(), x, y);
}

// One pass over a pixel buffer; the rectangle of the changed pixels is uploaded
// once at the end.
__attribute__((noinline)) void FloodFill(RuntimeObject* surface, int32_t x, int32_t y, uint32_t colour) {
  if (!surface) return;
  if (!Inside(surface, x, y)) {
    RaiseOutOfBoundsException();
    return;
  }
  DrawablePane* pane = PaneOf(surface);
  GdkPixbuf* pixbuf = Pixels(surface, pane);
  // Pixels answers null for a null pane, so the pane is known to exist once the pixbuf test has
  // passed.
  if (!pixbuf || !pane->HasPixmap()) return;
  const RGBSurfaceObject* s = AsSurface(surface);
  uint32_t* words = reinterpret_cast<uint32_t*>(gdk_pixbuf_get_pixels(pixbuf));
  FillBounds changed;
  // SeedFill counts its stride in words, not bytes, hence the division by 4. WordOf swaps red and
  // blue to match the pixbuf's byte order: 0xFF8000 becomes 0x0080FF. The bounds are written only
  // when pixels changed, so Upload must stay behind the > 0 test.
  if (SeedFill(words, gdk_pixbuf_get_rowstride(pixbuf) / 4, s->width, s->height, x, y, WordOf(colour & 0xFFFFFF),
               kColourBytes, &changed) > 0)
    Upload(pane, pixbuf, changed);
}

// A nil map gives -1, which fails the test for 255, so Transform rejects it with the same
// exception as a map of the wrong size.
int32_t UpperBound(RuntimeArray* map) { return map ? RuntimeUBound(map) : -1; }

// The maps and the depth are checked before any pixel changes, so a rejected call leaves the
// picture as it was.
__attribute__((noinline)) void Transform(RuntimeObject* surface, RuntimeArray* red, RuntimeArray* green,
                                         RuntimeArray* blue) {
  if (!surface) return;
  for (RuntimeArray* map : {red, green, blue}) {
    int32_t bound = UpperBound(map);
    if (bound != kMapUpperBound) {
      RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(),
                                   string(("Transform map UBound must be 255, not " + std::to_string(bound)).c_str()),
                                   0);
      return;
    }
  }
  const RGBSurfaceObject* s = AsSurface(surface);
  if (s->depth < 24) {
    RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(),
                                 string(("Transform depth must be 24 or 32, not " + std::to_string(s->depth)).c_str()),
                                 0);
    return;
  }
  // The maps are copied into byte tables first, which keeps array reads out of the pixel loop.
  // Each entry keeps only its low 8 bits: 256 is stored as 0 and -1 as 255.
  uint8_t table[3][256];
  RuntimeArray* maps[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) table[c][i] = uint8_t(RuntimeDirectReadIntArray(maps[c], i));
  DrawablePane* pane = PaneOf(surface);
  GdkPixbuf* pixbuf = Pixels(surface, pane);
  if (!pixbuf || !pane->HasPixmap()) return;
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // Each row starts from the stride because rows may end in padding. With a map holding 255 - i, a
  // red byte of 10 becomes 245; the alpha byte p[3] is left alone.
  for (int32_t y = 0; y < s->height; ++y) {
    guchar* p = rows + y * stride;
    for (int32_t x = 0; x < s->width; ++x, p += 4) {
      p[0] = table[0][p[0]], p[1] = table[1][p[1]], p[2] = table[2][p[2]];
    }
  }
  Upload(pane, pixbuf);
}

}  // namespace

extern "C" {

RuntimeObject* pictureRGBSurfaceGetter(RuntimeObject* picture, int32_t) { return MakeSurface(picture); }
void RGBSurfaceDestructor(RuntimeObject* surface) { DestroySurface(surface); }
int32_t rgbSurfaceGetPixel(RuntimeObject* surface, int32_t x, int32_t y) { return GetPixel(surface, x, y); }
void rgbSurfaceSetPixel(RuntimeObject* surface, int32_t x, int32_t y, int32_t colour) {
  SetPixel(surface, x, y, uint32_t(colour));
}
void rgbSurfaceSeedFill(RuntimeObject* surface, int32_t x, int32_t y, int32_t fillColor) {
  FloodFill(surface, x, y, uint32_t(fillColor));
}
// One map serves the three channels, so it passes through the same checks as three separate ones.
void rgbSurfaceTransform(RuntimeObject* surface, RuntimeArray* map) { Transform(surface, map, map, map); }
void rgbSurfaceTransformRGB(RuntimeObject* surface, RuntimeArray* redMap, RuntimeArray* greenMap,
                            RuntimeArray* blueMap) {
  Transform(surface, redMap, greenMap, blueMap);
}

}  // extern "C"
