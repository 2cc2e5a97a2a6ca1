// Clicks, drags, the wheel and crossings under real pointer input: each
// scenario lays out panes in a native window, drives the pointer with xdotool
// and compares the log of pane calls with the expected one.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "input_fixture.h"
#include "support/PollTimeouts.h"

namespace input {
namespace {

struct ClickCase {
  const char* name;
  // One pane a line: name, left, top, right, bottom, then flags: "false" (its
  // MouseDown answers false), "passes" (passes unhandled clicks), "tracks",
  // "waits" (waits for a drag start), "button" (over a GtkButton), "closes"
  // (closes the window in MouseDown), "closesitself" (closes the pane in MouseDown).
  std::vector<const char*> panes;
  std::vector<const char*> steps;  // xdotool commands; "@h,v" is a content point
  Log expected;
  const char* clickedPane;  // the window's clicked pane afterwards ("" for none)
};

const ClickCase kClickCases[] = {
    {"a double click gives two MouseDown",
     {"a 10 10 110 110"},
     {"mousemove --sync @50,50", "click --repeat 2 --delay 100 1"},
     {"a MouseEnter", "a MouseDown 50 50", "a MouseDown 50 50"},
     ""},
    {"overlapping panes: the topmost takes the click",
     {"a 10 10 110 110", "b 60 60 160 160"},
     {"mousemove --sync @80,80", "click 1"},
     {"a MouseEnter", "b MouseEnter", "b MouseDown 80 80"},
     ""},
    {"a pane answering false becomes the clicked pane and its button gets the press",
     {"ok 10 10 110 40 false button"},
     {"mousemove --sync @50,20", "click 1"},
     {"ok MouseEnter", "ok MouseDown 50 20", "ok native press"},
     "ok"},
    {"a pane passing unhandled clicks lets the pane below have it",
     {"a 10 10 110 110", "b 60 60 160 160 false passes"},
     {"mousemove --sync @80,80", "click 1"},
     {"a MouseEnter", "b MouseEnter", "b MouseDown 80 80", "a MouseDown 80 80"},
     ""},
    {"press, move and release give MouseDrag on each turn, then MouseUp",
     {"a 10 10 110 110 tracks"},
     {"mousemove --sync @50,50", "mousedown 1", "mousemove --sync @70,70", "mousemove --sync @90,60", "mouseup 1"},
     {"a MouseEnter", "a MouseDown 50 50", "a MouseDrag", "a MouseUp"},
     ""},
    {"wheel up gives MouseWheel 0 -3",
     {"a 10 10 110 110"},
     {"mousemove --sync @50,50", "click 4"},
     {"a MouseEnter", "a MouseWheel 0 -3"},
     ""},
    {"moving from a into an overlapping b exits a before entering b",
     {"a 10 10 110 110", "b 90 10 190 110"},
     {"mousemove --sync @50,50", "mousemove --sync @150,50"},
     {"a MouseEnter", "a MouseExit", "b MouseEnter"},
     ""},
    {"a press held still for half a second starts a drag",
     {"a 10 10 110 110 waits"},
     {"mousemove --sync @50,50", "mousedown 1", "sleep 0.8", "mouseup 1"},
     {"a MouseEnter", "a MouseDown 50 50", "a drag started"},
     ""},
    {"a pane closing its window in MouseDown ends the click",
     {"a 10 10 110 110 false closes", "b 150 10 200 60"},
     {"mousemove --sync @50,50", "click 1"},
     {"a MouseEnter", "a MouseDown 50 50", "b deleted", "a deleted", "window deleted"},
     nullptr},
    // The click's lock keeps the pane until its MouseDown has returned; the
    // unlock after it deletes the pane and ends the click.
    {"a pane closing itself in MouseDown is deleted after it and ends the click",
     {"b 10 10 110 110", "a 10 10 110 110 false closesitself"},
     {"mousemove --sync @50,50", "click 1"},
     {"b MouseEnter", "a MouseEnter", "a MouseDown 50 50", "a deleted"},
     ""},
};

class ClickTest : public InputTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, LogsThePaneCalls) {
  const ClickCase& c = GetParam();
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "clicks", 100, 100, 300, 220);
  bool windowGone = false;
  for (const char* line : c.panes) {
    std::istringstream in(line);
    std::string name, flag;
    int left, top, right, bottom;
    in >> name >> left >> top >> right >> bottom;
    std::vector<std::string> flags;
    while (in >> flag) flags.push_back(flag);
    auto has = [&](const char* f) { return std::find(flags.begin(), flags.end(), f) != flags.end(); };
    LogPane* pane = new LogPane(&log, name.c_str(), w, left, top, right, bottom,
                                has("button") ? Widget::kButton : Widget::kFixed);
    pane->answer = !has("false");
    pane->passesClicks = has("passes");
    pane->tracks = has("tracks");
    pane->waitsForDrag = has("waits");
    if (has("closes")) pane->onMouseDown = [w, &windowGone] { w->Close(), windowGone = true; };
    if (has("closesitself")) pane->onMouseDown = [pane] { pane->Close(); };
  }
  ASSERT_TRUE(ShowAndFocus(w));
  log.clear();  // the focus the window gave on its activation
  for (const char* step : c.steps) {
    if (strncmp(step, "sleep", 5) == 0) {
      // Turns of the loop while the button is held.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(atof(step + 6) * 1000));
      while (std::chrono::steady_clock::now() < until) Turns(1);
      continue;
    }
    Xdo(w, step);
    Turns(10);
  }
  TurnUntil([&] { return log.size() >= c.expected.size(); });
  Turns(10);
  EXPECT_EQ(c.expected, log);
  if (c.clickedPane) {
    ASSERT_FALSE(windowGone);
    SubPane* clicked = w->ClickedPane();
    EXPECT_EQ(std::string(c.clickedPane), clicked ? static_cast<LogPane*>(clicked)->Name() : "");
  } else {
    EXPECT_TRUE(windowGone);
    EXPECT_EQ(0, GetWindowChainCount());
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ClickTest, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// The press handler's answer to GTK, called as GTK calls it with the pointer
// over a pane answering false: false (the native widget has the press) until
// the pane closes the window in its MouseDown; then true, without reading the
// deleted window.
TEST_F(InputTest, TheClickHandlerAnswersTrueWhenTheWindowClosed) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "answers", 100, 100, 300, 200);
  LogPane* a = new LogPane(&log, "a", w, 10, 10, 110, 110);
  a->answer = false;
  ASSERT_TRUE(ShowAndFocus(w));
  Xdo(w, "mousemove --sync @50,50");
  Turns();
  GdkEventButton event = {};
  event.type = GDK_BUTTON_PRESS;
  event.button = 1;
  event.time = 1000;
  EXPECT_FALSE(PaneButtonPressed(GTK_WIDGET(w->GetGtkWindow()), &event, w));
  EXPECT_EQ(a, w->ClickedPane());
  // The same time again is the extra press of a double click: ignored.
  log.clear();
  EXPECT_FALSE(PaneButtonPressed(GTK_WIDGET(w->GetGtkWindow()), &event, w));
  EXPECT_EQ(Log{}, log);
  a->onMouseDown = [w] { w->Close(); };
  event.time = 2000;
  EXPECT_TRUE(PaneButtonPressed(GTK_WIDGET(w->GetGtkWindow()), &event, w));
  EXPECT_EQ((Log{"a MouseDown 50 50", "a deleted", "window deleted"}), log);
  EXPECT_EQ(0, GetWindowChainCount());
}

TEST_F(InputTest, WaitForDragStartAnswersAtOnceWithTheButtonUp) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "drag", 100, 100, 300, 200);
  LogPane* a = new LogPane(&log, "a", w, 10, 10, 110, 110);
  ASSERT_TRUE(Show(w));
  // With the button up it answers without a single turn of the loop, however
  // slowly the machine runs.
  bool started = true;
  const std::vector<int> polls = poll_timeouts::PollTimeoutsDuring([&] { started = a->WaitForDragStart(); });
  EXPECT_FALSE(started);
  EXPECT_EQ(polls.size(), 0u) << "turns of the loop while it waited";
}

}  // namespace
}  // namespace input
