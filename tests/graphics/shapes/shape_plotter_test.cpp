// The shape plotter's choices on a recording context: fills and borders drawn
// from one half up, thin borders as closed lines and thick ones as bands, ovals
// drawn natively only when axis-aligned, text centred on X with its baseline on
// Y, nesting cut at 128 groups, PlotAt leaving the shape where it was, and the
// offsetting and bounds helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shapes/ShapeFields.h"
#include "graphics/shapes/ShapePlotter.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/ObjectDefinition.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Unlocker {
  // Unlocking gives up this one reference instead of deleting the object, so a shape that was also
  // appended to a group can outlive its handle.
  void operator()(RuntimeObject* o) const { RuntimeUnlockObject(o); }
};
using Shape = std::unique_ptr<RuntimeObject, Unlocker>;
// Takes the function that returns the definition, not the definition itself, and hands the new
// instance straight to a handle that unlocks it at the end of its scope.
Shape New(ObjectDefinition* (*definition)()) { return Shape(ObjectDefinition::NewInstance(definition())); }

// Records each drawing call as a word and its numbers.
class RecordingGraphics : public Graphics {
 public:
  RecordingGraphics() : Graphics(nullptr) {}
  struct Call {
    std::string what;
    std::vector<int> numbers;
    uint32_t colour;
  };
  std::vector<Call> calls;
  std::vector<std::string> Words() const {
    std::vector<std::string> words;
    for (const Call& c : calls) words.push_back(c.what);
    return words;
  }

  // The colour is taken at the moment of the call, since the plotter may change or restore it
  // afterwards. Each 16-bit channel keeps its high byte, so full red, 0xFFFF, is recorded as
  // 0xFF0000.
  void Record(const char* what, std::vector<int> numbers) {
    calls.push_back({what, std::move(numbers), uint32_t(mForeColor.red >> 8) << 16 | (mForeColor.green >> 8) << 8 |
                                                     (mForeColor.blue >> 8)});
  }
  void PaintOval(const VQ::Rect& r) override { Record("PaintOval", {r.left, r.top, r.right, r.bottom}); }
  // The pen size is recorded after the rectangle, because a border's position depends on both.
  void FrameOval(const VQ::Rect& r) override {
    Record("FrameOval", {r.left, r.top, r.right, r.bottom, mPenWidth, mPenHeight});
  }
  void MoveTo(int x, int y) override { Record("MoveTo", {x, y}); }
  void LineTo(int x, int y) override { Record("LineTo", {x, y}); }
  void DrawPolygon(RuntimeArray* points, bool fill) override {
    std::vector<int> numbers;
    // The point array counts from 1, with x and y alternating; element 0 holds no coordinate and
    // is passed over.
    for (int32_t i = 1; i <= RuntimeUBound(points); ++i) numbers.push_back(RuntimeDirectReadIntArray(points, i));
    Record(fill ? "FillPolygon" : "Polygon", numbers);
  }
  // A fixed 7 per character keeps the expected text positions independent of the installed fonts.
  double StringWidth(const string& text, bool) override { return 7.0 * text.Length(); }
  int TextAscent() override { return 9; }
  void DrawString(const string& text, int x, int y, int) override { Record("DrawString", {x, y, mTextSize}); }
};

const int32_t kX = ShapeField(&Object2DRecord::x), kRotation = ShapeField(&Object2DRecord::rotation);

// x and y are the centre: Rect(30, 30, 20, 10) spans 20 to 40 across and 25 to 35 down. Red fill
// and blue border let a recorded colour tell which part was drawn.
Shape Rect(double x, double y, double w, double h) {
  Shape r = New(GetRectShapeDefinition);
  Object2DMoveTo(r.get(), x, y);
  As<RectShapeRecord>(r.get())->width = w, As<RectShapeRecord>(r.get())->height = h;
  AsShape(r.get())->fillColor = 0xFF0000;
  AsShape(r.get())->borderColor = 0x0000FF;
  return r;
}

