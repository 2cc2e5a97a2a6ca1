// Handlers that close their control's window: the window's panes close only
// once the last callback lets go of them, and until then they count as closed.
// After a range control's ValueChanged, a push button's Action or a panel's
// Change closed the window, another setter, push or page change fires nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/PushButtonObject.h"
#include "controls/panels/TabPanelObject.h"
#include "controls/scrollers/RangeControlObject.h"
#include "runtime/objects/GenericAccessors.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace closing_window_handlers_test {

int gFired = 0;
RuntimeObject* gWindow = nullptr;  // closed by the first handler call

extern "C" void ClosingHandler(RuntimeObject*) {
  ++gFired;
  if (RuntimeObject* w = gWindow) {
    gWindow = nullptr;
    TryCloseWindow(w, false);
  }
}

class ClosingWindowHandlers : public ControlViewFixture {};

// The window is held as the handler of an enclosing event holds it: its panes
// outlive the handler that closes it, and the second change finds them closing.
TEST_F(ClosingWindowHandlers, FireOnceWhenTheyCloseTheWindow) {
  using Change = void (*)(RuntimeObject*);
  const struct {
    const char* what;
    ObjectDefinition* (*definition)();
    const char* event;
    Change first, second;
  } cases[] = {
      // From the value 50 of 0 ... 100, each setter moves the value.
      {"scroll bar Value", GetScrollBarDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 70); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 20); }},
      {"slider Maximum", GetSliderDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 30); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 10); }},
      {"scroll bar Minimum", GetScrollBarDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 60); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 80); }},
      {"slider Maximum below the minimum", GetSliderDefinition, "ValueChanged",
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, -10); },
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 20); }},
      {"push button Action", GetPushButtonDefinition, "Action", pushButtonPush, pushButtonPush},
      {"tab panel Change", GetTabPanelDefinition, "Change",
       [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 1); },
       [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 2); }},
      {"page panel Change", GetPagePanelDefinition, "Change",
       [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 1); },
       [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* w = NewWindow(100, 100, 400, 300);
    RuntimeObject* o = ObjectDefinition::NewInstance(c.definition());
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string("Closer").Storage());
    if (c.definition == GetTabPanelDefinition)
      stringSetter(o, int32_t(offsetof(TabPanelObject, tabDefinition)), string("A\rB\rC").Storage());
    if (c.definition == GetScrollBarDefinition || c.definition == GetSliderDefinition) {
      RangeControlObject* r = AsRangeControl(o);
      r->minimum = 0, r->value = 50, r->maximum = 100, r->lineStep = 1, r->pageStep = 10, r->liveScroll = 1;
    }
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 310, 210);
    views::Install(o, c.event, reinterpret_cast<void*>(&ClosingHandler));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    Show(w);
    if (c.definition == GetPagePanelDefinition) {
      for (int i = 0; i < 3; ++i) PagePanelAppendPage(o);
    }
    ASSERT_NE(AsControl(o)->pane, nullptr);
    SubPane* held = AsWindowObject(w)->imp;
    ASSERT_TRUE(held->LockForCallback());
    gFired = 0;
    gWindow = w;
    c.first(o);
    EXPECT_EQ(gWindow, nullptr) << "the handler ran";
    c.second(o);
    EXPECT_EQ(gFired, 1);
    EXPECT_TRUE(held->UnlockAfterCallback()) << "the window closed with the last unlock";
    EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    panes::Pump();
  }
}

}  // namespace closing_window_handlers_test
