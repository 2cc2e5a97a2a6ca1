// The Graphics class through its entry points, on pictures and on panes placed in
// a window's coordinates: the origin of panes and clip objects, a clip's size,
// a picture's cached pixels dropped by drawing into it, text drawn on its
// baseline, wrapped and condensed, and Graphics objects that outlive their
// picture (and clips made from them), released in every order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/UIFont.h"
#include "graphics/context/Graphics.h"
#include "graphics/context/TextStyle.h"
#include "graphics/drawables/DrawablePane.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "graphics/shapes/ShapePlotter.h"
#include "graphics/x11/gdk_canvas.h"
#include "runtime/arrays/RuntimeArray.h"
#include "support/AlertCapture.h"

namespace {

constexpr int32_t kHandleTypeHDC = 1, kHandleTypeGdkDrawablePtr = 3;

struct Origin {
  int32_t x, y;
  bool operator==(const Origin& o) const { return x == o.x && y == o.y; }
};
Origin OriginOf(RuntimeObject* g) {
  Origin o{-1, -1};
  GraphicsGetOrigin(g, &o.x, &o.y);
  return o;
}

// An offscreen pane placed at (left, top) of a window's coordinates.
class PlacedPane : public DrawablePane {
 public:
  PlacedPane(int left, int top) : DrawablePane(VQ::Rect{int16_t(top), int16_t(left), int16_t(top + 40),
                                                        int16_t(left + 40)}, 32) {}
};

class GraphicsClass : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    SetDefaultUIFont("DejaVu Sans 10");
    // Rounded rectangles are drawn by the plotter registering the picture
    // classes installs: every test of the suite draws as an application does.
    InstallRoundRectPlotter();
  }
};

TEST_F(GraphicsClass, OriginOfPanesAndClipObjects) {
  PlacedPane pane(10, 20);
  RuntimeObject* placed = NewGraphicsObject(pane.NewGraphics());
  RuntimeObject* clip = RuntimeGraphicsClip(placed, 5, 7, 20, 20);
  RuntimeObject* clipOfClip = RuntimeGraphicsClip(clip, 2, 3, 10, 10);
  RuntimeObject* ownerless = NewGraphicsObject(new GraphicsGTK(nullptr));
  const struct {
    const char* what;
    RuntimeObject* graphics;
    Origin origin;
  } cases[] = {
      {"pane at (10, 20)", placed, {10, 20}},
      {"clip at (5, 7)", clip, {15, 27}},
      {"clip of the clip at (2, 3): the accumulated offset once", clipOfClip, {17, 30}},
      {"no owner pane, not a clip", ownerless, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(OriginOf(c.graphics) == c.origin) << c.what;

  // Drawing lands at the origin: (0, 0) of the clip at (5, 7) is the pane's (5, 7).
  RuntimeGraphicsFillRect(clip, 0, 0, 1, 1);
  EXPECT_EQ(0x000000u, graphicsPixelGetter(placed, 5, 7));
  EXPECT_EQ(0xFFFFFFu, graphicsPixelGetter(placed, 4, 7));
  EXPECT_EQ(0x000000u, graphicsPixelGetter(clip, 0, 0));
  for (RuntimeObject* g : {clipOfClip, clip, placed, ownerless}) RuntimeUnlockObject(g);
}

// Clips made from clips paint only inside every one of them, each at the sum
// of the offsets down to it, against a model of the painted pixels.
TEST_F(GraphicsClass, AClipOfAClipPaintsOnlyInsideBoth) {
  struct Box {
    int32_t x, y, w, h;  // relative to the clip it is made from
  };
  const struct {
    const char* what;
    std::vector<Box> clips;
  } cases[] = {
      {"10 x 10 at (10, 10) of 50 x 50 at the corner", {{0, 0, 50, 50}, {10, 10, 10, 10}}},
      {"inner at (10, 10) of an outer at (20, 30)", {{20, 30, 40, 40}, {10, 10, 15, 5}}},
      {"inner reaching past the outer", {{20, 20, 30, 30}, {15, 10, 60, 60}}},
      {"inner starting before the outer", {{30, 30, 30, 30}, {-10, -20, 25, 40}}},
      {"inner wholly outside the outer", {{0, 0, 20, 20}, {30, 30, 10, 10}}},
      {"three deep", {{5, 5, 80, 80}, {10, 10, 50, 50}, {20, 0, 10, 70}}},
  };
  constexpr int kSide = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* picture = newPicture(kSide, kSide, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
    std::vector<RuntimeObject*> chain = {g};
    // The model: the intersection of every clip, placed at its accumulated offset.
    int64_t offsetX = 0, offsetY = 0, left = 0, top = 0, right = kSide, bottom = kSide;
    for (const Box& b : c.clips) {
      chain.push_back(RuntimeGraphicsClip(chain.back(), b.x, b.y, b.w, b.h));
      offsetX += b.x, offsetY += b.y;
      left = std::max(left, offsetX), top = std::max(top, offsetY);
      right = std::min(right, offsetX + b.w), bottom = std::min(bottom, offsetY + b.h);
    }
    graphicsForeColorSetter(chain.back(), 0, 0x000000);
    RuntimeGraphicsFillRect(chain.back(), -200, -200, 400, 400);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        wrong += pixels.At(x, y) != (inside ? 0x000000u : 0xFFFFFFu);
      }
    EXPECT_EQ(0, wrong) << "pixels painted or left against the model";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) RuntimeUnlockObject(*it);
    RuntimeUnlockObject(picture);
  }
}

