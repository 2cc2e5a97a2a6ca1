// The native context's drawing, proven in pixels: each case draws into a GDK
// pixmap (and the same into a GtkFixed's window) and probes the pixels the
// drawing fixes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/arrays/RuntimeArray.h"
#include "graphics/x11/gdk_canvas.h"
#include "graphics/x11/stamp_counter.h"

namespace {

// Draws lines, shapes and fills through a GraphicsGTK and checks the result in several ways. Table
// cases name single pixels with the colours they must have; the tests for long lines compare the
// whole drawable with a formula or with the X server's own line; others count pen stamps or catch
// the numbers passed to a plotter. Where pixels are checked, the order is the same: make a pane,
// make a context on it, draw, delete the context, then read the pane back. The pane has to outlive
// its context, and a new pane per case keeps old ink out of the next one.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

struct Probe {
  int x, y;
  uint32_t colour;
};

// The order is top, left, bottom, right, whereas probes and pen moves give x before y. The casts
// cut to 16 bits, so coordinates must stay within -32768 to 32767.
VQ::Rect R(int top, int left, int bottom, int right) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Builds a one-dimensional array for DrawPolygon. The caller gives it back with RuntimeUnlockArray
// once the drawing is done.
RuntimeArray* IntArray(const std::vector<int32_t>& values) {
  // CreateArray takes the upper bound, not the count: seven values give bound 6, with elements 0
  // to 6.
  RuntimeArray* a = CreateArray(1, kArrayInt32, int32_t(values.size()) - 1);
  // The setter is stored under a general type, so it is cast to the signature for 32-bit integers.
  // The value comes before the index; swapping them would still compile.
  auto set = reinterpret_cast<void (*)(RuntimeArray*, int32_t, int32_t)>(a->ops->set);
  for (size_t i = 0; i < values.size(); ++i) set(a, values[i], int32_t(i));
  return a;
}

// The draw function gets a ready context and must not delete it, since RunCases does that after
// the call.
struct ShapeCase {
  const char* name;
  std::function<void(GraphicsGTK&)> draw;
  std::vector<Probe> probes;
};

// The outline of the rectangle top 10, left 10, bottom 20, right 30: one pixel
// inside the right and bottom edges.
const std::vector<Probe> kFrameProbes = {
    {10, 10, kBlack}, {29, 10, kBlack}, {30, 10, kWhite}, {10, 19, kBlack}, {10, 20, kWhite},
    {29, 19, kBlack}, {30, 20, kWhite}, {15, 15, kWhite}, {20, 19, kBlack}, {29, 15, kBlack},
};

// Probes tend to come in pairs, the last pixel inside a shape and the first one outside, so that a
// shape one pixel too large or too small fails. R(10, 10, 20, 30) fills columns 10 to 29 and rows
// 10 to 19: its right and bottom edges are not painted.
const ShapeCase kShapeCases[] = {
    {"FrameRect", [](GraphicsGTK& g) { g.FrameRect(R(10, 10, 20, 30)); }, kFrameProbes},
    {"FrameRect right to left, bottom to top", [](GraphicsGTK& g) { g.FrameRect(R(20, 30, 10, 10)); },
     kFrameProbes},
    {"PaintRect", [](GraphicsGTK& g) { g.PaintRect(R(10, 10, 20, 30)); },
     {{10, 10, kBlack}, {29, 19, kBlack}, {30, 19, kWhite}, {29, 20, kWhite}, {15, 15, kBlack}, {9, 9, kWhite}}},
    {"EraseRect paints white and keeps the fore colour",
     [](GraphicsGTK& g) {
       // The pane starts white, so an erased rectangle shows only on top of black. The last fill,
       // away from both, shows that the fore colour is still black after the erase.
       g.PaintRect(R(0, 0, 60, 60));
       g.EraseRect(R(10, 10, 20, 30));
       g.PaintRect(R(70, 70, 80, 80));
     },
     {{15, 15, kWhite}, {10, 10, kWhite}, {29, 19, kWhite}, {30, 19, kBlack}, {9, 9, kBlack}, {75, 75, kBlack}}},
    {"FrameOval", [](GraphicsGTK& g) { g.FrameOval(R(10, 10, 31, 31)); },
     {{20, 20, kWhite}, {10, 20, kBlack}, {30, 20, kBlack}, {20, 10, kBlack}, {20, 30, kBlack}, {31, 20, kWhite},
      {11, 11, kWhite}}},
    {"PaintOval", [](GraphicsGTK& g) { g.PaintOval(R(10, 10, 31, 31)); },
     {{20, 20, kBlack}, {10, 20, kBlack}, {30, 20, kBlack}, {31, 20, kWhite}, {11, 11, kWhite}}},
    {"DrawPolygon with upper bound 5 joins two points",
     [](GraphicsGTK& g) {
       RuntimeArray* points = IntArray({0, 10, 10, 60, 10, 10});  // element 5 has no partner
       g.DrawPolygon(points, true);
       RuntimeUnlockArray(points);
     },
     {{10, 10, kBlack}, {35, 10, kBlack}, {60, 10, kBlack}, {35, 11, kWhite}, {11, 12, kWhite}}},
    {"DrawPolygon filled triangle",
     [](GraphicsGTK& g) {
       // Points are read as x, y pairs from element 1: (10, 10), (60, 10), (10, 60). The long side
       // runs where x + y is 70, so (15, 15) is inside and (50, 50), with a sum of 100, is
       // outside.
       RuntimeArray* points = IntArray({0, 10, 10, 60, 10, 10, 60});
       g.DrawPolygon(points, true);
       RuntimeUnlockArray(points);
     },
     {{15, 15, kBlack}, {10, 60, kBlack}, {50, 50, kWhite}}},
    {"pen 1 x 1 draws a GDK line",
     [](GraphicsGTK& g) {
       g.MoveTo(10, 10);
       g.LineTo(40, 10);
     },
     {{10, 10, kBlack}, {25, 10, kBlack}, {40, 10, kBlack}, {25, 11, kWhite}, {41, 10, kWhite}}},
    {"pen 1 x 3 stamps rectangles",
     [](GraphicsGTK& g) {
       // The pen hangs right and down from the point. One wide and three high, it inks rows 10 to
       // 12 and leaves row 13 white.
       g.SetPenSize(1, 3);
       g.MoveTo(10, 10);
       g.LineTo(40, 10);
     },
     {{10, 10, kBlack}, {25, 11, kBlack}, {40, 12, kBlack}, {25, 13, kWhite}, {41, 10, kWhite}}},
    {"pen 3 x 3 on a vertical line",
     [](GraphicsGTK& g) {
       // Drawn upwards from y 40 to y 10, the pen covers columns 20 to 22 and rows 10 to 42, as
       // its height adds two rows below the lower end.
       g.SetPenSize(3, 3);
       g.MoveTo(20, 40);
       g.LineTo(20, 10);
     },
     {{20, 10, kBlack}, {22, 42, kBlack}, {23, 25, kWhite}, {20, 43, kWhite}, {19, 25, kWhite}}},
    {"origin moves what is drawn",
     [](GraphicsGTK& g) {
       // The origin is subtracted from what is drawn: 10 becomes 5, and the edge at 20 becomes 15,
       // which stays white.
       g.SetOrigin(5, 5);
       g.PaintRect(R(10, 10, 20, 20));
     },
     {{5, 5, kBlack}, {14, 14, kBlack}, {15, 15, kWhite}, {4, 4, kWhite}}},
    {"clip limits and is removed",
     [](GraphicsGTK& g) {
       g.SetClipRect(R(0, 0, 10, 10));
       g.PaintRect(R(0, 0, 30, 30));
       g.SetClip(nullptr);
       g.PaintRect(R(40, 40, 50, 50));
     },
     {{5, 5, kBlack}, {15, 15, kWhite}, {9, 9, kBlack}, {10, 10, kWhite}, {45, 45, kBlack}}},
    {"SetPixel in red keeps the fore colour",
     [](GraphicsGTK& g) {
       // x and y differ here so that swapping them would miss the probe at (5, 6). The black fill
       // after it shows that red was used for that pixel alone.
       g.SetPixel(5, 6, RGBColor{0xFFFF, 0, 0});
       g.PaintRect(R(20, 20, 22, 22));
     },
     {{5, 6, 0xFF0000}, {6, 6, kWhite}, {21, 21, kBlack}}},
    {"fore colour", [](GraphicsGTK& g) {
       // Channels have 16 bits and pixels 8, so 0x8080 reads back as 0x80.
       g.SetForeColor(RGBColor{0, 0x8080, 0xFFFF});
       g.PaintRect(R(10, 10, 20, 20));
     },
     {{15, 15, 0x0080FF}}},
};

class GraphicsGTKShapes : public testing::Test {
 protected:
  // gtk_init_check returns false when no display can be opened, where gtk_init would end the whole
  // program.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // The pane type is a parameter so that one table serves both a pixmap and a window. A failed
  // ASSERT returns from here and skips the remaining cases, while a wrong probe is reported and
  // the run goes on.
  template <typename PaneType>
  void RunCases() {
    for (const ShapeCase& c : kShapeCases) {
      SCOPED_TRACE(c.name);
      PaneType pane;
      GraphicsGTK* g = NewGraphicsGTK(&pane);
      c.draw(*g);
      DeleteGraphics(g);
      // GDK queues its drawing requests; this sends them and waits until the server has handled
      // them before the pixels are read.
      gdk_flush();
      canvas::Pixels pixels;
      canvas::Read(pane.GetGdkWindow(), &pixels);
      ASSERT_NE(nullptr, pixels.pixbuf);
      for (const Probe& p : c.probes)
        EXPECT_EQ(p.colour, pixels.At(p.x, p.y)) << "at " << p.x << ", " << p.y;
    }
  }
};

TEST_F(GraphicsGTKShapes, InAPixmap) { RunCases<canvas::PixmapPane>(); }
TEST_F(GraphicsGTKShapes, InAGtkFixed) { RunCases<canvas::FixedPane>(); }

TEST_F(GraphicsGTKShapes, AThickShallowLineCoversEveryColumn) {
  canvas::PixmapPane pane;
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->SetPenSize(6, 6);
  g->MoveTo(100, 14);  // drawn right to left: the ends are ordered first
  g->LineTo(5, 5);
  DeleteGraphics(g);
  canvas::Pixels pixels;
  canvas::Read(pane.GetGdkWindow(), &pixels);
  // The pen starts at x 5 to 100 and is 6 wide, so ink must reach columns 5 to 105 without a gap.
  // Column 106 is the first one past the end.
  for (int x = 5; x < 106; ++x) {
    bool inked = false;
    for (int y = 0; y < 40; ++y) inked = inked || pixels.Ink(x, y);
    EXPECT_TRUE(inked) << "column " << x;
  }
  EXPECT_FALSE(pixels.Ink(106, 16));
}

// Lines whose ends lie past the 16 bits of the X protocol: cut to the drawable
// in 64 bits first, so nothing wraps back into view, against a pixel model.
TEST_F(GraphicsGTKShapes, LinesPast16BitsAreCutToTheDrawableNotWrapped) {
  // The inked function is the model: for any pixel of the drawable it says whether the line should
  // cover it.
  struct Case {
    const char* name;
    int pen;
    int x0, y0, x1, y1;
    std::function<bool(int, int)> inked;
  };
  // The 16 bits of a coordinate wrap at 65,536, so row 65,546 would come back as row 10, in view.
  // In the thick diagonal, a 3 x 3 pen at (k, k) covers k to k + 2 both ways, hence a difference
  // of up to 2 between x and y.
  const Case cases[] = {
      {"across the whole range", 1, -50000, 10, 50000, 10, [](int, int y) { return y == 10; }},
      {"diagonal to 40,000", 1, 0, 0, 40000, 40000, [](int x, int y) { return x == y; }},
      {"vertical from far above", 1, 7, -70000, 7, 20, [](int x, int y) { return x == 7 && y <= 20; }},
      {"a row 65,546 (10 when wrapped)", 1, 0, 65546, 100, 65546, [](int, int) { return false; }},
      {"a column 65,541 (5 when wrapped)", 1, 65541, 0, 65541, 100, [](int, int) { return false; }},
      {"thick across the whole range", 3, -50000, 10, 50000, 10, [](int, int y) { return y >= 10 && y <= 12; }},
      {"thick diagonal to two million", 3, 0, 0, 2000000, 2000000, [](int x, int y) { return std::abs(x - y) <= 2; }},
      {"thick, far below", 3, -50000, 70000, 50000, 70000, [](int, int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas::PixmapPane pane;
    GraphicsGTK* g = NewGraphicsGTK(&pane);
    g->SetPenSize(c.pen, c.pen);
    g->MoveTo(c.x0, c.y0);
    g->LineTo(c.x1, c.y1);
    DeleteGraphics(g);
    canvas::Pixels pixels;
    canvas::Read(pane.GetGdkWindow(), &pixels);
    // Mismatches are added up, so a misplaced line gives one failure with a count instead of one
    // for each pixel.
    int wrong = 0;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) wrong += pixels.Ink(x, y) != c.inked(x, y);
    EXPECT_EQ(0, wrong) << "pixels against the model";
  }
}

// A thin line whose ends fit the 16 bits of the X protocol is the server's own
// line, as it always was, however much of it lies outside the drawable: cutting
// it first would move its pixels (its ends rounded to the cut). Against the
// server drawing the same line on a second drawable.
TEST_F(GraphicsGTKShapes, ThinLinesWithin16BitsAreTheServersOwn) {
  struct Line {
    int x0, y0, x1, y1;
  };
  std::vector<Line> lines = {
      {-194, 321, 337, -184}, {133, 224, 96, -171}, {-126, -83, 83, 212},
      {-32768, 5, 32767, 90}, {41, 154, 31, -199}, {-3000, 7, 3000, 100},
  };
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  uint64_t state = 12345;
  auto next = [&](int range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Gives values from 60 - range to 59 + range, centred on the middle of the 120-pixel drawable.
    // The largest range, 32000, ends at 32059 and so still fits 16 bits; a larger one could leave
    // the case this test is about.
    return int(uint32_t(state >> 33) % uint32_t(2 * range)) - range + 60;
  };
  for (int range : {300, 3000, 32000})
    for (int i = 0; i < 10; ++i) lines.push_back({next(range), next(range), next(range), next(range)});
  for (const Line& l : lines) {
    SCOPED_TRACE(testing::Message() << "(" << l.x0 << ", " << l.y0 << ") to (" << l.x1 << ", " << l.y1 << ")");
    canvas::PixmapPane ours, server;
    GraphicsGTK* g = NewGraphicsGTK(&ours);
    g->MoveTo(l.x0, l.y0);
    g->LineTo(l.x1, l.y1);
    DeleteGraphics(g);
    // The context draws in black unless told otherwise, so the plain GC must be set to black too
    // for the two to be comparable.
    GdkColor black = {0, 0, 0, 0};
    gdk_gc_set_rgb_fg_color(server.GetGC(), &black);
    gdk_draw_line(server.GetGdkWindow(), server.GetGC(), l.x0, l.y0, l.x1, l.y1);
    canvas::Pixels a, b;
    canvas::Read(ours.GetGdkWindow(), &a);
    canvas::Read(server.GetGdkWindow(), &b);
    int wrong = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) wrong += a.Ink(x, y) != b.Ink(x, y);
    EXPECT_EQ(0, wrong) << "pixels unlike the server's line";
  }
}

// A thick line costs what can be seen of it: the same stamps at two lengths
// ten times apart, and none for a line out of view.
TEST_F(GraphicsGTKShapes, AThickLineIsStampedOnlyWhereItCanBeSeen) {
  canvas::PixmapPane pane;
  // Makes a new counter for each line, so counts don't add up across calls. The pane is shared,
  // which does no harm as its pixels are not read.
  auto stampsOf = [&](int x0, int y0, int x1, int y1) {
    canvas::StampCounter g(&pane);
    g.SetPenSize(4, 4);
    g.MoveTo(x0, y0);
    g.LineTo(x1, y1);
    return g.stamps;
  };
  // The stamps whose 4 columns reach the 120-pixel drawable: x from -3 to 119.
  EXPECT_EQ(stampsOf(0, 10, 100000, 10), 120);
  EXPECT_EQ(stampsOf(0, 10, 1000000, 10), 120);
  // Coming from the left, the line adds the stamps at x -3, -2 and -1, whose 4 columns still reach
  // column 0: 120 + 3 = 123.
  EXPECT_EQ(stampsOf(-1000000, 10, 1000000, 10), 123);
  // A diagonal takes one stamp per step, not one per row and one per column, so the count equals
  // that of the level line.
  EXPECT_EQ(stampsOf(0, 0, 100000, 100000), 120);
  EXPECT_EQ(stampsOf(0, 0, 1000000, 1000000), 120);
  EXPECT_EQ(stampsOf(10, -1000000, 10, 1000000), 123);
  EXPECT_EQ(stampsOf(0, 500, 1000000, 500), 0);
  // The distance between these ends is 2^32 - 1, which overflows a 32-bit int, so the line must be
  // worked out in wider numbers.
  EXPECT_EQ(stampsOf(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 123);
}

TEST_F(GraphicsGTKShapes, FocusRingIsDashedAlongTheInnerEdges) {
  canvas::PixmapPane pane;
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->DrawFocusRing(R(10, 10, 50, 90));
  g->MoveTo(10, 70);  // the line style is solid again afterwards
  g->LineTo(100, 70);
  DeleteGraphics(g);
  canvas::Pixels pixels;
  canvas::Read(pane.GetGdkWindow(), &pixels);
  EXPECT_EQ(kBlack, pixels.At(10, 10));
  // The ring covers columns 10 to 89 and rows 10 to 49, so its sides are 80 and 40 pixels long.
  // The limits below accept about a quarter to seven eighths inked: neither a solid line nor an
  // empty one passes, and the exact dash pattern is left open.
  int onTop = 0, onRight = 0, onBottom = 0, onLeft = 0;
  for (int x = 10; x < 90; ++x) onTop += pixels.Ink(x, 10), onBottom += pixels.Ink(x, 49);
  for (int y = 10; y < 50; ++y) onLeft += pixels.Ink(10, y), onRight += pixels.Ink(89, y);
  for (int count : {onTop, onBottom}) EXPECT_TRUE(count > 20 && count < 70) << count;
  for (int count : {onLeft, onRight}) EXPECT_TRUE(count > 8 && count < 35) << count;
  for (int x = 0; x < canvas::kSize; ++x) EXPECT_FALSE(pixels.Ink(x, 50) || pixels.Ink(x, 9)) << x;
  // Stops at row 60 because the solid line on row 70 crosses column 90.
  for (int y = 0; y < 60; ++y) EXPECT_FALSE(pixels.Ink(90, y) || pixels.Ink(9, y)) << y;
  for (int x = 10; x <= 100; ++x) EXPECT_EQ(kBlack, pixels.At(x, 70)) << x;
}

TEST_F(GraphicsGTKShapes, HandlesAnswerTheDrawableAndTheGC) {
  canvas::PixmapPane pane;
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  EXPECT_EQ(static_cast<void*>(pane.GetGdkWindow()), g->Handle(3));
  EXPECT_EQ(static_cast<void*>(pane.GetGC()), g->Handle(4));
  EXPECT_EQ(nullptr, g->Handle(1));
  EXPECT_EQ(nullptr, g->Handle(2));
  EXPECT_EQ(pane.GetGdkWindow(), GraphicsGdkDrawable(g));
  DeleteGraphics(g);

  // A context without a pane must still accept calls: its handles are null and text measures 0.
  GraphicsGTK* orphan = NewGraphicsGTK(nullptr);
  EXPECT_EQ(nullptr, orphan->Handle(3));
  EXPECT_EQ(nullptr, orphan->Handle(4));
  orphan->PaintRect(R(0, 0, 10, 10));  // nothing to draw into: nothing happens
  EXPECT_EQ(0, orphan->StringWidth(string("abc"), false));
  DeleteGraphics(orphan);
}

TEST_F(GraphicsGTKShapes, RoundedRectanglesGoToTheShapePlotter) {
  // Static because the plotter below is a lambda without captures, which can't reach an ordinary
  // local. It outlives the test, so it is cleared first in case the test is run again in the same
  // process.
  static std::vector<RoundRectPlot> plots;
  plots.clear();
  RoundRectPlotter previous = SetRoundRectPlotter([](Graphics*, const RoundRectPlot& p) { plots.push_back(p); });
  canvas::PixmapPane pane;
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->SetForeColor(RGBColor{0x1212, 0x3434, 0x5656});
  g->SetPenSize(3, 3);
  g->PaintRoundRect(R(10, 20, 41, 81), 8, 6);
  // The corners are given in reverse, and the plot must have the same width as the one before.
  g->FrameRoundRect(R(41, 81, 10, 20), 8, 6);
  DeleteGraphics(g);
  // Put back before the ASSERT below, which would otherwise return with this test's plotter still
  // installed.
  SetRoundRectPlotter(previous);
  ASSERT_EQ(2u, plots.size());
  const RoundRectPlot& paint = plots[0];
  // The plotted size is one less than the distance between the edges: 81 - 20 gives 60 and 41 - 10
  // gives 30. The centre is then the left or top edge plus half of that.
  EXPECT_EQ(60, paint.width);
  EXPECT_EQ(30, paint.height);
  EXPECT_EQ(8, paint.cornerWidth);
  EXPECT_EQ(6, paint.cornerHeight);
  EXPECT_TRUE(paint.filled);
  EXPECT_EQ(0x123456u, paint.colour);
  EXPECT_EQ(20 + 30, paint.centreX);
  EXPECT_EQ(10 + 15, paint.centreY);
  EXPECT_FALSE(plots[1].filled);
  EXPECT_EQ(3, plots[1].borderWidth);
  EXPECT_EQ(60, plots[1].width);
}

}  // namespace

