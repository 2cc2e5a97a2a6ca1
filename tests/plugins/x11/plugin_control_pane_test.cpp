// The pane of a plug-in control in a real GTK window, with behaviour records of
// this program's own functions (so that the same test runs natively under the
// sanitizers): drawing into a drawing area and into the behaviour's widget,
// the mouse, keys, focus, state changes, menus, idle time, and a window closed
// or a control destroyed while the pane is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "plugins/controls/PluginControlPane.h"
#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginLoader.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/GtkDefaults.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/x11/pane_fixture.h"

namespace plugin_control_pane_test {

using panes::Log;

// The plug-in's data of each instance (from byte 128 in the i386 program).
struct Data {
  // Must stay the first field: the drawing test calls intInvalidateSetter with
  // kPluginControlDataOffset itself, so that setter writes whatever lies at the start of Data.
  int32_t colour;
  int32_t answer;       // what mouse-down, keys and accepts-focus answer
  int32_t closeWindow;  // 1: mouse-down closes the window, 2: idle does
  // Counted by Idle and read by the idle test as a difference, since some may already have run
  // before the measuring starts.
  int32_t idles;
};

// The callbacks append here and the tests compare it whole, so a test clears it just before the
// calls it wants to see. A new Note in a callback changes the expected logs.
Log gLog;
// Null once the window is closed, whether by TearDown or from inside a callback; the idle test
// waits for that null.
panes::TestWindow* gWindow = nullptr;

// Holds only for instances of the two classes below, whose dataSize reserves sizeof(Data) bytes at
// this offset.
Data* DataOf(RuntimeObject* o) { return reinterpret_cast<Data*>(reinterpret_cast<char*>(o) + kPluginControlDataOffset); }
void Note(const std::string& what) { gLog.push_back(what); }
std::string XY(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// The global is cleared before Dispose, so a second call, from a callback during the closing or
// later from TearDown, finds null and does not dispose the window twice.
void CloseTheWindow() {
  panes::TestWindow* w = gWindow;
  gWindow = nullptr;
  if (w) w->Dispose();
}

void Initialize(RuntimeObject*) { Note("initialize"); }
void Destroy(RuntimeObject*) { Note("destroy"); }
// Fills the whole graphics with the instance's colour, so that a pixel read near any corner tells
// which colour was drawn last.
void Draw(RuntimeObject* o, RuntimeObject* g) {
  graphicsForeColorSetter(g, 0, uint32_t(DataOf(o)->colour));
  RuntimeGraphicsFillRect(g, 0, 0, graphicsWidthGetter(g, 0), graphicsHeightGetter(g, 0));
  Note("draw");
}
// The control is read again after the window may have gone. That works because the reference in
// mControls, not the window, keeps it alive until TearDown.
int32_t MouseDown(RuntimeObject* o, int32_t x, int32_t y, int32_t) {
  Note("down " + XY(x, y));
  if (DataOf(o)->closeWindow == 1) CloseTheWindow();
  return DataOf(o)->answer;
}
void MouseDrag(RuntimeObject*, int32_t x, int32_t y) { Note("drag " + XY(x, y)); }
void MouseUp(RuntimeObject*, int32_t x, int32_t y) { Note("up " + XY(x, y)); }
void GotFocus(RuntimeObject*) { Note("got focus"); }
void LostFocus(RuntimeObject*) { Note("lost focus"); }
int32_t KeyDown(RuntimeObject* o, int32_t character, int32_t, int32_t modifiers) {
  Note("key " + std::to_string(character) + " " + std::to_string(modifiers));
  return DataOf(o)->answer;
}
void Opened(RuntimeObject*) { Note("opened"); }
// The two texts differ so that a test expecting "closing" also proves that the control was still
// passed, not null.
void Closing(RuntimeObject* o) { Note(o ? "closing" : "closing without control"); }
// Writes nothing to the log: idle calls come at times of their own and would land between the
// entries that tests compare exactly.
void Idle(RuntimeObject* o) {
  ++DataOf(o)->idles;
  if (DataOf(o)->closeWindow == 2) CloseTheWindow();
}
void DrawAll(RuntimeObject*, RuntimeObject*) { Note("draw all"); }
void MouseMove(RuntimeObject*, int32_t x, int32_t y) { Note("move " + XY(x, y)); }
void StateChanged(RuntimeObject*, int32_t code) { Note("state " + std::to_string(code)); }
void ActionEvent(RuntimeObject*, int32_t zero) { Note("action " + std::to_string(zero)); }
// The pane's own widget is a drawing area too, so the type cannot tell them apart; the name can.
void* Widget(RuntimeObject*) {
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_name(w, "behaviour widget");
  return w;
}
int32_t MouseWheel(RuntimeObject*, int32_t x, int32_t y, int32_t delta) {
  Note("wheel " + XY(x, y) + " " + std::to_string(delta));
  return 1;
}
void EnableMenuItems(RuntimeObject*) { Note("enable menus"); }
// Logs the question as well as answering it, so a test can tell an answer given by the behaviour
// from one given by the control's flag.
int32_t AcceptsFocus(RuntimeObject* o) {
  Note("accepts focus?");
  return DataOf(o)->answer;
}

// Slots not set here stay null from the empty initializer. The two behaviours differ in the widget
// slot alone: null leaves the pane to make a drawing area.
VORNcontrolBehaviour MakeBehaviour(bool widget) {
  VORNcontrolBehaviour b = {};
  b.initialize = Initialize;
  b.destroy = Destroy;
  b.draw = Draw;
  b.mouseDown = MouseDown;
  b.mouseDrag = MouseDrag;
  b.mouseUp = MouseUp;
  b.gotFocus = GotFocus;
  b.lostFocus = LostFocus;
  b.keyDown = KeyDown;
  b.opened = Opened;
  b.closing = Closing;
  b.idle = Idle;
  b.drawAll = DrawAll;
  b.mouseMove = MouseMove;
  b.stateChanged = StateChanged;
  b.actionEvent = ActionEvent;
  b.widget = widget ? Widget : nullptr;
  b.mouseWheel = MouseWheel;
  b.enableMenuItems = EnableMenuItems;
  b.acceptsFocus = AcceptsFocus;
  return b;
}

// Two control classes: "PaneArea" (a drawing area; asks the behaviour whether
// it takes the focus) and "PaneWidget" (the behaviour's widget; always takes
// the focus by its flag).
void RegisterControls() {
  // Registration is process-wide while SetUp runs for each test, hence the guard. The behaviours,
  // the plug-in and the records are static because the registry keeps pointing at them after this
  // function returns.
  static bool done = false;
  if (done) return;
  done = true;
  static VORNcontrolBehaviour area = MakeBehaviour(false), widget = MakeBehaviour(true);
  static LoadedPlugin plugin = {};
  static VORNcontrol records[2] = {};
  records[0].version = 8;
  records[0].name = "PaneArea";
  records[0].behaviour = &area;
  records[1].version = 8;
  records[1].name = "PaneWidget";
  records[1].flags = kPluginControlTakesFocus;
  records[1].behaviour = &widget;
  SetLoadingPlugin(&plugin);
  for (VORNcontrol& r : records) {
    // Sets how much room an instance gets after the data offset: four 32-bit fields, 16 bytes.
    // DataOf would reach past the object if this were smaller.
    r.dataSize = int32_t(sizeof(Data));
    PluginRegisterControl(&r);
  }
  SetLoadingPlugin(nullptr);
}

// The caller owns the reference returned and must give it back with RuntimeUnlockObject; for
// controls from Make, TearDown does so.
RuntimeObject* NewPluginControl(const char* className) {
  return RuntimeNewObject(ObjectDefinition::GetRuntimeClass(FindPluginControl(string(className))));
}

// A pixel of the widget's own GdkWindow, as 0xRRGGBB.
uint32_t PixelOf(GtkWidget* widget, int x, int y) {
  // A widget not yet realized has no GdkWindow. 0xDEAD is none of the colours the tests wait for,
  // so PumpUntil simply tries again.
  if (!widget->window) return 0xDEAD;
  GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, widget->window, gdk_colormap_get_system(), x, y, 0, 0, 1, 1);
  if (!p) return 0xDEAD;
  const guchar* px = gdk_pixbuf_get_pixels(p);
  // The pixbuf's bytes come in the order red, green, blue: 0, 255, 0 gives 0x00FF00.
  uint32_t rgb = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  g_object_unref(p);
  return rgb;
}

// Gives each test a fresh 300 by 200 window and an empty log. Controls made with Make are released
// after the window has closed, so a test that destroys one itself must take it out of mControls
// first.
class PluginControlPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // The static's initializer runs InitGtkDefaults once per process, at the first SetUp, after
    // GTK itself is initialized; the comma expression supplies the value.
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    RegisterControls();
    gLog.clear();
    gWindow = new panes::TestWindow(300, 200);
    gWindow->ShowAndWait();
  }
  void TearDown() override {
    // The order matters: the window closes while the controls still live, since their closing
    // callbacks are handed them, then pending events run, and the references go last.
    CloseTheWindow();
    panes::Pump();
    for (RuntimeObject* o : mControls) RuntimeUnlockObject(o);
  }
  // A control of the class at the rectangle, with its pane made as a window
  // makes it (the pane's delegate holds the control).
  RuntimeObject* Make(const char* className, const VQ::Rect& r, int32_t colour = 0xFF0000, bool delegate = true) {
    RuntimeObject* o = NewPluginControl(className);
    ControlObject* c = AsControl(o);
    // Window, rectangle, visibility and colour are set before the pane is made, so that its
    // creation and first drawing already find them.
    c->nativeWindow = gWindow;
    c->bounds = r;
    c->visible = 1;
    DataOf(o)->colour = colour;
    // Without the delegate nothing but the caller's reference holds the control, so unlocking it
    // destroys the control while its pane is open.
    if (delegate)
      CreateControlPane(nullptr, c);
    else
      CustomControlCreatePane(o);
    mControls.push_back(o);
    return o;
  }
  // The cast is right only for controls of the two classes here. The result is null once the pane
  // has closed.
  static RuntimeCustomControlPane* PaneOf(RuntimeObject* o) {
    return static_cast<RuntimeCustomControlPane*>(AsControl(o)->pane);
  }
  std::vector<RuntimeObject*> mControls;
};

