// DrawPicture of pictures holding shapes, probed row by row: the Objects group
// moved to the destination, cut to the destination rectangle, shifted by the
// source's start and by the scale of the destination to the source, drawn over
// a pixel picture's own pixels, and nothing for a nil or empty group or an empty destination.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/shapes/Shapes.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

constexpr int32_t kNotGiven = -10000;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

RuntimeObject* FilledRect(double x, double y, double width, double height, uint32_t colour) {
  RuntimeObject* r = ObjectDefinition::NewInstance(GetRectShapeDefinition());
  Object2DMoveTo(r, x, y);
  As<RectShapeRecord>(r)->width = width, As<RectShapeRecord>(r)->height = height;
  AsShape(r)->fillColor = colour;
  return r;
}

// The picture's Objects: a red 4 x 4 square from (3, 3) and a green 4 x 2 bar
// from (7, 4), drawn over the square's right edge, that reaches past the right
// edge of a 10 x 10 picture: red on columns 3 to 6, green on 7 to 11.
void AddShapes(RuntimeObject* picture) {
  RuntimeObject* group = pictureGroup2DGetter(picture, 0);
  for (RuntimeObject* shape : {FilledRect(5, 5, 4, 4, kRed), FilledRect(9, 5, 4, 2, kGreen)}) {
    Group2DAppend(group, shape);
    RuntimeUnlockObject(shape);
  }
  RuntimeUnlockObject(group);
}

RuntimeObject* VectorPicture() {
  RuntimeObject* p = newPicture(10, 10, 0);
  AddShapes(p);
  return p;
}

// Row y of the graphics from x 0 to 31, one letter a pixel: R, G, B, . for white.
std::string Row(RuntimeObject* g, int32_t y) {
  std::string row;
  for (int32_t x = 0; x < 32; ++x) {
    switch (graphicsPixelGetter(g, x, y)) {
      case kRed: row += 'R'; break;
      case kGreen: row += 'G'; break;
      case kBlue: row += 'B'; break;
      case 0xFFFFFF: row += '.'; break;
      default: row += '?'; break;
    }
  }
  return row;
}

struct Call {
  int32_t x, y, w1, h1, sx, sy, w2, h2;
};
void Draw(RuntimeObject* g, RuntimeObject* picture, const Call& c) {
  RuntimeGraphicsDrawPicture(g, picture, c.x, c.y, c.w1, c.h1, c.sx, c.sy, c.w2, c.h2);
}

class VectorPictureDrawing : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override { graphics = pictureGraphicsGetter(target, 0); }
  void TearDown() override {
    RuntimeUnlockObject(graphics);
    RuntimeUnlockObject(target);
  }
  RuntimeObject* target = newPicture(32, 32, 32);
  RuntimeObject* graphics = nullptr;
};

TEST_F(VectorPictureDrawing, GroupPlacedAndCutToTheDestination) {
  const struct {
    const char* what;
    Call call;
    int32_t row;
    const char* expected;
  } cases[] = {
      {"x, y only: at (10, 10), cut at the picture's right edge",
       {10, 10, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven}, 15, ".............RRRRGGG............"},
      {"the source from column 5: moved left by 5 and cut on the left",
       {10, 10, 10, 10, 5, 0, 10, 10}, 15, "..........RRGGGGG..............."},
      {"w1 and h1 only: the destination widens, the shapes keep their size",
       {10, 10, 20, 20, 0, 0, kNotGiven, kNotGiven}, 15, ".............RRRRGGGGG.........."},
      {"w1 twice w2: the offset is x * w2 / w1 - sx",
       {12, 10, 20, 20, 0, 0, 10, 10}, 10, "............RGGGGG.............."},
      {"w1 0 draws nothing", {10, 10, 0, 10, 0, 0, kNotGiven, kNotGiven}, 15, "................................"},
      {"h1 negative draws nothing", {10, 10, 10, -1, 0, 0, kNotGiven, kNotGiven}, 15,
       "................................"},
  };
  for (const auto& c : cases) {
    RuntimeObject* picture = VectorPicture();
    graphicsForeColorSetter(graphics, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(graphics, 0, 0, 32, 32);
    Draw(graphics, picture, c.call);
    EXPECT_EQ(c.expected, Row(graphics, c.row)) << c.what;
    // The group is where it was and the clip is given back: a later fill reaches the corner.
    EXPECT_EQ(5.0, AsShape(GroupItems(PictureObjects(picture))[0])->x) << c.what;
    graphicsForeColorSetter(graphics, 0, kBlue);
    RuntimeGraphicsFillRect(graphics, 0, 0, 1, 1);
    EXPECT_EQ(kBlue, graphicsPixelGetter(graphics, 0, 0)) << c.what;
    RuntimeUnlockObject(picture);
  }
}

TEST_F(VectorPictureDrawing, NilAndEmptyGroupsDrawNothing) {
  RuntimeObject* empty = newPicture(10, 10, 0);
  RuntimeObject* none = VectorPicture();
  pictureGroup2DSetter(none, 0, nullptr);
  for (RuntimeObject* picture : {empty, none, static_cast<RuntimeObject*>(nullptr)}) {
    Draw(graphics, picture, {0, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven});
    EXPECT_EQ("................................", Row(graphics, 5));
  }
  RuntimeUnlockObject(none);
  RuntimeUnlockObject(empty);
}

TEST_F(VectorPictureDrawing, ShapesOverAPixelPicture) {
  RuntimeObject* picture = newPicture(10, 10, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, kBlue);
  RuntimeGraphicsFillRect(g, 0, 0, 10, 10);
  RuntimeUnlockObject(g);
  RuntimeObject* group = ObjectDefinition::NewInstance(GetGroup2DDefinition());
  pictureGroup2DSetter(picture, 0, group);
  RuntimeUnlockObject(group);
  AddShapes(picture);
  Draw(graphics, picture, {2, 0, kNotGiven, kNotGiven, 0, 0, kNotGiven, kNotGiven});
  EXPECT_EQ("..BBBRRRRGGG....................", Row(graphics, 5));
  EXPECT_EQ("..BBBBBBBBBB....................", Row(graphics, 1));
  // A source beyond the picture's pixels leaves no destination for the shapes either.
  Draw(graphics, picture, {20, 0, 4, 10, 12, 0, 4, 10});
  EXPECT_EQ("..BBBRRRRGGG....................", Row(graphics, 5));
  RuntimeUnlockObject(picture);
}

}  // namespace
