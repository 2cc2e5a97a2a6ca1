// Check boxes and radio buttons with their panes in a real GTK window: Value
// through the pane (Action once, with the new Value inside it; nothing for the
// same value or before the window opens; a Value assigned inside Action kept),
// a MouseDown that takes the press,
// binding through a stand-in data control, and the radio groups: exclusive per
// parent pane and per panel index, all off through the anchor, a button whose
// panel index changed still turned off, focus only on the selected button,
// and the anchors gone with the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/DataBoundControls.h"
#include "controls/buttons/CheckBoxGTK.h"
#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/RadioButtonGTK.h"
#include "controls/buttons/RadioButtonObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

namespace toggle_buttons_test {

using Log = std::vector<std::string>;
Log gToggleLog;
int32_t gToggleMouseDownAnswer = 0;

std::string NameOf(RuntimeObject* o) { return stringStorage::CString(AsControl(o)->name); }

// What the Action handlers assign: the check box's Value (-1: nothing), and
// the radio button they select instead (nil: none).
int32_t gCheckValueInAction = -1;
RuntimeObject* gRadioSelectedInAction = nullptr;

extern "C" {
void ToggleTestCheckAction(RuntimeObject* o) {
  gToggleLog.push_back("Action " + NameOf(o) + " " + std::to_string(checkBoxValueGetter(o, 0)));
  if (gCheckValueInAction < 0) return;
  int32_t value = gCheckValueInAction;
  gCheckValueInAction = -1;
  checkBoxValueSetter(o, 0, value);
}
void ToggleTestRadioAction(RuntimeObject* o) {
  gToggleLog.push_back("Action " + NameOf(o) + " " + std::to_string(radioValueGetter(o, 0)));
  if (RuntimeObject* other = gRadioSelectedInAction) {
    gRadioSelectedInAction = nullptr;
    radioValueSetter(other, 0, 1);
  }
}
int32_t ToggleTestMouseDown(RuntimeObject* o, int32_t x, int32_t y) {
  gToggleLog.push_back("MouseDown " + NameOf(o) + " " + std::to_string(x) + "," + std::to_string(y));
  return gToggleMouseDownAnswer;
}
}

class ToggleButtons : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    InstallTestDataControlHooks();
    gToggleLog.clear();
    gToggleMouseDownAnswer = 0;
    gCheckValueInAction = -1;
    gRadioSelectedInAction = nullptr;
  }
  RuntimeObject* New(ObjectDefinition* definition, RuntimeObject* w, const char* name, int left, int top,
                     int32_t panelIndex = 0) {
    RuntimeObject* o = ObjectDefinition::NewInstance(definition);
    stringSetter(o, int32_t(offsetof(ControlObject, name)), string(name).Storage());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    AsControl(o)->tabPanelIndex = panelIndex;
    VQ::SetRect(&AsControl(o)->bounds, int16_t(left), int16_t(top), int16_t(left + 100), int16_t(top + 24));
    bool radio = definition == GetRadioButtonDefinition();
    views::Install(o, "Action",
                   reinterpret_cast<void*>(radio ? &ToggleTestRadioAction : &ToggleTestCheckAction));
    views::Install(o, "MouseDown", reinterpret_cast<void*>(&ToggleTestMouseDown));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    return o;
  }
  static ToggleButtonGTK* PaneOf(RuntimeObject* o) { return dynamic_cast<ToggleButtonGTK*>(AsControl(o)->pane); }
  static std::string Values(std::initializer_list<RuntimeObject*> radios) {
    std::string out;
    for (RuntimeObject* r : radios) out += std::to_string(radioValueGetter(r, 0));
    return out;
  }
};

