// ScrollBar and Slider objects with their scroller panes in a real GTK window:
// ValueChanged once per whole-number change and never from inside its own
// handler or while the pane is built; setters whose handler closes the control;
// the user's value kept in the object; the held range and the owner's Enabled;
// the wheel; a MouseDown that takes the mouse; AcceptFocus; an object that
// dies before its pane; and the themed pictures drawn into a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/scrollers/RangeControlObject.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/controls/Scroller.h"
#include "windows/x11/pane_fixture.h"

namespace range_control_pane_test {

using panes::Log;
using panes::R;

Log gRangeLog;
// The Value a ValueChanged handler assigns (-1: none).
int32_t gAssignInHandler = -1;
// The control a ValueChanged handler closes (nil: none).
RuntimeObject* gCloseInHandler = nullptr;
int32_t gMouseDownAnswer = 0;

extern "C" {
void RangeOnValueChanged(RuntimeObject* o) {
  gRangeLog.push_back("ValueChanged " + std::to_string(scrollerPropGetter(o, kRangeValue)));
  if (gAssignInHandler >= 0) scrollerPropSetter(o, kRangeValue, gAssignInHandler);
  if (gCloseInHandler == o) {
    gCloseInHandler = nullptr;
    ControlClose(o);
  }
}
int32_t RangeOnMouseDown(RuntimeObject*, int32_t x, int32_t y) {
  gRangeLog.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y));
  return gMouseDownAnswer;
}
void RangeOnMouseDrag(RuntimeObject*, int32_t x, int32_t y) {
  gRangeLog.push_back("MouseDrag " + std::to_string(x) + "," + std::to_string(y));
}
void RangeOnMouseUp(RuntimeObject*, int32_t x, int32_t y) {
  gRangeLog.push_back("MouseUp " + std::to_string(x) + "," + std::to_string(y));
}
}

void InstallRangeHandler(RuntimeObject* o, const char* event, void* handler) {
  string name(event);
  RuntimeInstallInstanceEventHandler(o, name.Storage(), handler);
}

struct Designed {
  int32_t minimum = 0, value = 0, maximum = 100, lineStep = 1, pageStep = 10;
  bool liveScroll = true;
  bool acceptFocus = true;
  bool handlers = true;  // the mouse and ValueChanged handlers installed
};

class RangeControlPane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = new panes::TestWindow(400, 300);
    gRangeLog.clear();
    gAssignInHandler = -1;
    gCloseInHandler = nullptr;
    gMouseDownAnswer = 0;
  }
  void TearDown() override {
    ClearMouseTrackingPane();
    // The objects go first (they forget their panes), then the window closes the panes.
    for (RuntimeObject* o : mObjects) RuntimeUnlockObject(o);
    mWindow->Dispose();
    panes::Pump();
  }
  // A control of the class with the designer's values, its pane made in the window at the rectangle.
  RuntimeObject* Make(ObjectDefinition* definition, const VQ::Rect& bounds, const Designed& d = Designed()) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    mObjects.push_back(o);
    RangeControlObject* r = AsRangeControl(o);
    r->minimum = d.minimum, r->value = d.value, r->maximum = d.maximum;
    r->lineStep = d.lineStep, r->pageStep = d.pageStep;
    r->liveScroll = d.liveScroll, r->acceptFocus = d.acceptFocus;
    ControlObject* c = AsControl(o);
    c->visible = c->enabled = 1;
    c->bounds = bounds;
    if (d.handlers) {
      InstallRangeHandler(o, "ValueChanged", reinterpret_cast<void*>(&RangeOnValueChanged));
      InstallRangeHandler(o, "MouseDown", reinterpret_cast<void*>(&RangeOnMouseDown));
      InstallRangeHandler(o, "MouseDrag", reinterpret_cast<void*>(&RangeOnMouseDrag));
      InstallRangeHandler(o, "MouseUp", reinterpret_cast<void*>(&RangeOnMouseUp));
    }
    c->nativeWindow = static_cast<SubPane*>(mWindow);
    (definition == GetSliderDefinition() ? SliderCreatePane : ScrollBarCreatePane)(o);
    return o;
  }
  static Scroller* PaneOf(RuntimeObject* o) { return static_cast<Scroller*>(AsControl(o)->pane); }

  panes::TestWindow* mWindow = nullptr;
  std::vector<RuntimeObject*> mObjects;
};