TEST_F(PluginControlPane, InstancesFindTheirControlAndTheBehaviourIsToldOfTheirLife) {
  RuntimeObject* o = NewPluginControl("PaneArea");
  EXPECT_EQ(LoadedControlOfInstance(o), FindLoadedControlOf(o));
  // The comparison above would also pass with two nulls; this rules that out.
  ASSERT_NE(nullptr, LoadedControlOfInstance(o));
  EXPECT_EQ(1, AsControl(o)->enabled);
  EXPECT_EQ(int32_t(kPluginControlDataOffset + sizeof(Data)), o->classPtr->instanceSize);
  // Drops the only reference, so destroy is logged at once. No pane was made, hence no "opened" or
  // "closing" in the log.
  RuntimeUnlockObject(o);
  EXPECT_EQ((Log{"initialize", "destroy"}), gLog);
}

TEST_F(PluginControlPane, TheBehaviourDrawsIntoADrawingAreaOrIntoItsOwnWidget) {
  // R takes top, left, bottom, right: this pane is 100 wide and 40 high, so pixel 3,37 lies near
  // its lower left corner and 97,3 near its upper right.
  RuntimeObject* area = Make("PaneArea", panes::R(10, 10, 50, 110), 0xFF0000);
  RuntimeObject* widget = Make("PaneWidget", panes::R(10, 150, 50, 250), 0x0000FF);
  GtkWidget* areaWidget = PaneOf(area)->GetWidget();
  GtkWidget* ownWidget = PaneOf(widget)->GetWidget();
  EXPECT_TRUE(GTK_IS_DRAWING_AREA(areaWidget));
  EXPECT_STRNE("behaviour widget", gtk_widget_get_name(areaWidget));
  EXPECT_STREQ("behaviour widget", gtk_widget_get_name(ownWidget));
  EXPECT_TRUE(panes::PumpUntil([&] { return PixelOf(areaWidget, 3, 37) == 0xFF0000; }));
  EXPECT_TRUE(panes::PumpUntil([&] { return PixelOf(ownWidget, 3, 37) == 0x0000FF; }));
  // Just the first two entries are compared, because how many draws follow depends on the main
  // loop.
  EXPECT_EQ((Log{"initialize", "opened"}), (Log{gLog[0], gLog[1]}));

  // A property setter that redraws: the new colour appears.
  intInvalidateSetter(area, kPluginControlDataOffset, 0x00FF00);
  // The setter only asks for a redraw, so the pixel changes once the main loop has run.
  EXPECT_TRUE(panes::PumpUntil([&] { return PixelOf(areaWidget, 97, 3) == 0x00FF00; }));

  // DrawAll goes to its own slot.
  gLog.clear();
  // Made and deleted here, outside any expose event, so the log holds the one direct call.
  Graphics* g = PaneOf(area)->NewGraphics();
  PaneOf(area)->DrawAll(g);
  DeleteGraphics(g);
  EXPECT_EQ((Log{"draw all"}), gLog);
}

