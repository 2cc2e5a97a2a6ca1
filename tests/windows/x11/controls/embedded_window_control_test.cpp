// The embedded window control on real windows: a container window shown in a
// host window through it, its back colour painted, its moves and resizes told
// to the container as Moved, Resized or Resizing, keys offered to the windows
// embedded in it before the container itself, and the control's finalizer
// giving the container's controls back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/context/Graphics.h"
#include "windows/GtkDefaults.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/WindowClass.h"
#include "windows/x11/views/view_fixture.h"

namespace embedded_window_control_test {

std::vector<std::string> gLog;
int32_t gCardAnswer = 0;

const char* Named(RuntimeObject* w) { return AsWindowObject(w)->backColor == 0xFF0000 ? "Card" : "Inner"; }

extern "C" {
void EwcOnMoved(RuntimeObject* w) { gLog.push_back(std::string("Moved ") + Named(w)); }
void EwcOnResized(RuntimeObject* w) { gLog.push_back(std::string("Resized ") + Named(w)); }
void EwcOnResizing(RuntimeObject* w) { gLog.push_back(std::string("Resizing ") + Named(w)); }
int32_t EwcOnKeyDown(RuntimeObject* w, stringStorage* key) {
  gLog.push_back(std::string("KeyDown ") + Named(w) + " " + stringStorage::CString(key));
  return Named(w)[0] == 'C' ? gCardAnswer : 0;
}
}

class EmbeddedWindowControlTest : public views::ViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    gLog.clear();
    gCardAnswer = 0;
  }
  // A container window of the size, with its handlers; red marks the Card.
  RuntimeObject* NewContainer(int width, int height, uint32_t colour) {
    RuntimeObject* t = ObjectDefinition::NewInstance(GetContainerControlDefinition());
    mWindows.push_back(t);
    VQ::SetRect(&AsWindowObject(t)->bounds, 0, 0, int16_t(width), int16_t(height));
    AsWindowObject(t)->backColor = colour;
    AsWindowObject(t)->hasBackColor = 1;
    AsWindowObject(t)->visible = 1;  // as its design makes it
    for (auto [event, handler] : std::initializer_list<std::pair<const char*, void*>>{
             {"Moved", reinterpret_cast<void*>(&EwcOnMoved)},
             {"Resized", reinterpret_cast<void*>(&EwcOnResized)},
             {"Resizing", reinterpret_cast<void*>(&EwcOnResizing)},
             {"KeyDown", reinterpret_cast<void*>(&EwcOnKeyDown)}})
      views::Install(t, event, handler);
    return t;
  }
  static RuntimeObject* ControlOf(RuntimeObject* t) { return AsWindowObject(t)->embeddedWindowControl; }
  static SubPane* PaneOf(RuntimeObject* t) { return AsControl(ControlOf(t))->pane; }
};

TEST_F(EmbeddedWindowControlTest, TheContainerShowsInItsColourAndHearsOfMovesAndResizes) {
  RuntimeObject* host = NewWindow(100, 100, 400, 300);
  RuntimeViewWindow* view = Show(host);
  RuntimeObject* card = NewContainer(150, 80, 0xFF0000);
  EmbedWithin(card, host, 20, 30, -1, -1);
  SubPane* pane = PaneOf(card);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(150, pane->Width());
  panes::Pump();
  Graphics* g = view->NewGraphics();
  RGBColor inside, beside;
  g->GetPixel(60, 60, inside);
  g->GetPixel(190, 60, beside);
  DeleteGraphics(g);
  EXPECT_EQ((std::vector<int>{0xFFFF, 0, 0}), (std::vector<int>{inside.red, inside.green, inside.blue}));
  EXPECT_NE(0, beside.green);

  struct Step {
    VQ::Rect to;
    bool live;
    std::vector<std::string> log;
    int width;  // the container's stored width afterwards
  } steps[] = {
      {{30, 40, 110, 190}, false, {"Moved Card"}, 150},       // moved by SetBounds
      {{40, 40, 120, 190}, true, {"Moved Card"}, 150},        // a live resize that keeps the size
      {{40, 40, 140, 200}, true, {"Resizing Card"}, 160},     // a live resize
      {{40, 40, 140, 210}, false, {"Resized Card"}, 170},     // the resize is over
  };
  for (const Step& s : steps) {
    gLog.clear();
    if (&s == &steps[0]) ctlPosSetter(ControlOf(card), 0, 40);
    else pane->Resize(s.to, s.live);
    EXPECT_EQ(s.log, gLog) << s.to.left << "," << s.to.top << " live " << s.live;
    const VQ::Rect& b = AsWindowObject(card)->bounds;
    EXPECT_EQ(s.width, b.right - b.left);
  }
}

TEST_F(EmbeddedWindowControlTest, AKeyReachesTheWindowsEmbeddedInTheContainerFirst) {
  RuntimeObject* host = NewWindow(100, 100, 400, 300);
  Show(host);
  RuntimeObject* card = NewContainer(200, 150, 0xFF0000);
  RuntimeObject* inner = NewContainer(80, 40, 0x00FF00);
  // The Card takes the focus itself; the Inner leaves its keys to the Card.
  AsCanvas(ControlOf(card))->acceptFocus = 1;
  EmbedWithin(card, host, 10, 10, -1, -1);
  EmbedWithin(inner, card, 10, 10, -1, -1);
  ASSERT_TRUE(AsWindowObject(inner)->keyAndMenu);
  ASSERT_FALSE(AsWindowObject(card)->keyAndMenu);

  for (int32_t answer : {1, 0}) {
    gLog.clear();
    gCardAnswer = answer;
    EXPECT_EQ(answer, ewcKeyDown(ControlOf(card), string("a").Storage()));
    EXPECT_EQ((std::vector<std::string>{"KeyDown Inner a", "KeyDown Card a"}), gLog);
  }
  // A window that leaves its keys to its host answers nothing itself.
  gLog.clear();
  EXPECT_EQ(0, ewcKeyDown(ControlOf(inner), string("a").Storage()));
  EXPECT_TRUE(gLog.empty());
}

TEST_F(EmbeddedWindowControlTest, TheFinalizerGivesTheTemplateWindowsControlsBack) {
  RuntimeObject* t = NewWindow(0, 0, 100, 100);
  RuntimeObject* kept = AddControl(t, "Kept", 10, 10, 20, 20);  // the test holds it too
  RuntimeObject* alone = ObjectDefinition::NewInstance(GetTestControlDefinition());
  stringSetter(alone, int32_t(offsetof(ControlObject, name)), string("Alone").Storage());
  TestWindowAddControl(t, alone);
  RuntimeUnlockObject(alone);  // the map's reference is its only one
  const int32_t keptReferences = kept->refCount, windowReferences = t->refCount;

  RuntimeObject* control = NewEmbeddedWindowControl(t);
  RuntimeLockObject(t);  // the reference the control holds
  AsWindowObject(t)->embeddedWindowControl = control;
  RuntimeUnlockObject(control);

  EXPECT_EQ(0, int(ControlsOfMap(WindowControlMap(t)).size()));
  EXPECT_EQ(keptReferences - 1, kept->refCount);
  EXPECT_EQ(windowReferences, t->refCount);
  EXPECT_EQ(nullptr, AsWindowObject(t)->embeddedWindowControl);
  EXPECT_EQ(nullptr, AsWindowObject(t)->menuHandlers);
  // The control the test still holds no longer names the window, which goes first.
  EXPECT_EQ(nullptr, AsControl(kept)->window);
}

}  // namespace embedded_window_control_test