TEST_F(ToggleButtons, CheckBoxValueGoesThroughThePane) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* box = New(GetCheckBoxDefinition(), w, "Box", 10, 10);
  checkBoxValueSetter(box, 0, 1);  // before the window opens: stored only
  Show(w);
  EXPECT_EQ(gToggleLog, Log{}) << "building the pane reports nothing";
  ASSERT_NE(PaneOf(box), nullptr);
  EXPECT_TRUE(PaneOf(box)->GetValue()) << "the pane shows the stored state";

  checkBoxValueSetter(box, 0, 1);
  EXPECT_EQ(gToggleLog, Log{}) << "the same value fires nothing";
  checkBoxValueSetter(box, 0, 0);
  EXPECT_EQ(gToggleLog, Log{"Action Box 0"});
  // The user's toggle (GTK's click) copies the widget's state in before Action.
  gToggleLog.clear();
  gtk_button_clicked(GTK_BUTTON(PaneOf(box)->GetWidget()));
  EXPECT_EQ(gToggleLog, Log{"Action Box 1"});
  EXPECT_EQ(checkBoxValueGetter(box, 0), 1);

  // A MouseDown answering true takes the press from GTK.
  gToggleLog.clear();
  ToggleButtonGTK* pane = PaneOf(box);
  gToggleMouseDownAnswer = 1;
  EXPECT_TRUE(pane->MouseDown(pane->Left() + 3, pane->Top() + 4, 0));
  gToggleMouseDownAnswer = 0;
  EXPECT_FALSE(pane->MouseDown(pane->Left() + 3, pane->Top() + 4, 0));
  EXPECT_EQ(gToggleLog, (Log{"MouseDown Box 3,4", "MouseDown Box 3,4"}));
}

// A Value assigned inside Action is the one the object keeps: the stored value
// and the pane agree, for a check box and for radio buttons (whose stored
// values answer once the window is closed).
TEST_F(ToggleButtons, AValueAssignedInsideActionIsKept) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* box = New(GetCheckBoxDefinition(), w, "Box", 10, 10);
  RuntimeObject* a = New(GetRadioButtonDefinition(), w, "A", 10, 40);
  RuntimeObject* b = New(GetRadioButtonDefinition(), w, "B", 10, 70);
  radioValueSetter(a, 0, 1);
  Show(w);

  gCheckValueInAction = 0;
  checkBoxValueSetter(box, 0, 1);
  EXPECT_EQ(gToggleLog, Log{"Action Box 1"});
  EXPECT_EQ(checkBoxValueGetter(box, 0), 0);
  EXPECT_FALSE(PaneOf(box)->GetValue());

  gToggleLog.clear();
  gRadioSelectedInAction = a;
  radioValueSetter(b, 0, 1);
  EXPECT_EQ(gToggleLog, (Log{"Action B 1", "Action A 1"}));
  EXPECT_EQ(Values({a, b}), "10");
  EXPECT_EQ(AsRadioButton(a)->value, 1);
  EXPECT_EQ(AsRadioButton(b)->value, 0);
  TryCloseWindow(w, false);
  panes::Pump();
  EXPECT_EQ(Values({a, b}), "10");
}

TEST_F(ToggleButtons, ABoundCheckBoxLoadsItsValueAndRegistersOnce) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* data = ObjectDefinition::NewInstance(GetTestDataControlDefinition());
  stringSetter(data, int32_t(offsetof(ControlObject, name)), string("Data").Storage());
  stringSetter(data, int32_t(offsetof(TestDataControlObject, value)), string("true").Storage());
  TestWindowAddControl(w, data);
  mControls.push_back(data);
  RuntimeObject* box = New(GetCheckBoxDefinition(), w, "Box", 10, 10);
  CheckBoxDataSourceSetter(box, 0, string("DATA").Storage());
  Show(w);
  auto registrations = [&] {
    int n = 0;
    for (BoundControlEntry* e = reinterpret_cast<TestDataControlObject*>(data)->bound; e; e = e->next)
      n += e->control == box && e->kind == kBoundCheckBox;
    return n;
  };
  EXPECT_EQ(registrations(), 1);
  EXPECT_EQ(checkBoxValueGetter(box, 0), 1) << "loaded from the data control";
  for (const char* field : {"a", "b", "c"}) CheckBoxDataFieldSetter(box, 0, string(field).Storage());
  EXPECT_EQ(registrations(), 1) << "each DataField change unbinds before it binds";
  EXPECT_EQ(string(AsCheckBox(box)->dataField).CompareWithCase("c"), 0);
  CheckBoxDataSourceSetter(box, 0, string("").Storage());
  EXPECT_EQ(registrations(), 0);
}

