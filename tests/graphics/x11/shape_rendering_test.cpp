// Shapes drawn into offscreen pictures through the native context and probed
// pixel by pixel: fills from one half up, one-pixel borders and bands, a
// clipped PixmapShape, rotated text and pictures, and the rounded rectangles
// that the native context draws through the plotter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "graphics/context/Graphics.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/x11/gdk_canvas.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

// Plots shapes into a fresh white picture, reads the picture's pixmap back and checks the colours
// of chosen pixels or the box around the ink. Each test sets up a Canvas, gives a shape its place,
// size and colours, draws it with Plot and probes the result of Read; the rounded rectangles go
// straight to the Graphics instead. The suite setup has to succeed first, because it starts GTK
// and installs the plotter that the rounded rectangles rely on.
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// Lets unique_ptr give back one runtime reference instead of calling delete, so an Object owns
// exactly the reference it was built from.
struct Unlocker {
  void operator()(RuntimeObject* o) const { RuntimeUnlockObject(o); }
};
using Object = std::unique_ptr<RuntimeObject, Unlocker>;
Object New(ObjectDefinition* (*definition)()) { return Object(ObjectDefinition::NewInstance(definition())); }

// A white 100 x 100 picture with a native context drawing into it.
struct Canvas {
  // Declared before g on purpose: members are built in this order and destroyed in reverse, so the
  // context is made from an existing picture and goes away before it.
  Object picture{newPicture(100, 100, 32)};
  std::unique_ptr<Graphics> g{PictureDrawable(picture.get())->NewGraphics()};
  canvas::Pixels pixels;
  void Plot(RuntimeObject* shape) { ShapePlotter(g.get()).Plot(shape, kShapePlotDepth); }
  // Takes a new snapshot on every call and drops the previous one. The result refers to the one
  // pixels member, so a second Read changes what an earlier caller still looks at.
  const canvas::Pixels& Read() {
    if (pixels.pixbuf) g_object_unref(pixels.pixbuf);
    pixels.pixbuf = nullptr;
    canvas::Read(PictureDrawable(picture.get())->GetPixmap(), &pixels);
    return pixels;
  }
};

// The position is the centre: a 20 x 20 rectangle at (50, 50) has its left and top edges at 50 -
// 20 / 2 = 40. Fill and border get different colours so that a probe can tell them apart.
Object Rect(double w, double h) {
  Object r = New(GetRectShapeDefinition);
  Object2DMoveTo(r.get(), 50, 50);
  As<RectShapeRecord>(r.get())->width = w, As<RectShapeRecord>(r.get())->height = h;
  AsShape(r.get())->fillColor = kRed, AsShape(r.get())->borderColor = kBlue;
  return r;
}

class ShapeRendering : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without a display this fails the suite with a message, where plain gtk_init would end the
    // process.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InstallRoundRectPlotter();
  }
};

TEST_F(ShapeRendering, FillsFromOneHalf) {
  // One value on each side of the threshold: 49 percent must leave the paper white, 50 must give
  // the full colour with no blend between them.
  for (auto [percent, colour] : {std::pair{49.0, kWhite}, std::pair{50.0, kRed}}) {
    Canvas c;
    Object r = Rect(20, 20);
    doublePercentSetter(r.get(), ShapeField(&Object2DRecord::fill), percent);
    c.Plot(r.get());
    EXPECT_EQ(colour, c.Read().At(50, 50)) << percent;
  }
}

TEST_F(ShapeRendering, BordersOfOnePixelAndBands) {
  struct Case {
    double width;
    int inkFrom, inkTo;  // columns of the left edge at y = 50
  };
  // The edge lies on column 40. Width 1 inks that column alone; width 2 inks three, one more on
  // each side of it.
  for (const Case& k : {Case{1, 40, 40}, Case{2, 39, 41}}) {
    Canvas c;
    Object r = Rect(20, 20);
    // The fields hold fractions, not the percentages the setter takes: no fill and a full border,
    // so that all ink comes from the border.
    AsShape(r.get())->fill = 0, AsShape(r.get())->border = 1.0, AsShape(r.get())->borderWidth = k.width;
    c.Plot(r.get());
    const canvas::Pixels& p = c.Read();
    // Runs several columns past the widest band on both sides, so a border that is too thick or
    // shifted fails as well.
    for (int x = 36; x <= 45; ++x)
      EXPECT_EQ(x >= k.inkFrom && x <= k.inkTo ? kBlue : kWhite, p.At(x, 50)) << k.width << " at " << x;
    EXPECT_EQ(kBlue, p.At(50, 40)) << "the top edge";
    EXPECT_EQ(kWhite, p.At(50, 50));
  }
}

TEST_F(ShapeRendering, OvalsAtRightAnglesAndSlanted) {
  for (double rotation : {kPi / 2, kPi / 4}) {
    Canvas c;
    Object oval = New(GetOvalShapeDefinition);
    Object2DMoveTo(oval.get(), 50, 50);
    As<RectShapeRecord>(oval.get())->width = 60, As<RectShapeRecord>(oval.get())->height = 20;
    AsShape(oval.get())->fillColor = kRed;
    // A quarter turn swaps the extents of the 60 x 20 oval; an eighth turn lays its long axis on
    // the diagonal.
    Object2DDoubleSetter(oval.get(), ShapeField(&Object2DRecord::rotation), rotation);
    c.Plot(oval.get());
    const canvas::Pixels& p = c.Read();
    EXPECT_EQ(kRed, p.At(50, 50));
    int left, top, right, bottom;
    ASSERT_TRUE(p.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom));
    // Comparing doubles for equality works here because both sides are the same constant
    // expression.
    if (rotation == kPi / 2) {
      EXPECT_NEAR(20, right - left, 2);  // standing upright now
      EXPECT_NEAR(60, bottom - top, 2);
    } else {
      // Both probes lie about 17 pixels from the centre (12 times the root of 2). That is inside
      // the long half axis of 30 but outside the short one of 10, so the pair also tells the
      // direction of the turn: clockwise, with y growing downwards.
      EXPECT_EQ(kRed, p.At(62, 62));  // along the diagonal
      EXPECT_EQ(kWhite, p.At(62, 38));
    }
  }
}

