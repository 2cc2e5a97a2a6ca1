// The MoviePlayer's pane in a real window: the placeholder under the video
// (blue framed in black, read back from the screen), the visible flag of its
// state changes, and a back-end made on first use that answers 0 without a movie.
#include <gtest/gtest.h>

#include <cstring>

#include "windows/GtkDefaults.h"
#include "windows/movies/MovieClasses.h"
#include "windows/movies/RuntimeMedia.h"
#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

uint32_t ScreenPixel(GdkWindow* window, int x, int y) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, x, y, 0, 0, 1, 1);
  if (!pixbuf) return 0xFFFFFFFF;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  g_object_unref(pixbuf);
  return rgb;
}

class MoviePaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    memset(&control, 0, sizeof control);
    control.control.visible = 1;
    control.control.bounds = R(20, 30, 80, 130);
    control.controller = 5;
    window = new TestWindow(200, 150);
    pane = new RuntimeMedia(&control, window);
  }
  void TearDown() override {
    window->Dispose();
    Pump();
  }
  MoviePlayerObject control;
  TestWindow* window = nullptr;
  RuntimeMedia* pane = nullptr;
};

TEST_F(MoviePaneTest, ShowsTheBluePlaceholderFramedInBlack) {
  window->ShowAndWait();
  GdkWindow* area = pane->GetWidget()->window;
  ASSERT_TRUE(PumpUntil([&] {
    gdk_window_process_all_updates();
    return ScreenPixel(area, 50, 30) == 0x2323FFu;
  })) << std::hex << ScreenPixel(area, 50, 30);
  EXPECT_EQ(ScreenPixel(area, 0, 0), 0x000000u);
  EXPECT_EQ(ScreenPixel(area, 99, 59), 0x000000u);
  EXPECT_EQ(ScreenPixel(area, 1, 1), 0x2323FFu);
}

TEST_F(MoviePaneTest, WithoutAMovieTheBackEndAnswersNothing) {
  ASSERT_NE(pane->Player(), nullptr);
  EXPECT_EQ(pane->Player()->Duration(), 0.0);
  EXPECT_EQ(pane->Player()->Position(), 0.0);
  EXPECT_TRUE(pane->AcceptsFocus());
  pane->ApplyStateChange(kPaneHide);
  EXPECT_FALSE(pane->AcceptsFocus());
  pane->ApplyStateChange(kPaneShow);
  EXPECT_TRUE(pane->AcceptsFocus());
}

}  // namespace