TEST(ShapePlotter, FillFromOneHalf) {
  // 49 and 50 sit on either side of the threshold, which itself counts as filled.
  for (auto [percent, drawn] : {std::pair{49.0, false}, std::pair{50.0, true}, std::pair{100.0, true}}) {
    Shape r = Rect(30, 30, 20, 10);
    doublePercentSetter(r.get(), ShapeField(&Object2DRecord::fill), percent);
    RecordingGraphics g;
    ShapePlotter(&g).Plot(r.get(), kShapePlotDepth);
    if (!drawn) {
      EXPECT_TRUE(g.calls.empty()) << percent;
      continue;
    }
    ASSERT_EQ(1u, g.calls.size());
    EXPECT_EQ("FillPolygon", g.calls[0].what);
    // Corners run bottom right, bottom left, top left, top right, with y growing downwards.
    EXPECT_EQ((std::vector<int>{40, 35, 20, 35, 20, 25, 40, 25}), g.calls[0].numbers);
    EXPECT_EQ(0xFF0000u, g.calls[0].colour);
    EXPECT_FLOAT_EQ(1.0f, g.Scale());  // the state is put back
  }
}

TEST(ShapePlotter, ThinBordersAreClosedLinesAndThickOnesBands) {
  Shape r = Rect(30, 30, 20, 10);
  AsShape(r.get())->fill = 0, AsShape(r.get())->border = 1.0;
  RecordingGraphics thin;
  ShapePlotter(&thin).Plot(r.get(), kShapePlotDepth);
  // Four sides need one MoveTo and four LineTo calls. The line starts at the last corner of the
  // fill order, (40, 25), and must come back to it to be closed.
  EXPECT_EQ((std::vector<std::string>{"MoveTo", "LineTo", "LineTo", "LineTo", "LineTo"}), thin.Words());
  EXPECT_EQ((std::vector<int>{40, 25}), thin.calls[0].numbers);
  EXPECT_EQ((std::vector<int>{40, 25}), thin.calls[4].numbers);
  EXPECT_EQ(0x0000FFu, thin.calls[1].colour);

  // At width 2 each edge moves one pixel both ways, so x = 40 gives 39 and 41. The outer ring runs
  // against the inner one, which keeps the middle of the single polygon empty.
  AsShape(r.get())->borderWidth = 2;
  RecordingGraphics band;
  ShapePlotter(&band).Plot(r.get(), kShapePlotDepth);
  ASSERT_EQ((std::vector<std::string>{"FillPolygon"}), band.Words());
  // inner 0..3, inner 0, outer 0, outer 3, 2, 1, outer 0: one pixel to each side.
  EXPECT_EQ((std::vector<int>{39, 34, 21, 34, 21, 26, 39, 26, 39, 34, 41, 36, 41, 24, 19, 24, 19, 36, 41, 36}),
            band.calls[0].numbers);
}

TEST(ShapePlotter, OvalsAreNativeOnlyWhenAxisAligned) {
  Shape oval = New(GetOvalShapeDefinition);
  Object2DMoveTo(oval.get(), 50, 50);
  As<RectShapeRecord>(oval.get())->width = 40, As<RectShapeRecord>(oval.get())->height = 20;
  AsShape(oval.get())->border = 1.0, AsShape(oval.get())->borderWidth = 4;
  // A quarter turn keeps the axes aligned and swaps the sides: 40 by 20 around (50, 50) becomes 40
  // to 60 across and 30 to 70 down. The frame's rectangle is larger by half the border width, 2,
  // on each side.
  Object2DDoubleSetter(oval.get(), kRotation, kPi / 2);
  RecordingGraphics native;
  ShapePlotter(&native).Plot(oval.get(), kShapePlotDepth);
  ASSERT_EQ((std::vector<std::string>{"PaintOval", "FrameOval"}), native.Words());
  EXPECT_EQ((std::vector<int>{40, 30, 60, 70}), native.calls[0].numbers);
  EXPECT_EQ((std::vector<int>{38, 28, 62, 72, 4, 4}), native.calls[1].numbers);
  // At an eighth of a turn no upright rectangle describes the oval, so both the fill and the
  // border band become polygons.
  Object2DDoubleSetter(oval.get(), kRotation, kPi / 4);
  RecordingGraphics polygon;
  ShapePlotter(&polygon).Plot(oval.get(), kShapePlotDepth);
  EXPECT_EQ((std::vector<std::string>{"FillPolygon", "FillPolygon"}), polygon.Words());
}

