// The bound parts of a Listbox without a pane: the three part classes as the
// registry holds them, getBoundPart's names (case, the column number after
// "columnValueProvider_"), the receivers each part keeps and tells, the
// references each part holds on its list, and BindList on a list that has no
// pane keeping the provider without telling it, balanced when the list goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "controls/listbox/ListProviders.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/support/GrowableArray.h"
#include "windows/Windows.h"
#include "windows/controls/ControlClasses.h"

namespace listbox_providers_test {

struct TestObject {
  RuntimeObject header;
  int32_t id;
};

std::vector<std::string> gLog;

void Note(const char* what, RuntimeObject* self) {
  gLog.push_back(std::string(what) + std::to_string(reinterpret_cast<TestObject*>(self)->id));
}

extern "C" void ListProvidersTestDataChanged(RuntimeObject* self) { Note("data ", self); }
extern "C" void ListProvidersTestPerformAction(RuntimeObject* self) { Note("action ", self); }
extern "C" void ListProvidersTestAddList(RuntimeObject* self, RuntimeObject*) { Note("add ", self); }
extern "C" void ListProvidersTestRemoveList(RuntimeObject* self, RuntimeObject*) { Note("remove ", self); }
extern "C" int32_t ListProvidersTestCount(RuntimeObject* self) {
  Note("count ", self);
  return 5;
}
extern "C" RuntimeObject* ListProvidersTestRow(RuntimeObject*, int32_t) { return nullptr; }
extern "C" void ListProvidersTestFreed(RuntimeObject* self) { Note("freed ", self); }

#define TEST_METHOD(name, code) \
  {name, nullptr, nullptr, 0, {reinterpret_cast<void*>(&code), #code, 0, {}}, {}, kExtendsNone, 0, 0}

ObjectDefinition* TestClass(ObjectDefinition& d, const char* name, const MethodDescriptor* methods, int32_t methodCount,
                            ObjectDefinition* (*const* interfaces)(), int32_t interfaceCount) {
  if (!d.className.IsEmpty()) return &d;
  ClassDescription c = {};
  c.className = name;
  c.objectSize = int32_t(sizeof(TestObject));
  c.finalizer = VQ_FUNCTION_REF(ListProvidersTestFreed);
  c.methods = methods;
  c.methodCount = methodCount;
  c.interfaces = interfaces;
  c.interfaceCount = interfaceCount;
  ObjectDefinition* out = DefineBuiltinClass(d, c);
  RegisterIntrinsicClass(out);
  return out;
}

RuntimeObject* New(ObjectDefinition* d, int32_t id) {
  RuntimeObject* o = ObjectDefinition::NewInstance(d);
  reinterpret_cast<TestObject*>(o)->id = id;
  return o;
}

RuntimeObject* NewDataReceiver(int32_t id) {
  static ObjectDefinition d;
  static const MethodDescriptor methods[] = {TEST_METHOD("DataChanged", ListProvidersTestDataChanged)};
  static ObjectDefinition* (*const interfaces[])() = {GetDataNotificationReceiverDefinition};
  return New(TestClass(d, "ListProvidersTestDataReceiver", methods, 1, interfaces, 1), id);
}

RuntimeObject* NewActionReceiver(int32_t id) {
  static ObjectDefinition d;
  static const MethodDescriptor methods[] = {TEST_METHOD("PerformAction", ListProvidersTestPerformAction)};
  static ObjectDefinition* (*const interfaces[])() = {GetActionNotificationReceiverDefinition};
  return New(TestClass(d, "ListProvidersTestActionReceiver", methods, 1, interfaces, 1), id);
}

// A data provider that notes every call the list makes on it.
RuntimeObject* NewDataProvider(int32_t id) {
  static ObjectDefinition d;
  static const MethodDescriptor methods[] = {
      TEST_METHOD("addListDataNotificationReceiver", ListProvidersTestAddList),
      TEST_METHOD("removeListDataNotificationReceiver", ListProvidersTestRemoveList),
      TEST_METHOD("GetCount", ListProvidersTestCount), TEST_METHOD("GetRow", ListProvidersTestRow)};
  static ObjectDefinition* (*const interfaces[])() = {GetListDataNotifierDefinition, GetListDataProviderDefinition};
  return New(TestClass(d, "ListProvidersTestDataProvider", methods, 4, interfaces, 2), id);
}

std::vector<std::string> TakeLog() {
  std::vector<std::string> out;
  out.swap(gLog);
  return out;
}
using Log = std::vector<std::string>;

class ListProviders : public ::testing::Test {
 protected:
  void SetUp() override {
    InitIntrinsicClasses();
    RegisterControlClasses();
    gLog.clear();
    list = ObjectDefinition::NewInstance(GetListboxDefinition());
  }
  void TearDown() override {
    RuntimeUnlockObject(list);
    gLog.clear();
  }
  RuntimeObject* Part(const char* name) { return listGetBoundPart(list, string(name).Storage()); }
  RuntimeObject* list = nullptr;
};

// ---- The classes ----

struct PartClassRow {
  ObjectDefinition* (*getter)();
  const char* name;
  int32_t size;
  const char* destructor;
  std::vector<std::string> methods;  // name=entry point, in table order
  std::vector<ObjectDefinition* (*)()> interfaces;
};

TEST_F(ListProviders, PartClassesAsTheRegistryHoldsThem) {
  const PartClassRow rows[] = {
      {GetSysListboxActionDefinition,
       "Sys$ListboxAction",
       32,
       "listboxActionDestructor",
       {"addActionNotificationReceiver=lbaAddActionNotificationReceiver",
        "removeActionNotificationReceiver=lbaRemoveActionNotificationReceiver"},
       {GetActionSourceDefinition}},
      {GetListSelectionProviderDefinition,
       "listSelectionProvider",
       32,
       "listSelectionProviderDestructor",
       {"addDataNotificationReceiver=listSelectionAddDataNotificationReceiver",
        "removeDataNotificationReceiver=listSelectionRemoveDataNotificationReceiver",
        "getBoolean=listSelectionGetBoolean", "setBoolean=listSelectionSetBoolean",
        "selectionChanging=listSelectionChanging", "selectionChanged=listSelectionChanged"},
       {GetBooleanProviderDefinition, GetDataNotifierDefinition, GetListSelectionNotificationReceiverDefinition}},
      {GetListColumnValueProviderDefinition,
       "listColumnValueProvider",
       36,
       "listColumnValueProviderDestructor",
       {"getString=lcvpGetString", "setString=lcvpSetString",
        "addDataNotificationReceiver=lcvpAddDataNotificationReceiver",
        "removeDataNotificationReceiver=lcvpRemoveDataNotificationReceiver",
        "selectionChanging=lcvpSelectionChanging", "selectionChanged=lcvpSelectionChanged",
        "dataAvailable=lcvpDataAvailable"},
       {GetListSelectionNotificationReceiverDefinition, GetStringProviderDefinition, GetStringInterfaceDefinition,
        GetDataNotifierDefinition, GetDataAvailableProviderDefinition}},
  };
  for (const PartClassRow& row : rows) {
    SCOPED_TRACE(row.name);
    ObjectDefinition* d = row.getter();
    EXPECT_EQ(FindIntrinsicClass(string(row.name)), d);
    RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(d);
    EXPECT_EQ(cls->super, nullptr);
#if defined(__i386__)
    EXPECT_EQ(cls->instanceSize, row.size);
#endif
    EXPECT_STREQ(d->finalizer.entryName, row.destructor);
    std::vector<std::string> methods;
    for (const ObjectMethod* m = d->methods; m; m = m->next)
      methods.push_back(std::string(m->name.CString()) + "=" + m->record.function.entryName);
    EXPECT_EQ(methods, row.methods);
    std::vector<ObjectDefinition*> interfaces, expected;
    for (ImplementedInterface* i = d->interfaces; i; i = i->next)
      interfaces.insert(interfaces.begin(), i->interfaceDefinition);
    for (auto getter : row.interfaces) expected.push_back(getter());
    EXPECT_EQ(interfaces, expected);
  }
}

TEST_F(ListProviders, TheListboxFamilyIsRegisteredInItsOrder) {
  std::vector<std::string> names;
  ForEachIntrinsicClass(
      [](ObjectDefinition* d, void* data) {
        static const std::vector<std::string> family = {"listSelectionProvider", "ListColumn",        "Listbox",
                                                        "OldListbox",            "Sys$ListboxAction",
                                                        "listColumnValueProvider"};
        const std::string name = d->className.CString();
        for (const std::string& f : family)
          if (name == f) static_cast<std::vector<std::string>*>(data)->push_back(name);
      },
      &names);
  EXPECT_EQ(names, (std::vector<std::string>{"listSelectionProvider", "ListColumn", "Listbox", "OldListbox",
                                             "Sys$ListboxAction", "listColumnValueProvider"}));
}

// ---- getBoundPart ----

TEST_F(ListProviders, BoundPartNamesIgnoreCaseAndReadTheColumnNumber) {
  struct {
    const char* name;
    const char* cls;  // nullptr: nil
    int32_t value;    // the action's kind or the provider's column
  } cases[] = {
      {"gotFocusAction", "Sys$ListboxAction", 1},
      {"GOTFOCUSACTION", "Sys$ListboxAction", 1},
      {"lostfocusaction", "Sys$ListboxAction", 0},
      {"getSelectionProvider", "listSelectionProvider", 0},
      {"GetSelectionPROVIDER", "listSelectionProvider", 0},
      {"columnValueProvider_2", "listColumnValueProvider", 2},
      {"COLUMNVALUEPROVIDER_17", "listColumnValueProvider", 17},
      {"columnValueProvider_", "listColumnValueProvider", 0},
      {"columnValueProvider_  -3x9", "listColumnValueProvider", -3},
      {"columnValueProvider_+4", "listColumnValueProvider", 4},
      {"columnValueProvider_abc", "listColumnValueProvider", 0},
      {"columnValueProvider_99999999999", "listColumnValueProvider", INT_MAX},
      {"columnValueProvider_-99999999999", "listColumnValueProvider", INT_MIN},
      {"columnValueProvider", nullptr, 0},
      {"columnValueProvider2", nullptr, 0},
      {"gotFocusAction ", nullptr, 0},
      {"selectionProvider", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* part = Part(c.name);
    if (!c.cls) {
      EXPECT_EQ(part, nullptr);
      EXPECT_EQ(list->refCount, 1);
      continue;
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(GetObjectClass(part), ObjectDefinition::GetRuntimeClass(FindIntrinsicClass(string(c.cls))));
    EXPECT_EQ(part->refCount, 1);  // the caller's: no pane holds it
    EXPECT_EQ(list->refCount, 2);  // the part holds its list
    if (std::string(c.cls) == "Sys$ListboxAction") EXPECT_EQ(reinterpret_cast<ListboxActionObject*>(part)->kind, c.value);
    if (std::string(c.cls) == "listColumnValueProvider") {
      auto* p = reinterpret_cast<ListColumnValueProviderObject*>(part);
      EXPECT_EQ(p->column, c.value);
      ASSERT_NE(p->receivers, nullptr);
      EXPECT_EQ(p->receivers->Count(), 0);
    }
    RuntimeUnlockObject(part);
    EXPECT_EQ(list->refCount, 1);
  }
  EXPECT_EQ(listGetBoundPart(list, nullptr), nullptr);
  EXPECT_EQ(listGetBoundPart(nullptr, string("gotFocusAction").Storage()), nullptr);
}

// ---- The parts' receivers ----

// The action's receivers join the list's got-focus or lost-focus list, newest
// first; removing takes out the first node holding the receiver.
TEST_F(ListProviders, ActionReceiversJoinTheListsFocusLists) {
  RuntimeObject* got = Part("gotFocusAction");
  RuntimeObject* lost = Part("lostFocusAction");
  RuntimeObject* a = NewActionReceiver(1);
  RuntimeObject* b = NewActionReceiver(2);
  lbaAddActionNotificationReceiver(got, a);
  lbaAddActionNotificationReceiver(got, b);
  lbaAddActionNotificationReceiver(lost, a);
  ListboxObject* l = AsListbox(list);
  NotifyPerformAction(l->gotFocusReceivers);
  EXPECT_EQ(TakeLog(), (Log{"action 2", "action 1"}));
  NotifyPerformAction(l->lostFocusReceivers);
  EXPECT_EQ(TakeLog(), Log{"action 1"});
  EXPECT_EQ(a->refCount, 3);
  lbaRemoveActionNotificationReceiver(got, a);
  lbaRemoveActionNotificationReceiver(lost, b);  // not there: nothing
  NotifyPerformAction(l->gotFocusReceivers);
  EXPECT_EQ(TakeLog(), Log{"action 2"});
  EXPECT_EQ(a->refCount, 2);
  // The actions let the list go when destroyed; the receivers stay in its lists
  // until the list itself is destroyed.
  RuntimeUnlockObject(got);
  RuntimeUnlockObject(lost);
  EXPECT_EQ(list->refCount, 1);
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
  EXPECT_EQ(TakeLog(), Log{});
  RuntimeUnlockObject(list);
  list = nullptr;
  Log freed = TakeLog();
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (Log{"freed 1", "freed 2"}));
}

// The column value provider tells its receivers oldest first, once per
// registration; the selection provider newest first. Both let their receivers
// and the list go when destroyed.
TEST_F(ListProviders, ProvidersTellTheirDataReceivers) {
  RuntimeObject* column = Part("columnValueProvider_1");
  RuntimeObject* selection = Part("getSelectionProvider");
  RuntimeObject* a = NewDataReceiver(1);
  RuntimeObject* b = NewDataReceiver(2);
  lcvpAddDataNotificationReceiver(column, a);
  lcvpAddDataNotificationReceiver(column, b);
  lcvpAddDataNotificationReceiver(column, a);
  lcvpSelectionChanging(column);
  EXPECT_EQ(TakeLog(), Log{});
  lcvpSelectionChanged(column);
  EXPECT_EQ(TakeLog(), (Log{"data 1", "data 2", "data 1"}));
  lcvpRemoveDataNotificationReceiver(column, a);
  lcvpSelectionChanged(column);
  EXPECT_EQ(TakeLog(), (Log{"data 2", "data 1"}));
  RuntimeObject* stranger = NewDataReceiver(3);
  lcvpRemoveDataNotificationReceiver(column, stranger);  // not there: nothing
  EXPECT_EQ(stranger->refCount, 1);
  RuntimeUnlockObject(stranger);
  EXPECT_EQ(TakeLog(), Log{"freed 3"});

  listSelectionAddDataNotificationReceiver(selection, a);
  listSelectionAddDataNotificationReceiver(selection, b);
  listSelectionChanging(selection);
  listSelectionSetBoolean(selection, 1);
  EXPECT_EQ(TakeLog(), Log{});
  listSelectionChanged(selection);
  EXPECT_EQ(TakeLog(), (Log{"data 2", "data 1"}));
  listSelectionRemoveDataNotificationReceiver(selection, b);
  listSelectionChanged(selection);
  EXPECT_EQ(TakeLog(), Log{"data 1"});

  // Without a pane there is no selection: nothing to provide, nothing set.
  EXPECT_EQ(lcvpGetString(column), nullptr);
  EXPECT_EQ(lcvpDataAvailable(column), 0);
  lcvpSetString(column, string("x").Storage());
  EXPECT_EQ(listSelectionGetBoolean(selection), 0);

  EXPECT_EQ(list->refCount, 3);
  RuntimeUnlockObject(a);
  RuntimeUnlockObject(b);
  EXPECT_EQ(TakeLog(), Log{});
  RuntimeUnlockObject(column);
  EXPECT_EQ(TakeLog(), Log{"freed 2"});
  RuntimeUnlockObject(selection);
  EXPECT_EQ(TakeLog(), Log{"freed 1"});
  EXPECT_EQ(list->refCount, 1);
}

// ---- BindList without a pane ----

// The list keeps the provider with one reference and tells it nothing (no
// receiver registration that would hold the list); a new provider or nil lets
// the old one go, and the list's destructor lets the last one go.
TEST_F(ListProviders, BindListWithoutAPaneKeepsOneReferenceAndTheListLetsItGo) {
  RuntimeObject* first = NewDataProvider(1);
  RuntimeObject* second = NewDataProvider(2);
  listBind(list, first);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(AsListbox(list)->boundData, first);
  EXPECT_EQ(listCountGetter(list, 0), 0);
  listBind(list, second);
  EXPECT_EQ(first->refCount, 1);
  EXPECT_EQ(second->refCount, 2);
  listBind(list, nullptr);
  EXPECT_EQ(second->refCount, 1);
  EXPECT_EQ(AsListbox(list)->boundData, nullptr);
  listBind(list, first);
  listBind(list, first);  // again: still one reference
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(TakeLog(), Log{});

  const int32_t live = GetLiveObjectCount();
  RuntimeUnlockObject(list);
  list = nullptr;
  EXPECT_EQ(GetLiveObjectCount(), live - 1);
  EXPECT_EQ(first->refCount, 1);
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
  EXPECT_EQ(TakeLog(), (Log{"freed 1", "freed 2"}));
}

}  // namespace listbox_providers_test
