// Handlers that close their control's window: the window's panes close only
// once the handler's caller lets go of them, and until then they take no more
// events. A range control's setter whose ValueChanged closes the window goes
// no further; a push button's Action that closes the window and pushes the
// button again, and a panel's Change that closes the window and changes the
// page again, each fire once.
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

void CloseAndAgain(RuntimeObject* o, void (*again)(RuntimeObject*)) {
  ++gFired;
  if (RuntimeObject* w = gWindow) {
    gWindow = nullptr;
    TryCloseWindow(w, false);
    if (again) again(o);
  }
}

extern "C" {
void ClosingValueChanged(RuntimeObject* o) { CloseAndAgain(o, nullptr); }
void ClosingPushAction(RuntimeObject* o) { CloseAndAgain(o, pushButtonPush); }
void ClosingTabChange(RuntimeObject* o) {
  CloseAndAgain(o, [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 2); });
}
void ClosingPageChange(RuntimeObject* o) {
  CloseAndAgain(o, [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 2); });
}
}

class ClosingWindowHandlers : public ControlViewFixture {};

TEST_F(ClosingWindowHandlers, FireOnceWhenTheyCloseTheWindow) {
  const struct {
    const char* what;
    ObjectDefinition* (*definition)();
    const char* event;
    void* handler;
    void (*fire)(RuntimeObject*);
  } cases[] = {
      // From the value 50 of 0 ... 100, each moves the value.
      {"scroll bar Value", GetScrollBarDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 70); }},
      {"slider Value", GetSliderDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeValue, 70); }},
      {"scroll bar Minimum", GetScrollBarDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 60); }},
      {"slider Minimum", GetSliderDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMinimum, 60); }},
      {"scroll bar Maximum", GetScrollBarDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 30); }},
      {"slider Maximum", GetSliderDefinition, "ValueChanged", reinterpret_cast<void*>(&ClosingValueChanged),
       [](RuntimeObject* o) { scrollerPropSetter(o, kRangeMaximum, 30); }},
      {"push button Action", GetPushButtonDefinition, "Action", reinterpret_cast<void*>(&ClosingPushAction),
       pushButtonPush},
      {"tab panel Change", GetTabPanelDefinition, "Change", reinterpret_cast<void*>(&ClosingTabChange),
       [](RuntimeObject* panel) { tabPanelValueSetter(panel, 0, 1); }},
      {"page panel Change", GetPagePanelDefinition, "Change", reinterpret_cast<void*>(&ClosingPageChange),
       [](RuntimeObject* panel) { PagePanelValueSetter(panel, 0, 1); }},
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
    views::Install(o, c.event, c.handler);
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    Show(w);
    if (c.definition == GetPagePanelDefinition) {
      for (int i = 0; i < 3; ++i) PagePanelAppendPage(o);
    }
    ASSERT_NE(AsControl(o)->pane, nullptr);
    gFired = 0;
    gWindow = w;
    c.fire(o);
    EXPECT_EQ(gWindow, nullptr) << "the handler ran";
    EXPECT_EQ(gFired, 1);
    EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
    EXPECT_EQ(AsControl(o)->pane, nullptr);
    panes::Pump();
  }
}

}  // namespace closing_window_handlers_test
