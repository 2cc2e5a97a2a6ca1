// The CheckBox class without a display: its tables as compiled code reads
// them, the toggle delivery (data receivers, Action with the new Value, the
// receivers of the new state) and its busy flag on every way out, and the
// action parts that getBoundPart hands out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/ToggleActionSource.h"
#include "controls/buttons/RuntimeCheckBoxRouter.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"

namespace check_box_class_test {

using Log = std::vector<std::string>;
// Records what a check box tells its listeners and compares that log with the expected sequence.
// The fixture builds a box with a window object and an Action handler, and AddReceivers registers
// three numbered receivers. Each callback appends a line to the shared log, and the Action and
// data callbacks then run Act, which can disturb the box in the middle of a delivery. SetUp resets
// the log and both disturbances, so each test starts from a quiet state.
Log gLog;

// The header has to come first, because the same pointer is used as a RuntimeObject and cast back
// to reach the id.
struct Receiver {
  RuntimeObject header;
  int32_t id;
};

// What the Action handler or a data receiver does to the box while it runs.
enum class During { kNothing, kSetValueAgain, kCloseWindow };
During gInAction = During::kNothing;
During gInDataReceiver = During::kNothing;

void Act(RuntimeObject* box, During what) {
  // Calls the delivery again from inside a running one, with the opposite of the stored value.
  if (what == During::kSetValueAgain) DeliverCheckBoxToggle(box, !AsCheckBox(box)->value);
  // Closing is simulated by emptying the field; the window object itself lives on through the
  // fixture's reference, so a test can put it back.
  if (what == During::kCloseWindow) AsControl(box)->window = nullptr;
}

// A data receiver's callback is handed the receiver alone, so it finds the box to disturb through
// this pointer.
RuntimeObject* gBox = nullptr;

extern "C" {
void CheckBoxTestAction(RuntimeObject* box) {
  // The value is read back from the box, so the log line also shows that it was stored before
  // Action ran.
  gLog.push_back("Action " + std::to_string(checkBoxValueGetter(box, 0)));
  Act(box, gInAction);
}
void CheckBoxTestPerform(RuntimeObject* r) {
  gLog.push_back("action receiver " + std::to_string(reinterpret_cast<Receiver*>(r)->id));
}
void CheckBoxTestDataChanged(RuntimeObject* r) {
  gLog.push_back("data receiver " + std::to_string(reinterpret_cast<Receiver*>(r)->id));
  Act(gBox, gInDataReceiver);
}
}

ObjectDefinition* ReceiverDefinition() {
  static ObjectDefinition d;
  // A filled class name marks the definition as already built, so later calls return the same one.
  if (!d.className.IsEmpty()) return &d;
  static MethodDescriptor methods[] = {
      {"PerformAction", nullptr, nullptr, 0, VQ_FUNCTION_REF(CheckBoxTestPerform), {}, kExtendsNone, 0, 0},
      {"DataChanged", nullptr, nullptr, 0, VQ_FUNCTION_REF(CheckBoxTestDataChanged), {}, kExtendsNone, 0, 0},
  };
  static ObjectDefinition* (*const interfaces[])() = {GetActionNotificationReceiverDefinition,
                                                       GetDataNotificationReceiverDefinition};
  ClassDescription c = {};
  c.className = "CheckBoxTestReceiver";
  c.objectSize = int32_t(sizeof(Receiver));
  SetMemberTables(c, methods, interfaces);
  return DefineBuiltinClass(d, c);
}

class CheckBoxClass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  void SetUp() override {
    gLog.clear();
    gInAction = gInDataReceiver = During::kNothing;
    mWindow = ObjectDefinition::NewInstance(GetControlDefinition());
    gBox = mBox = ObjectDefinition::NewInstance(GetCheckBoxDefinition());
    // A window object without native window: the box is shown nowhere, but its window is there.
    AsControl(mBox)->window = mWindow;
    string name("Action");
    RuntimeInstallInstanceEventHandler(mBox, name.Storage(), reinterpret_cast<void*>(&CheckBoxTestAction));
  }
  void TearDown() override {
    // SetUp filled this field by plain assignment without taking a reference, so it is emptied
    // before the box goes; the fixture's one reference to the window is dropped below.
    AsControl(mBox)->window = nullptr;
    RuntimeUnlockObject(mBox);
    RuntimeUnlockObject(mWindow);
    for (RuntimeObject* r : mReceivers) RuntimeUnlockObject(r);
  }
  RuntimeObject* NewReceiver(int32_t id) {
    RuntimeObject* r = ObjectDefinition::NewInstance(ReceiverDefinition());
    reinterpret_cast<Receiver*>(r)->id = id;
    mReceivers.push_back(r);
    return r;
  }
  // Receiver 1 hears data changes, 2 becoming checked, 3 becoming unchecked.
  void AddReceivers() {
    checkBoxAddDataNotificationReceiver(mBox, NewReceiver(1));
    for (auto [part, id] : {std::pair{"getCheckedAction", 2}, std::pair{"getUncheckedAction", 3}}) {
      RuntimeObject* source = checkBoxGetBoundPart(mBox, string(part).Storage());
      // A fatal failure here leaves just this helper, not the test that called it.
      ASSERT_NE(source, nullptr);
      cbaAddActionNotificationReceiver(source, NewReceiver(id));
      // The part is released at once, yet the expected logs still need its receiver to be called,
      // so the registration has to outlive this reference.
      RuntimeUnlockObject(source);
    }
  }