TEST_F(ToggleButtons, RadioGroupsByParentAndPanelIndex) {
  const size_t groupsBefore = RadioGroupCount();
  RuntimeObject* w = NewWindow(100, 100, 400, 300);
  RuntimeObject* a = New(GetRadioButtonDefinition(), w, "A", 10, 10);
  RuntimeObject* b = New(GetRadioButtonDefinition(), w, "B", 10, 40);
  // A container control around two more buttons: a group of its own.
  AddControl(w, "Box", 150, 10, 200, 120);
  RuntimeObject* c = New(GetRadioButtonDefinition(), w, "C", 160, 20);
  RuntimeObject* d = New(GetRadioButtonDefinition(), w, "D", 160, 60);
  // Panel indexes 1 and 2 under the window.
  RuntimeObject* p1 = New(GetRadioButtonDefinition(), w, "P1", 10, 150, 1);
  RuntimeObject* p2 = New(GetRadioButtonDefinition(), w, "P2", 10, 180, 2);
  radioValueSetter(b, 0, 1);
  Show(w);
  EXPECT_EQ(RadioGroupCount(), groupsBefore + 4);
  EXPECT_EQ(Values({a, b, c, d, p1, p2}), "010000") << "a new group is all off but for the stored selection";
  EXPECT_EQ(gToggleLog, Log{});

  radioValueSetter(a, 0, 1);
  EXPECT_EQ(Values({a, b, c, d, p1, p2}), "100000");
  EXPECT_EQ(gToggleLog, Log{"Action A 1"}) << "Action only for the newly selected button";
  gToggleLog.clear();
  radioValueSetter(c, 0, 1);
  radioValueSetter(p1, 0, 1);
  radioValueSetter(p2, 0, 1);
  EXPECT_EQ(Values({a, b, c, d, p1, p2}), "101011");
  EXPECT_EQ(gToggleLog, (Log{"Action C 1", "Action P1 1", "Action P2 1"}));

  // Focus stops only at the selected button of a group.
  EXPECT_TRUE(PaneOf(a)->AcceptsFocus());
  EXPECT_FALSE(PaneOf(b)->AcceptsFocus());

  // Off leaves the whole group off and fires no Action.
  gToggleLog.clear();
  radioValueSetter(a, 0, 0);
  EXPECT_EQ(Values({a, b}), "00");
  EXPECT_EQ(gToggleLog, Log{});

  // P2's panel index changes to 1: it joins P1's group keeping its selection
  // (so P1 goes off), is exclusive there, can still be turned off, and panel
  // 2's group and anchor are gone.
  PaneOf(p2)->SetPanelIndex(1);
  EXPECT_EQ(RadioGroupCount(), groupsBefore + 3);
  EXPECT_EQ(Values({p1, p2}), "01") << "the button that joined keeps its selection, alone in the group";
  radioValueSetter(p1, 0, 1);
  EXPECT_EQ(Values({p1, p2}), "10");
  radioValueSetter(p2, 0, 1);
  radioValueSetter(p2, 0, 0);
  EXPECT_EQ(Values({p1, p2}), "00");

  TryCloseWindow(w, false);
  panes::Pump();
  EXPECT_EQ(RadioGroupCount(), groupsBefore) << "the groups go with their last members";
}

}  // namespace toggle_buttons_test