TEST_F(RangeControlPane, ValueChangedOncePerChangeOfTheWholeNumber) {
  Designed designed;
  designed.minimum = 200, designed.maximum = 300, designed.value = 250;
  for (ObjectDefinition* definition : {GetScrollBarDefinition(), GetSliderDefinition()}) {
    gRangeLog.clear();
    RuntimeObject* o = Make(definition, R(10, 10, 26, 210), designed);
    Scroller* pane = PaneOf(o);
    EXPECT_EQ(gRangeLog, Log{}) << "nothing fires while the pane takes the designer's values";
    EXPECT_TRUE(pane->IsEnabled()) << "200..300 paired through the held minimum";
    EXPECT_EQ(scrollerPropGetter(o, kRangeMinimum), 200);
    EXPECT_EQ(scrollerPropGetter(o, kRangeMaximum), 300);
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 250);

    scrollerPropSetter(o, kRangeValue, 240);
    scrollerPropSetter(o, kRangeValue, 240);
    // GTK's own fractional changes within one whole number report once.
    gtk_range_set_value(GTK_RANGE(pane->GetWidget()), 260.2);
    gtk_range_set_value(GTK_RANGE(pane->GetWidget()), 260.7);
    EXPECT_EQ(gRangeLog, (Log{"ValueChanged 240", "ValueChanged 260"}));

    // Beyond the range: the pane holds the maximum, and so does the object.
    gRangeLog.clear();
    scrollerPropSetter(o, kRangeValue, 350);
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 300);
    EXPECT_EQ(AsRangeControl(o)->value, 300);
    // A lowered maximum moves the value and reports it.
    scrollerPropSetter(o, kRangeMaximum, 280);
    EXPECT_EQ(gRangeLog, (Log{"ValueChanged 300", "ValueChanged 280"}));
    EXPECT_EQ(AsRangeControl(o)->value, 280) << "the value the bounds moved";
    scrollerPropSetter(o, kRangeValue, 240);
    scrollerPropSetter(o, kRangeMinimum, 260);
    EXPECT_EQ(AsRangeControl(o)->value, 260) << "the value the minimum moved";
    scrollerPropSetter(o, kRangeMinimum, 200);
    scrollerPropSetter(o, kRangeMaximum, 300);

    // An assignment inside the handler changes the value without firing again.
    gRangeLog.clear();
    gAssignInHandler = 220;
    scrollerPropSetter(o, kRangeValue, 230);
    gAssignInHandler = -1;
    EXPECT_EQ(gRangeLog, Log{"ValueChanged 230"});
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 220);
    EXPECT_EQ(AsRangeControl(o)->value, 220) << "the handler's assignment is the one stored";
  }
}

// A ValueChanged handler closes the control while one of its setters runs:
// the setter stops on the closed pane (the native build runs this under
// ASan), and the object answers with what it stores.
TEST_F(RangeControlPane, ASetterWhoseHandlerClosesTheControlStops) {
  struct Case {
    const char* what;
    ObjectDefinition* (*definition)();
    RangePropertyKind kind;
    int32_t assigned;
    int32_t value;  // Value read once the pane is gone
  } cases[] = {
      {"scroll bar Value", GetScrollBarDefinition, kRangeValue, 70, 70},
      {"slider Value", GetSliderDefinition, kRangeValue, 70, 70},
      // The bounds move the value: the object keeps the one the control showed.
      {"scroll bar Minimum above the value", GetScrollBarDefinition, kRangeMinimum, 60, 60},
      {"slider Minimum above the value", GetSliderDefinition, kRangeMinimum, 60, 60},
      {"scroll bar Maximum below the value", GetScrollBarDefinition, kRangeMaximum, 30, 30},
      {"slider Maximum below the value", GetSliderDefinition, kRangeMaximum, 30, 30},
  };
  Designed d;
  d.value = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gRangeLog.clear();
    RuntimeObject* o = Make(c.definition(), R(10, 10, 34, 210), d);
    gCloseInHandler = o;
    scrollerPropSetter(o, c.kind, c.assigned);
    EXPECT_EQ(gCloseInHandler, nullptr) << "the handler ran";
    EXPECT_EQ(gRangeLog.size(), 1u);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    EXPECT_EQ(scrollerPropGetter(o, c.kind), c.assigned);
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), c.value);
    panes::Pump();
  }
}