  RuntimeObject* mWindow = nullptr;
  RuntimeObject* mBox = nullptr;
  std::vector<RuntimeObject*> mReceivers;
};

TEST_F(CheckBoxClass, TablesAsCompiledCodeReadsThem) {
  ASSERT_EQ(FindIntrinsicClass(string("CheckBox")), GetCheckBoxDefinition());
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetCheckBoxDefinition());
  RuntimeClass* rect = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  ASSERT_EQ(cls->super, rect);
#if defined(__i386__)
  // The size is checked on 32-bit x86 alone, since pointer fields make it differ elsewhere.
  EXPECT_EQ(cls->instanceSize, 172);
#endif
  const char* events[] = {"Action", "MouseDown", "MouseUp", "GotFocus", "LostFocus"};
  // The box's own events follow the inherited ones: with n inherited, Action is at index n and
  // LostFocus at n + 4.
  ASSERT_EQ(cls->eventCount, rect->eventCount + 5);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(stringStorage::CString(cls->eventTable[rect->eventCount + i].name), events[i]);
  EXPECT_EQ(cls->eventTable[kControlCreatePane].vector, reinterpret_cast<void*>(&CheckBoxCreatePane));
  std::vector<std::string> names;
  for (const InstanceVariable* v = GetCheckBoxDefinition()->instanceVariables; v; v = v->next)
    names.push_back(std::string(v->getterName) + "/" + v->setterName);
  // The comparison includes the order. The value accessors appear twice because two instance
  // variables share them.
  EXPECT_EQ(names, (Log{"checkBoxTitleGetter/checkBoxTitleSetter", "checkBoxValueGetter/checkBoxValueSetter",
                        "checkBoxValueGetter/checkBoxValueSetter", "checkBoxTextFontGetter/checkBoxTextFontSetter",
                        "checkBoxTextSizeGetter/checkBoxTextSizeSetter", "checkBoxBoldGetter/checkBoxBoldSetter",
                        "checkBoxItalicGetter/checkBoxItalicSetter", "checkBoxUnderlineGetter/checkBoxUnderlineSetter",
                        "CheckBoxDataSourceGetter/CheckBoxDataSourceSetter", "stringGetter/CheckBoxDataFieldSetter"}));
  for (ObjectDefinition* (*i)() : {GetBooleanProviderDefinition, GetDataNotifierDefinition,
                                   GetBindingPartInterfaceDefinition})
    EXPECT_TRUE(ObjectIsInstanceOf(mBox, i()));
  EXPECT_NE(FindInterfaceMethod(mBox, GetBooleanProviderDefinition(), string("setBoolean")), nullptr);
}

TEST_F(CheckBoxClass, ValueWithoutPaneOnlyStores) {
  // With receivers registered and a window set, the empty log at the end shows that the setters
  // told nobody, not that nobody was listening.
  AddReceivers();
  checkBoxValueSetter(mBox, 0, 1);
  EXPECT_EQ(checkBoxValueGetter(mBox, 0), 1);
  checkBoxSetBoolean(mBox, 0);
  EXPECT_EQ(checkBoxGetBoolean(mBox), 0);
  EXPECT_EQ(gLog, Log{});
}

