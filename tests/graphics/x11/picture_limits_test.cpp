// Sizes from the application meet the picture limits before they reach the X
// server or an allocation: pictures beyond them are nil (or have no pixels),
// packing computes its byte count in 64 bits, and shapes whose offscreen
// squares would pass the limits, or whose source rectangle sits at the ends of
// the integer range, draw nothing instead of ending the process.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/drawables/PixelLimits.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/x11/gdk_canvas.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"

namespace picture_limits_test {

struct Unlocker {
  void operator()(RuntimeObject* o) const {
    if (o) RuntimeUnlockObject(o);
  }
};
using Object = std::unique_ptr<RuntimeObject, Unlocker>;

class PictureLimits : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST(PixelLimitRule, SidesAreaAndBytesInSixtyFourBits) {
  const struct {
    int64_t width, height;
    bool allowed;
  } sizes[] = {
      {30000, 1, true},       {30001, 1, false},  {1, 40000, false},     {-30000, 5, true},
      {-40000, 5, false},     {0, 0, true},       {8192, 8192, true},    {8192, 8193, false},
      {12000, 12000, false},  {INT32_MAX, INT32_MAX, false},             {INT64_MIN, 1, false},
  };
  for (const auto& c : sizes)
    EXPECT_EQ(c.allowed, pixels::SizeAllowed(c.width, c.height)) << c.width << " x " << c.height;