// The user's changes (GTK's own, the wheel) are kept in the object and read
// back once the pane is gone; the program's assignments store what the control
// shows, also when new bounds moved it without a handler to hear of it.
TEST_F(RangeControlPane, TheUsersValueOutlivesThePane) {
  for (ObjectDefinition* definition : {GetScrollBarDefinition(), GetSliderDefinition()}) {
    RuntimeObject* o = Make(definition, R(10, 10, 34, 210));
    Scroller* pane = PaneOf(o);
    scrollerPropSetter(o, kRangeValue, 40);
    gtk_range_set_value(GTK_RANGE(pane->GetWidget()), 87.4);
    EXPECT_EQ(AsRangeControl(o)->value, 87) << "a drag";
    pane->MouseWheel(pane->Left() + 2, pane->Top() + 2, 2, 0);
    EXPECT_EQ(AsRangeControl(o)->value, 89) << "the wheel";
    scrollerPropSetter(o, kRangeValue, 150);
    EXPECT_EQ(AsRangeControl(o)->value, 100) << "asked beyond the range";
    gtk_range_set_value(GTK_RANGE(pane->GetWidget()), 87);
    scrollerPropSetter(o, kRangeMaximum, 60);
    EXPECT_EQ(AsRangeControl(o)->value, 60) << "moved by the maximum";
    ControlClose(o);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 60);
    panes::Pump();
  }
}

// A Maximum lowered below the Value moves the value the control shows; read
// once the control closed (as its window closes it), Value is that shown
// value, however the old one came (the program's assignment, the user's drag)
// and whether or not a ValueChanged handler was there to hear of the move.
TEST_F(RangeControlPane, AValueMovedByALoweredMaximumIsKeptWhenTheControlCloses) {
  for (ObjectDefinition* definition : {GetScrollBarDefinition(), GetSliderDefinition()}) {
    for (bool handlers : {true, false}) {
      for (bool byTheUser : {false, true}) {
        SCOPED_TRACE(std::string(definition == GetSliderDefinition() ? "Slider" : "ScrollBar") +
                     (handlers ? ", handlers" : ", no handlers") + (byTheUser ? ", dragged" : ", assigned"));
        Designed d;
        d.handlers = handlers;
        RuntimeObject* o = Make(definition, R(10, 10, 34, 210), d);
        if (byTheUser) gtk_range_set_value(GTK_RANGE(PaneOf(o)->GetWidget()), 87);
        else scrollerPropSetter(o, kRangeValue, 87);
        scrollerPropSetter(o, kRangeMaximum, 60);
        EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 60) << "shown";
        ControlClose(o);
        panes::Pump();
        EXPECT_EQ(AsControl(o)->pane, nullptr);
        EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 60);
        EXPECT_EQ(scrollerPropGetter(o, kRangeMaximum), 60);
      }
    }
  }
}

TEST_F(RangeControlPane, AnEmptyRangeDisablesUntilAValidPairButNeverOverridesEnabled) {
  RuntimeObject* o = Make(GetScrollBarDefinition(), R(10, 10, 26, 210));
  Scroller* pane = PaneOf(o);
  scrollerPropSetter(o, kRangeMaximum, 10);
  scrollerPropSetter(o, kRangeMinimum, 50);
  EXPECT_FALSE(pane->IsEnabled());
  EXPECT_FALSE(GTK_WIDGET_SENSITIVE(pane->GetWidget()));
  EXPECT_EQ(scrollerPropGetter(o, kRangeMinimum), 50);
  scrollerPropSetter(o, kRangeMaximum, 100);
  EXPECT_TRUE(pane->IsEnabled());
  EXPECT_EQ(scrollerPropGetter(o, kRangeValue), 50);

  scrollerPropSetter(o, kRangeMaximum, 50);
  EXPECT_FALSE(pane->IsEnabled());
  EXPECT_EQ(scrollerPropGetter(o, kRangeMaximum), 50) << "the requested maximum reads back";
  // The application disables the control; a valid range keeps it disabled.
  controlEnabledSetter(o, 0, 0);
  scrollerPropSetter(o, kRangeMaximum, 90);
  EXPECT_FALSE(pane->IsEnabled());
  controlEnabledSetter(o, 0, 1);
  EXPECT_TRUE(pane->IsEnabled());

  // PageStep reads the adjustment, set from the stored page step at creation.
  Designed unassigned;
  unassigned.pageStep = 0;
  RuntimeObject* other = Make(GetSliderDefinition(), R(40, 10, 56, 210), unassigned);
  EXPECT_EQ(scrollerPropGetter(other, kRangePageStep), 0);
  scrollerPropSetter(other, kRangePageStep, 15);
  scrollerPropSetter(other, kRangeLineStep, 3);
  EXPECT_EQ(scrollerPropGetter(other, kRangePageStep), 15);
  EXPECT_EQ(scrollerPropGetter(other, kRangeLineStep), 3);
}

