// The names of classes plug-ins register are one registry: a class or control
// registered by one plug-in under a name (in any case) that another plug-in
// registered first as either is ignored, so that a name's class, its members
// and the records behind them all come from one registration. A module makes
// no class: it is kept whatever name came first, or comes later, and every
// module's methods are bound by their entry names.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "plugins/controls/PluginControls.h"
#include "plugins/declarations/PluginTypeClasses.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRecords.h"
#include "plugins/loading/PluginRegistration.h"
#include "plugins/loading/PluginEntryPoints.h"
#include "support/AlertCapture.h"

namespace plugin_names_test {

enum Kind { kClass, kControl, kModule };
const char* const kKindNames[] = {"class", "control", "module"};

// What a registration was given.
struct Registered {
  const void* record = nullptr;
  LoadedPlugin* plugin = nullptr;
};

// A record of the kind and name, kept for the life of the process, as a plug-in's records are.
// The record has one method of the declaration given, whose code is function.
template <typename Record>
Record* NewRecord(const std::string& name, const char* declaration, VORNproc function) {
  static std::deque<Record> records;
  static std::deque<std::string> names;
  static std::deque<VORNmethodDefinition> methods;
  names.push_back(name);
  Record& record = records.emplace_back();
  record.version = 7;
  record.name = names.back().c_str();
  methods.push_back({function, VORNnoImplementation, declaration, 0});
  record.methods = &methods.back();
  record.methodCount = 1;
  return &record;
}

// The methods of the first and the later registration.
const char* const kFirstMethod = "First() As Integer";
const char* const kLaterMethod = "Later() As Integer";
void FirstCode() {}
void LaterCode() {}

// The method is the first's or the later's, unless both declare the one given.
Registered Register(Kind kind, const std::string& name, LoadedPlugin* plugin, bool first,
                    const char* shared = nullptr) {
  const char* declaration = shared ? shared : first ? kFirstMethod : kLaterMethod;
  VORNproc function = first ? VORNproc(FirstCode) : VORNproc(LaterCode);
  SetLoadingPlugin(plugin);
  Registered out{nullptr, plugin};
  if (kind == kClass) {
    auto* record = NewRecord<VORNclassDefinition>(name, declaration, function);
    PluginRegisterClass(record);
    out.record = record;
  } else if (kind == kControl) {
    auto* record = NewRecord<VORNcontrol>(name, declaration, function);
    PluginRegisterControl(record);
    out.record = record;
  } else {
    auto* record = NewRecord<VORNmoduleDefinition>(name, declaration, function);
    PluginRegisterModule(record);
    out.record = record;
  }
  SetLoadingPlugin(nullptr);
  return out;
}

// The class or control the name leads to: its record and kind, or nil.
const void* ClassOfName(const std::string& name, Kind* kind) {
  string key(name.c_str());
  for (LoadedClass* c = PluginClasses(); c; c = c->next)
    if (c->definition.className.Compare(key) == 0) {
      *kind = kClass;
      EXPECT_EQ(&c->definition, FindPluginClassByName(key));
      EXPECT_EQ(&c->definition, FindPluginTypeClass(key));
      return c->record;
    }
  for (LoadedControl* c = PluginControls(); c; c = c->next)
    if (c->definition.className.Compare(key) == 0) {
      *kind = kControl;
      EXPECT_EQ(&c->definition, FindPluginClassByName(key));
      EXPECT_EQ(&c->definition, FindPluginControl(key));
      return c->ctl;
    }
  return nullptr;
}

// How many registrations of classes and controls, and of modules, carry the name.
int Count(const std::string& name, bool modules) {
  string key(name.c_str());
  int n = 0;
  if (modules) {
    for (LoadedModule* m = PluginModules(); m; m = m->next) n += m->definition.className.Compare(key) == 0;
    return n;
  }
  for (LoadedClass* c = PluginClasses(); c; c = c->next) n += c->definition.className.Compare(key) == 0;
  for (LoadedControl* c = PluginControls(); c; c = c->next) n += c->definition.className.Compare(key) == 0;
  return n;
}

// The code bound to the entry name, nil when it has none.
PluginEntryCode Bound(const std::string& name) {
  PluginEntryCode code = nullptr;
  return PluginEntryTable().GetEntry(string(name.c_str()), code) ? code : nullptr;
}

TEST(PluginNames, TheFirstClassOfANameWinsAndEveryModuleIsBound) {
  static LoadedPlugin first = {}, later = {};
  first.version = later.version = 4;
  struct Expected {
    std::string name;
    Kind a, b;
  };
  std::vector<Expected> pairs;
  for (Kind a : {kClass, kControl, kModule})
    for (Kind b : {kClass, kControl, kModule}) {
      const std::string name = std::string("Named") + kKindNames[a] + "Then" + kKindNames[b];
      SCOPED_TRACE(name);
      Registered winner = Register(a, name, &first, true);
      // The later one names it in another case.
      std::string upper = name;
      for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
      Registered second = Register(b, upper, &later, false);
      // A class or control keeps the name from a later one; modules neither take nor keep it.
      const bool bothClasses = a != kModule && b != kModule;
      Kind found = kModule;
      const void* record = ClassOfName(name, &found);
      if (a != kModule) {
        EXPECT_EQ(winner.record, record);
        EXPECT_EQ(a, found);
      } else if (b != kModule) {
        EXPECT_EQ(second.record, record);
        EXPECT_EQ(b, found);
      } else {
        EXPECT_EQ(nullptr, record);
      }
      EXPECT_EQ(bothClasses || (a == kModule) != (b == kModule) ? 1 : 0, Count(name, false));
      EXPECT_EQ((a == kModule) + (b == kModule), Count(name, true));
      EXPECT_EQ(a != kModule || b != kModule, PluginNameRegistered(string(upper.c_str())));
      pairs.push_back({name, a, b});
    }
  // Every registration kept has its method bound; a class or control ignored has none.
  AlertCapture alerts;  // what other tests' plug-ins left behind may be reported
  ResetPluginEntryTable();
  for (const Expected& e : pairs) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(VORNproc(FirstCode), Bound(e.name + "." + kFirstMethod));
    const bool laterKept = e.a == kModule || e.b == kModule;
    EXPECT_EQ(laterKept ? VORNproc(LaterCode) : nullptr, Bound(e.name + "." + kLaterMethod));
  }
  ResetPluginEntryTable();
}

// A method both registrations of a name declare has one entry name: it stays
// bound to the first registration's code, whatever kinds the two are (a
// class's method never runs a later module's code, nor the reverse).
TEST(PluginNames, AnEntryNameTwoRegistrationsDeclareKeepsTheFirstsCode) {
  static LoadedPlugin first = {}, later = {};
  first.version = later.version = 4;
  const char* const kShared = "Shared() As Integer";
  std::vector<std::string> names;
  for (Kind a : {kClass, kControl, kModule})
    for (Kind b : {kClass, kControl, kModule}) {
      const std::string name = std::string("Sharing") + kKindNames[a] + "Then" + kKindNames[b];
      std::string upper = name;
      for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
      Register(a, name, &first, true, kShared);
      Register(b, upper, &later, false, kShared);
      names.push_back(name);
    }
  AlertCapture alerts;  // what other tests' plug-ins left behind may be reported
  ResetPluginEntryTable();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(VORNproc(FirstCode), Bound(name + "." + kShared));
  }
  ResetPluginEntryTable();
}

}  // namespace plugin_names_test
