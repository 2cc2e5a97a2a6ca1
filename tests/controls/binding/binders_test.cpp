// The binder classes against a stand-in source written here and real controls
// without a display: destinations updated at bind time and on notifications,
// rebinding moving a binder between sources, an edit field following its
// source itself, actions doubled by binding twice, list binding only to lists,
// and the weak links: a source or destination freed while bound is never
// called again, and a binder with its source is freed without a cycle.
#include <gtest/gtest.h>

#include <string>

#include "controls/binding/BinderLinks.h"
#include "controls/binding/Binders.h"
#include "controls/buttons/PushButtonObject.h"
#include "controls/display/StaticTextObject.h"
#include "controls/fields/EditFieldObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace binders_test {

// A source of every kind a binder reads, and a list control that records what it is bound to.
struct Source {
  RuntimeObject header;
  NotificationReceiverNode* dataReceivers;
  NotificationReceiverNode* actionReceivers;
  int32_t value;
  int32_t available;
  stringStorage* text;
  int32_t performed;  // times PerformAction reached it as a receiver
  RuntimeObject* boundList;
};

Source* AsSource(RuntimeObject* o) { return reinterpret_cast<Source*>(o); }

extern "C" {
void BindersTestAddData(RuntimeObject* s, RuntimeObject* r) { AddNotificationReceiver(&AsSource(s)->dataReceivers, r); }
void BindersTestRemoveData(RuntimeObject* s, RuntimeObject* r) {
  RemoveNotificationReceiver(&AsSource(s)->dataReceivers, r);
}
void BindersTestAddAction(RuntimeObject* s, RuntimeObject* r) {
  AddNotificationReceiver(&AsSource(s)->actionReceivers, r);
}
void BindersTestRemoveAction(RuntimeObject* s, RuntimeObject* r) {
  RemoveNotificationReceiver(&AsSource(s)->actionReceivers, r);
}
int32_t BindersTestGetBoolean(RuntimeObject* s) { return AsSource(s)->value; }
void BindersTestSetBoolean(RuntimeObject* s, int32_t v) { AsSource(s)->value = v; }
int32_t BindersTestAvailable(RuntimeObject* s) { return AsSource(s)->available; }
stringStorage* BindersTestGetString(RuntimeObject* s) {
  stringStorage::AddReference(AsSource(s)->text);
  return AsSource(s)->text;
}
void BindersTestPerform(RuntimeObject* s) { ++AsSource(s)->performed; }
void BindersTestBindList(RuntimeObject* s, RuntimeObject* provider) { AsSource(s)->boundList = provider; }
void BindersTestDestructor(RuntimeObject* s) {
  ClearNotificationReceivers(&AsSource(s)->dataReceivers);
  ClearNotificationReceivers(&AsSource(s)->actionReceivers);
  stringStorage::RemoveReference(AsSource(s)->text);
}
}

