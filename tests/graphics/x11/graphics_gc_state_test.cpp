// A pane's contexts share its GC and set its colour and clip only when they
// differ from what the last of them gave it: proven in pixels where a stale
// record would show, with colours changing between fills, contexts taking
// turns, a new context starting after another, and the GC handed out and
// changed behind the contexts' backs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/x11/gdk_canvas.h"

namespace gc_state_test {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;
constexpr RGBColor kRedColour{0xFFFF, 0, 0}, kBlueColour{0, 0, 0xFFFF};

VQ::Rect Box(int top, int left, int bottom, int right) {
  return VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

struct Probe {
  int x, y;
  uint32_t colour;
};

struct Case {
  const char* name;
  // Draws into the pane through contexts it makes and deletes itself.
  std::function<void(Pane&)> draw;
  std::vector<Probe> probes;
};

const Case kCases[] = {
    {"the colour changes between fills",
     [](Pane& pane) {
       GraphicsGTK* g = NewGraphicsGTK(&pane);
       const RGBColor colours[] = {kRedColour, kBlueColour, kRedColour, kRedColour, kBlueColour};
       for (int i = 0; i < 5; ++i) {
         g->SetForeColor(colours[i]);
         g->PaintRect(Box(0, i * 10, 10, i * 10 + 10));
       }
       DeleteGraphics(g);
     },
     {{5, 5, kRed}, {15, 5, kBlue}, {25, 5, kRed}, {35, 5, kRed}, {45, 5, kBlue}}},
    {"two contexts take turns with one GC",
     [](Pane& pane) {
       GraphicsGTK* red = NewGraphicsGTK(&pane);
       GraphicsGTK* blue = NewGraphicsGTK(&pane);
       red->SetForeColor(kRedColour);
       blue->SetForeColor(kBlueColour);
       red->PaintRect(Box(0, 0, 10, 10));
       blue->PaintRect(Box(0, 10, 10, 20));
       red->PaintRect(Box(0, 20, 10, 30));
       DeleteGraphics(blue);
       DeleteGraphics(red);
     },
     {{5, 5, kRed}, {15, 5, kBlue}, {25, 5, kRed}}},
    // The fills reach past the clip on the top and left, where only the GC's
    // clip keeps them out.
    {"a new context draws in black after a red one, inside the clip it sets again",
     [](Pane& pane) {
       GraphicsGTK* first = NewGraphicsGTK(&pane);
       first->SetClipRect(Box(20, 20, 50, 50));
       first->SetForeColor(kRedColour);
       first->PaintRect(Box(20, 20, 25, 25));
       DeleteGraphics(first);
       GraphicsGTK* second = NewGraphicsGTK(&pane);
       second->SetClipRect(Box(20, 20, 50, 50));
       second->PaintRect(Box(0, 30, 40, 40));
       DeleteGraphics(second);
     },
     {{22, 22, kRed}, {35, 35, kBlack}, {35, 10, kWhite}}},
    {"the clip removed and set again limits again",
     [](Pane& pane) {
       GraphicsGTK* g = NewGraphicsGTK(&pane);
       g->SetClipRect(Box(20, 20, 40, 40));
       g->SetClip(nullptr);
       g->PaintRect(Box(0, 0, 10, 10));
       g->SetClipRect(Box(20, 20, 40, 40));
       g->PaintRect(Box(10, 10, 30, 30));
       DeleteGraphics(g);
     },
     {{5, 5, kBlack}, {25, 25, kBlack}, {15, 15, kWhite}}},
    {"a GC handed out and changed gets the context's colour and clip back",
     [](Pane& pane) {
       GraphicsGTK* g = NewGraphicsGTK(&pane);
       g->SetClipRect(Box(20, 20, 40, 40));
       g->SetForeColor(kRedColour);
       g->PaintRect(Box(20, 20, 25, 25));
       GdkGC* gc = static_cast<GdkGC*>(g->Handle(4));
       GdkColor green = {0, 0, 0xFFFF, 0};
       gdk_gc_set_rgb_fg_color(gc, &green);
       gdk_gc_set_clip_rectangle(gc, nullptr);
       g->SetClipRect(Box(20, 20, 40, 40));
       g->PaintRect(Box(0, 0, 60, 60));
       DeleteGraphics(g);
     },
     {{22, 22, kRed}, {30, 30, kRed}, {10, 10, kWhite}, {30, 10, kWhite}}},
};

class GraphicsGCState : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  template <typename PaneType>
  void RunCases() {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      PaneType pane;
      c.draw(pane);
      gdk_flush();
      canvas::Pixels pixels;
      canvas::Read(pane.GetGdkWindow(), &pixels);
      ASSERT_NE(nullptr, pixels.pixbuf);
      for (const Probe& p : c.probes) EXPECT_EQ(p.colour, pixels.At(p.x, p.y)) << "at " << p.x << ", " << p.y;
    }
  }
};

TEST_F(GraphicsGCState, InAPixmap) { RunCases<canvas::PixmapPane>(); }
TEST_F(GraphicsGCState, InAGtkFixed) { RunCases<canvas::FixedPane>(); }

}  // namespace gc_state_test
