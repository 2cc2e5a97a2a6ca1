// Receiver lists and their notifications, with receivers of real built-in
// classes that implement (or do not implement) the receiver interfaces: the
// order of notification, duplicates, skipped receivers, names without case,
// and lists changed by the receivers during the walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/binding/NotificationReceivers.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

namespace notification_receivers_test {

struct ReceiverObject {
  RuntimeObject header;
  int32_t id;
};

std::vector<std::string> gLog;
NotificationReceiverNode* gList = nullptr;
// What a receiver does to gList when told: remove these (by id), add this one.
std::vector<RuntimeObject*> gRemoveWhenTold;
RuntimeObject* gAddWhenTold = nullptr;

int32_t IdOf(RuntimeObject* o) { return reinterpret_cast<ReceiverObject*>(o)->id; }

void Told(const char* what, RuntimeObject* self) {
  gLog.push_back(std::string(what) + std::to_string(IdOf(self)));
  std::vector<RuntimeObject*> remove;
  remove.swap(gRemoveWhenTold);
  for (RuntimeObject* r : remove) RemoveNotificationReceiver(&gList, r);
  if (RuntimeObject* add = gAddWhenTold) {
    gAddWhenTold = nullptr;
    AddNotificationReceiver(&gList, add);
  }
}

extern "C" void ReceiverTestPerformAction(RuntimeObject* self) { Told("action ", self); }
extern "C" void ReceiverTestDataChanged(RuntimeObject* self) { Told("data ", self); }
extern "C" void ReceiverTestFreed(RuntimeObject* self) { gLog.push_back("freed " + std::to_string(IdOf(self))); }

// One method of that name (a static table: the definition keeps pointing at it).
#define RECEIVER_METHOD(name, code) \
  {name, nullptr, nullptr, 0, {reinterpret_cast<void*>(&code), #code, 0, {}}, {}, kExtendsNone, 0, 0}

// A class implementing the interface with its one method, or (without
// interface) a plain class with a method of the same name.
ObjectDefinition* ReceiverClass(ObjectDefinition& d, const char* name, MethodDescriptor* methods,
                                ObjectDefinition* (*const* interfaces)(), int32_t interfaceCount) {
  if (!d.className.IsEmpty()) return &d;
  ClassDescription c = {};
  c.className = name;
  c.objectSize = int32_t(sizeof(ReceiverObject));
  c.finalizer = VQ_FUNCTION_REF(ReceiverTestFreed);
  c.methods = methods;
  c.methodCount = 1;
  c.interfaces = interfaces;
  c.interfaceCount = interfaceCount;
  ObjectDefinition* out = DefineBuiltinClass(d, c);
  RegisterIntrinsicClass(out);
  return out;
}

ObjectDefinition* (*const kActionReceiver[])() = {GetActionNotificationReceiverDefinition};
ObjectDefinition* (*const kDataReceiver[])() = {GetDataNotificationReceiverDefinition};

RuntimeObject* NewReceiver(ObjectDefinition* d, int32_t id) {
  RuntimeObject* o = ObjectDefinition::NewInstance(d);
  reinterpret_cast<ReceiverObject*>(o)->id = id;
  return o;
}

RuntimeObject* NewActionReceiver(int32_t id) {
  static ObjectDefinition d;
  static MethodDescriptor methods[] = {RECEIVER_METHOD("PerformAction", ReceiverTestPerformAction)};
  return NewReceiver(ReceiverClass(d, "TestActionReceiver", methods, kActionReceiver, 1), id);
}

// Declares dataChanged; the notification asks for "DataChanged".
RuntimeObject* NewDataReceiver(int32_t id) {
  static ObjectDefinition d;
  static MethodDescriptor methods[] = {RECEIVER_METHOD("dataChanged", ReceiverTestDataChanged)};
  return NewReceiver(ReceiverClass(d, "TestDataReceiver", methods, kDataReceiver, 1), id);
}

// Has a PerformAction method but does not implement the interface.
RuntimeObject* NewForeignReceiver(int32_t id) {
  static ObjectDefinition d;
  static MethodDescriptor methods[] = {RECEIVER_METHOD("PerformAction", ReceiverTestPerformAction)};
  return NewReceiver(ReceiverClass(d, "TestForeignReceiver", methods, nullptr, 0), id);
}

class NotificationReceivers : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gList = nullptr;
  }
  void TearDown() override {
    ClearNotificationReceivers(&gList);
    gRemoveWhenTold.clear();
    gAddWhenTold = nullptr;
  }
  // Adds the receivers in order and drops the test's own references.
  void AddAll(std::initializer_list<RuntimeObject*> receivers) {
    for (RuntimeObject* r : receivers) AddNotificationReceiver(&gList, r);
    for (RuntimeObject* r : receivers) RuntimeUnlockObject(r);
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(gLog);
    return out;
  }
};

using Log = std::vector<std::string>;

TEST_F(NotificationReceivers, NewestFirstSkippingReceiversWithoutTheMethod) {
  NotifyPerformAction(gList);  // an empty list calls nothing
  EXPECT_EQ(TakeLog(), Log{});
  AddAll({NewActionReceiver(1), NewForeignReceiver(2), NewDataReceiver(3), NewActionReceiver(4)});
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 4", "action 1"}));
  NotifyDataChanged(gList);  // found although declared as dataChanged
  EXPECT_EQ(TakeLog(), Log{"data 3"});
  NotifyListDataReload(gList);
  EXPECT_EQ(TakeLog(), Log{});
  // Skipped receivers stay in the list until it is cleared.
  ClearNotificationReceivers(&gList);
  EXPECT_EQ(gList, nullptr);
  EXPECT_EQ(TakeLog(), (Log{"freed 4", "freed 3", "freed 2", "freed 1"}));
}

TEST_F(NotificationReceivers, AReceiverAddedTwiceIsToldTwiceAndRemovedOneEntryAtATime) {
  RuntimeObject* a = NewActionReceiver(1);
  RuntimeObject* b = NewActionReceiver(2);
  AddNotificationReceiver(&gList, a);
  AddNotificationReceiver(&gList, b);
  AddNotificationReceiver(&gList, a);
  EXPECT_EQ(a->refCount, 3);
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 1", "action 2", "action 1"}));
  RemoveNotificationReceiver(&gList, a);  // the newest entry of a goes
  EXPECT_EQ(a->refCount, 2);
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 2", "action 1"}));
  RuntimeObject* absent = NewActionReceiver(3);
  RemoveNotificationReceiver(&gList, absent);
  RemoveNotificationReceiver(&gList, nullptr);
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 2", "action 1"}));
  for (RuntimeObject* r : {a, b, absent}) RuntimeUnlockObject(r);
  EXPECT_EQ(TakeLog(), Log{"freed 3"});
  ClearNotificationReceivers(&gList);
  EXPECT_EQ(TakeLog(), (Log{"freed 2", "freed 1"}));
}

// The walk goes over the list as it was when the notification began.
TEST_F(NotificationReceivers, ReceiversThatChangeTheListDuringTheWalk) {
  RuntimeObject* one = NewActionReceiver(1);
  RuntimeObject* two = NewActionReceiver(2);
  RuntimeObject* three = NewActionReceiver(3);
  AddAll({one, two, three});
  // 3 (told first) removes itself and 2, whose last references were the
  // list's: neither is freed before the walk ends, and 2 is still told.
  gRemoveWhenTold = {three, two};
  gAddWhenTold = NewActionReceiver(4);
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 3", "action 2", "action 1", "freed 3", "freed 2"}));
  RuntimeUnlockObject(gList->receiver);  // the list keeps 4's only reference
  NotifyPerformAction(gList);
  EXPECT_EQ(TakeLog(), (Log{"action 4", "action 1"}));
}

TEST(BindingInterfaces, DefinitionsAreBareInterfacesWithTheirMethods) {
  struct Case {
    ObjectDefinition* (*getter)();
    const char* name;
    const char* methods;  // in declaration order
  };
  const Case cases[] = {
      {GetStringProviderDefinition, "StringProvider", "getString"},
      {GetBooleanProviderDefinition, "BooleanProvider", "getBoolean setBoolean"},
      {GetActionSourceDefinition, "actionSource", "addActionNotificationReceiver removeActionNotificationReceiver"},
      {GetActionNotificationReceiverDefinition, "actionNotificationReceiver", "PerformAction"},
      {GetDataNotificationReceiverDefinition, "dataNotificationReceiver", "dataChanged"},
      {GetListSelectionNotificationReceiverDefinition, "listSelectionNotificationReceiver",
       "selectionChanging selectionChanged"},
      {GetBindingInterfaceDefinition, "bindingInterface", "bind"},
      {GetListDataProviderDefinition, "listDataProvider", "GetCount GetRow"},
      {GetListDataNotificationReceiverDefinition, "listDataNotificationReceiver",
       "listDataInsertedRow listDataRemovedRow listDataReload"},
      {GetTupleInterfaceDefinition, "tupleInterface", "FieldCount getIndString"},
  };
  for (const Case& c : cases) {
    ObjectDefinition* d = c.getter();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d, c.getter());
    EXPECT_STREQ(d->className.CString(), c.name);
    EXPECT_TRUE(d->isInterface);
    EXPECT_EQ(d->super, nullptr);
    EXPECT_EQ(d->objectSize, int32_t(sizeof(RuntimeObject)));
    EXPECT_EQ(d->instanceVariables, nullptr);
    EXPECT_EQ(d->hooks, nullptr);
    std::string names;
    for (const ObjectMethod* m = d->methods; m; m = m->next) {
      names += (names.empty() ? "" : " ") + std::string(m->name.CString());
      EXPECT_EQ(m->record.function.toc, nullptr);
    }
    EXPECT_EQ(names, c.methods);
  }
  // Parameters that name interfaces point at their definitions.
  const ObjectMethod* add = GetActionSourceDefinition()->methods;
  ASSERT_EQ(add->record.parameterCount, 1);
  EXPECT_EQ(add->record.parameters[0].parameterType, GetActionNotificationReceiverDefinition());
  const ObjectMethod* row = GetListDataProviderDefinition()->methods->next;
  EXPECT_EQ(row->record.returnType, GetTupleInterfaceDefinition());
  EXPECT_EQ(GetBindingInterfaceDefinition()->methods->record.parameterCount, 2);
}

// A timer tells its action receivers, newest first, before its Action event.
TEST_F(NotificationReceivers, ATimerTellsItsActionReceivers) {
  RuntimeObject* timer = ObjectDefinition::NewInstance(GetTimerDefinition());
  EXPECT_TRUE(ObjectIsInstanceOf(timer, GetActionSourceDefinition()));
  RuntimeObject* a = NewActionReceiver(1);
  RuntimeObject* b = NewActionReceiver(2);
  TimerAddActionNotificationReceiver(timer, a);
  TimerAddActionNotificationReceiver(timer, b);
  FireTimerAction(timer);
  EXPECT_EQ(TakeLog(), (Log{"action 2", "action 1"}));
  TimerRemoveActionNotificationReceiver(timer, b);
  FireTimerAction(timer);
  EXPECT_EQ(TakeLog(), Log{"action 1"});
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
  EXPECT_EQ(TakeLog(), Log{"freed 2"});
  RuntimeUnlockObject(timer);  // releases the receivers it still holds
  EXPECT_EQ(TakeLog(), Log{"freed 1"});
}

}  // namespace notification_receivers_test