ObjectDefinition* SourceDefinition() {
  static ObjectDefinition d;
  if (!d.className.IsEmpty()) return &d;
  static ParameterRecord receiver[] = {{"receiver", GetObjectDefinition(), 0, 0, 0, 0}};
  static ParameterRecord flag[] = {{"value", BuiltinType(kTypeBoolean), 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"addDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(BindersTestAddData), {}, kExtendsNone, 0, 0},
      {"removeDataNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(BindersTestRemoveData), {}, kExtendsNone,
       0, 0},
      {"addActionNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(BindersTestAddAction), {}, kExtendsNone,
       0, 0},
      {"removeActionNotificationReceiver", nullptr, receiver, 1, VQ_FUNCTION_REF(BindersTestRemoveAction), {},
       kExtendsNone, 0, 0},
      {"getBoolean", nullptr, nullptr, 0, VQ_FUNCTION_REF(BindersTestGetBoolean), {}, kExtendsNone, 0, 0},
      {"setBoolean", nullptr, flag, 1, VQ_FUNCTION_REF(BindersTestSetBoolean), {}, kExtendsNone, 0, 0},
      {"dataAvailable", nullptr, nullptr, 0, VQ_FUNCTION_REF(BindersTestAvailable), {}, kExtendsNone, 0, 0},
      {"getString", nullptr, nullptr, 0, VQ_FUNCTION_REF(BindersTestGetString), {}, kExtendsNone, 0, 0},
      {"PerformAction", nullptr, nullptr, 0, VQ_FUNCTION_REF(BindersTestPerform), {}, kExtendsNone, 0, 0},
      {"BindList", nullptr, receiver, 1, VQ_FUNCTION_REF(BindersTestBindList), {}, kExtendsNone, 0, 0},
  };
  static ObjectDefinition* (*const interfaces[])() = {
      GetDataNotifierDefinition,     GetActionSourceDefinition,   GetBooleanProviderDefinition,
      GetDataAvailableProviderDefinition, GetStringProviderDefinition, GetActionNotificationReceiverDefinition,
      GetListInterfaceDefinition};
  ClassDescription c = {};
  c.className = "BindersTestSource";
  c.objectSize = int32_t(sizeof(Source));
  c.finalizer = VQ_FUNCTION_REF(BindersTestDestructor);
  SetMemberTables(c, methods, interfaces);
  return DefineBuiltinClass(d, c);
}

int32_t ListLength(NotificationReceiverNode* list) {
  int32_t n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

std::string TextOf(RuntimeObject* label) { return std::string(string(AsStaticText(label)->text).CString()); }

class Binders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  RuntimeObject* NewSource(int32_t value, const char* text, int32_t available = 1) {
    RuntimeObject* s = ObjectDefinition::NewInstance(SourceDefinition());
    AsSource(s)->value = value;
    AsSource(s)->available = available;
    AsSource(s)->text = string(text).ExtractStringStorage();
    return s;
  }
  static RuntimeObject* New(ObjectDefinition* (*getter)()) { return ObjectDefinition::NewInstance(getter()); }
  static void Release(std::initializer_list<RuntimeObject*> objects) {
    for (RuntimeObject* o : objects) RuntimeUnlockObject(o);
  }
};

TEST_F(Binders, RegisteredBeforeBindingPartInterface) {
  for (const char* name : {"enablingBinder", "actionBinder", "stringBinder", "listBinder"})
    EXPECT_NE(FindIntrinsicClass(string(name)), nullptr) << name;
  RuntimeObject* binder = New(GetStringBinderDefinition);
  EXPECT_TRUE(ObjectIsInstanceOf(binder, GetBindingInterfaceDefinition()));
  EXPECT_TRUE(ObjectIsInstanceOf(binder, GetDataNotificationReceiverDefinition()));
  RuntimeObject* lists = New(GetListBinderDefinition);
  EXPECT_FALSE(ObjectIsInstanceOf(lists, GetDataNotificationReceiverDefinition()));
  Release({binder, lists});
}

// Enabling and text follow the source at bind time and on each notification.
TEST_F(Binders, DestinationsFollowAtOnceAndOnNotification) {
  RuntimeObject* source = NewSource(1, "abc", 0);
  RuntimeObject* button = New(GetPushButtonDefinition);
  RuntimeObject* label = New(GetStaticTextDefinition);
  RuntimeObject* enabling = New(GetEnablingBinderDefinition);
  RuntimeObject* strings = New(GetStringBinderDefinition);
  controlEnabledSetter(button, 0, 0);
  enablingBinderBind(enabling, source, button);
  stringBinderBind(strings, source, label);
  EXPECT_EQ(controlEnabledGetter(button, 0), 1);
  EXPECT_EQ(TextOf(label), "abc");
  EXPECT_EQ(controlEnabledGetter(label, 0), 0);  // not available

  AsSource(source)->value = 0;
  AsSource(source)->available = 1;
  stringStorage::RemoveReference(AsSource(source)->text);
  AsSource(source)->text = string("xyz").ExtractStringStorage();
  NotifyDataChanged(AsSource(source)->dataReceivers);
  EXPECT_EQ(controlEnabledGetter(button, 0), 0);
  EXPECT_EQ(TextOf(label), "xyz");
  EXPECT_EQ(controlEnabledGetter(label, 0), 1);

  // A source that provides nothing disables an enabling binder's destination
  // and gives a string binder's destination the empty text, enabled.
  RuntimeObject* mute = New(GetPushButtonDefinition);
  enablingBinderBind(enabling, mute, button);
  stringBinderBind(strings, mute, label);
  EXPECT_EQ(ListLength(AsSource(source)->dataReceivers), 0);
  EXPECT_EQ(controlEnabledGetter(button, 0), 0);
  EXPECT_EQ(TextOf(label), "");
  EXPECT_EQ(controlEnabledGetter(label, 0), 1);
  Release({enabling, strings, source, button, label, mute});
}

TEST_F(Binders, RebindingLeavesTheFirstSource) {
  RuntimeObject* first = NewSource(0, "first");
  RuntimeObject* second = NewSource(0, "second");
  RuntimeObject* label = New(GetStaticTextDefinition);
  RuntimeObject* binder = New(GetStringBinderDefinition);
  stringBinderBind(binder, first, label);
  stringBinderBind(binder, second, label);
  EXPECT_EQ(ListLength(AsSource(first)->dataReceivers), 0);
  EXPECT_EQ(ListLength(AsSource(second)->dataReceivers), 1);
  EXPECT_EQ(binder->refCount, 2);  // ours and the second source's list
  stringStorage::RemoveReference(AsSource(first)->text);
  AsSource(first)->text = string("changed").ExtractStringStorage();
  NotifyDataChanged(AsSource(first)->dataReceivers);
  EXPECT_EQ(TextOf(label), "second");
  Release({binder, first, second, label});
}

TEST_F(Binders, EditFieldDestinationFollowsTheSourceItself) {
  RuntimeObject* source = NewSource(0, "text");
  RuntimeObject* field = New(GetEditFieldDefinition);
  RuntimeObject* binder = New(GetStringBinderDefinition);
  stringBinderBind(binder, source, field);
  EXPECT_EQ(AsEditField(field)->dataNotifier, source);
  EXPECT_EQ(ListLength(AsSource(source)->dataReceivers), 2);  // the binder and the field
  // The field and its notifier hold each other until the field lets go.
  EditFieldSetDataNotifier(field, nullptr);
  EXPECT_EQ(ListLength(AsSource(source)->dataReceivers), 1);
  Release({binder, field, source});
  EXPECT_EQ(WatchedBinderTargetCount(), 0u);
}

TEST_F(Binders, ActionAndListBindersKeepNothing) {
  RuntimeObject* source = NewSource(0, "");
  RuntimeObject* receiver = NewSource(0, "");
  RuntimeObject* binder = New(GetActionBinderDefinition);
  actionBinderBind(binder, source, receiver);
  actionBinderBind(binder, source, receiver);
  NotifyPerformAction(AsSource(source)->actionReceivers);
  EXPECT_EQ(AsSource(receiver)->performed, 2);
  EXPECT_EQ(AsBinder(binder)->source, nullptr);

  RuntimeObject* lists = New(GetListBinderDefinition);
  RuntimeObject* button = New(GetPushButtonDefinition);
  int32_t before = source->refCount;
  listBinderBind(lists, source, button);  // not a list: nothing happens
  EXPECT_EQ(source->refCount, before);
  listBinderBind(lists, source, receiver);
  EXPECT_EQ(AsSource(receiver)->boundList, source);
  Release({binder, lists, button, receiver, source});
}

// Freed ends are forgotten: later notifications, reloads and the binder's own
// end touch nothing freed (the sanitized build reports any such use).
TEST_F(Binders, FreedEndsAreNeverCalled) {
  RuntimeObject* source = NewSource(1, "abc");
  RuntimeObject* label = New(GetStaticTextDefinition);
  RuntimeObject* binder = New(GetStringBinderDefinition);
  stringBinderBind(binder, source, label);
  Release({label});
  EXPECT_EQ(AsBinder(binder)->dest, nullptr);
  NotifyDataChanged(AsSource(source)->dataReceivers);
  Release({source});
  EXPECT_EQ(AsBinder(binder)->source, nullptr);
  EXPECT_EQ(binder->refCount, 1);
  stringBinderReload(binder);
  enablingBinderReload(binder);
  Release({binder});
  EXPECT_EQ(WatchedBinderTargetCount(), 0u);
}

// The source's list holds the binder and the binder holds nothing, so dropping
// both frees both: the live-object ledger comes back to where it was.
TEST_F(Binders, BinderAndSourceDroppedAreBothFreed) {
  int32_t live = GetLiveObjectCount();
  for (auto bind : {enablingBinderBind, stringBinderBind}) {
    RuntimeObject* source = NewSource(1, "abc");
    RuntimeObject* button = New(GetPushButtonDefinition);
    RuntimeObject* binder = New(bind == enablingBinderBind ? GetEnablingBinderDefinition : GetStringBinderDefinition);
    bind(binder, source, button);
    bind(binder, source, source);  // both ends the same object, linked twice
    Release({binder, button, source});
  }
  EXPECT_EQ(GetLiveObjectCount(), live);
  EXPECT_EQ(WatchedBinderTargetCount(), 0u);
}

}  // namespace binders_test