TEST_F(PluginControlPane, OnlyAPressAnsweredTrueIsTrackedAndCoordinatesArePaneRelative) {
  // The top is 20 and the left 30, so the window point 35,25 reaches the behaviour as 35-30,
  // 25-20, that is 5,5.
  RuntimeObject* o = Make("PaneArea", panes::R(20, 30, 60, 130));
  RuntimeCustomControlPane* pane = PaneOf(o);
  gLog.clear();
  // The answer is still 0, so the press is refused and the pane must not become the tracking one.
  EXPECT_FALSE(pane->MouseDown(35, 25, 0));
  EXPECT_NE(pane, GetMouseTrackingPane());
  DataOf(o)->answer = 1;
  EXPECT_TRUE(pane->MouseDown(40, 30, 0));
  EXPECT_EQ(pane, GetMouseTrackingPane());
  pane->MouseDrag(45, 32);
  pane->MouseUp(50, 34);
  ClearMouseTrackingPane();
  pane->MouseMove(1, 2);  // moves come pane-relative and go out in window coordinates
  EXPECT_TRUE(pane->MouseWheel(40, 30, 0, -3));
  EXPECT_EQ((Log{"down 5,5", "down 10,10", "drag 15,12", "up 20,14", "move 31,22", "wheel 10,10 -3"}), gLog);
}

