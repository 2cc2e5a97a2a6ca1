// The names plug-ins register are one registry: a class, control or module
// registered by one plug-in under a name (in any case) that another plug-in
// registered first, as any of the three, is ignored, so that a name's class,
// its members and the records behind them all come from one registration.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "plugins/controls/PluginControls.h"
#include "plugins/declarations/PluginTypeClasses.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRecords.h"
#include "plugins/loading/PluginRegistration.h"

namespace plugin_names_test {

enum Kind { kClass, kControl, kModule };
const char* const kKindNames[] = {"class", "control", "module"};

// What a registration was given.
struct Registered {
  const void* record = nullptr;
  LoadedPlugin* plugin = nullptr;
};

// A record of the kind and name, kept for the life of the process, as a plug-in's records are.
template <typename Record>
Record* NewRecord(const std::string& name) {
  static std::deque<Record> records;
  static std::deque<std::string> names;
  names.push_back(name);
  Record& record = records.emplace_back();
  record.version = 7;
  record.name = names.back().c_str();
  return &record;
}

Registered Register(Kind kind, const std::string& name, LoadedPlugin* plugin) {
  SetLoadingPlugin(plugin);
  Registered out{nullptr, plugin};
  if (kind == kClass) {
    auto* record = NewRecord<VORNclassDefinition>(name);
    PluginRegisterClass(record);
    out.record = record;
  } else if (kind == kControl) {
    auto* record = NewRecord<VORNcontrol>(name);
    PluginRegisterControl(record);
    out.record = record;
  } else {
    auto* record = NewRecord<VORNmoduleDefinition>(name);
    PluginRegisterModule(record);
    out.record = record;
  }
  SetLoadingPlugin(nullptr);
  return out;
}

// The registration the name leads to: its record and kind, or nil.
const void* RecordOfName(const std::string& name, Kind* kind) {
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
  for (LoadedModule* m = PluginModules(); m; m = m->next)
    if (m->definition.className.Compare(key) == 0) {
      *kind = kModule;
      EXPECT_EQ(nullptr, FindPluginClassByName(key));
      return m->record;
    }
  return nullptr;
}

// How many registrations of each list carry the name.
int Count(const std::string& name) {
  string key(name.c_str());
  int n = 0;
  for (LoadedClass* c = PluginClasses(); c; c = c->next) n += c->definition.className.Compare(key) == 0;
  for (LoadedControl* c = PluginControls(); c; c = c->next) n += c->definition.className.Compare(key) == 0;
  for (LoadedModule* m = PluginModules(); m; m = m->next) n += m->definition.className.Compare(key) == 0;
  return n;
}

TEST(PluginNames, TheFirstRegistrationOfANameWinsWhateverItsKind) {
  static LoadedPlugin first = {}, later = {};
  first.version = later.version = 4;
  for (Kind a : {kClass, kControl, kModule})
    for (Kind b : {kClass, kControl, kModule}) {
      const std::string name = std::string("Named") + kKindNames[a] + "Then" + kKindNames[b];
      SCOPED_TRACE(name);
      Registered winner = Register(a, name, &first);
      // The later one names it in another case.
      std::string upper = name;
      for (char& c : upper) c = char(toupper(static_cast<unsigned char>(c)));
      Register(b, upper, &later);
      Kind found = kModule;
      EXPECT_EQ(winner.record, RecordOfName(name, &found));
      EXPECT_EQ(a, found);
      EXPECT_EQ(1, Count(name));
      EXPECT_TRUE(PluginNameRegistered(string(upper.c_str())));
    }
}

}  // namespace plugin_names_test
