// The registry of built-in classes and modules and the entry names it adds to
// the table of named entry points.
#include <gtest/gtest.h>

#include <string>

#include "runtime/collections/Collection.h"
#include "runtime/collections/Dictionary.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/objects/ObjectCursor.h"
#include "runtime/image/RelocTable.h"
#include "runtime/objects/RuntimeDebug.h"
#include "runtime/threads/ThreadClass.h"
#include "definition_builder.h"
#include "support/AlertCapture.h"

namespace {

using namespace test_definitions;

// Only the addresses of these three functions are used, as the code that entry names are bound to;
// no test here calls them. The different return values keep their bodies distinct, so folding of
// identical functions cannot give two of them one address.
extern "C" int registryProbeMethod() { return 11; }
extern "C" int registryProbeSetter() { return 12; }
extern "C" int registryProbeInit() { return 13; }

// Leaves everything after the code address and the entry name zero.
FunctionRef Ref(void* code, const char* name) { return {code, name, 0, {0, 0, 0, 0}}; }

TEST(IntrinsicRegistryTest, UnknownNamesAreNotFound) {
  EXPECT_EQ(FindIntrinsicClass(string("NoClassHasThisName")), nullptr);
  // An empty name is an ordinary miss and gives a null result.
  EXPECT_EQ(FindIntrinsicClass(string()), nullptr);
}

TEST(IntrinsicRegistryTest, TheLaterOfTwoDefinitionsWithOneNameIsKept) {
  ObjectDefinition* first = NewDefinition("TwiceRegistered");
  ObjectDefinition* second = NewDefinition("TwiceRegistered");
  RegisterIntrinsicClass(first);
  RegisterIntrinsicClass(second);
  // The lookup is spelled in lower case, so besides the replacement it shows that the definition
  // stays reachable whatever the case of the name asked for.
  EXPECT_EQ(FindIntrinsicClass(string("twiceregistered")), second);
}

TEST(IntrinsicRegistryTest, BuiltinClassesAreFoundIgnoringCase) {
  InitIntrinsicClasses();
  // Compared by address: the registry must hold the very definition that the getter returns, not
  // an equal one.
  EXPECT_EQ(FindIntrinsicClass(string("objectcursor")), GetObjectCursorDefinition());
  EXPECT_EQ(FindIntrinsicClass(string("RUNTIME")), GetRuntimeDefinition());
}

// A registration order runs its steps in order; a nil getter or group (a weak
// one whose library is absent) is passed over without ending the walk.
std::string gStepTrail;
// Logs each call but builds its definition once, so the call made later in the expectation returns
// the pointer that was registered.
ObjectDefinition* StepClassA() {
  gStepTrail += "A";
  static ObjectDefinition* a = NewDefinition("RegistrationStepA");
  return a;
}
ObjectDefinition* StepClassB() {
  gStepTrail += "B";
  static ObjectDefinition* b = NewDefinition("RegistrationStepB");
  return b;
}
void StepGroup() { gStepTrail += "g"; }

TEST(IntrinsicRegistryTest, RegistrationStepsRunInOrderPassingOverAbsentOnes) {
  // A step holds a class getter or a group function; a row with one initializer leaves its group
  // null. Empty rows stand at the start and in the middle, so a walk that took one for a
  // terminator would lose the steps after it.
  const RegistrationStep steps[] = {{nullptr, nullptr}, {StepClassB}, {nullptr, StepGroup}, {nullptr, nullptr},
                                    {StepClassA}, {nullptr, StepGroup}};
  RunRegistrationSteps(steps, int32_t(sizeof(steps) / sizeof(steps[0])));
  // Read before the lookups below, whose expectations call the getters again and so append further
  // letters to the trail.
  EXPECT_EQ(gStepTrail, "BgAg");
  EXPECT_EQ(FindIntrinsicClass(string("RegistrationStepA")), StepClassA());
  EXPECT_EQ(FindIntrinsicClass(string("registrationstepb")), StepClassB());
}

// Registration enters exactly the names the table lacks, and a name the table
// already binds to the same code changes nothing and reports nothing.
TEST(IntrinsicRegistryTest, EntryTableGrowsByTheNewNamesOnly) {
  ObjectDefinition* definition = NewDefinition("EntryNamesProbe");
  // The initializer's entry name is one of the three that the table is expected to gain.
  definition->initializer = Ref(reinterpret_cast<void*>(&registryProbeInit), "registryProbeInit");
  AddMethod(definition, "Method", nullptr, {}, reinterpret_cast<void*>(&registryProbeMethod),
            reinterpret_cast<void*>(&registryProbeSetter));
  // AddMethod is given code addresses but no entry names, so these are set on the record before
  // registration reads them. The list holds just this one method until NoCode is added, which is
  // why its head can be used here.
  definition->methods->record.function.entryName = "registryProbeMethod";
  definition->methods->record.setter.entryName = "registryProbeSetter";
  ObjectMethod* unbound = AddMethod(definition, "NoCode", nullptr);
  // An entry name with no code behind it; the lookup further down expects no entry for it.
  unbound->record.function.entryName = "registryProbeWithoutCode";
  InstanceVariable* p = AddProperty(definition, "Value", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&intGetter),
                                    reinterpret_cast<void*>(&intSetter), 24);
  // These accessors belong to the runtime itself, and their names are expected to be in the table
  // already with the same code.
  p->getterName = "intGetter";
  p->setterName = "intSetter";

