// The window content's own handing of exposes to the windowless panes in it:
// each pane gets the exposed region cut to its draw rectangle (its allocation
// widened by its style's "draw-border"), its clip box as the area, and nothing
// when the cut is empty, it is hidden or it draws into a GdkWindow of its own.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "windows/x11/pane_fixture.h"

namespace expose_propagation_test {

using namespace panes;

struct Box {
  int x, y, width, height;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x << "," << b.y << " " << b.width << "x" << b.height << ")";
}

struct Received {
  Box area;
  std::vector<Box> rectangles;
};

// What each pane's widget got from exposes of the window's GdkWindow.
using Record = std::map<GtkWidget*, std::vector<Received>>;

struct Recorder {
  Record* record;
  GdkWindow* window;
};

gboolean RecordExpose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* recorder = static_cast<Recorder*>(data);
  if (event->window != recorder->window) return FALSE;
  Received r{{event->area.x, event->area.y, event->area.width, event->area.height}, {}};
  GdkRectangle* rects = nullptr;
  gint count = 0;
  gdk_region_get_rectangles(event->region, &rects, &count);
  for (gint i = 0; i < count; ++i) r.rectangles.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  g_free(rects);
  (*recorder->record)[widget].push_back(r);
  return FALSE;
}

enum PaneId { kPlain, kOther, kHidden, kOwnWindow, kBordered, kPaneCount };

struct Expected {
  PaneId pane;
  std::vector<Box> rectangles;  // the region the pane gets; its clip box is the area
};

struct ExposeCase {
  const char* name;
  std::vector<Box> exposed;  // the region invalidated on the window's GdkWindow
  std::vector<Expected> expected;  // every pane not named gets nothing
};

// Plain: x 10-50, y 10-50. Other: x 100-140, y 60-100. Bordered: x 10-30,
// y 110-130, draw border 3 all round. The hidden pane overlaps plain; the
// own-window pane (x 100-140, y 110-140) lies in the whole window only.
const ExposeCase kExposeCases[] = {
    {"whole window", {{0, 0, 200, 150}},
     {{kPlain, {{10, 10, 40, 40}}}, {kOther, {{100, 60, 40, 40}}}, {kBordered, {{7, 107, 26, 26}}}}},
    {"a corner of one pane", {{0, 0, 30, 30}}, {{kPlain, {{10, 10, 20, 20}}}}},
    {"inside one pane", {{20, 20, 5, 6}}, {{kPlain, {{20, 20, 5, 6}}}}},
    {"two areas inside one pane keep their shape", {{12, 12, 4, 4}, {40, 40, 5, 5}},
     {{kPlain, {{12, 12, 4, 4}, {40, 40, 5, 5}}}}},
    {"two areas over two panes", {{0, 0, 15, 15}, {130, 90, 20, 20}},
     {{kPlain, {{10, 10, 5, 5}}}, {kOther, {{130, 90, 10, 10}}}}},
    {"between the panes", {{60, 10, 30, 30}}, {}},
    {"the draw border of a pane", {{0, 105, 40, 5}}, {{kBordered, {{7, 107, 26, 3}}}}},
};

class ExposePropagationTest : public testing::TestWithParam<ExposeCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InstallSubPaneDrawing();
    gtk_rc_parse_string(
        "style \"vq-expose-border\" { GtkWidget::draw-border = {3, 3, 3, 3} }\n"
        "widget \"*.vq-expose-bordered\" style \"vq-expose-border\"\n");
    mWindow = new TestWindow(200, 150);
    mPanes[kPlain] = new TestPane("plain", mWindow, R(10, 10, 50, 50), nullptr);
    mPanes[kOther] = new TestPane("other", mWindow, R(60, 100, 100, 140), nullptr);
    mPanes[kHidden] = new TestPane("hidden", mWindow, R(10, 20, 50, 40), nullptr);
    mPanes[kOwnWindow] = new TestPane("own", mWindow, R(110, 100, 140, 140), nullptr, 0, Drawing::kOwnWindow);
    mPanes[kBordered] = new TestPane("bordered", mWindow, R(110, 10, 130, 30), nullptr);
    gtk_widget_set_name(mPanes[kBordered]->GetWidget(), "vq-expose-bordered");
    mWindow->ShowAndWait();
    gtk_widget_hide(mPanes[kHidden]->GetWidget());
    ASSERT_TRUE(PumpUntil([&] { return mPanes[kBordered]->GetWidget()->allocation.width == 20; }));
    Pump();
    mRecorder = {&mRecord, GTK_WIDGET(mWindow->GetGtkWindow())->window};
    for (TestPane* pane : mPanes)
      g_signal_connect(pane->GetWidget(), "expose-event", G_CALLBACK(RecordExpose), &mRecorder);
  }
  void TearDown() override {
    mWindow->Dispose();
    Pump();
  }

  TestWindow* mWindow = nullptr;
  TestPane* mPanes[kPaneCount] = {};
  Record mRecord;
  Recorder mRecorder = {};
};

TEST_P(ExposePropagationTest, EachPaneGetsTheRegionCutToItself) {
  const ExposeCase& c = GetParam();
  ASSERT_EQ(0, GetWindowContentTop(mWindow));
  GdkRegion* region = gdk_region_new();
  for (const Box& b : c.exposed) {
    GdkRectangle r = {b.x, b.y, b.width, b.height};
    gdk_region_union_with_rect(region, &r);
  }
  mRecord.clear();
  GdkWindow* window = mRecorder.window;
  gdk_window_invalidate_region(window, region, FALSE);
  gdk_region_destroy(region);
  gdk_window_process_updates(window, FALSE);
  for (int id = 0; id < kPaneCount; ++id) {
    SCOPED_TRACE(mPanes[id]->Name());
    const std::vector<Received>& got = mRecord[mPanes[id]->GetWidget()];
    const Expected* expected = nullptr;
    for (const Expected& e : c.expected)
      if (e.pane == id) expected = &e;
    if (!expected) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(expected->rectangles, got[0].rectangles);
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    for (const Box& b : expected->rectangles) {
      left = std::min(left, b.x), top = std::min(top, b.y);
      right = std::max(right, b.x + b.width), bottom = std::max(bottom, b.y + b.height);
    }
    EXPECT_EQ((Box{left, top, right - left, bottom - top}), got[0].area);
  }
}

INSTANTIATE_TEST_SUITE_P(Regions, ExposePropagationTest, testing::ValuesIn(kExposeCases),
                         [](const testing::TestParamInfo<ExposeCase>& info) { return CaseName(info.param.name); });

}  // namespace expose_propagation_test