// Rectangles whose edges lie past the 16 bits of a pane's coordinates are cut,
// never wrapped into view (y 66,000 once painted row 464), against a model.
TEST_F(GraphicsClass, RectanglesPast16BitsAreCutNotWrapped) {
  constexpr int kWidth = 100, kHeight = 600;
  const struct {
    int32_t x, y, w, h;
  } cases[] = {
      {0, 66000, 100, 10},           {10, -70000, 20, 70100},  {-40000, 5, 80000, 3},
      {40000, 0, 10, 10},            {-100000, -100000, 10, 10}, {5, 65536 + 20, 10, 10},
      {INT32_MAX - 5, 0, 10, 10},    {0, INT32_MIN, 10, -10},    {30, 40, 10, 2000000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.w << ", " << c.h);
    RuntimeObject* picture = newPicture(kWidth, kHeight, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kWidth, kHeight);
    graphicsForeColorSetter(g, 0, 0x000000);
    RuntimeGraphicsFillRect(g, c.x, c.y, c.w, c.h);
    const int64_t left = std::min<int64_t>(c.x, int64_t(c.x) + c.w), right = std::max<int64_t>(c.x, int64_t(c.x) + c.w);
    const int64_t top = std::min<int64_t>(c.y, int64_t(c.y) + c.h), bottom = std::max<int64_t>(c.y, int64_t(c.y) + c.h);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        wrong += pixels.At(x, y) != (x >= left && x < right && y >= top && y < bottom ? 0x000000u : 0xFFFFFFu);
    EXPECT_EQ(0, wrong) << "pixels against the model";
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
}

// Shapes whose edges all fit the 16 bits the server takes are handed to the
// context as they are, however far past the picture they reach: an oval's
// arc depends on every edge. Random rectangles with edges in the band between
// 32,000 and 32,767 on either side (and some in view) paint, through the
// Graphics class, exactly what the context paints for the same rectangle.
TEST_F(GraphicsClass, ShapesWithinSixteenBitsDrawAsTheContextDrawsThem) {
  constexpr int kSide = 100;
  using Native = std::function<void(Graphics*, const VQ::Rect&)>;
  using Language = std::function<void(RuntimeObject*, int32_t, int32_t, int32_t, int32_t)>;
  const struct {
    const char* what;
    Language language;
    Native native;
  } shapes[] = {
      {"FillOval", RuntimeGraphicsFillOval, [](Graphics* g, const VQ::Rect& r) { g->PaintOval(r); }},
      {"DrawOval", RuntimeGraphicsDrawOval, [](Graphics* g, const VQ::Rect& r) { g->FrameOval(r); }},
      {"FillRoundRect",
       [](RuntimeObject* g, int32_t x, int32_t y, int32_t w, int32_t h) { RuntimeGraphicsFillRoundRect(g, x, y, w, h, 30000, 20000); },
       [](Graphics* g, const VQ::Rect& r) { g->PaintRoundRect(r, 30000, 20000); }},
      {"DrawRoundRect",
       [](RuntimeObject* g, int32_t x, int32_t y, int32_t w, int32_t h) { RuntimeGraphicsDrawRoundRect(g, x, y, w, h, 30000, 20000); },
       [](Graphics* g, const VQ::Rect& r) { g->FrameRoundRect(r, 30000, 20000); }},
      {"DrawRect", RuntimeGraphicsDrawRect, [](Graphics* g, const VQ::Rect& r) { g->FrameRect(r); }},
  };
  // The pixels of a fresh white picture after the drawing.
  auto paint = [](const std::function<void(RuntimeObject*)>& draw) {
    RuntimeObject* picture = newPicture(kSide, kSide, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
    graphicsForeColorSetter(g, 0, 0x000000);
    draw(g);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
    return pixels;
  };
  std::mt19937 random(11);
  // Along one axis an edge in the band on either side, the other edge far
  // into the picture; along the other both edges about the picture: an
  // oval's narrow end then lies across the picture, shaped by every edge.
  auto bandAxis = [&](int32_t* low, int32_t* high) {
    const int32_t band = 32000 + int32_t(random() % 768);
    if (random() % 2) *low = -band, *high = 30 + int32_t(random() % 100);
    else *low = int32_t(random() % 100) - 30, *high = band;
  };
  auto nearAxis = [&](int32_t* low, int32_t* high) {
    *low = int32_t(random() % 70) - 10;
    *high = *low + 20 + int32_t(random() % 100);
  };
  int differing = 0, cases = 0, painting = 0;
  for (int i = 0; i < 45; ++i) {
    int32_t left, top, right, bottom;
    if (random() % 2) {
      bandAxis(&left, &right);
      nearAxis(&top, &bottom);
    } else {
      nearAxis(&left, &right);
      bandAxis(&top, &bottom);
    }
    const auto& shape = shapes[size_t(i) % (sizeof shapes / sizeof shapes[0])];
    SCOPED_TRACE(testing::Message() << shape.what << " " << left << ", " << top << " to " << right << ", " << bottom);
    const canvas::Pixels drawn =
        paint([&](RuntimeObject* g) { shape.language(g, left, top, right - left, bottom - top); });
    const canvas::Pixels expected = paint([&](RuntimeObject* g) {
      shape.native(reinterpret_cast<GraphicsObject*>(g)->context,
                   VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
    });
    int wrong = 0, painted = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        wrong += drawn.At(x, y) != expected.At(x, y);
        painted += expected.At(x, y) != 0xFFFFFFu;
      }
    EXPECT_EQ(0, wrong) << "pixels unlike the context's";
    differing += wrong != 0;
    painting += painted != 0;
    ++cases;
  }
  EXPECT_EQ(0, differing) << "of " << cases << " shapes in the band";
  EXPECT_LT(cases / 2, painting) << "shapes that show";
}

// Text starting in the band left of the picture, or past the 16 bits, shows
// the part of it that runs into view, where the whole line would put it.
TEST_F(GraphicsClass, TextRunningIntoViewFromFarLeftShows) {
  constexpr int kWidth = 200, kHeight = 40;
  const std::string line(4000, 'W');
  RuntimeObject* measure = newPicture(1, 1, 32);
  RuntimeObject* mg = pictureGraphicsGetter(measure, 0);
  const int32_t width = int32_t(RuntimeGraphicsStringWidth(mg, string(line.c_str()).Storage()));
  RuntimeUnlockObject(mg);
  RuntimeUnlockObject(measure);
  ASSERT_GT(width, 20000);
  // From each start, a line of Ws long enough to end near x 150.
  for (int32_t start : {-32100, -32760, -40000, -60000}) {
    SCOPED_TRACE(start);
    const std::string text(size_t(std::max<int64_t>(1, (150 - int64_t(start)) * 4000 / width)), 'W');
    RuntimeObject* picture = newPicture(kWidth, kHeight, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kWidth, kHeight);
    graphicsForeColorSetter(g, 0, 0x000000);
    const int32_t textWidth = int32_t(RuntimeGraphicsStringWidth(g, string(text.c_str()).Storage()));
    RuntimeGraphicsDrawString(g, string(text.c_str()).Storage(), start, 30, 0);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int left, top, right, bottom;
    const int64_t end = int64_t(start) + textWidth;
    if (end > 0) {
      ASSERT_TRUE(pixels.InkBox(0, 0, kWidth, kHeight, &left, &top, &right, &bottom)) << "ink in view";
      EXPECT_LE(left, 15) << "from the left edge on";
      EXPECT_NEAR(double(end), double(right), 3.0);
    }
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
}

// Text of several lines starting past the 16 bits: a later line never shows
// where an earlier one lies (every line starts at the same x, so leading
// characters cut from the text would move the next line up into the first).
TEST_F(GraphicsClass, LinesOfTextFromFarLeftKeepTheirPlaces) {
  constexpr int kWidth = 200, kHeight = 80, kBaseline = 30;
  const std::string run(6000, 'W');
  for (const char* breakText : {"\n", "\r", "\r\n", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(breakText)));
    RuntimeObject* picture = newPicture(kWidth, kHeight, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kWidth, kHeight);
    graphicsForeColorSetter(g, 0, 0x000000);
    const std::string text = "W" + std::string(breakText) + run;
    const int64_t secondLineWidth = int64_t(RuntimeGraphicsStringWidth(g, string(run.c_str()).Storage()));
    ASSERT_GT(secondLineWidth, 40000 + kWidth) << "the second line runs into view";
    RuntimeGraphicsDrawString(g, string(text.c_str(), uint32_t(text.size()), kEncodingUTF8).Storage(), -40000,
                              kBaseline, 0);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int left, top, right, bottom;
    if (pixels.InkBox(0, 0, kWidth, kHeight, &left, &top, &right, &bottom))
      EXPECT_GT(top, kBaseline) << "ink above the first line's baseline";
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
}

// Every other call that takes a point: a pixel set, text (one line, wrapped,
// condensed), a picture and an icon at coordinates past the 16 bits of a
// pane, or near the Integer limits with a clip's offset added, draws nothing
// into view (x 65,541 once set pixel 5), and a pixel read there is the colour
// of one outside the picture, never one wrapped into it.
TEST_F(GraphicsClass, PointsPast16BitsDrawNothingIntoView) {
  constexpr int kSide = 100;
  RuntimeObject* stamp = newPicture(10, 10, 32);
  RuntimeObject* stampGraphics = pictureGraphicsGetter(stamp, 0);
  RuntimeGraphicsFillRect(stampGraphics, 0, 0, 10, 10);
  const struct {
    const char* what;
    std::function<void(RuntimeObject*, int32_t, int32_t)> draw;
  } calls[] = {
      {"Pixel", [](RuntimeObject* g, int32_t x, int32_t y) { graphicsPixelSetter(g, x, y, 0x000000); }},
      {"DrawString", [](RuntimeObject* g, int32_t x, int32_t y) {
         RuntimeGraphicsDrawString(g, string("WWWW").Storage(), x, y, 0);
       }},
      {"DrawString wrapped", [](RuntimeObject* g, int32_t x, int32_t y) {
         RuntimeGraphicsDrawString(g, string("WWWW WWWW").Storage(), x, y, 60);
       }},
      {"DrawString condensed", [](RuntimeObject* g, int32_t x, int32_t y) {
         RuntimeGraphicsDrawStringCondensed(g, string("WWWW WWWW").Storage(), x, y, 60, 1);
       }},
      {"DrawPicture", [stamp](RuntimeObject* g, int32_t x, int32_t y) {
         RuntimeGraphicsDrawPicture(g, stamp, x, y, -10000, -10000, 0, 0, -10000, -10000);
       }},
      {"DrawPicture scaled", [stamp](RuntimeObject* g, int32_t x, int32_t y) {
         RuntimeGraphicsDrawPicture(g, stamp, x, y, 30, 30, 0, 0, 10, 10);
       }},
      {"DrawCautionIcon", [](RuntimeObject* g, int32_t x, int32_t y) { graphicsDrawCautionIcon(g, x, y); }},
  };
  const struct {
    int32_t x, y;
  } points[] = {
      {5, 40}, {65536 + 5, 40}, {5, 65536 + 40}, {-65536 + 5, 40}, {5, -65536 + 40}, {131072 + 20, 131072 + 50},
      {INT32_MAX - 2, 40}, {5, INT32_MAX - 1}, {INT32_MIN + 1, 40}, {5, INT32_MIN},
  };
  for (const auto& call : calls)
    for (bool throughClip : {false, true})
      for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << call.what << (throughClip ? " through a clip at (10, 10)" : "") << " at "
                                        << p.x << ", " << p.y);
        RuntimeObject* picture = newPicture(kSide, kSide, 32);
        RuntimeObject* g = pictureGraphicsGetter(picture, 0);
        graphicsForeColorSetter(g, 0, 0xFFFFFF);
        RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
        graphicsForeColorSetter(g, 0, 0x000000);
        RuntimeObject* clip = RuntimeGraphicsClip(g, 10, 10, 80, 80);
        RuntimeObject* target = throughClip ? clip : g;
        const bool inView = &p == points;  // the first point shows the call draws at all
        if (call.what == std::string("Pixel") && !inView) {
          EXPECT_EQ(graphicsPixelGetter(g, 1000, 1000), graphicsPixelGetter(target, p.x, p.y)) << "the pixel read";
        }
        call.draw(target, p.x, p.y);
        canvas::Pixels pixels;
        canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
        int painted = 0;
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) painted += pixels.At(x, y) != 0xFFFFFFu;
        if (inView) {
          EXPECT_LT(0, painted) << "pixels painted in view";
        } else {
          EXPECT_EQ(0, painted) << "pixels painted";
        }
        for (RuntimeObject* o : {clip, g, picture}) RuntimeUnlockObject(o);
      }

  // A destination reaching from past the 16 bits into view shows the part of
  // the picture that lands in view, where it lands: the stamp's last column
  // scaled over 40,010 columns from x -40,000 covers columns 0 to 9.
  const struct {
    int32_t x, w1;
    int paintedColumns;
  } wide[] = {{-40000, 40010, 10}, {-70000, 70020, 20}, {90, 40000, 10}, {INT32_MIN, INT32_MAX, 0}};
  for (const auto& w : wide) {
    SCOPED_TRACE(testing::Message() << "DrawPicture at x " << w.x << ", " << w.w1 << " wide");
    RuntimeObject* picture = newPicture(kSide, kSide, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
    RuntimeGraphicsDrawPicture(g, stamp, w.x, 0, w.w1, 10, 0, 0, 10, 10);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int wrong = 0;
    const int first = w.x < 0 ? 0 : w.x;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = y < 10 && x >= first && x < first + w.paintedColumns;
        wrong += pixels.At(x, y) != (inside ? 0x000000u : 0xFFFFFFu);
      }
    EXPECT_EQ(0, wrong) << "pixels against the model";
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
  RuntimeUnlockObject(stampGraphics);
  RuntimeUnlockObject(stamp);
}

// Polygons with corners past the 16 bits of a pane, or near the Integer
// limits with a clip's offset added, are cut to what can be seen, never
// wrapped into view: a rectangle reaching x 65,586 once ended at column 50.
// Filled and drawn through the picture's Graphics and a clip at (10, 10),
// against a model of the painted pixels (the outline covers the right and
// bottom edges).
TEST_F(GraphicsClass, PolygonsPast16BitsAreCutNotWrapped) {
  constexpr int kSide = 100;
  const struct {
    int64_t left, top, right, bottom;  // the rectangle's corners, in the object drawn into
  } cases[] = {
      {0, 10, 65536 + 50, 20},           {-65536 + 50, 10, 50, 20},        {65536 + 10, 10, 65536 + 40, 20},
      {-65536 + 10, 10, -65536 + 40, 20}, {5, -70000, 15, 65536 + 30},      {-200000, -200000, 200000, 200000},
      {0, 10, INT32_MAX, 20},            {INT32_MIN, 10, 30, 20},          {20, 30, 40, 50},
  };
  for (const auto& c : cases)
    for (bool throughClip : {false, true})
      for (bool fill : {true, false}) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << " to " << c.right << ", " << c.bottom
                                        << (fill ? " filled" : " outlined") << (throughClip ? " through a clip" : ""));
        RuntimeObject* picture = newPicture(kSide, kSide, 32);
        RuntimeObject* g = pictureGraphicsGetter(picture, 0);
        graphicsForeColorSetter(g, 0, 0xFFFFFF);
        RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
        graphicsForeColorSetter(g, 0, 0x000000);
        RuntimeObject* clip = RuntimeGraphicsClip(g, 10, 10, 80, 80);
        const int32_t corners[] = {int32_t(c.left), int32_t(c.top), int32_t(c.right), int32_t(c.top),
                                   int32_t(c.right), int32_t(c.bottom), int32_t(c.left), int32_t(c.bottom)};
        RuntimeArray* points = CreateArray(1, kArrayInt32, 8);
        auto set = reinterpret_cast<void (*)(RuntimeArray*, int32_t, int32_t)>(points->ops->set);
        for (int32_t i = 0; i < 8; ++i) set(points, corners[i], i + 1);
        (fill ? graphicsFillPolygon : graphicsDrawPolygon)(throughClip ? clip : g, points);
        RuntimeUnlockArray(points);
        const int64_t shift = throughClip ? 10 : 0;
        const int64_t left = c.left + shift, top = c.top + shift, right = c.right + shift, bottom = c.bottom + shift;
        canvas::Pixels pixels;
        canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            const bool inClip = !throughClip || (x >= 10 && x < 90 && y >= 10 && y < 90);
            const bool inside = x >= left && x <= right && y >= top && y <= bottom;
            const bool onEdge = inside && (x == left || x == right || y == top || y == bottom);
            wrong += pixels.At(x, y) != (inClip && (fill ? inside : onEdge) ? 0x000000u : 0xFFFFFFu);
          }
        EXPECT_EQ(0, wrong) << "pixels against the model";
        for (RuntimeObject* o : {clip, g, picture}) RuntimeUnlockObject(o);
      }
}

