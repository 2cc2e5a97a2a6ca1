// The native context's text: underline, alignment, the reused layout, metrics and
// widths, checked by the bounding boxes of the ink rather than by glyph pixels;
// and the system icons, scaled into their box.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/UIFont.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/x11/gdk_canvas.h"

namespace {

VQ::Rect R(int top, int left, int bottom, int right) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

class GraphicsGTKText : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    SetDefaultUIFont("DejaVu Sans 10");
  }
  void SetUp() override {
    mGraphics = NewGraphicsGTK(&mPane);
    mGraphics->SetTextFont(string("DejaVu Sans"));
    mGraphics->SetTextSize(14);
  }
  void TearDown() override { DeleteGraphics(mGraphics); }
  void Read() {
    gdk_flush();
    canvas::Read(mPane.GetGdkWindow(), &mPixels);
    ASSERT_NE(nullptr, mPixels.pixbuf);
  }

  canvas::PixmapPane mPane;
  GraphicsGTK* mGraphics = nullptr;
  canvas::Pixels mPixels;
};

TEST_F(GraphicsGTKText, MetricsAndWidths) {
  int ascent = mGraphics->TextAscent(), descent = mGraphics->TextDescent();
  EXPECT_GT(ascent, 5);
  EXPECT_GT(descent, 0);
  EXPECT_EQ(ascent + descent, mGraphics->TextHeight());
  double narrow = mGraphics->StringWidth(string("iii"), false);
  double wide = mGraphics->StringWidth(string("WWW"), false);
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(0, mGraphics->StringWidth(string(), false));
  // UTF-8 and Latin-1 forms of the same text measure the same.
  EXPECT_EQ(mGraphics->StringWidth(string("caf\xC3\xA9", 5, kEncodingUTF8), false),
            mGraphics->StringWidth(string("caf\xE9", 4, 0x0201), false));
  int oneLine = mGraphics->StringHeight(string("word word word word"), 1000);
  EXPECT_EQ(mGraphics->TextHeight(), oneLine);
  EXPECT_GE(mGraphics->StringHeight(string("word word word word"), 40), 3 * oneLine);
  // Bold text is wider than plain.
  mGraphics->SetStyleBits(kStyleBold);
  EXPECT_GT(mGraphics->StringWidth(string("WWW"), false), wide);
}

TEST_F(GraphicsGTKText, StringSitsOnItsBaselineAndUnderlineDoesNotStick) {
  mGraphics->SetStyleBits(kStyleUnderline);
  mGraphics->DrawString(string("Hello"), 10, 30, 0);
  mGraphics->SetStyleBits(0);
  mGraphics->DrawString(string("Hello"), 10, 80, 0);
  int width = int(mGraphics->StringWidth(string("Hello"), false));
  int descent = mGraphics->TextDescent();
  Read();
  int left, top, right, bottom;
  // The plain text: ink from about the ascent above the baseline down to it.
  ASSERT_TRUE(mPixels.InkBox(0, 50, canvas::kSize, canvas::kSize, &left, &top, &right, &bottom));
  EXPECT_NEAR(10, left, 2);
  EXPECT_LE(bottom, 80);
  EXPECT_NEAR(10 + width, right, 3);
  EXPECT_GE(top, 80 - mGraphics->TextAscent());
  // A line under the text, as wide as the text, from its baseline down: under
  // the first text only.
  auto underlinedAt = [&](int baseline) {
    for (int y = baseline; y <= baseline + descent; ++y) {
      int run = 0;
      for (int x = 10; x < 10 + width; ++x) run += mPixels.Ink(x, y);
      if (run >= width - 2) return true;
    }
    return false;
  };
  EXPECT_TRUE(underlinedAt(30));
  EXPECT_FALSE(underlinedAt(80));
}

TEST_F(GraphicsGTKText, WrappedTextIsAlignedAsAsked) {
  mGraphics->DrawStringWrapped(string("Hi"), R(5, 0, 0x7FFF, 120), 1);
  mGraphics->DrawStringWrapped(string("Hi"), R(45, 0, 0x7FFF, 120), 0);
  mGraphics->DrawStringWrapped(string("Hi"), R(85, 0, 0x7FFF, 120), 2);
  Read();
  int left, top, right, bottom;
  ASSERT_TRUE(mPixels.InkBox(0, 0, canvas::kSize, 40, &left, &top, &right, &bottom));
  EXPECT_NEAR(60, (left + right) / 2, 4);
  EXPECT_GE(top, 5);
  ASSERT_TRUE(mPixels.InkBox(0, 40, canvas::kSize, 80, &left, &top, &right, &bottom));
  EXPECT_LE(left, 3);
  ASSERT_TRUE(mPixels.InkBox(0, 80, canvas::kSize, canvas::kSize, &left, &top, &right, &bottom));
  EXPECT_GE(right, 114);
}