TEST_F(PluginControlPane, KeysStatesMenusAndFocusReachTheirSlots) {
  RuntimeObject* o = Make("PaneArea", panes::R(20, 30, 60, 130));
  RuntimeCustomControlPane* pane = PaneOf(o);
  gLog.clear();
  // The callback logs decimals: 'j' is 106 and 0x200 is 512. The false result is the behaviour's
  // own answer, still 0.
  EXPECT_FALSE(pane->KeyDown('j', 0x26, 0x200));
  DataOf(o)->answer = 1;
  // A key arriving through the parent gets 0x100 added to its modifiers: 0x200 becomes 0x300,
  // logged as 768.
  EXPECT_TRUE(pane->KeyDownInParent('k', 0x28, 0x200));
  // In log order, disabling gives state 2, hiding and showing give state 4 each, and new bounds
  // give state 8.
  pane->SetEnabled(false, true);
  pane->ShowWidget(false);
  pane->ShowWidget(true);
  pane->SetBounds(panes::R(20, 30, 70, 140), true);
  // Code 2000 is not passed on as a state: it goes to the actionEvent slot with 0.
  pane->ApplyStateChange(2000);
  pane->EnableMenuItems();
  EXPECT_EQ((Log{"key 106 512", "key 107 768", "state 2", "state 4", "state 4", "state 8", "action 0",
                 "enable menus"}),
            gLog);

  // Disabled: no focus, and the behaviour is not asked.
  gLog.clear();
  EXPECT_FALSE(pane->AcceptsFocus());
  // Enabling again is a state change too, so the log is cleared after it to leave just the two
  // questions.
  pane->SetEnabled(true, true);
  gLog.clear();
  EXPECT_TRUE(pane->AcceptsFocus());
  DataOf(o)->answer = 0;
  EXPECT_FALSE(pane->AcceptsFocus());
  EXPECT_EQ((Log{"accepts focus?", "accepts focus?"}), gLog);

  // The flag answers without asking.
  RuntimeObject* w = Make("PaneWidget", panes::R(100, 30, 140, 130));
  gLog.clear();
  EXPECT_TRUE(PaneOf(w)->AcceptsFocus());
  EXPECT_TRUE(gLog.empty());
  PaneOf(w)->GotFocus();
  PaneOf(w)->LostFocus();
  EXPECT_EQ((Log{"got focus", "lost focus"}), gLog);
}