TEST_F(RangeControlPane, TheWheelMovesByTheWheelStepAlongTheOrientation) {
  Designed d;
  d.value = 50, d.lineStep = 2;
  // Near the Integer limits the wheel stops at the end of the range.
  Designed top = d, bottom = d;
  top.maximum = INT32_MAX, top.value = INT32_MAX - 5, top.lineStep = 1000000000;
  bottom.minimum = INT32_MIN, bottom.value = INT32_MIN + 5, bottom.lineStep = 1000000000;
  struct Case {
    ObjectDefinition* (*definition)();
    VQ::Rect bounds;
    int dx, dy;
    bool taken;
    int32_t value;
    Designed designed;
  } cases[] = {
      {GetScrollBarDefinition, R(10, 10, 210, 26), 0, 3, true, 56, d},   // vertical: delta y
      {GetScrollBarDefinition, R(10, 10, 210, 26), 3, 0, false, 50, d},  // vertical, delta x only
      {GetScrollBarDefinition, R(10, 40, 26, 240), -3, 0, true, 44, d},  // horizontal: delta x
      {GetSliderDefinition, R(40, 40, 64, 240), 3, 0, true, 56, d},      // a slider's wheel step is its line step
      {GetSliderDefinition, R(10, 300, 210, 324), 0, 0, false, 50, d},
      {GetScrollBarDefinition, R(10, 10, 210, 26), 0, 3, true, INT32_MAX, top},
      {GetSliderDefinition, R(40, 40, 64, 240), 3, 0, true, INT32_MAX, top},
      {GetScrollBarDefinition, R(10, 10, 210, 26), 0, -3, true, INT32_MIN, bottom},
  };
  for (const Case& c : cases) {
    RuntimeObject* o = Make(c.definition(), c.bounds, c.designed);
    Scroller* pane = PaneOf(o);
    EXPECT_EQ(pane->MouseWheel(pane->Left() + 2, pane->Top() + 2, c.dx, c.dy), c.taken) << c.dx << "," << c.dy;
    EXPECT_EQ(scrollerPropGetter(o, kRangeValue), c.value) << c.dx << "," << c.dy;
  }
}

TEST_F(RangeControlPane, AMouseDownAnsweringTrueTakesTheMouse) {
  RuntimeObject* o = Make(GetScrollBarDefinition(), R(20, 30, 36, 230));
  Scroller* pane = PaneOf(o);
  EXPECT_FALSE(pane->MouseDown(40, 25, 0)) << "answered false: GTK handles the press";
  EXPECT_EQ(GetMouseTrackingPane(), nullptr);
  gMouseDownAnswer = 1;
  EXPECT_TRUE(pane->MouseDown(40, 25, 0));
  EXPECT_EQ(GetMouseTrackingPane(), pane);
  pane->MouseDrag(80, 30);
  pane->MouseUp(300, 10);
  EXPECT_EQ(gRangeLog, (Log{"MouseDown 10,5", "MouseDown 10,5", "MouseDrag 50,10", "MouseUp 270,-10"}));
  // A disabled control's MouseDown is not asked.
  gRangeLog.clear();
  controlEnabledSetter(o, 0, 0);
  EXPECT_FALSE(pane->MouseDown(40, 25, 0));
  EXPECT_EQ(gRangeLog, Log{});
}

TEST_F(RangeControlPane, AcceptFocusFalseKeepsTheScrollBarOutOfTheFocus) {
  Designed refusing;
  refusing.acceptFocus = false;
  RuntimeObject* taking = Make(GetScrollBarDefinition(), R(10, 10, 26, 210));
  RuntimeObject* refused = Make(GetScrollBarDefinition(), R(40, 10, 56, 210), refusing);
  mWindow->ShowAndWait();
  EXPECT_TRUE(PaneOf(taking)->AcceptsFocus());
  EXPECT_FALSE(PaneOf(refused)->AcceptsFocus());
  EXPECT_EQ(scrollerPropGetter(refused, kRangeAcceptFocus), 0);
  scrollerPropSetter(refused, kRangeAcceptFocus, 1);
  EXPECT_TRUE(PaneOf(refused)->AcceptsFocus());
}