TEST_F(GraphicsGTKText, TheLayoutIsReusedWhileTheFontStaysTheSame) {
  mGraphics->DrawString(string("a"), 10, 20, 0);
  int builds = mGraphics->LayoutBuilds();
  mGraphics->DrawString(string("b"), 10, 20, 0);
  mGraphics->SetTextFont(string("dejavu SANS"));  // the same name in another case
  mGraphics->SetTextSize(14);
  mGraphics->SetStyleBits(0);
  mGraphics->StringWidth(string("c"), false);
  EXPECT_EQ(builds, mGraphics->LayoutBuilds());
  mGraphics->SetTextFont(string("DejaVu Serif"));
  mGraphics->StringWidth(string("c"), false);
  EXPECT_EQ(builds + 1, mGraphics->LayoutBuilds());
  mGraphics->SetTextSize(20);
  mGraphics->SetStyleBits(kStyleItalic);
  mGraphics->StringWidth(string("c"), false);
  EXPECT_EQ(builds + 2, mGraphics->LayoutBuilds());
}

// A height asked right after the width of the same text may take the layout of
// that width; it must be the height the text has wrapped at that width, as a
// context that measured something else first finds it.
TEST_F(GraphicsGTKText, HeightAfterWidthIsTheWrappedHeight) {
  const char* texts[] = {
      "Save it before closing?",
      "Two lines\nof text",
      "trailing space ",
      "soft\xC2\xADhyphen soft\xC2\xADhyphen",
      "mixed \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D text",
      "",
  };
  GraphicsGTK* fresh = NewGraphicsGTK(&mPane);
  fresh->SetTextFont(string("DejaVu Sans"));
  fresh->SetTextSize(14);
  for (const char* t : texts) {
    const string text(t, uint32_t(std::strlen(t)), kEncodingUTF8);
    const int natural = int(mGraphics->StringWidth(text, false));
    for (int wrap : {natural + 1, natural, natural - 1, natural / 2, 1, 0, 1000}) {
      SCOPED_TRACE(testing::Message() << '"' << t << "\" at " << wrap);
      mGraphics->StringWidth(text, false);
      const int reused = mGraphics->StringHeight(text, wrap);
      fresh->StringWidth(string("other"), false);
      EXPECT_EQ(fresh->StringHeight(text, wrap), reused);
    }
  }
  // Narrower than the text, it wraps to more lines than its width's layout has.
  const string words("word word word word");
  mGraphics->StringWidth(words, false);
  EXPECT_GE(mGraphics->StringHeight(words, 40), 3 * mGraphics->TextHeight());
  DeleteGraphics(fresh);
}

// The icon lands inside its box, scaled to it: ink near every side, none outside.
void ExpectIconIn(const canvas::Pixels& pixels, int x, int y, int w, int h) {
  int left, top, right, bottom;
  ASSERT_TRUE(pixels.InkBox(0, 0, pixels.width, pixels.height, &left, &top, &right, &bottom));
  EXPECT_GE(left, x);
  EXPECT_GE(top, y);
  EXPECT_LT(right, x + w);
  EXPECT_LT(bottom, y + h);
  EXPECT_GT(right - left, w / 2);
  EXPECT_GT(bottom - top, h / 2);
}

TEST_F(GraphicsGTKText, SystemIconWithoutAWidgetComesFromTheDefaultStyle) {
  mGraphics->DrawSystemIcon(0, 20, 30, 64, 40);
  mGraphics->DrawSystemIcon(7, 0, 0, 64, 64);  // no such kind: nothing
  Read();
  ExpectIconIn(mPixels, 20, 30, 64, 40);
}

// One kind drawn at one size, at another, then at the first again: each
// drawing fills its own box, and the same size gives the same pixels.
TEST(GraphicsGTKIcons, OneKindAtSeveralSizesFillsEachBox) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{48, 48}, {20, 12}, {48, 48}};
  canvas::Pixels drawn[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    canvas::PixmapPane pane;
    GraphicsGTK* g = NewGraphicsGTK(&pane);
    g->DrawSystemIcon(2, 5, 7, sizes[i].w, sizes[i].h);
    DeleteGraphics(g);
    gdk_flush();
    canvas::Read(pane.GetGdkWindow(), &drawn[i]);
    ASSERT_NE(nullptr, drawn[i].pixbuf);
    ExpectIconIn(drawn[i], 5, 7, sizes[i].w, sizes[i].h);
  }
  for (int y = 7; y < 7 + 48; ++y)
    for (int x = 5; x < 5 + 48; ++x) ASSERT_EQ(drawn[0].At(x, y), drawn[2].At(x, y)) << x << "," << y;
}

GtkWidget* gIconWidget = nullptr;

TEST(GraphicsGTKIcons, SystemIconInAWindowUsesThePanesWidget) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  canvas::FixedPane pane;
  gIconWidget = pane.Widget();
  SubPaneDrawingHooks hooks;
  hooks.widget = [](Pane*) { return gIconWidget; };
  SubPaneDrawingHooks previous = GetSubPaneDrawingHooks();
  SetSubPaneDrawingHooks(hooks);
  GraphicsGTK* g = NewGraphicsGTK(&pane);
  g->DrawSystemIcon(2, 10, 10, 24, 24);
  DeleteGraphics(g);
  SetSubPaneDrawingHooks(previous);
  gdk_flush();
  canvas::Pixels pixels;
  canvas::Read(pane.GetGdkWindow(), &pixels);
  ASSERT_NE(nullptr, pixels.pixbuf);
  ExpectIconIn(pixels, 10, 10, 24, 24);
}

}  // namespace