TEST_F(PluginControlPane, ACallbackThatClosesTheWindowIsAnsweredAsHandled) {
  RuntimeObject* o = Make("PaneArea", panes::R(20, 30, 60, 130));
  // The answer stays 0, so a true result below can come only from the pane noticing that it was
  // closed.
  DataOf(o)->closeWindow = 1;
  gLog.clear();
  // Answered false, yet handled: the pane was closed meanwhile.
  EXPECT_TRUE(PaneOf(o)->MouseDown(35, 25, 0));
  EXPECT_EQ((Log{"down 5,5", "closing"}), gLog);
  panes::Pump();
  EXPECT_EQ(nullptr, AsControl(o)->pane);
}

TEST_F(PluginControlPane, IdleRunsAboutSixTimesASecondAndMayCloseTheWindow) {
  RuntimeObject* o = Make("PaneArea", panes::R(20, 30, 60, 130));
  int32_t start = DataOf(o)->idles;
  gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC;
  // Pumps about every 5 ms, far more often than idle is due, so the count measures the pane's own
  // timing and not this loop.
  while (g_get_monotonic_time() < until) {
    panes::Pump();
    g_usleep(5000);
  }
  int32_t idles = DataOf(o)->idles - start;
  // About six are expected; the range leaves room for a slow machine below and for one extra call
  // at the edge of the second above.
  EXPECT_GE(idles, 3);
  EXPECT_LE(idles, 7);

  DataOf(o)->closeWindow = 2;
  gLog.clear();
  // Idle clears gWindow through CloseTheWindow, so this ends when the callback has closed the
  // window from inside the main loop.
  EXPECT_TRUE(panes::PumpUntil([] { return gWindow == nullptr; }));
  panes::Pump();
  EXPECT_EQ((Log{"closing"}), gLog);
  EXPECT_EQ(nullptr, AsControl(o)->pane);
}

TEST_F(PluginControlPane, AControlDestroyedWithItsPaneOpenClosesItFirst) {
  RuntimeObject* o = Make("PaneArea", panes::R(20, 30, 60, 130), 0xFF0000, false);
  // The test gives this reference back itself; left in the list, TearDown would unlock a destroyed
  // object.
  mControls.pop_back();
  ASSERT_NE(nullptr, AsControl(o)->pane);
  // Counted while the pane is still open, so that exactly one child fewer proves the window let go
  // of it.
  uint32_t children = gWindow->ChildCount();
  gLog.clear();
  RuntimeUnlockObject(o);
  // The pane was told with the control, the control last; the window lost the pane.
  EXPECT_EQ((Log{"closing", "destroy"}), gLog);
  EXPECT_EQ(children - 1, gWindow->ChildCount());
}

}  // namespace plugin_control_pane_test