// The object dies while its pane stays in the window: the user's changes and
// clicks reach nobody (the native build runs this under ASan).
TEST_F(RangeControlPane, AnObjectReleasedBeforeItsPaneHearsNothingMore) {
  RuntimeObject* o = Make(GetScrollBarDefinition(), R(10, 10, 26, 210));
  Scroller* pane = PaneOf(o);
  mObjects.clear();
  RuntimeUnlockObject(o);
  EXPECT_EQ(pane->GetDelegate(), nullptr);
  gMouseDownAnswer = 1;
  gtk_range_set_value(GTK_RANGE(pane->GetWidget()), 70);
  EXPECT_FALSE(pane->MouseDown(40, 15, 0));
  pane->MouseDrag(60, 15);
  pane->MouseUp(60, 15);
  pane->GotFocus();
  EXPECT_EQ(pane->GetValue(), 70);
  EXPECT_EQ(gRangeLog, Log{});
}

// The themed pictures probed along the middle of the bar: the thumb (or knob)
// painted in the normal state where the value puts it, the trough around it
// in the active state, or everything insensitive when disabled.
TEST_F(RangeControlPane, DrawnIntoAPictureWithTheThumbWhereTheValueIs) {
  struct Case {
    const char* what;
    ObjectDefinition* (*definition)();
    bool vertical;
    int32_t value;
    int thumbAt, troughAt;  // along the bar
    int across;
  } cases[] = {
      // Scroll bar 200 long, 16 across: the track starts after the 14-pixel
      // button at 15 and ends at 185; the 7-pixel thumb at 15 for the
      // minimum, at 177 for the maximum.
      {"scroll bar at its minimum", GetScrollBarDefinition, false, 100, 18, 150, 8},
      {"scroll bar at its maximum", GetScrollBarDefinition, false, 200, 180, 50, 8},
      {"vertical scroll bar at its minimum", GetScrollBarDefinition, true, 100, 18, 150, 8},
      {"vertical scroll bar at its maximum", GetScrollBarDefinition, true, 200, 180, 50, 8},
      // Slider 200 long, 24 across: a travel of 194, the 31-pixel knob from 3
      // at the minimum, from 166 at the maximum.
      {"slider at its minimum", GetSliderDefinition, false, 100, 18, 150, 12},
      {"slider at its maximum", GetSliderDefinition, false, 200, 181, 50, 12},
      {"vertical slider at its minimum", GetSliderDefinition, true, 100, 18, 150, 12},
      {"vertical slider at its maximum", GetSliderDefinition, true, 200, 181, 50, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Designed d;
    d.minimum = 100, d.maximum = 200, d.value = c.value;
    const int across = c.definition == GetSliderDefinition ? 24 : 16;
    RuntimeObject* o = Make(c.definition(), c.vertical ? R(0, 0, 200, across) : R(0, 0, across, 200), d);
    Scroller* pane = PaneOf(o);
    GtkStyle* style = gtk_widget_get_style(pane->GetWidget());
    auto colour = [&](GtkStateType state) {
      const GdkColor& k = style->bg[state];
      return uint32_t((k.red >> 8) << 16 | (k.green >> 8) << 8 | (k.blue >> 8));
    };
    for (bool enabled : {true, false}) {
      controlEnabledSetter(o, 0, enabled);
      RuntimeObject* picture = newPicture(c.vertical ? across : 200, c.vertical ? 200 : across, 32);
      RuntimeObject* g = pictureGraphicsGetter(picture, 0);
      pane->DrawInto(GraphicsContextOf(g), 0, 0);
      auto at = [&](int along) {
        return c.vertical ? graphicsPixelGetter(g, c.across, along) : graphicsPixelGetter(g, along, c.across);
      };
      if (enabled) {
        EXPECT_EQ(at(c.thumbAt), colour(GTK_STATE_NORMAL)) << "the thumb";
        EXPECT_EQ(at(c.troughAt), colour(GTK_STATE_ACTIVE)) << "the trough";
      } else {
        EXPECT_EQ(at(c.troughAt), colour(GTK_STATE_INSENSITIVE)) << "the trough, insensitive";
        EXPECT_EQ(at(c.thumbAt), colour(GTK_STATE_INSENSITIVE)) << "the thumb, insensitive";
      }
      RuntimeUnlockObject(g);
      RuntimeUnlockObject(picture);
    }
    // The next case's pane takes the same place: this one goes, or would hold it.
    mObjects.pop_back();
    RuntimeUnlockObject(o);
    pane->Close();
  }
}

}  // namespace range_control_pane_test
