// Pending repaints of sub-panes, seen as the expose events GTK delivers: a
// validated area is no longer repainted while other invalidated areas still
// are, and scrolling moves the pending areas inside the scrolled rectangle
// with the contents and keeps those outside it. Both for a pane drawing into
// its window's GdkWindow (below the menu bar) and one with a GdkWindow of its own.
#include <gtest/gtest.h>

#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

struct Point {
  int h, v;  // content coordinates
};

struct RepaintCase {
  const char* name;
  Drawing drawing;
  void (*act)(SubPane* pane);
  std::vector<Point> repainted, notRepainted;
};

gboolean RecordExpose(GtkWidget*, GdkEventExpose* event, gpointer data) {
  gdk_region_union(static_cast<GdkRegion*>(data), event->region);
  return FALSE;
}

class PaneRepaintTest : public testing::TestWithParam<RepaintCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new TestWindow(240, 180);
    mWindow->AddMenuBar();
    mExposed = gdk_region_new();
  }
  void TearDown() override {
    mWindow->Dispose();
    Pump();
    gdk_region_destroy(mExposed);
  }
  TestWindow* mWindow = nullptr;
  GdkRegion* mExposed = nullptr;
};

TEST_P(PaneRepaintTest, PendingAreasAreRepaintedWhereTheContentIs) {
  const RepaintCase& c = GetParam();
  TestPane* pane = new TestPane("pane", mWindow, R(20, 20, 120, 170), nullptr, 0, c.drawing);
  mWindow->ShowAndWait();
  GdkWindow* target = GDK_WINDOW(pane->GetGdkWindow());
  ASSERT_TRUE(PumpUntil([&] { return gdk_window_is_viewable(target); }));
  GtkWidget* receiver = c.drawing == Drawing::kOwnWindow ? pane->GetWidget() : GTK_WIDGET(mWindow->GetGtkWindow());
  Pump();
  gdk_window_process_all_updates();
  Pump();
  gulong handler = g_signal_connect(receiver, "expose-event", G_CALLBACK(RecordExpose), mExposed);
  c.act(pane);
  gdk_window_process_all_updates();
  g_signal_handler_disconnect(receiver, handler);

  int dx = 0, dy = GetWindowContentTop(mWindow);
  ASSERT_GT(dy, 0);
  if (c.drawing == Drawing::kOwnWindow) dx = -pane->Left(), dy = -pane->Top();
  for (const Point& p : c.repainted)
    EXPECT_TRUE(gdk_region_point_in(mExposed, p.h + dx, p.v + dy)) << "(" << p.h << "," << p.v << ") not repainted";
  for (const Point& p : c.notRepainted)
    EXPECT_FALSE(gdk_region_point_in(mExposed, p.h + dx, p.v + dy)) << "(" << p.h << "," << p.v << ") repainted";
}

void ValidateOneOfTwo(SubPane* pane) {
  pane->InvalidateRect(R(30, 30, 40, 40));
  pane->InvalidateRect(R(60, 100, 70, 110));
  pane->ValidateRect(R(30, 30, 40, 40));
}

void ValidateEverything(SubPane* pane) {
  pane->InvalidateRect(R(30, 30, 40, 40));
  pane->Validate();
}

// A pending area outside the scrolled rectangle (top 50, left 50, bottom 110,
// right 160) and one inside; the contents move 10 right and 20 down.
void ScrollWithPendingAreas(SubPane* pane) {
  pane->InvalidateRect(R(25, 25, 35, 35));
  pane->InvalidateRect(R(60, 60, 70, 70));
  pane->ScrollContents(50, 50, 160, 110, 10, 20);
}

const RepaintCase kRepaintCases[] = {
    {"validating one of two areas in the window", Drawing::kIntoWindow, ValidateOneOfTwo, {{105, 65}}, {{35, 35}}},
    {"validating one of two areas in an own window", Drawing::kOwnWindow, ValidateOneOfTwo, {{105, 65}}, {{35, 35}}},
    {"validating the whole pane", Drawing::kOwnWindow, ValidateEverything, {}, {{35, 35}}},
    {"scrolling in the window", Drawing::kIntoWindow, ScrollWithPendingAreas, {{30, 30}, {75, 85}}, {{65, 65}}},
    {"scrolling in an own window", Drawing::kOwnWindow, ScrollWithPendingAreas, {{30, 30}, {75, 85}}, {{65, 65}}},
};

INSTANTIATE_TEST_SUITE_P(Panes, PaneRepaintTest, testing::ValuesIn(kRepaintCases),
                         [](const testing::TestParamInfo<RepaintCase>& info) { return CaseName(info.param.name); });

}  // namespace
