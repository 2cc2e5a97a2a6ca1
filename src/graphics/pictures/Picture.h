// The language's Picture class: a pixel picture owns a Drawable and hands the
// application a Graphics object to draw into it; a vector picture holds shapes
// and no pixels. Other subsystems make pictures with GetPictureDefinition or
// NewPictureOfDrawable.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class Drawable;
class ObjectDefinition;

struct PictureObject {
  RuntimeObject header;
  int32_t transparent;    // 0 none, 1 white pixels are not drawn
  Drawable* drawable;     // one reference; nil for a vector picture
  RuntimeObject* graphics;  // made on first use and kept; one reference
  RuntimeObject* mask;      // made on first use and kept; one reference
  int32_t width, height;    // as constructed
  RuntimeObject* objects;   // the vector contents; one reference
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kPictureInstanceSize = 56;

ObjectDefinition* GetPictureDefinition();
// Registers the picture classes in their place of the fixed order and installs
// the picture makers of files and resources.
void RegisterPictureClasses();

// A new Picture object that takes over one reference to the drawable; nil for nil.
RuntimeObject* NewPictureOfDrawable(Drawable* drawable);
// The picture's drawable (no reference given); nil for nil or a vector picture.
Drawable* PictureDrawable(RuntimeObject* picture);
// The Mask picture once the Mask property made it (no reference given); nil before.
RuntimeObject* PictureKeptMask(RuntimeObject* picture);
// The picture's Objects group (no reference given); nil for nil or none.
RuntimeObject* PictureObjects(RuntimeObject* picture);
// The picture's Transparent property; 0 for nil.
int32_t PictureTransparent(RuntimeObject* picture);

extern "C" {
RuntimeObject* newPicture(int32_t width, int32_t height, int32_t depth);
void PictureConstructor(RuntimeObject* picture, int32_t width, int32_t height, int32_t depth);
void RuntimePictureDestructor(RuntimeObject* picture);
int32_t pictureWidthGetter(RuntimeObject* picture, int32_t parameter);
int32_t pictureHeightGetter(RuntimeObject* picture, int32_t parameter);
RuntimeObject* pictureGraphicsGetter(RuntimeObject* picture, int32_t parameter);
RuntimeObject* pluginPictureGraphicsGetter(RuntimeObject* picture, int32_t parameter);
int32_t pictureTransparentGetter(RuntimeObject* picture, int32_t parameter);
void pictureTransparentSetter(RuntimeObject* picture, int32_t parameter, int32_t value);
int32_t pictureImageCountGetter(RuntimeObject* picture, int32_t parameter);
RuntimeObject* pictureIndexedImage(RuntimeObject* picture, int32_t index);
RuntimeObject* pictureMaskGetter(RuntimeObject* picture, int32_t parameter);
int32_t PictureDepthGetter(RuntimeObject* picture, int32_t parameter);
int32_t PictureHResGetter(RuntimeObject* picture, int32_t parameter);
void PictureHResSetter(RuntimeObject* picture, int32_t parameter, int32_t dpi);
int32_t PictureVResGetter(RuntimeObject* picture, int32_t parameter);
void PictureVResSetter(RuntimeObject* picture, int32_t parameter, int32_t dpi);
RuntimeObject* pictureGroup2DGetter(RuntimeObject* picture, int32_t parameter);
void pictureGroup2DSetter(RuntimeObject* picture, int32_t parameter, RuntimeObject* group);
RuntimeObject* pictureRGBSurfaceGetter(RuntimeObject* picture, int32_t parameter);
// The picture's pixels as one string: width, height, then 0x00RRGGBB per pixel.
stringStorage* PicturePacker(RuntimeObject* picture);
}