  int32_t before = GetRelocEntryCount();
  RegisterIntrinsicClass(definition);
  // Five names have code: initializer, method, setter, intGetter and intSetter. The last two are
  // bound already, so the count rises by three.
  EXPECT_EQ(GetRelocEntryCount(), before + 3);
  RegisterIntrinsicClass(definition);
  // A second registration finds the names bound to the same code and leaves the count alone.
  EXPECT_EQ(GetRelocEntryCount(), before + 3);
  EXPECT_EQ(FindRelocEntry(string("registryProbeSetter"))->code, reinterpret_cast<void*>(&registryProbeSetter));
  EXPECT_EQ(FindRelocEntry(string("registryProbeWithoutCode")), nullptr);
  EXPECT_EQ(FindRelocEntry(string("intGetter"))->code, reinterpret_cast<void*>(&intGetter));
}

TEST(IntrinsicRegistryTest, StartUpRegistrationAddsNoConflictingEntries) {
  // Building Thread adds its two debugger entries, and Dictionary and Collection
  // their class-lookup functions, which are no members.
  GetThreadDefinition();
  GetDictionaryDefinition();
  GetCollectionDefinition();
  int32_t before = GetRelocEntryCount();
  InitIntrinsicClasses();
  // Run twice because repeated start-up must leave the table as it was too.
  InitIntrinsicClasses();
  // Every member function of the core's classes is a static entry already.
  EXPECT_EQ(GetRelocEntryCount(), before);
}

TEST(IntrinsicRegistryTest, NilFunctionReferenceIsReported) {
  AlertCapture alerts;
  // The null reference must end in a report and not in a read through it.
  RegisterEntryName(nullptr);
  // An assertion and not an expectation, since the next line indexes the first report.
  ASSERT_EQ(alerts.conditions(), std::vector<std::string>{"meth"});
  EXPECT_EQ(alerts.reports()[0].sourceFile, "intrinsicClass");
}

TEST(IntrinsicModuleTest, EachBrokenRuleIsReported) {
  struct Case {
    const char* condition;
    void (*breakRule)(ObjectDefinition*);
  };
  // Each case pairs the text of one condition with a change that makes it false in an otherwise
  // acceptable module. In the last case even a null interface counts, as adding it leaves the
  // interface list non-empty.
  const Case cases[] = {
      {"0 == defn->objectSize", [](ObjectDefinition* d) { d->objectSize = 24; }},
      {"NULL == defn->super", [](ObjectDefinition* d) { d->super = NewDefinition("ModuleSuper"); }},
      {"NULL == defn->initializer.toc",
       [](ObjectDefinition* d) { d->initializer.toc = reinterpret_cast<void*>(&registryProbeInit); }},
      {"NULL == defn->finalizer.toc",
       [](ObjectDefinition* d) { d->finalizer.toc = reinterpret_cast<void*>(&registryProbeInit); }},
      {"NULL == defn->hooks", [](ObjectDefinition* d) { DeclareEvents(d, {"Fired"}); }},
      {"NULL == defn->hookInstances",
       [](ObjectDefinition* d) { AddHandler(d, "Fired", reinterpret_cast<void*>(&registryProbeInit)); }},
      {"NULL == defn->menuHandlers", [](ObjectDefinition* d) { d->menuHandlers = new ObjectMenuHandler; }},
      {"NULL == defn->interfaces", [](ObjectDefinition* d) { ObjectDefinition::AddInterface(d, nullptr); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a fresh name, because a repeated one would add the duplicate-name report to
    // the one expected.
    std::string name = "BrokenModule" + std::to_string(n++);
    ObjectDefinition* module = NewDefinition(name.c_str());
    // A module must have no object size. Clearing it first leaves the case's own change as the
    // sole broken rule; the first case then sets it to 24 again.
    module->objectSize = 0;
    c.breakRule(module);
    // Created anew in each pass, so the exact comparison below sees the reports of this
    // registration alone.
    AlertCapture alerts;
    RegisterIntrinsicModule(module);
    EXPECT_EQ(alerts.conditions(), std::vector<std::string>{c.condition});
  }
}

TEST(IntrinsicModuleTest, ModulesAreKeptApartFromClasses) {
  ObjectDefinition* module = NewDefinition("ProbeModule");
  module->objectSize = 0;
  AlertCapture alerts;
  RegisterIntrinsicModule(module);
  EXPECT_EQ(alerts.count(), 0u);
  // A successfully registered module must not turn up in a class lookup.
  EXPECT_EQ(FindIntrinsicClass(string("ProbeModule")), nullptr);
  // The name differs from the first module's only in case, so it counts as a duplicate. The object
  // size is not cleared here, so other reports may come first; hence the check of the last one.
  RegisterIntrinsicModule(NewDefinition("probemodule"));
  ASSERT_GE(alerts.count(), 1u);
  EXPECT_EQ(alerts.conditions().back(), "not gIntrinsicModuleMap->HasEntry( defn->className )");
  RegisterIntrinsicModule(nullptr);
  EXPECT_EQ(alerts.conditions().back(), "defn");
}

}  // namespace
