// The MoviePlayer's pane in a real window: the placeholder under the video
// (blue framed in black, read back from the screen), the visible flag of its
// state changes, a back-end made on first use that answers 0 without a movie,
// and the panes inside it handed on when its control closes.
#include <gtest/gtest.h>

#include <algorithm>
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

// Panes placed inside a movie pane (which its bounds enclose) outlive the movie
// pane's closing, as a control's Close takes it down: they move to the pane
// that encloses them once the movie pane is left out, a framing container or
// the window, and the window's pane list keeps its order.
class MoviePaneChildrenTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    memset(&control, 0, sizeof control);
    control.control.visible = 1;
    control.control.bounds = R(20, 30, 120, 230);
    window = new TestWindow(300, 200, &log);
  }
  void TearDown() override {
    window->Dispose();
    Pump();
  }
  std::vector<SubPane*> PaneList() {
    const SimpleVector<SubPane*>& list = window->PaneList();
    std::vector<SubPane*> out;
    for (uint32_t i = 0; i < list.size(); ++i) out.push_back(list[i]);
    return out;
  }
  bool Deleted(const char* name) { return std::count(log.begin(), log.end(), std::string(name) + " deleted") > 0; }
  Log log;
  MoviePlayerObject control;
  TestWindow* window = nullptr;
};

TEST_P(MoviePaneChildrenTest, ClosingHandsTheChildrenToTheEnclosingPane) {
  bool framed = GetParam();
  auto* before = new TestPane("before", window, R(0, 0, 10, 10), &log);
  SubPane* enclosing = window;
  if (framed) enclosing = new TestPane("frame", window, R(10, 10, 190, 290), &log);
  auto* media = new RuntimeMedia(&control, window);
  auto* first = new TestPane("first", window, R(30, 40, 60, 100), &log);
  auto* second = new TestPane("second", window, R(70, 40, 100, 100), &log);
  auto* after = new TestPane("after", window, R(150, 20, 180, 60), &log);
  ASSERT_EQ(media->FamilyParent(), enclosing);
  ASSERT_EQ(first->FamilyParent(), media);
  ASSERT_EQ(second->FamilyParent(), media);
  std::vector<SubPane*> order = PaneList();

  media->ReleaseChildren();
  EXPECT_EQ(PaneList(), order);
  EXPECT_EQ(media->ChildCount(), 0u);
  EXPECT_EQ(first->FamilyParent(), enclosing);
  EXPECT_EQ(second->FamilyParent(), enclosing);

  media->SetVisible(false);
  media->Close();
  Pump();
  EXPECT_FALSE(Deleted("first"));
  EXPECT_FALSE(Deleted("second"));
  order.erase(std::find(order.begin(), order.end(), media));
  EXPECT_EQ(PaneList(), order);
  EXPECT_TRUE(enclosing->HasChild(first, false));
  EXPECT_TRUE(enclosing->HasChild(second, false));
  EXPECT_EQ(after->FamilyParent(), enclosing);
  EXPECT_EQ(before->FamilyParent(), window);
}

INSTANTIATE_TEST_SUITE_P(Enclosing, MoviePaneChildrenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AFrame" : "TheWindow");
                         });

}  // namespace
