// Registration by real i386 plug-ins (libraries/registry_first.c, then
// libraries/registry_later.c and libraries/registry_old_layout.c, loaded in that
// order as an image carries them):
// class completion across plug-ins, the member conversions, the entry names
// compiled code binds, and the services plug-ins call.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginEntryPoints.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRegistration.h"
#include "plugins/callbacks/PluginServices.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/image/RelocTable.h"
#include "runtime/loop/Timer.h"
#include "windows/controls/ControlClasses.h"

namespace plugin_registration_i386_test {

std::vector<RuntimeErrorReport>& Reports() {
  static std::vector<RuntimeErrorReport> reports;
  return reports;
}

bool Capture(const RuntimeErrorReport& report) {
  Reports().push_back(report);
  return true;
}

std::vector<uint8_t> RecordFor(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(1, uint8_t(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

void* gFirst = nullptr;  // the libraries, kept mapped whatever other tests close
void* gLater = nullptr;
void* gOldLayout = nullptr;
std::vector<RuntimeErrorReport> gLoadReports;
// What other plug-ins of the process registered before these were loaded: the
// global-method list is process-wide and task ids are taken from one counter.
PluginGlobalMethod* gGlobalsBefore = nullptr;
int32_t gLastTaskIdBefore = 0;

ObjectDefinition* Class(const char* name) { return FindRegisteredPluginClass(string(name)); }

const InstanceVariable* Property(const ObjectDefinition* definition, const char* name) {
  for (const InstanceVariable* p = definition->instanceVariables; p; p = p->next)
    if (p->name.Compare(string(name)) == 0) return p;
  return nullptr;
}

const ObjectMethod* Method(const ObjectDefinition* definition, const char* name) {
  for (const ObjectMethod* m = definition->methods; m; m = m->next)
    if (m->name.Compare(string(name)) == 0) return m;
  return nullptr;
}

template <typename T>
T Symbol(void* library, const char* name) {
  return reinterpret_cast<T>(dlsym(library, name));
}

class PluginRegistrationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (gFirst) return;
    // As at start-up, the built-in classes come first (Timer with the windows layer).
    InitIntrinsicClasses();
    RegisterIntrinsicClassOf<GetTimerDefinition>();
    std::string first = VQ_REGISTRY_FIRST_PLUGIN, later = VQ_REGISTRY_LATER_PLUGIN;
    std::string oldLayout = VQ_REGISTRY_OLD_LAYOUT_PLUGIN;
    std::vector<uint8_t> a = RecordFor(first), b = RecordFor(later), c = RecordFor(oldLayout);
    PluginSource sources[] = {{a.data(), a.size()}, {b.data(), b.size()}, {c.data(), c.size()}};
    std::string error;
    gGlobalsBefore = PluginGlobalMethods();
    gLastTaskIdBefore = PluginRegisterBackgroundTask(nullptr, 60, nullptr);
    PluginUnregisterBackgroundTask(gLastTaskIdBefore);
    RuntimeErrorAlertHook previous = SetRuntimeErrorAlertHook(Capture);
    // Both lie in the folder given as the program's: loaded there, not copied.
    ASSERT_TRUE(LoadPluginLibraries(sources, 3, first.substr(0, first.rfind('/')), error)) << error;
    CompletePendingPluginClasses();
    SetRuntimeErrorAlertHook(previous);
    gLoadReports = Reports();
    Reports().clear();
    gFirst = dlopen(first.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    gLater = dlopen(later.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    gOldLayout = dlopen(oldLayout.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    SetPluginDefinitionFinder(FindRegisteredPluginClass);
  }
  void SetUp() override {
    ASSERT_NE(gFirst, nullptr);
    ASSERT_NE(gLater, nullptr);
    ASSERT_NE(gOldLayout, nullptr);
    Reports().clear();
    previous = SetRuntimeErrorAlertHook(Capture);
  }
  void TearDown() override { SetRuntimeErrorAlertHook(previous); }
  RuntimeErrorAlertHook previous = nullptr;
};

TEST_F(PluginRegistrationTest, CompletesClassesWhoseSuperAPluginLoadedLaterRegisters) {
  ObjectDefinition* b = Class("plugb");
  ObjectDefinition* c = Class("PlugC");
  ASSERT_TRUE(b && c);
  auto* bRecord = Symbol<VORNclassDefinition*>(gFirst, "registry_b");
  auto* cRecord = Symbol<VORNclassDefinition*>(gLater, "registry_c");
  EXPECT_EQ(b->super, c);
  EXPECT_EQ(cRecord->dataOffset, 24);
  EXPECT_EQ(c->objectSize, 24 + 12);
  EXPECT_EQ(bRecord->dataOffset, c->objectSize);
  EXPECT_EQ(b->objectSize, c->objectSize + 16);
  EXPECT_EQ(b->initializer.toc, reinterpret_cast<void*>(bRecord->constructor));
  EXPECT_TRUE(b->markers[0] && b->markers[1]);

  // The first registration of a name wins: "Timer" stays the built-in class.
  auto* timer = Symbol<VORNclassDefinition*>(gFirst, "registry_timer");
  EXPECT_EQ(timer->dataOffset, 0);
  EXPECT_EQ(FindPluginClassByName(string("Timer")), FindIntrinsicClass(string("Timer")));
  for (LoadedClass* loaded = PluginClasses(); loaded; loaded = loaded->next)
    EXPECT_NE(loaded->record, timer);

  // Two classes naming each other as super class: completion ends, and the one
  // completed inside the other's completion has none.
  ObjectDefinition* cycleA = Class("CycleA");
  ObjectDefinition* cycleB = Class("CycleB");
  ASSERT_TRUE(cycleA && cycleB);
  EXPECT_TRUE((cycleA->super == cycleB && !cycleB->super) || (cycleB->super == cycleA && !cycleA->super));

  // The class list is newest first; the runtime finds the classes by name after the built-in ones.
  RuntimeClass* runtimeB = RuntimeLookupClass(string("PlugB").Storage());
  ASSERT_NE(runtimeB, nullptr);
  EXPECT_EQ(runtimeB->instanceSize, b->objectSize);
}

TEST_F(PluginRegistrationTest, DefaultAccessorsReachTheClassOwnDataAndValuesOfTheirWidth) {
  ObjectDefinition* b = Class("PlugB");
  ASSERT_NE(b, nullptr);
  int32_t data = Symbol<VORNclassDefinition*>(gFirst, "registry_b")->dataOffset;
  const InstanceVariable* count = Property(b, "Count");
  const InstanceVariable* ratio = Property(b, "Ratio");
  const InstanceVariable* probe = Property(b, "Probe");  // from the class extension
  const InstanceVariable* level = Property(Class("PlugC"), "Level");
  ASSERT_TRUE(count && ratio && probe && level);
  EXPECT_EQ(count->parameter, data);
  EXPECT_EQ(ratio->parameter, data + 4);
  EXPECT_EQ(probe->parameter, 24 + 4);
  EXPECT_EQ(level->parameter, 24);
  EXPECT_EQ(count->kind, kNotInPropertyTable);

  RuntimeObject* object = ObjectDefinition::NewInstance(b);
  ASSERT_NE(object, nullptr);
  auto* bytes = reinterpret_cast<char*>(object);
  // The constructor wrote 77 at byte 24: the super class's Level.
  EXPECT_EQ(reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t)>(level->getter)(object, level->parameter), 77);
  reinterpret_cast<void (*)(RuntimeObject*, int32_t, int32_t)>(count->setter)(object, count->parameter, 5);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + data), 5);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + 24), 77);
  reinterpret_cast<void (*)(RuntimeObject*, int32_t, double)>(ratio->setter)(object, ratio->parameter, 2.5);
  EXPECT_EQ(reinterpret_cast<double (*)(RuntimeObject*, int32_t)>(ratio->getter)(object, ratio->parameter), 2.5);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(bytes + data), 5);  // the double did not overwrite Count
  RuntimeUnlockObject(object);

  // A property of the plug-in's own code keeps it; read-only; an unknown type is dropped.
  const InstanceVariable* label = Property(b, "Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->userFlags & kUserReadOnly, kUserReadOnly);
  EXPECT_EQ(label->setter, nullptr);
  EXPECT_EQ(Property(b, "Lost"), nullptr);
}