// In the third row the delivery of true logs receiver 1 and Action 1, then the handler delivers
// false. That nested call adds no lines and leaves 0 stored. The outer delivery goes on and picks
// its last receivers by the value now stored, so 3 is called and not 2.
TEST_F(CheckBoxClass, ToggleDeliveryOrderAndTheBusyFlagOnEveryPath) {
  struct Case {
    const char* what;
    bool newValue;
    During inDataReceiver, inAction;
    Log expected;
  } cases[] = {
      {"checked", true, During::kNothing, During::kNothing,
       {"data receiver 1", "Action 1", "action receiver 2"}},
      {"unchecked", false, During::kNothing, During::kNothing,
       {"data receiver 1", "Action 0", "action receiver 3"}},
      {"a handler setting Value again only stores it", true, During::kNothing, During::kSetValueAgain,
       {"data receiver 1", "Action 1", "action receiver 3"}},
      {"a window closed by a data receiver stops before Action", true, During::kCloseWindow, During::kNothing,
       {"data receiver 1"}},
      {"a window closed by Action stops before the receivers", true, During::kNothing, During::kCloseWindow,
       {"data receiver 1", "Action 1"}},
  };
  AddReceivers();
  for (const Case& c : cases) {
    gLog.clear();
    AsControl(mBox)->window = mWindow;
    gInDataReceiver = c.inDataReceiver;
    gInAction = c.inAction;
    DeliverCheckBoxToggle(mBox, c.newValue);
    EXPECT_EQ(gLog, c.expected) << c.what;
    // The flag has to be down even after a delivery that stopped early; left up, it would make
    // later toggles store their value silently.
    EXPECT_EQ(AsCheckBox(mBox)->busy, 0) << c.what;
    // The box is not left deaf: the next toggle is delivered in full.
    gLog.clear();
    // The rows that close the window left this field empty, and without it the follow-up toggle
    // would reach nobody.
    AsControl(mBox)->window = mWindow;
    gInDataReceiver = gInAction = During::kNothing;
    // After the first row the box is already checked, and the full log is still expected, so a
    // delivery is not skipped for an unchanged value.
    DeliverCheckBoxToggle(mBox, true);
    EXPECT_EQ(gLog, (Log{"data receiver 1", "Action 1", "action receiver 2"})) << c.what;
  }
  // Without a window the value is stored and nobody is told.
  gLog.clear();
  AsControl(mBox)->window = nullptr;
  DeliverCheckBoxToggle(mBox, false);
  EXPECT_EQ(gLog, Log{});
  // The last delivery in the loop left 1, so reading 0 proves that this one was stored.
  EXPECT_EQ(checkBoxValueGetter(mBox, 0), 0);
}

TEST_F(CheckBoxClass, BoundPartsByNameWithoutCase) {
  struct Case {
    const char* name;
    bool made;
    uint8_t checked;
  } cases[] = {{"getCheckedAction", true, 1}, {"GETCHECKEDACTION", true, 1}, {"getuncheckedaction", true, 0},
               {"getAction", false, 0},       {"", false, 0}};
  // An unknown name gives null instead of a part. A part that is made points back to its box and
  // carries the state it stands for, 1 for checked and 0 for unchecked.
  for (const Case& c : cases) {
    RuntimeObject* part = checkBoxGetBoundPart(mBox, string(c.name).Storage());
    ASSERT_EQ(part != nullptr, c.made) << c.name;
    if (!part) continue;
    EXPECT_TRUE(ObjectIsInstanceOf(part, GetActionSourceDefinition())) << c.name;
    EXPECT_EQ(reinterpret_cast<ToggleActionObject*>(part)->button, mBox);
    EXPECT_EQ(reinterpret_cast<ToggleActionObject*>(part)->checked, c.checked) << c.name;
    // The caller owns the reference it was handed, so each part is released here.
    RuntimeUnlockObject(part);
  }
  EXPECT_EQ(checkBoxGetBoundPart(nullptr, string("getCheckedAction").Storage()), nullptr);
}

}  // namespace check_box_class_test
