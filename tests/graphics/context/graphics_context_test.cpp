// The drawing context's own logic: pattern alignment, condensed drawing, the
// clip and state savers, clipped contexts and the measuring defaults.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/context/ClippedGraphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/panes/Pane.h"
#include "measuring_graphics.h"
#include "runtime/arrays/RuntimeArray.h"

namespace {

// Most of these tests run a context method on a recording double and compare what reached the
// double with a table or a literal. A plain context is enough where only stored state matters, as
// for patterns, colours and defaults. Condensed drawing, clipped contexts and drawables also need
// an owner pane, because its position or mere presence changes the result. The savers and the
// clipped context are judged twice: by the state that holds while drawing and by what is left once
// they have finished.
std::vector<int> Rows(const Pattern8& p) { return std::vector<int>(p.rows, p.rows + 8); }

TEST(GraphicsPattern, IsAlignedToOriginPlusOffset) {
  struct Case {
    int kind, originX, originY, offsetX, offsetY;
    std::vector<int> rows;
  };
  // Origin and offset are added and taken modulo 8. Kind 1 at origin (1, 0) turns 0x55 into 0xAA;
  // at (1, 1) the bit shift and the row shift cancel out; an offset of (8, -8) is a full turn and
  // changes nothing. Kind 2 has rows of one value, so only the vertical shift shows, and kind 3
  // has equal rows, so only the horizontal one does. Kind 7 is solid and looks the same at every
  // position.
  const Case cases[] = {
      {1, 0, 0, 0, 0, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
      {1, 1, 0, 0, 0, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {1, 0, 1, 0, 0, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {1, 1, 1, 0, 0, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
      {1, 0, 0, 8, -8, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
      {2, 0, 3, 0, 0, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}},
      {2, 0, 0, 0, -1, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}},
      {3, 1, 0, 0, 0, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}},
      {3, 0, 0, 2, 0, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
      {7, 3, 5, 1, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    Graphics g(nullptr);
    g.SetOrigin(c.originX, c.originY);
    g.SetPatternOffset(c.offsetX, c.offsetY);
    g.SetStandardPattern(c.kind);
    EXPECT_EQ(Rows(g.AlignedPattern()), c.rows) << c.kind << " at " << c.originX << "," << c.originY;
  }
}

TEST(GraphicsPattern, RowsAndBitsRotateTogether) {
  Pattern8 p;
  // Each row has a single bit in its own column, so a wrong direction or a swap of the two axes
  // cannot give the expected rows by chance.
  for (int i = 0; i < 8; ++i) p.rows[i] = uint8_t(1 << i);  // a diagonal
  Graphics g(nullptr);
  g.SetPattern(p);
  g.SetOrigin(3, 2);  // rows start at row 2, bits rotate left by 3
  // The first row is row 2, 0x04, rotated left by 3 to 0x20. The fourth is row 5, 0x20, whose bit
  // wraps round to 0x01, and the last is row (7 + 2) mod 8 = 1, 0x02, which becomes 0x10.
  EXPECT_EQ(Rows(g.AlignedPattern()), (std::vector<int>{0x20, 0x40, 0x80, 0x01, 0x02, 0x04, 0x08, 0x10}));
  // Alignment works on a copy: the pattern that was set stays unrotated, so a later change of
  // origin starts again from the same rows.
  EXPECT_EQ(Rows(g.CurrentPattern()), Rows(p));
}

TEST(GraphicsDefaults, MeasureAsNoFontAndStartFromTheInitialState) {
  Graphics g(nullptr);
  EXPECT_EQ(g.StringWidth(string("x"), false), -1.0);
  EXPECT_EQ(g.TextHeight(), -1);
  EXPECT_EQ(g.StringHeight(string("x"), 10), -1);
  EXPECT_STREQ(g.TextFont().CString(), "System");
  EXPECT_EQ(g.TextFont().Encoding(), kEncodingASCII);
  EXPECT_EQ(g.TextSize(), 12);
  EXPECT_EQ(g.BackColor(), (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(g.ForeColor(), (RGBColor{0, 0, 0}));
}

TEST(GraphicsDefaults, ColoursConvertByMultiplyingEachByteBy257) {
  RGBColor c = RGBFromColor(0x12AB7F);
  EXPECT_EQ(c, (RGBColor{0x1212, 0xABAB, 0x7F7F}));
  EXPECT_EQ(ColorFromRGB(c), 0x12AB7Fu);
  // The way back keeps only the high byte of each channel and does not round: 0x12FF gives 0x12,
  // 0x0001 gives 0x00 and 0xFFFF gives 0xFF.
  EXPECT_EQ(ColorFromRGB(RGBColor{0x12FF, 0x0001, 0xFFFF}), 0x1200FFu);
}

TEST(StringDirection, IsUnknownForTextAndTheDefaultForNone) {
  struct RightToLeft : Graphics {
    RightToLeft() : Graphics(nullptr) {}
    int DefaultDirection() override { return 1; }
  } g;
  // The overridden default of 1 must not show here: only the empty string asks DefaultDirection,
  // and any text answers unknown.
  EXPECT_EQ(g.StringDirection(string("abc")), kTextDirectionUnknown);
  EXPECT_EQ(g.StringDirection(string()), 1);
  Graphics base(nullptr);
  EXPECT_EQ(base.StringDirection(string("x")), -1);
}

class CondensedDrawing : public ::testing::Test {
 protected:
  // The pane has to exist for these tests, since DrawStringCondensed returns at once when the
  // context has no owner.
  Pane owner{VQ::Point{0, 0}, VQ::Point{100, 100}};
};

TEST_F(CondensedDrawing, ShortensBehindTheSuffixOnlyWhenCondensingIsNotEnough) {
  struct Case {
    const char* name;
    const char* text;
    int width;
    double condensedFactor;
    const char* suffix;
    std::vector<std::string> drawn;  // texts in drawing order
    std::vector<int> xs;
    std::vector<int> styleBits;  // while drawing
    const char* left;            // the caller's text afterwards
  };
  // Every character is 1 wide, so widths equal lengths. Twelve characters at factor 0.5 measure 6
  // and fit into 10 whole. Sixteen in a width of 8 leave 8 - 3 = 5 for text, and the kept part
  // must be narrower than that, so "abcd" stays and the suffix starts at 5 + 4 = 9. In a width of
  // 4 only 1 is left, which holds no character, so the suffix stands alone. A suffix that is not
  // narrower than the width draws nothing and still empties the text.
  const Case cases[] = {
      {"narrower", "abc", 10, 1.0, "...", {"abc"}, {5}, {kStyleBold}, "abc"},
      {"as wide as the width", "abcdefghij", 10, 1.0, "...", {"abcdefghij"}, {5}, {kStyleBold}, "abcdefghij"},
      {"fits condensed", "abcdefghijkl", 10, 0.5, "...", {"abcdefghijkl"}, {5}, {kStyleBold | kStyleCondensed},
       "abcdefghijkl"},
      {"shortened", "abcdefghijklmnop", 8, 1.0, "...", {"abcd", "..."}, {5, 9},
       {kStyleBold | kStyleCondensed, kStyleBold | kStyleCondensed}, "abcd"},
      {"no room for text", "abcdefghijklmnop", 4, 1.0, "...", {"..."}, {5}, {kStyleBold | kStyleCondensed}, ""},
      {"suffix as wide as the width", "abcdefghijklmnop", 3, 1.0, "...", {}, {}, {}, ""},
      {"suffix wider than the width", "abcdefghijklmnop", 2, 1.0, "...", {}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeasuringGraphics g(&owner);
    g.SetCondensedFactor(c.condensedFactor);
    g.SetStyleBits(kStyleBold);
    // Setting the bold bit above was recorded too; dropping it leaves only the calls made by
    // DrawStringCondensed itself.
    g.styleCalls.clear();
    string text(c.text);
    g.DrawStringCondensed(text, 5, 20, c.width, string(c.suffix), 0);
    std::vector<std::string> texts;
    std::vector<int> xs, bits;
    for (const auto& d : g.drawn) {
      texts.push_back(d.text);
      xs.push_back(d.x);
      bits.push_back(d.styleBits);
      EXPECT_EQ(d.y, 20);
    }
    EXPECT_EQ(texts, c.drawn);
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(bits, c.styleBits);
    // The text goes in by reference and is cut in place, so the caller is left with the shortened
    // text, without the suffix.
    EXPECT_STREQ(text.CString(), c.left);
    EXPECT_EQ(g.StyleBits(), kStyleBold);
    // This picks the two cases that fit without condensing. They must not touch the style at all,
    // not even to set it and put it back.
    if (c.drawn.size() == 1 && c.drawn[0] == c.text && c.condensedFactor == 1.0) {
      EXPECT_TRUE(g.styleCalls.empty());
    }
  }
}

TEST_F(CondensedDrawing, PreparesOnceAndDoesNothingWithoutOwner) {
  MeasuringGraphics g(&owner);
  string text("abc");
  g.DrawStringCondensed(text, 0, 0, 10, string("..."), 0);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"PrepareDrawing", "PrepareFont"}));

  MeasuringGraphics orphan(nullptr);
  // A width of 1 would force shortening if there were an owner, so the unchanged text below shows
  // that the method left before measuring or cutting.
  orphan.DrawStringCondensed(text, 0, 0, 1, string("..."), 0);
  EXPECT_TRUE(orphan.drawn.empty());
  EXPECT_TRUE(orphan.calls.empty());
  EXPECT_STREQ(text.CString(), "abc");
}

TEST(GraphicsClipSaver, PutsTheClipBackOrRemovesOneSetInBetween) {
  const VQ::Rect first{1, 2, 30, 40}, second{5, 6, 7, 8};
  MeasuringGraphics none(nullptr);
  {
    GraphicsClipSaver saver(&none);
    // The saver found no clip on construction, so its destructor has to remove this one.
    none.SetClip(&second);
    EXPECT_TRUE(none.HasClip());
  }
  EXPECT_FALSE(none.HasClip());

  MeasuringGraphics clipped(nullptr);
  clipped.SetClip(&first);
  {
    GraphicsClipSaver saver(&clipped);
    clipped.SetClip(&second);
    // The saver must put the first clip back even though none is set when it is destroyed. It also
    // needs its own copy of the rectangle, because the pointer from GetClip leads into storage
    // that the call before has already overwritten.
    clipped.SetClip(nullptr);
  }
  ASSERT_TRUE(clipped.HasClip());
  EXPECT_TRUE(*clipped.GetClip() == first);
}

TEST(GraphicsStateSaver, RestoresTheSavedStateOnceButNotBackColourOrPen) {
  MeasuringGraphics g(nullptr);
  GraphicsStateSaver saver(&g);
  saver.Restore();  // nothing saved: nothing happens
  EXPECT_TRUE(g.styleCalls.empty());
  // The style is changed after the saver was constructed but before Save, so finding italic again
  // later proves that Save takes the snapshot and the constructor does not.
  g.SetStyleBits(kStyleItalic);
  saver.Save();
  g.SetForeColor(RGBColor{1, 2, 3});
  g.SetBackColor(RGBColor{4, 5, 6});
  g.SetOrigin(7, 8);
  g.SetModeWord(9);
  g.SetPenSize(3, 4);
  g.SetTextFont(string("Serif"));
  g.SetTextSize(30);
  g.SetStyleBits(kStyleBold);
  g.SetScale(2.0f);
  g.MoveTo(11, 12);
  saver.Restore();
  EXPECT_EQ(g.ForeColor(), (RGBColor{0, 0, 0}));
  EXPECT_EQ(g.OriginX(), 0);
  EXPECT_EQ(g.OriginY(), 0);
  EXPECT_EQ(g.ModeWord(), 0);
  EXPECT_EQ(g.PenWidth(), 1);
  EXPECT_EQ(g.PenHeight(), 1);
  EXPECT_STREQ(g.TextFont().CString(), "System");
  EXPECT_EQ(g.TextSize(), 12);
  EXPECT_EQ(g.StyleBits(), kStyleItalic);
  EXPECT_EQ(g.Scale(), 1.0f);
  // Background colour and pen position keep the values set after Save, while the pen's size went
  // back to 1 by 1 above.
  EXPECT_EQ(g.BackColor(), (RGBColor{4, 5, 6}));
  EXPECT_EQ(g.PenX(), 11);
  g.SetStyleBits(kStyleUnderline);
  // Restore works once per Save. A second one that still applied the snapshot would turn underline
  // back into italic.
  saver.Restore();  // the saved flag was cleared
  EXPECT_EQ(g.StyleBits(), kStyleUnderline);
}

class Clipped : public ::testing::Test {
 protected:
  Pane owner{VQ::Point{10, 20}, VQ::Point{200, 300}};  // top 10, left 20
  MeasuringGraphics inner{&owner};
  // The arguments are left, top, width and height relative to the owner, which gives top 10 + 6 =
  // 16, left 20 + 5 = 25, bottom 16 + 40 = 56 and right 25 + 30 = 55. The members are declared in
  // this order because each takes the address of the one before.
  ClippedGraphics clipped{&inner, 5, 6, 30, 40};
  const VQ::Rect innerClip{0, 0, 50, 50};
  void SetUp() override { inner.SetClip(&innerClip); }
};

TEST_F(Clipped, DrawsWithItsOwnStateInsideItsRectangleAndPutsTheInnerStateBack) {
  EXPECT_EQ(clipped.OwnerPane(), &owner);
  clipped.SetForeColor(RGBColor{0xFFFF, 0, 0});
  clipped.SetOrigin(3, 0);
  clipped.SetStandardPattern(kPatternCheckerboard);
  // The double copies its clip, colour, origin and pattern inside this call. Reading them
  // afterwards would show only the restored state.
  clipped.FrameRect(VQ::Rect{1, 2, 3, 4});
  ASSERT_TRUE(inner.clipWhileDrawing.has_value());
  // Its rectangle (top 16, left 25, bottom 56, right 55) cut to the inner clip.
  EXPECT_TRUE(*inner.clipWhileDrawing == (VQ::Rect{16, 25, 50, 50}));
  EXPECT_EQ(inner.foreWhileDrawing, (RGBColor{0xFFFF, 0, 0}));
  EXPECT_EQ(inner.originXWhileDrawing, 3);
  // The inner context gets the pattern with the clipped context's alignment already applied, not
  // the pattern as it was set.
  EXPECT_EQ(Rows(inner.patternWhileDrawing), Rows(clipped.AlignedPattern()));
  EXPECT_TRUE(inner.framed == (VQ::Rect{1, 2, 3, 4}));
  EXPECT_TRUE(*inner.GetClip() == innerClip);
  EXPECT_EQ(inner.ForeColor(), (RGBColor{0, 0, 0}));
  EXPECT_EQ(inner.OriginX(), 0);
}

TEST_F(Clipped, ForwardsMeasuringAndDrawsLinesFromItsOwnPen) {
  EXPECT_EQ(clipped.StringWidth(string("abcd"), false), 4.0);
  EXPECT_TRUE(clipped.HasClip());
  clipped.MoveTo(1, 2);
  EXPECT_EQ(inner.PenX(), 0);
  clipped.LineTo(8, 9);
  // The double records its own pen as the start of the line, so the start (1, 2) shows that the
  // clipped context hands over its pen position just before it draws.
  EXPECT_EQ(inner.lines, (std::vector<std::vector<int>>{{1, 2, 8, 9}}));
  clipped.SetClip(nullptr);
  EXPECT_FALSE(inner.HasClip());
}

TEST_F(Clipped, MovesPolygonPointsByTheClipOffset) {
  struct Case {
    std::vector<int32_t> points;    // element 0 unused
    std::vector<int32_t> expected;  // what the inner context gets; empty: no call
  };
  // Points are x, y pairs from element 1 on, and the context adds its offset (5, 6): 1, 2 becomes
  // 6, 8 and 3, 4 becomes 8, 10. An array with only element 0 is still passed on, while an empty
  // one makes no call.
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, {0, 6, 8, 8, 10}},
      {{0, 1, 2, 3, 4, 99}, {0, 6, 8, 8, 10}},  // the unpaired last element is dropped
      {{0}, {0}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Without clearing, the case that expects no call would see the points of the case before it.
    inner.polygon.clear();
    // The last argument is the upper bound, not the count, so an empty list gives -1.
    RuntimeArray* a = CreateArray(1, kArrayInt32, int32_t(c.points.size()) - 1);
    // The setter is stored without its element type and has to be cast to the int32 form, which
    // takes the value before the index.
    auto set = reinterpret_cast<void (*)(RuntimeArray*, int32_t, int32_t)>(a->ops->set);
    for (size_t i = 0; i < c.points.size(); ++i) set(a, c.points[i], int32_t(i));
    clipped.DrawPolygon(a, true);
    EXPECT_EQ(inner.polygon, c.expected);
    // DrawPolygon must leave the count as it found it, so that the unlock below gives up the last
    // reference.
    EXPECT_EQ(a->refCount, 1);
    RuntimeUnlockArray(a);
  }
}

class RecordingDrawable : public Drawable {
 public:
  void GetSize(int& width, int& height) override { width = height = 0; }
  void Draw(Graphics*, const VQ::Rect&, bool) override {}
  void DrawPart(Graphics*, const VQ::Rect& src, const VQ::Rect& dst, bool intoSubPane, bool transparent) override {
    mSrc = src;
    mDst = dst;
    mSubPane = intoSubPane;
    mTransparent = transparent;
  }
  VQ::Rect mSrc{}, mDst{};
  // Both flags start as the opposite of what the test expects, so a DrawPart call that never came
  // would be noticed.
  bool mSubPane = true, mTransparent = false;
};

TEST(DrawDrawable, MovesTheDestinationByTheOriginAndPreparesTheContext) {
  Pane owner{VQ::Point{0, 0}, VQ::Point{10, 10}};
  MeasuringGraphics g(&owner);
  g.SetOrigin(4, 6);
  RecordingDrawable d;
  g.DrawDrawable(10, 20, 30, 40, &d, 1, 2, 3, 4, false);
  EXPECT_TRUE(d.mSrc == (VQ::Rect{2, 1, 6, 4}));
  // Rectangles are top, left, bottom, right, and the origin is subtracted: left 10 - 4 = 6, top 20
  // - 6 = 14, right 6 + 30 = 36, bottom 14 + 40 = 54. The source rectangle is not moved by the
  // origin.
  EXPECT_TRUE(d.mDst == (VQ::Rect{14, 6, 54, 36}));
  EXPECT_FALSE(d.mSubPane);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"PrepareDrawing", "BeginPictureDraw"}));
  g.DrawDrawableTransparentAt(0, 0, &d, 0, 0, 5, 7);
  EXPECT_TRUE(d.mTransparent);
  EXPECT_TRUE(d.mSrc == (VQ::Rect{0, 0, 7, 5}));
  g.DrawDrawable(0, 0, 1, 1, nullptr, 0, 0, 1, 1, false);  // nothing to draw
}

}  // namespace
