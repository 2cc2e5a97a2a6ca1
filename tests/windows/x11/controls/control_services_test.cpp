// The control services that need panes in a window: the enclosing control
// (Parent) and its errors, InitialParent, positions inside their window, the
// self and me of handlers a window implements, and per-control menu handlers.
#include <gtest/gtest.h>

#include "runtime/support/StringMap.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"
#include "windows/x11/views/view_fixture.h"

namespace {

using ControlServicesTest = views::ViewFixture;

TEST_F(ControlServicesTest, ParentIsTheControlWhosePaneHoldsThePaneAndStaysInOneWindow) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* group = AddControl(w, "Group", 10, 10, 200, 150);
  RuntimeObject* inside = AddControl(w, "Inside", 20, 20, 50, 30);
  RuntimeObject* outside = AddControl(w, "Outside", 250, 10, 40, 40);
  RuntimeObject* other = NewWindow(500, 100, 200, 200);
  RuntimeObject* foreign = AddControl(other, "Foreign", 10, 10, 50, 50);
  Show(w);
  Show(other);

  // Inside spans 20 to 70 across and 20 to 50 down, within Group's 10 to 210 and 10 to 160, so
  // Group is its parent. Outside starts at 250, past Group's right edge, and has none.
  RuntimeObject* parent = ControlParentGetter(inside, 0);
  EXPECT_EQ(parent, group);
  // The getter hands back a reference that the caller must release.
  RuntimeUnlockObject(parent);
  EXPECT_EQ(ControlParentGetter(outside, 0), nullptr);

  // Into a disabled group: the moved control's pane follows its new parent.
  controlEnabledSetter(group, 0, 0);
  ControlParentSetter(outside, 0, group);
  EXPECT_TRUE(AsControl(group)->pane->HasChild(AsControl(outside)->pane, false));
  // Outside's own flag was never cleared: its pane is disabled only because Group is.
  EXPECT_FALSE(AsControl(outside)->pane->IsEnabled());
  // Back to the window: enabled again, as its own flag says.
  ControlParentSetter(outside, 0, nullptr);
  EXPECT_EQ(AsControl(outside)->pane->FamilyParent(), AsWindowObject(w)->imp);
  EXPECT_TRUE(AsControl(outside)->pane->IsEnabled());

  // The capture must be in place before the setter raises. Foreign belongs to the second window,
  // so the move is refused and Outside's pane stays where it was.
  RaiseCapture raised;
  ControlParentSetter(outside, 0, foreign);
  EXPECT_EQ(raised.classNames(), std::vector<std::string>{"InvalidParentException"});
  EXPECT_EQ(AsControl(outside)->pane->FamilyParent(), AsWindowObject(w)->imp);
}

TEST_F(ControlServicesTest, InitialParentNamesAControlOfTheWindowIgnoringCase) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* group = AddControl(w, "Group", 10, 10, 200, 150);
  RuntimeObject* c = AddControl(w, "C", 20, 20, 50, 30);
  string name("gROUP");
  ControlInitialParentSetter(c, 0, name.Storage());
  EXPECT_EQ(AsControl(c)->initialParent, group);
  string none("Nobody");
  // No control has this name, so the earlier choice stays instead of being reset to nil.
  ControlInitialParentSetter(c, 0, none.Storage());
  EXPECT_EQ(AsControl(c)->initialParent, group);
}

TEST_F(ControlServicesTest, PositionsMoveContainedControlsAndReachThePane) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* group = AddControl(w, "Group", 10, 10, 200, 150);
  RuntimeObject* inside = AddControl(w, "Inside", 20, 20, 50, 30);
  Show(w);
  // Group's left edge goes from 10 to 30, and the same shift of 20 takes Inside from 20 to 40, in
  // its stored position and in its pane alike.
  ctlPosSetter(group, 0, 30);  // Left
  EXPECT_EQ(ctlPosGetter(inside, 0), 40);
  EXPECT_EQ(AsControl(inside)->pane->Left(), 40);
  EXPECT_EQ(AsControl(group)->pane->Left(), 30);
  // The arguments are left, top, width and height, so the pane's bottom edge is 60 + 20 = 80.
  RuntimeControlMove(inside, 50, 60, 70, 20);
  EXPECT_EQ(ctlPosGetter(inside, 2), 70);
  EXPECT_EQ(AsControl(inside)->pane->Bounds().bottom, 80);
}

TEST_F(ControlServicesTest, SelfBecomesTheControlsWindowOrTheFirstContainerOfTheClass) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* group = AddControl(w, "Group", 10, 10, 200, 150);
  RuntimeObject* inside = AddControl(w, "Inside", 20, 20, 50, 30);
  Show(w);
  // The control goes in as self and comes out as me. The new self carries a reference, released
  // before the variable is reused.
  RuntimeObject* self = inside;
  RuntimeObject* me = nullptr;
  EXPECT_EQ(RuntimeExchangeSelfAndMe(&self, &me), w);
  EXPECT_EQ(self, w);
  EXPECT_EQ(me, inside);
  RuntimeUnlockObject(self);

  self = inside;
  // The search stops at the nearest container of the given class, here Group, before it gets to
  // the window.
  RuntimeExchangeSelfAndMeClass(&self, &me, ObjectDefinition::GetRuntimeClass(GetTestControlDefinition()));
  EXPECT_EQ(self, group);
  RuntimeUnlockObject(self);

  AlertCapture alerts;
  // A window is no control, so the exchange reports an alert; its count is asserted first because
  // reports()[0] needs an entry.
  self = w;
  RuntimeExchangeSelfAndMe(&self, &me);
  ASSERT_EQ(alerts.count(), 1u);
  EXPECT_EQ(alerts.reports()[0].message, "Non-control object has a window event implementation");
}

TEST_F(ControlServicesTest, MenuHandlersReplaceByNameAndIgnoreNil) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* c = AddControl(w, "C", 20, 20, 50, 30);
  string name("FileOpen");
  // Only the addresses matter: they serve as two distinct handlers and are never called.
  int first = 0, second = 0;
  ControlAddMenuHandler(c, name.Storage(), &first);
  ControlAddMenuHandler(c, name.Storage(), &second);
  ControlAddMenuHandler(c, name.Storage(), nullptr);
  auto* map = static_cast<StringMap<void*>*>(AsControl(c)->menuHandlers);
  ASSERT_NE(map, nullptr);
  void* handler = nullptr;
  // A single entry holding the second address shows that the second call replaced the first and
  // the nil call changed nothing.
  EXPECT_TRUE(map->GetEntry(string("fileopen"), handler));
  EXPECT_EQ(handler, &second);
  EXPECT_EQ(map->EntryCount(), 1u);
}

}  // namespace