TEST(ShapePlotter, TextIsCentredOnXWithItsBaselineOnY) {
  Shape text = New(GetStringShapeDefinition);
  Object2DMoveTo(text.get(), 100, 40);
  // A full turn must count as no rotation, leaving the text to a plain DrawString.
  Object2DDoubleSetter(text.get(), kRotation, 2 * kPi);
  RecordingGraphics g;
  ShapePlotter(&g).Plot(text.get(), kShapePlotDepth);
  ASSERT_EQ((std::vector<std::string>{"DrawString"}), g.Words());
  // The integer half of a 7-wide text is 3, so it starts at 97. Y stays 40 because the ascent of 9
  // must not be added to a baseline.
  EXPECT_EQ((std::vector<int>{100 - 7 / 2, 40, 12}), g.calls[0].numbers);
  // Text follows the fill, so without one nothing is drawn.
  AsShape(text.get())->fill = 0;
  RecordingGraphics none;
  ShapePlotter(&none).Plot(text.get(), kShapePlotDepth);
  EXPECT_TRUE(none.calls.empty());
}

TEST(ShapePlotter, NestingStopsAfter128Groups) {
  // The outermost group counts as a level and the loop adds levels - 1 more inside it. The
  // rectangle in group 128 is drawn, while the one in group 129 is dropped without an error.
  for (int levels : {128, 129}) {
    Shape rect = Rect(5, 5, 4, 4);
    Shape outer = New(GetGroup2DDefinition);
    RuntimeObject* inner = outer.get();
    for (int i = 1; i < levels; ++i) {
      Shape next = New(GetGroup2DDefinition);
      Group2DAppend(inner, next.get());
      // The handle next ends with this pass, so the raw pointer stays valid only through the
      // reference that the enclosing group holds.
      inner = next.get();
    }
    Group2DAppend(inner, rect.get());
    RecordingGraphics g;
    ShapePlotter(&g).PlotAt(outer.get(), 0, 0);
    EXPECT_EQ(levels == 128 ? 1u : 0u, g.calls.size()) << levels;
  }
}

TEST(ShapePlotter, PlotAtDrawsMovedAndPutsTheShapeBack) {
  Shape group = New(GetGroup2DDefinition);
  Shape r = Rect(30, 30, 20, 10);
  Group2DAppend(group.get(), r.get());
  RecordingGraphics g;
  ShapePlotter(&g).PlotAt(group.get(), 5, 5);
  ASSERT_EQ(1u, g.calls.size());
  // The group's shift of 5 reaches its child: the centre moves from (30, 30) to (35, 35), giving
  // 25 to 45 across and 30 to 40 down.
  EXPECT_EQ((std::vector<int>{45, 40, 25, 40, 25, 30, 45, 30}), g.calls[0].numbers);
  // Both the group and its child must keep their own coordinates, or repeated plotting would make
  // them drift.
  EXPECT_EQ(0, AsShape(group.get())->x);
  EXPECT_EQ(30, AsShape(r.get())->x);
  EXPECT_EQ(30, AsShape(r.get())->y);
}

TEST(ShapePlotter, OffsetOutlinesMeetAtTheCorners) {
  const Outline square{{10, 10}, {-10, 10}, {-10, -10}, {10, -10}};
  // Each edge moves out by 2 and the corner lies where the shifted edges cross, so (10, 10)
  // becomes (12, 12), further than 2 along the diagonal.
  const Outline out = OffsetClosedOutline(square, 2);
  const Outline expected{{12, 12}, {-12, 12}, {-12, -12}, {12, -12}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(expected[i].x, out[i].x, 1e-9);
    EXPECT_NEAR(expected[i].y, out[i].y, 1e-9);
  }
  // A point in the middle of a straight edge stays on the shifted edge.
  const Outline straight = OffsetClosedOutline({{10, 10}, {0, 10}, {-10, 10}, {-10, -10}, {10, -10}}, 1);
  // The edges meeting at (0, 10) are parallel and have no single crossing point, so the point
  // itself moves by 1 to (0, 11).
  EXPECT_NEAR(0, straight[1].x, 1e-9);
  EXPECT_NEAR(11, straight[1].y, 1e-9);
  int left = 10, top = 10, width = 20, height = 10;
  // The four values are replaced in place. The centre (20, 15) stays, and the turned box is 15 to
  // 25 across and 5 to 25 down. The result adds a margin of one pixel at the left and top and two
  // at the right and bottom, hence 14, 4, 13, 23.
  RotatedBounds(&left, &top, &width, &height, kPi / 2);
  EXPECT_EQ((std::vector<int>{14, 4, 13, 23}), (std::vector<int>{left, top, width, height}));
}

}  // namespace