TEST_F(PluginRegistrationTest, ConvertsMethodsEventsAndInterfaces) {
  ObjectDefinition* b = Class("PlugB");
  ObjectDefinition* old = Class("PlugOld");
  ASSERT_TRUE(b && old);
  // Record version 6 reads 12-byte method records, 7 reads 16-byte ones.
  const ObjectMethod* thrice = Method(old, "Thrice");
  const ObjectMethod* oldTwice = Method(old, "Twice");
  const ObjectMethod* twice = Method(b, "Twice");
  ASSERT_TRUE(thrice && oldTwice && twice);
  EXPECT_EQ(reinterpret_cast<int32_t (*)(void*, int32_t)>(thrice->record.function.toc)(nullptr, 4), 12);
  EXPECT_EQ(reinterpret_cast<int32_t (*)(void*, int32_t)>(twice->record.function.toc)(nullptr, 4), 8);
  EXPECT_NE(twice->record.setter.toc, nullptr);
  EXPECT_EQ(Method(b, "Negate")->record.setter.toc, nullptr);  // -1: no assignment form
  EXPECT_EQ(Method(b, "Broken"), nullptr);                     // its declaration does not parse
  EXPECT_EQ(twice->record.parameterCount, 1);
  EXPECT_STREQ(twice->parameterListText.CString(), "x As Integer");
  EXPECT_STREQ(twice->returnTypeText.CString(), "Integer");
  EXPECT_EQ(Symbol<VORNclassDefinition*>(gFirst, "registry_old")->dataOffset, 24);

  // Events: numbered after the super's, a duplicate reported and still appended.
  const ObjectHook* changed = b->hooks;
  ASSERT_TRUE(changed && changed->next);
  EXPECT_STREQ(changed->name.CString(), "Changed");
  EXPECT_EQ(changed->eventIndex, 1);
  EXPECT_EQ(changed->next->eventIndex, 2);
  auto* events = reinterpret_cast<VORNevent*>(Symbol<VORNclassDefinition*>(gFirst, "registry_b")->events);
  EXPECT_EQ(events[0].hook, changed);
  bool duplicateReported = false;
  for (const auto& report : gLoadReports)
    duplicateReported |= report.line == 4809 && report.message.find("Changed") != std::string::npos;
  EXPECT_TRUE(duplicateReported);
  ASSERT_NE(b->hookInstances, nullptr);
  EXPECT_STREQ(b->hookInstances->eventName.CString(), "Ping");

  // "IPlug, Timer, NoSuchInterface": only the interface is implemented.
  ObjectDefinition* iplug = Class("IPlug");
  ASSERT_NE(iplug, nullptr);
  EXPECT_TRUE(iplug->isInterface);
  EXPECT_EQ(iplug->markers[1], 0);
  ASSERT_NE(b->interfaces, nullptr);
  EXPECT_EQ(b->interfaces->interfaceDefinition, iplug);
  EXPECT_EQ(b->interfaces->next, nullptr);
}

