// The plug-in callbacks on Graphics objects and pictures: the text style and
// origin of a drawing context, its GDK context and drawable, a picture's mask,
// its description and its drawing, and pictures built from pixel buffers.
// Records the plug-in owns are filled in place; objects handed out carry one
// reference. A nil Graphics or picture is reported and answers the neutral
// value; nothing here raises.
#pragma once

#include <cstdint>

#include "graphics/drawables/Drawable.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

// The plug-in's text style record.
struct VORNfontStyle {
  int32_t word0;  // left alone
  stringStorage* font;
  int32_t size;
  uint32_t colour;  // 0xRRGGBB
  uint8_t bold, italic, underline;
  uint8_t last;  // cleared when read
};

// The plug-in's picture description record.
struct VORNpictureDescription {
  PictureDescription description;
  int32_t depth;
  uint8_t transparent;
};

// The pixel layouts of buffers.
enum VQPixelType : int32_t { kPixelRGB = 1, kPixelBGR = 2, kPixelXRGB = 3, kPixelBGRX = 4 };

extern "C" {
void VORNGetGraphicsFontStyle(RuntimeObject* graphics, VORNfontStyle* style) noexcept;
void VORNSetGraphicsStyle(RuntimeObject* graphics, const VORNfontStyle* style) noexcept;
void VORNGetGraphicsOrigin(RuntimeObject* graphics, int32_t* x, int32_t* y) noexcept;
void VORNSetGraphicsOrigin(RuntimeObject* graphics, int32_t x, int32_t y) noexcept;
void* VORNGraphicsDC(RuntimeObject* graphics) noexcept;
void* VORNGraphicsGdkDrawable(RuntimeObject* graphics) noexcept;

RuntimeObject* VORNGetPictureMask(RuntimeObject* picture, int32_t create) noexcept;
void VORNPictureClearCache(RuntimeObject* picture) noexcept;
RuntimeObject* VORNBuildPictureFromBuffer(int32_t width, int32_t height, int32_t pixelType, const void* data,
                                          int32_t rowBytes) noexcept;
RuntimeObject* VORNBuildPictureFromPictureDescription(const VORNpictureDescription* description,
                                                      int32_t flag) noexcept;
RuntimeObject* VORNBuildPictureFromGWorld(void* platformPicture, int32_t flag) noexcept;
void lockPictureDescription(RuntimeObject* picture, VORNpictureDescription* out) noexcept;
int32_t VORNLockPictureDescription(RuntimeObject* picture, VORNpictureDescription* out, int32_t kind) noexcept;
void unlockPictureDescription(RuntimeObject* picture) noexcept;
void VORNDrawPicturePrimitive(RuntimeObject* graphics, RuntimeObject* picture, const VQ::Rect* destination,
                              int32_t flags) noexcept;
}
