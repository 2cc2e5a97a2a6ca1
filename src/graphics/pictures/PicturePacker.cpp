// The picture's pixels packed into one string: width and height as 32-bit
// integers (host order), then one 0x00RRGGBB word per pixel, rows top to bottom.
#include <cstring>

#include "graphics/drawables/PixelLimits.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "graphics/pictures/RGBSurface.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

constexpr char kSource[] = "../Common/runPicture";
constexpr int64_t kMaxPackedBytes = int64_t(INT32_MAX) - 64;

// The surface of the picture's own pixels, or of a temporary 32-bit copy drawn
// from it when it has a mask or vector contents (the copy is in *temporary).
RuntimeObject* SurfaceToPack(RuntimeObject* picture, int32_t w, int32_t h, RuntimeObject** temporary) {
  RuntimeObject* objects = PictureObjects(picture);
  if (!PictureKeptMask(picture) && (!objects || GroupItems(objects).empty()))
    if (RuntimeObject* surface = pictureRGBSurfaceGetter(picture, 0)) return surface;
  RuntimeObject* copy = newPicture(w, h, 32);
  if (!copy) {
    ReportFailedAssertion(kSource, __LINE__, "tempPicture");
    return nullptr;
  }
  *temporary = copy;
  RuntimeObject* g = pictureGraphicsGetter(copy, 0);
  if (!g) {
    ReportFailedAssertion(kSource, __LINE__, "tempG");
    return nullptr;
  }
  RuntimeGraphicsDrawPicture(g, picture, 0, 0, w, h, 0, 0, w, h);
  RuntimeUnlockObject(g);
  return pictureRGBSurfaceGetter(copy, 0);
}

__attribute__((noinline)) stringStorage* Pack(RuntimeObject* picture) {
  if (!picture) return nullptr;
  const int32_t w = pictureWidthGetter(picture, 0), h = pictureHeightGetter(picture, 0);
  // A vector picture's size is whatever the application gave: checked in 64 bits.
  int64_t bytes = 0;
  if (!pixels::BufferBytes(w, h, 4, 8, &bytes) || bytes > kMaxPackedBytes) return nullptr;
  stringStorage* packed = stringStorage::Allocate(uint32_t(bytes));
  if (!packed) return nullptr;
  char* out = packed->Text();
  std::memcpy(out, &w, 4);
  std::memcpy(out + 4, &h, 4);
  RuntimeObject* temporary = nullptr;
  RuntimeObject* surface = SurfaceToPack(picture, w, h, &temporary);
  out += 8;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x, out += 4) {
      const int32_t pixel = surface ? rgbSurfaceGetPixel(surface, x, y) : 0;
      std::memcpy(out, &pixel, 4);
    }
  if (surface) RuntimeUnlockObject(surface);
  if (temporary) RuntimeUnlockObject(temporary);
  return packed;
}

}  // namespace

extern "C" stringStorage* PicturePacker(RuntimeObject* picture) { return Pack(picture); }