TEST_F(PluginRegistrationTest, ControlsModulesGlobalsAndServices) {
  ObjectDefinition* control = FindPluginControl(string("plugcontrol"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->super, GetControlDefinition());  // flag 0x4
  EXPECT_EQ(control->objectSize, 8 + 128);
  EXPECT_EQ(Symbol<int32_t*>(gFirst, "registry_control")[15], 128);  // the data offset word
  const InstanceVariable* shade = Property(control, "Shade");
  const InstanceVariable* title = Property(control, "Title");
  ASSERT_TRUE(shade && title);
  EXPECT_EQ(shade->parameter, 128);
  EXPECT_EQ(shade->setter, reinterpret_cast<void*>(&intInvalidateSetter));  // flag 0x1 redraws
  EXPECT_EQ(title->parameter, 132);
  EXPECT_EQ(title->setter, reinterpret_cast<void*>(&stringSetter));
  EXPECT_NE(Method(control, "Twice"), nullptr);
  EXPECT_EQ(FindPluginClassByName(string("PlugControl")), control);

  ASSERT_NE(PluginModules(), nullptr);
  EXPECT_STREQ(PluginModules()->definition.className.CString(), "PlugModule");
  EXPECT_EQ(PluginModules()->definition.objectSize, 0);
  EXPECT_NE(Method(&PluginModules()->definition, "Add"), nullptr);
  // Global methods, newest first, down to those registered before these plug-ins.
  std::vector<std::string> globals;
  for (PluginGlobalMethod* g = PluginGlobalMethods(); g && g != gGlobalsBefore; g = g->next)
    globals.push_back(g->record->declaration);
  EXPECT_EQ(globals, (std::vector<std::string>{"OldGlobal(x As Integer) As Integer", "PlugTaskRuns() As Integer",
                                               "PlugGlobal(x As Integer) As Integer"}));
  // A "SystemClass" extension is renamed "_SystemClass".
  bool renamed = false;
  for (PluginClassExtension* e = PluginClassExtensions(); e; e = e->next)
    renamed |= strcmp(e->record->name, "_SystemClass") == 0;
  EXPECT_TRUE(renamed);

  EXPECT_EQ(OpenPluginDataSource("PLUGENGINE", "x", 42), reinterpret_cast<RuntimeObject*>(42));
  EXPECT_EQ(OpenPluginDataSource("Other", "x", 42), nullptr);
  string font = string::Adopt(PluginDefaultControlFont());
  EXPECT_STREQ(font.CString(), "System");
  EXPECT_EQ(PluginDefaultControlFontSize(), 12);
  // The task took the next id after those handed out before it.
  EXPECT_EQ(Symbol<int (*)()>(gFirst, "registry_task_id")(), gLastTaskIdBefore + 1);
}

TEST_F(PluginRegistrationTest, ConvertsTheFirstLayouts) {
  // A control of the first layout: all three methods by their exports, the
  // properties with default accessors from byte 128, the data offset written back.
  ObjectDefinition* control = FindPluginControl(string("OldControl"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->super, GetRectControlDefinition());
  EXPECT_EQ(control->objectSize, 8 + 128);
  EXPECT_EQ(Symbol<int32_t*>(gOldLayout, "registry_old_control")[13], 128);
  const char* names[] = {"One", "Two", "Three"};
  for (int32_t i = 0; i < 3; ++i) {
    const ObjectMethod* m = Method(control, names[i]);
    ASSERT_NE(m, nullptr) << names[i];
    EXPECT_EQ(reinterpret_cast<int32_t (*)(void*, int32_t)>(m->record.function.toc)(nullptr, 10), 11 + i);
  }
  const InstanceVariable* width = Property(control, "Width");
  const InstanceVariable* caption = Property(control, "Caption");
  ASSERT_TRUE(width && caption);
  EXPECT_EQ(width->parameter, 128);
  EXPECT_EQ(width->getter, reinterpret_cast<void*>(&intGetter));
  EXPECT_EQ(caption->parameter, 132);
  EXPECT_EQ(caption->setter, reinterpret_cast<void*>(&stringInvalidateSetter));  // flag 0x1
  // A version-1 global method through the exports table; what version 1 may not register is ignored.
  PluginEntryCode global = RuntimeLookupPluginEntrypoint(string("OldGlobal(x As Integer) As Integer").Storage());
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(reinterpret_cast<int32_t (*)(int32_t)>(global)(1), 101);
  // Global-method records version 1 cannot offer (the later layout, an index
  // past the table) are ignored, not read as an index and a declaration.
  for (const char* ignored : {"LaterDefault(x As Integer) As Integer", "LaterNone(x As Integer) As Integer",
                              "FarIndex(x As Integer) As Integer"})
    EXPECT_EQ(RuntimeLookupPluginEntrypoint(string(ignored).Storage()), nullptr) << ignored;
  EXPECT_EQ(FindPluginControl(string("VersionTwoControl")), nullptr);
  EXPECT_EQ(Class("IgnoredClass"), nullptr);
  EXPECT_EQ(Symbol<VORNclassDefinition*>(gOldLayout, "registry_ignored_class")->dataOffset, 0);
}

TEST_F(PluginRegistrationTest, GivesPlugInsTheArgumentVector) {
  char program[] = "/opt/app/program";
  char* arguments[] = {program, nullptr};
  char** before = gRuntimeGlobals.argumentVector;
  gRuntimeGlobals.argumentVector = arguments;
  EXPECT_EQ(VORNGetCommandLineForUnix(), arguments);
  gRuntimeGlobals.argumentVector = before;
}

typedef int32_t (*IntFunction)(int32_t);
typedef int32_t (*MemberFunction)(void*, int32_t);

TEST_F(PluginRegistrationTest, BindsEntryNames) {
  // Filling the table reports the method whose function is -1 and the property
  // entry name that two owners give different code.
  ResetPluginEntryTable();
  PluginEntryTable();
  bool noFunction = false, twoCodes = false;
  for (const auto& report : Reports()) {
    noFunction |= report.line == 6915;
    twoCodes |= report.condition == "functionPtr == oldEntry->code";
  }
  EXPECT_TRUE(noFunction);
  EXPECT_TRUE(twoCodes);
  Reports().clear();
  auto lookup = [](const char* name) { return RuntimeLookupPluginEntrypoint(string(name).Storage()); };
  struct Case {
    const char* name;
    const char* symbolInFirst;  // the code expected, by what it answers for 3
    int32_t answer;
    bool member;
  } cases[] = {
      {"PlugB.Twice(x As Integer) As Integer", nullptr, 6, true},
      {"plugb.twice(X AS INTEGER) AS INTEGER", nullptr, 6, true},  // case does not matter
      {"PlugOld.Thrice(x As Integer) As Integer", nullptr, 9, true},
      {"PlugB.Thrice(x As Integer) As Integer", nullptr, 9, true},  // the extension's method
      {"PlugGlobal(x As Integer) As Integer", nullptr, 1003, false},
      {"PlugModule.Version.Get", nullptr, 1003, false},
      {"PlugC.Scale(x As Integer) As Integer", nullptr, 30, false},  // a shared method of version 9
      {"PlugControl.Twice(x As Integer) As Integer", nullptr, 6, true},
  };
  for (const auto& c : cases) {
    PluginEntryCode code = lookup(c.name);
    ASSERT_NE(code, nullptr) << c.name;
    int32_t answer = c.member ? reinterpret_cast<MemberFunction>(code)(nullptr, 3)
                              : reinterpret_cast<IntFunction>(code)(3);
    EXPECT_EQ(answer, c.answer) << c.name;
  }
  EXPECT_EQ(lookup("PlugModule.Add(a As Integer, b As Integer) As Integer") != nullptr, true);
  EXPECT_NE(lookup("PlugB.__init"), nullptr);
  EXPECT_NE(lookup("PlugB.Events.Ping"), nullptr);
  EXPECT_NE(lookup("PlugB.Twice(x As Integer) As Integer.Set"), nullptr);
  EXPECT_NE(lookup("PlugC.Instances.Get"), nullptr);
  // Getter 0 is an entry with code 0, found without a report.
  EXPECT_EQ(lookup("PlugB.Label.Set"), nullptr);
  EXPECT_TRUE(Reports().empty());
  // The extension, processed after the classes, wins the shared "PlugB.Label.Get".
  PluginEntryCode label = lookup("PlugB.Label.Get");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(reinterpret_cast<MemberFunction>(label)(nullptr, 0), 22);
  // Property and event entries are also named entry points.
  EXPECT_EQ(FindRelocEntry(string("PlugB.Events.Ping"))->code, reinterpret_cast<void*>(lookup("PlugB.Events.Ping")));
  EXPECT_TRUE(Reports().empty());
  // "_" is the image's placeholder: nil without a report.
  EXPECT_EQ(lookup("_"), nullptr);
  EXPECT_TRUE(Reports().empty());

  // Unknown names are reported, each once, and give nil: spacing inside a
  // declaration matters, default accessors and -1 setters have no entry, and
  // version 8 carries no shared members.
  const char* unknown[] = {"PlugB.Twice(x As Integer)  As Integer", "PlugB.Count.Get",
                           "PlugB.Negate(x As Integer) As Integer.Set", "PlugEight.Scale(x As Integer) As Integer",
                           "PlugB.__exit", "NoPlugin.Method()"};
  for (const char* name : unknown) {
    Reports().clear();
    EXPECT_EQ(lookup(name), nullptr) << name;
    ASSERT_EQ(Reports().size(), 1u) << name;
    EXPECT_EQ(Reports()[0].line, 7086);
    EXPECT_EQ(Reports()[0].message, std::string("can't find plugin method ") + name);
  }
}

TEST_F(PluginRegistrationTest, AllocatesTheImageTable) {
  EXPECT_EQ(RuntimeAllocatePluginEntrypointsTable(0), nullptr);
  // Sizes whose byte count does not fit in a size_t: no table rather than a short one.
  for (int32_t count : {0x40000000, 0x40000001, 0x7FFFFFFF})
    EXPECT_EQ(RuntimeAllocatePluginEntrypointsTable(count), nullptr) << count;
  PluginEntryCode* table = RuntimeAllocatePluginEntrypointsTable(3);
  ASSERT_NE(table, nullptr);
  table[2] = nullptr;
  free(table);
}

}  // namespace plugin_registration_i386_test
