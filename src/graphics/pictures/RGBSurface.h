// The language's RGBSurface class: direct pixel access to a pixel picture.
// Reads go through the picture's cached pixbuf; writes go to its pixmap, and
// the cache is dropped. Colours are 0xRRGGBB.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class ObjectDefinition;
struct RuntimeArray;

struct RGBSurfaceObject {
  RuntimeObject header;
  RuntimeObject* picture;  // locked for the surface's life
  int32_t width, height;   // the drawable's size when the surface was made
  int32_t depth;           // 32
};

constexpr int32_t kRGBSurfaceInstanceSize = 48;

ObjectDefinition* GetRGBSurfaceDefinition();

extern "C" {
RuntimeObject* pictureRGBSurfaceGetter(RuntimeObject* picture, int32_t parameter);
void RGBSurfaceDestructor(RuntimeObject* surface);
int32_t rgbSurfaceGetPixel(RuntimeObject* surface, int32_t x, int32_t y);
void rgbSurfaceSetPixel(RuntimeObject* surface, int32_t x, int32_t y, int32_t colour);
void rgbSurfaceSeedFill(RuntimeObject* surface, int32_t x, int32_t y, int32_t fillColor);
void rgbSurfaceTransform(RuntimeObject* surface, RuntimeArray* map);
void rgbSurfaceTransformRGB(RuntimeObject* surface, RuntimeArray* redMap, RuntimeArray* greenMap,
                            RuntimeArray* blueMap);
}
