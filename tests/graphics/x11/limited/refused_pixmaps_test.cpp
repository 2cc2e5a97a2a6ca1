// Under an X server short of memory (its address space limited by the test
// binary), pixmaps within the picture limits are refused by the server itself:
// the application gets a nil picture, a picture without pixels or a skipped
// drawing, and goes on drawing what fits.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/x11/gdk_canvas.h"
#include "runtime/objects/ObjectDefinition.h"

namespace refused_pixmaps_test {

struct Unlocker {
  void operator()(RuntimeObject* o) const {
    if (o) RuntimeUnlockObject(o);
  }
};
using Object = std::unique_ptr<RuntimeObject, Unlocker>;

// 8,000 x 8,000 is within the picture limits, but its 256 MB pixmap is more
// than the server may allocate.
constexpr int kRefusedSide = 8000;

class RefusedPixmaps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // A 40 x 40 picture painted red, read back from the server.
  static void ExpectSmallPictureDraws() {
    Object picture(newPicture(40, 40, 32));
    ASSERT_NE(nullptr, picture.get());
    std::unique_ptr<Graphics> g(PictureDrawable(picture.get())->NewGraphics());
    g->SetForeColor(RGBFromColor(0xFF0000));
    g->PaintRect(VQ::Rect{0, 0, 40, 40});
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture.get())->GetPixmap(), &pixels);
    EXPECT_EQ(0xFF0000u, pixels.At(20, 20));
  }
};

TEST_F(RefusedPixmaps, PicturesTheServerRefusesAreNilAndTheNextOnesWork) {
  EXPECT_EQ(nullptr, Object(newPicture(kRefusedSide, kRefusedSide, 32)).get());
  ExpectSmallPictureDraws();

  Object constructed(ObjectDefinition::NewInstance(GetPictureDefinition()));
  PictureConstructor(constructed.get(), kRefusedSide, kRefusedSide, 32);
  EXPECT_EQ(nullptr, PictureDrawable(constructed.get()));
  EXPECT_EQ(nullptr, Object(pictureGraphicsGetter(constructed.get(), 0)).get());
  ExpectSmallPictureDraws();

  DrawablePane* pane = NewDrawablePane(kRefusedSide, kRefusedSide, 32);
  EXPECT_EQ(nullptr, pane);
  if (pane) pane->Release();
}

TEST_F(RefusedPixmaps, RotatedPictureWhoseSquaresAreRefusedIsSkipped) {
  Object image(newPicture(100, 100, 32));
  ASSERT_NE(nullptr, image.get());
  Object target(newPicture(100, 100, 32));
  ASSERT_NE(nullptr, target.get());
  Object shape(ObjectDefinition::NewInstance(GetPixmapShapeDefinition()));
  PixmapShapeImageCtor(shape.get(), image.get());
  Object2DMoveTo(shape.get(), 50, 50);
  Object2DDoubleSetter(shape.get(), ShapeField(&Object2DRecord::rotation), 0.5);
  // 4,000 x 4,000 rotated: squares of 8,000 per side.
  Object2DDoubleSetter(shape.get(), ShapeField(&Object2DRecord::scale), 40);
  std::unique_ptr<Graphics> g(PictureDrawable(target.get())->NewGraphics());
  ShapePlotter(g.get()).Plot(shape.get(), kShapePlotDepth);
  canvas::Pixels pixels;
  canvas::Read(PictureDrawable(target.get())->GetPixmap(), &pixels);
  int left, top, right, bottom;
  EXPECT_FALSE(pixels.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom));
  ExpectSmallPictureDraws();
}

}  // namespace refused_pixmaps_test