  int64_t bytes = -1;
  EXPECT_TRUE(pixels::BufferBytes(8192, 8192, 4, 8, &bytes));
  EXPECT_EQ(int64_t(8192) * 8192 * 4 + 8, bytes);
  EXPECT_FALSE(pixels::BufferBytes(-2, 3, 4, 8, &bytes)) << "no buffer has a negative side";
  EXPECT_FALSE(pixels::BufferBytes(2000000000, 2000000000, 4, 8, &bytes));
  EXPECT_FALSE(pixels::BufferBytes(1, 1, INT64_MAX, 8, &bytes)) << "the product would wrap";
}

// NewPicture answers nil for a pixel picture beyond the limits; the constructor
// leaves such a picture without pixels. Sizes within them keep their exact size.
TEST_F(PictureLimits, PixelPicturesBeyondTheLimitsAreNotMade) {
  const struct {
    int32_t width, height;
    bool made;
  } cases[] = {
      {40000, 10, false}, {10, 40000, false}, {12000, 12000, false}, {-40000, 10, false},
      {INT32_MAX, 1, false}, {30000, 1, true}, {1, 30000, true},     {0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Object picture(newPicture(c.width, c.height, 32));
    EXPECT_EQ(c.made, picture != nullptr);
    if (picture) {
      EXPECT_EQ(c.width, pictureWidthGetter(picture.get(), 0));
      EXPECT_EQ(c.height, pictureHeightGetter(picture.get(), 0));
      Object g(pictureGraphicsGetter(picture.get(), 0));
      EXPECT_NE(nullptr, g.get());
    }
    Object constructed(ObjectDefinition::NewInstance(GetPictureDefinition()));
    PictureConstructor(constructed.get(), c.width, c.height, 32);
    EXPECT_EQ(c.made, PictureDrawable(constructed.get()) != nullptr);
    if (!c.made) {
      EXPECT_EQ(0, pictureWidthGetter(constructed.get(), 0));
      EXPECT_EQ(nullptr, Object(pictureGraphicsGetter(constructed.get(), 0)).get());
      EXPECT_EQ(nullptr, Object(pictureMaskGetter(constructed.get(), 0)).get());
    }
  }
}

// A vector picture keeps any size, so packing it must not trust w x h x 4 + 8.
TEST_F(PictureLimits, PackingChecksTheByteCountBeforeAllocating) {
  const struct {
    int32_t width, height;
    int64_t length;  // -1: nil
  } cases[] = {
      {2000000000, 2000000000, -1}, {65536, 65536, -1}, {20000, 20000, -1}, {-3, 2, -1}, {3, 2, 8 + 3 * 2 * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Object picture(newPicture(c.width, c.height, 0));
    ASSERT_NE(nullptr, picture.get());
    stringStorage* packed = PicturePacker(picture.get());
    EXPECT_EQ(c.length, packed ? int64_t(stringStorage::Length(packed)) : -1);
    if (packed) {
      int32_t header[2];
      std::memcpy(header, stringStorage::CString(packed), sizeof header);
      EXPECT_EQ(c.width, header[0]);
      EXPECT_EQ(c.height, header[1]);
      stringStorage::RemoveReference(packed);
    }
  }
}

Object NewShape(ObjectDefinition* (*definition)()) { return Object(ObjectDefinition::NewInstance(definition())); }

// Plots the shape into a white 100 x 100 picture; answers whether any pixel changed.
bool PlotsInk(RuntimeObject* shape) {
  Object picture(newPicture(100, 100, 32));
  std::unique_ptr<Graphics> g(PictureDrawable(picture.get())->NewGraphics());
  ShapePlotter(g.get()).Plot(shape, kShapePlotDepth);
  canvas::Pixels pixels;
  canvas::Read(PictureDrawable(picture.get())->GetPixmap(), &pixels);
  int left, top, right, bottom;
  return pixels.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom);
}

Object RedImage(int side) {
  Object image(newPicture(side, side, 32));
  std::unique_ptr<Graphics> g(PictureDrawable(image.get())->NewGraphics());
  g->SetForeColor(RGBFromColor(0xFF0000));
  g->PaintRect(VQ::Rect{0, 0, int16_t(side), int16_t(side)});
  PictureDrawable(image.get())->InvalidateCache();
  return image;
}

TEST_F(PictureLimits, RotatedShapesWhoseSquaresPassTheLimitsAreSkipped) {
  Object image = RedImage(100);
  Object pixmap = NewShape(GetPixmapShapeDefinition);
  PixmapShapeImageCtor(pixmap.get(), image.get());
  Object2DMoveTo(pixmap.get(), 50, 50);
  Object2DDoubleSetter(pixmap.get(), ShapeField(&Object2DRecord::rotation), 0.5);
  EXPECT_TRUE(PlotsInk(pixmap.get())) << "a small rotated picture is drawn";
  // 6,000 x 6,000 at scale 60: two squares of 12,000 per side.
  Object2DDoubleSetter(pixmap.get(), ShapeField(&Object2DRecord::scale), 60);
  EXPECT_FALSE(PlotsInk(pixmap.get()));

  Object text = NewShape(GetStringShapeDefinition);
  stringSetter(text.get(), ShapeField(&StringShapeRecord::text), string(std::string(6000, 'M').c_str()).Storage());
  Object2DMoveTo(text.get(), 50, 50);
  AsShape(text.get())->fillColor = 0xFF0000;
  Object2DDoubleSetter(text.get(), ShapeField(&Object2DRecord::rotation), 0.5);
  EXPECT_FALSE(PlotsInk(text.get())) << "a rotated text wider than a square may be";
}

// The source rectangle is the application's: values at the ends of the integer
// range are cut in 64 bits (no overflow) and leave nothing of the picture to draw.
TEST_F(PictureLimits, SourceRectanglesAtTheEndsOfTheIntegerRange) {
  Object image = RedImage(20);
  const struct {
    int32_t left, width;
    bool ink;
  } cases[] = {
      {INT32_MIN, 100, false}, {INT32_MIN, INT32_MAX, false}, {2147483637, 100, false}, {-10, 20, true}, {0, 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << ", width " << c.width);
    Object shape = NewShape(GetPixmapShapeDefinition);
    PixmapShapeImageCtor(shape.get(), image.get());
    Object2DMoveTo(shape.get(), 50, 50);
    As<PixmapShapeRecord>(shape.get())->sourceLeft = c.left;
    As<PixmapShapeRecord>(shape.get())->sourceWidth = c.width;
    EXPECT_EQ(c.ink, PlotsInk(shape.get()));
  }
}

}  // namespace picture_limits_test