TEST_F(ShapeRendering, PixmapShapeClippedOnTheLeft) {
  Object image(newPicture(20, 20, 32));
  {
    std::unique_ptr<Graphics> g(PictureDrawable(image.get())->NewGraphics());
    g->SetForeColor(RGBFromColor(kRed));
    g->PaintRect(VQ::Rect{0, 0, 20, 20});
    // The context drew behind the picture's back, so its cached copy is dropped before the shape
    // uses the image.
    PictureDrawable(image.get())->InvalidateCache();
  }
  Canvas c;
  Object shape = New(GetPixmapShapeDefinition);
  PixmapShapeImageCtor(shape.get(), image.get());
  Object2DMoveTo(shape.get(), 50, 50);
  // The source starts 10 columns left of the 20-pixel image, so the first half of the destination
  // has nothing to show.
  As<PixmapShapeRecord>(shape.get())->sourceLeft = -10;
  c.Plot(shape.get());
  const canvas::Pixels& p = c.Read();
  int left, top, right, bottom;
  ASSERT_TRUE(p.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom));
  // The destination 40..59 loses the clipped half of its width on the left.
  EXPECT_EQ((std::vector<int>{50, 40, 59, 59}), (std::vector<int>{left, top, right, bottom}));
  EXPECT_EQ(kRed, p.At(55, 50));
}

TEST_F(ShapeRendering, RotatedPicturesAndText) {
  Object image(newPicture(30, 10, 32));
  {
    std::unique_ptr<Graphics> g(PictureDrawable(image.get())->NewGraphics());
    g->SetForeColor(RGBFromColor(kBlue));
    // The rectangle's order is top, left, bottom, right: this covers all 30 columns and 10 rows of
    // the image.
    g->PaintRect(VQ::Rect{0, 0, 10, 30});
    PictureDrawable(image.get())->InvalidateCache();
  }
  Canvas c;
  Object shape = New(GetPixmapShapeDefinition);
  PixmapShapeImageCtor(shape.get(), image.get());
  Object2DMoveTo(shape.get(), 50, 50);
  Object2DDoubleSetter(shape.get(), ShapeField(&Object2DRecord::rotation), kPi / 2);
  c.Plot(shape.get());
  const canvas::Pixels& p = c.Read();
  EXPECT_EQ(kBlue, p.At(50, 50));
  int left, top, right, bottom;
  ASSERT_TRUE(p.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom));
  // The ink box includes its last column and row, hence the + 1 to get a size.
  EXPECT_NEAR(10, right - left + 1, 2);
  EXPECT_NEAR(30, bottom - top + 1, 2);

  Canvas t;
  Object text = New(GetStringShapeDefinition);
  stringSetter(text.get(), ShapeField(&StringShapeRecord::text), string("MMMMMM").Storage());
  Object2DMoveTo(text.get(), 50, 50);
  AsShape(text.get())->fillColor = kRed;
  Object2DDoubleSetter(text.get(), ShapeField(&Object2DRecord::rotation), kPi / 2);
  t.Plot(text.get());
  const canvas::Pixels& q = t.Read();
  ASSERT_TRUE(q.InkBox(0, 0, 100, 100, &left, &top, &right, &bottom));
  // Glyph sizes depend on the installed font, so the test compares proportions: six letters in a
  // line are far longer than they are high.
  EXPECT_GT(bottom - top, 2 * (right - left)) << "the text stands upright";
  EXPECT_NEAR(50, (top + bottom) / 2, 3);
}

TEST_F(ShapeRendering, RoundRectanglesOfTheNativeContext) {
  Canvas c;
  c.g->SetForeColor(RGBFromColor(kRed));
  c.g->PaintRoundRect(VQ::Rect{20, 20, 60, 60}, 20, 20);
  const canvas::Pixels& p = c.Read();
  EXPECT_EQ(kRed, p.At(40, 40));
  // Halfway down the side the rounding has ended, so the fill reaches the left edge; column 61
  // lies just past the right one.
  EXPECT_EQ(kRed, p.At(21, 40));
  EXPECT_EQ(kWhite, p.At(20, 20)) << "the corner is rounded";
  EXPECT_EQ(kWhite, p.At(61, 40));

  Canvas f;
  f.g->SetForeColor(RGBFromColor(kBlue));
  f.g->FrameRoundRect(VQ::Rect{20, 20, 60, 60}, 20, 20);
  const canvas::Pixels& q = f.Read();
  EXPECT_EQ(kBlue, q.At(20, 40));
  // A frame leaves the middle white, which separates it from the painted rectangle above.
  EXPECT_EQ(kWhite, q.At(40, 40));
  EXPECT_EQ(kWhite, q.At(20, 20));
}

}  // namespace