// Clips of clips at offsets near the Integer limits, of zero and negative
// sizes: each paints only inside all of them (the offsets summed without
// wrapping), and the parent then paints its whole picture again.
TEST_F(GraphicsClass, ClipsAtTheIntegerLimitsPaintOnlyInsideAll) {
  struct Box {
    int32_t x, y, w, h;
  };
  const std::vector<Box> chains[] = {
      {{INT32_MAX, 0, 10, 10}},
      {{INT32_MIN, 0, 10, 10}},
      {{0, INT32_MIN + 5, INT32_MAX, INT32_MAX}},
      {{10, 10, 50, 50}, {INT32_MAX, INT32_MAX, 10, 10}},
      {{10, 10, 50, 50}, {INT32_MAX, 0, 10, 10}, {INT32_MAX, 0, 10, 10}},
      {{10, 10, 50, 50}, {INT32_MIN, 0, 10, 10}, {INT32_MAX, 0, 80, 80}},
      {{60, 0, 30, 30}, {-65536 - 50, 0, 65536 + 70, 20}},
      {{5, 5, 0, 50}, {0, 0, 20, 20}},
      {{5, 5, -10, 50}, {-10, 0, 20, 20}},
      {{20, 20, 30, 30}, {5, 5, 10, -5}, {0, 0, 5, 5}},
      {{20, 20, 30, 30}, {40, 40, 10, 10}, {-40, -40, 30, 30}},
  };
  constexpr int kSide = 100;
  for (const auto& chainBoxes : chains) {
    std::string what;
    for (const Box& b : chainBoxes) what += testing::PrintToString(std::vector<int32_t>{b.x, b.y, b.w, b.h});
    SCOPED_TRACE(what);
    RuntimeObject* picture = newPicture(kSide, kSide, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
    std::vector<RuntimeObject*> chain = {g};
    int64_t offsetX = 0, offsetY = 0, left = 0, top = 0, right = kSide, bottom = kSide;
    for (const Box& b : chainBoxes) {
      chain.push_back(RuntimeGraphicsClip(chain.back(), b.x, b.y, b.w, b.h));
      offsetX += b.x, offsetY += b.y;
      left = std::max(left, offsetX), top = std::max(top, offsetY);
      right = std::min(right, offsetX + b.w), bottom = std::min(bottom, offsetY + b.h);
    }
    // The picture's whole area in the innermost clip's coordinates, where they
    // reach it; the model cuts the clips to it.
    const auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t fillX = held(-offsetX), fillY = held(-offsetY);
    left = std::max(left, offsetX + fillX), top = std::max(top, offsetY + fillY);
    right = std::min(right, offsetX + fillX + kSide), bottom = std::min(bottom, offsetY + fillY + kSide);
    graphicsForeColorSetter(chain.back(), 0, 0x000000);
    RuntimeGraphicsFillRect(chain.back(), fillX, fillY, kSide, kSide);
    RuntimeGraphicsFillRect(chain.back(), INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MAX);
    graphicsPixelSetter(chain.back(), INT32_MAX, INT32_MIN, 0x000000);
    RuntimeGraphicsDrawLine(chain.back(), INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX);
    canvas::Pixels pixels;
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= left && x < right && y >= top && y < bottom;
        wrong += pixels.At(x, y) != (inside ? 0x000000u : 0xFFFFFFu);
      }
    EXPECT_EQ(0, wrong) << "pixels painted or left against the model";
    // The parent's own clip is back: it paints the whole picture.
    graphicsForeColorSetter(g, 0, 0x000000);
    RuntimeGraphicsFillRect(g, 0, 0, kSide, kSide);
    canvas::Read(PictureDrawable(picture)->GetPixmap(), &pixels);
    int left_white = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) left_white += pixels.At(x, y) != 0x000000u;
    EXPECT_EQ(0, left_white) << "pixels the parent no longer paints";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) RuntimeUnlockObject(*it);
  }
}

// A clip's width is cut by its x offset and the graphics' width, its height by
// its y offset and the graphics' height.
TEST_F(GraphicsClass, ClipSizeIsCutToItsGraphics) {
  const struct {
    int32_t width, height;  // of the picture
    int32_t x, y, w, h;     // the clip
    int32_t clipWidth, clipHeight;
  } cases[] = {
      {40, 40, 10, 10, 50, 50, 30, 30},
      {40, 40, 10, 10, 5, 6, 5, 6},
      {100, 60, 10, 30, 50, 50, 50, 30},
      {100, 60, 70, 5, 50, 50, 30, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " clipped at " << c.x << ", " << c.y);
    RuntimeObject* picture = newPicture(c.width, c.height, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    EXPECT_EQ(c.width, graphicsWidthGetter(g, 0));
    RuntimeObject* clip = RuntimeGraphicsClip(g, c.x, c.y, c.w, c.h);
    EXPECT_EQ(c.clipWidth, graphicsWidthGetter(clip, 0));
    EXPECT_EQ(c.clipHeight, graphicsHeightGetter(clip, 0));
    EXPECT_EQ(nullptr, RuntimeGraphicsHandleGetter(g, kHandleTypeHDC));
    EXPECT_EQ(PictureDrawable(picture)->GetPixmap(), RuntimeGraphicsHandleGetter(g, kHandleTypeGdkDrawablePtr));
    for (RuntimeObject* o : {clip, g, picture}) RuntimeUnlockObject(o);
  }
}

// A nil Graphics draws and measures nothing and never crashes; asking it for a
// handle is the one call that reports it ("obj").
TEST_F(GraphicsClass, ANilGraphicsDrawsNothing) {
  AlertCapture alerts;
  RuntimeGraphicsFillRect(nullptr, 0, 0, 5, 5);
  RuntimeGraphicsFillRoundRect(nullptr, 0, 0, 5, 5, 2, 2);
  RuntimeGraphicsDrawLine(nullptr, 0, 0, 5, 5);
  RuntimeGraphicsDrawString(nullptr, string("x").Storage(), 1, 10, 0);
  graphicsPixelSetter(nullptr, 1, 1, 0xFF0000);
  EXPECT_EQ(0u, graphicsPixelGetter(nullptr, 1, 1));
  EXPECT_EQ(0, graphicsWidthGetter(nullptr, 0));
  EXPECT_EQ(nullptr, RuntimeGraphicsClip(nullptr, 0, 0, 5, 5));
  EXPECT_EQ(0u, alerts.count());
  EXPECT_EQ(nullptr, RuntimeGraphicsHandleGetter(nullptr, kHandleTypeGdkDrawablePtr));
  EXPECT_EQ(std::vector<std::string>({"obj"}), alerts.conditions());
}

// A rounded rectangle's corners are quarter ellipses of the arc width across
// and the arc height down: with arcs 40 by 10 the corner cuts 20 pixels along
// the top edge and only 5 down the side, filled or drawn as an outline. Pixels
// well inside and well outside each corner's curve, away from its edge.
TEST_F(GraphicsClass, RoundRectCornersFollowTheArcWidthAndHeight) {
  struct Probe {
    int32_t x, y;
    bool painted;
  };
  const struct {
    const char* what;
    void (*draw)(RuntimeObject*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    std::vector<Probe> probes;
  } shapes[] = {
      {"filled",
       RuntimeGraphicsFillRoundRect,
       {
           {60, 40, true},    // the middle
           {35, 10, true},    // top edge past the corner
           {16, 10, false},   // top edge, within the top-left corner's 20 pixels
           {102, 10, false},  // the same at the top right
           {16, 68, false},   // bottom edge, within the bottom-left corner
           {10, 16, true},    // left edge below the corner's 5 pixels
           {108, 16, true},   // the same at the right
       }},
      {"outline",
       RuntimeGraphicsDrawRoundRect,
       {
           {60, 40, false},   // the middle stays clear
           {35, 10, true},    // top edge past the corner
           {16, 10, false},   // top edge, within the top-left corner's 20 pixels
           {102, 10, false},  // the same at the top right
           {35, 69, true},    // bottom edge past the corner
           {16, 69, false},   // bottom edge, within the bottom-left corner
           {10, 16, true},    // left edge below the corner's 5 pixels
           {109, 16, true},   // the same at the right
           {10, 64, true},    // left edge above the bottom corner
       }},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    RuntimeObject* picture = newPicture(120, 80, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    graphicsForeColorSetter(g, 0, 0xFFFFFF);
    RuntimeGraphicsFillRect(g, 0, 0, 120, 80);
    graphicsForeColorSetter(g, 0, 0x000000);
    shape.draw(g, 10, 10, 100, 60, 40, 10);
    for (const auto& p : shape.probes)
      EXPECT_EQ(graphicsPixelGetter(g, p.x, p.y), p.painted ? 0x000000u : 0xFFFFFFu) << p.x << ", " << p.y;
    RuntimeUnlockObject(g);
    RuntimeUnlockObject(picture);
  }
}

// A drawing call into a picture, through its own Graphics or a clip of it,
// drops the picture's cached copy of its pixels, so that the next copy (a
// masked or scaled draw reads it) shows what was drawn, where it was drawn.
TEST_F(GraphicsClass, DrawingDropsThePicturesCachedPixels) {
  const struct {
    const char* what;
    std::function<void(RuntimeObject*)> draw;  // covers (1, 1) of the object drawn into
  } calls[] = {
      {"FillRect", [](RuntimeObject* g) { RuntimeGraphicsFillRect(g, 1, 1, 2, 2); }},
      {"FillRoundRect", [](RuntimeObject* g) { RuntimeGraphicsFillRoundRect(g, 0, 0, 4, 4, 1, 1); }},
      {"DrawLine", [](RuntimeObject* g) { RuntimeGraphicsDrawLine(g, 0, 0, 3, 3); }},
      {"Pixel", [](RuntimeObject* g) { graphicsPixelSetter(g, 1, 1, 0x000000); }},
  };
  for (const auto& call : calls)
    for (bool throughClip : {false, true}) {
      SCOPED_TRACE(testing::Message() << call.what << (throughClip ? " through a clip at (5, 7)" : ""));
      RuntimeObject* picture = newPicture(20, 20, 32);
      RuntimeObject* g = pictureGraphicsGetter(picture, 0);
      RuntimeObject* clip = RuntimeGraphicsClip(g, 5, 7, 10, 10);
      DrawablePane* pane = dynamic_cast<DrawablePane*>(PictureDrawable(picture));
      ASSERT_NE(nullptr, pane);
      ASSERT_NE(nullptr, pane->GetPixbuf());

      call.draw(throughClip ? clip : g);
      EXPECT_FALSE(pane->HasCachedPixbuf());
      gdk_flush();
      GdkPixbuf* copy = pane->GetPixbuf();
      const int x = throughClip ? 6 : 1, y = throughClip ? 8 : 1;
      const guchar* drawn = gdk_pixbuf_get_pixels(copy) + y * gdk_pixbuf_get_rowstride(copy) + x * 4;
      EXPECT_EQ(0, drawn[0] | drawn[1] | drawn[2]);
      for (RuntimeObject* o : {clip, g, picture}) RuntimeUnlockObject(o);
    }
}

// The objects an application may hold of one picture, released in every order:
// the picture, its Graphics, a clip of that Graphics, and a locked description
// of the drawable (as a plug-in holds it). Whatever remains draws safely.
TEST_F(GraphicsClass, PictureGraphicsClipAndDrawableReleasedInAnyOrder) {
  enum Holder { kPicture, kGraphics, kClip, kDescription };
  std::vector<int> order = {kPicture, kGraphics, kClip, kDescription};
  do {
    SCOPED_TRACE(testing::PrintToString(order));
    AlertCapture alerts;
    RuntimeObject* picture = newPicture(20, 20, 32);
    RuntimeObject* g = pictureGraphicsGetter(picture, 0);
    RuntimeObject* clip = RuntimeGraphicsClip(g, 2, 2, 10, 10);
    Drawable* drawable = PictureDrawable(picture);
    PictureDescription description;
    ASSERT_TRUE(drawable->LockDescriptionOfKind(description, kPictureDescriptionPixmap));
    bool pictureGone = false, graphicsGone = false, clipGone = false;
    for (int holder : order) {
      switch (holder) {
        case kPicture: RuntimeUnlockObject(picture), pictureGone = true; break;
        case kGraphics: RuntimeUnlockObject(g), graphicsGone = true; break;
        case kClip: RuntimeUnlockObject(clip), clipGone = true; break;
        case kDescription: drawable->UnlockDescription(); break;
      }
      for (auto [held, gone] : {std::pair{g, graphicsGone}, std::pair{clip, clipGone}}) {
        if (gone) continue;
        alerts.clear();
        RuntimeGraphicsFillRect(held, 0, 0, 5, 5);
        RuntimeGraphicsDrawString(held, string("x").Storage(), 1, 10, 0);
        RuntimeGraphicsNextPage(held);
        if (pictureGone) {
          EXPECT_EQ(0u, graphicsPixelGetter(held, 0, 0));
          EXPECT_EQ(0, graphicsWidthGetter(held, 0));
          EXPECT_EQ(0, graphicsHeightGetter(held, 0));
          EXPECT_EQ(std::vector<std::string>({"thePane", "thePane"}), alerts.conditions());
        } else {
          EXPECT_EQ(0u, alerts.count());
        }
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

class GraphicsText : public GraphicsClass {
 protected:
  void SetUp() override {
    mPicture = newPicture(300, 120, 32);
    mGraphics = pictureGraphicsGetter(mPicture, 0);
    graphicsTextFontSetter(mGraphics, 0, string("DejaVu Sans").Storage());
    graphicsTextSizeSetter(mGraphics, 0, 14);
  }
  void TearDown() override {
    RuntimeUnlockObject(mGraphics);
    RuntimeUnlockObject(mPicture);
  }
  void Read(canvas::Pixels* pixels) {
    gdk_flush();
    canvas::Read(PictureDrawable(mPicture)->GetPixmap(), pixels);
  }
  void Clear() { RuntimeGraphicsClearRect(mGraphics, 0, 0, 300, 120); }
  RuntimeObject* mPicture = nullptr;
  RuntimeObject* mGraphics = nullptr;
};

TEST_F(GraphicsText, OneLineOnTheBaseline) {
  EXPECT_EQ(0, RuntimeGraphicsStringWidth(mGraphics, nullptr));
  EXPECT_EQ(0, RuntimeGraphicsStringWidth(mGraphics, string("").Storage()));
  RuntimeGraphicsDrawStringCondensed(mGraphics, string("HHHH HHHH HHHH").Storage(), 10, 40, 0, 0);
  canvas::Pixels pixels;
  Read(&pixels);
  int left, top, right, bottom;
  ASSERT_TRUE(pixels.InkBox(0, 0, 300, 120, &left, &top, &right, &bottom));
  EXPECT_EQ(39, bottom);  // capitals stand on the baseline
  EXPECT_NEAR(10, left, 2);
  EXPECT_NEAR(10 + RuntimeGraphicsStringWidth(mGraphics, string("HHHH HHHH HHHH").Storage()), right, 3);
}

TEST_F(GraphicsText, WrappedAtTheWidthWithTheFirstBaselineAtY) {
  RuntimeGraphicsDrawString(mGraphics, string("HHHH HHHH HHHH HHHH").Storage(), 10, 40, 100);
  canvas::Pixels pixels;
  Read(&pixels);
  int left, top, right, bottom;
  ASSERT_TRUE(pixels.InkBox(0, 0, 300, 41, &left, &top, &right, &bottom));
  EXPECT_EQ(39, bottom);
  EXPECT_LE(right, 110);
  ASSERT_TRUE(pixels.InkBox(0, 41, 300, 120, &left, &top, &right, &bottom));  // more lines below
  EXPECT_GE(top, 41 + 2);
}

// The condensed text is some leading part of the text followed by "...": its
// pixels are those of such a text drawn on its own.
// A wrap width near the Integer limits measures without overflowing into
// another width: wide ones keep the text on one line, as any width wider than
// the text does, and negative ones do not wrap, as -1 never has.
TEST_F(GraphicsText, WrapWidthsNearTheIntegerLimitsMeasureOneLine) {
  const string text("HHHH HHHH HHHH");
  const int32_t oneLine = RuntimeGraphicsStringHeight(mGraphics, text.Storage(), 100000);
  ASSERT_LT(oneLine, RuntimeGraphicsStringHeight(mGraphics, text.Storage(), 40)) << "narrow widths wrap";
  for (int32_t width : {INT32_MAX, INT32_MAX / 1024 + 1, 2100000, -1, -2100000, INT32_MIN + 1, INT32_MIN}) {
    EXPECT_EQ(oneLine, RuntimeGraphicsStringHeight(mGraphics, text.Storage(), width)) << width;
    // Measured again after a width that lays the text out on one line.
    RuntimeGraphicsStringWidth(mGraphics, text.Storage());
    EXPECT_EQ(oneLine, RuntimeGraphicsStringHeight(mGraphics, text.Storage(), width)) << width << " after a width";
  }
}

TEST_F(GraphicsText, CondensedTooWideTextEndsInDots) {
  const std::string text = "HHHHHHHHHHHHHHHHHHHHHHHH";
  RuntimeGraphicsDrawStringCondensed(mGraphics, string(text.c_str()).Storage(), 10, 40, 90, 1);
  canvas::Pixels condensed;
  Read(&condensed);
  int left, top, right, bottom;
  ASSERT_TRUE(condensed.InkBox(0, 0, 300, 120, &left, &top, &right, &bottom));
  EXPECT_LE(right, 100);
  // Each candidate, a prefix with the dots drawn where it ends, is drawn in the
  // style the condensed drawing takes, whichever face the font's condensed form
  // finds and however its advances round in this process.
  Graphics* context = GraphicsContextOf(mGraphics);
  ASSERT_NE(context, nullptr);
  const uint8_t plain = context->StyleBits();
  bool matched = false;
  for (size_t n = 0; n < text.size() && !matched; ++n) {
    Clear();
    const string prefix(text.substr(0, n).c_str());
    context->SetStyleBits(uint8_t(plain | kStyleCondensed));
    const int32_t end = 10 + RuntimeGraphicsStringWidth(mGraphics, prefix.Storage());
    RuntimeGraphicsDrawString(mGraphics, prefix.Storage(), 10, 40, 0);
    RuntimeGraphicsDrawString(mGraphics, string("...").Storage(), end, 40, 0);
    context->SetStyleBits(plain);
    canvas::Pixels drawn;
    Read(&drawn);
    matched = true;
    for (int y = 0; y < 120 && matched; ++y)
      for (int x = 0; x < 300 && matched; ++x) matched = drawn.At(x, y) == condensed.At(x, y);
  }
  EXPECT_TRUE(matched);
}

}  // namespace
