// The table of plug-in entry names, filled once from everything the plug-ins
// registered, and the two entry points through which an image binds them.
#include "plugins/loading/PluginEntryPoints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginRegistration.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/image/RelocTable.h"

namespace {

constexpr const char* kSource = "plugin";

StringMap<PluginEntryCode>* gTable = nullptr;

class EntryTableFiller {
 public:
  explicit EntryTableFiller(StringMap<PluginEntryCode>& table) : mTable(table) {}

  void Properties(const char* owner, const VORNproperty* properties, int32_t count) {
    for (int32_t i = 0; properties && i < count; ++i) {
      const VORNproperty& p = properties[i];
      std::string stem = std::string(Text(owner)) + "." + Text(p.name);
      if (p.getter != VORNnoImplementation) Add(stem + ".Get", p.getter, true);
      if (p.setter != VORNnoImplementation) Add(stem + ".Set", p.setter, true);
    }
  }

  void Methods(const char* owner, const void* methods, int32_t count, int32_t recordVersion) {
    for (int32_t i = 0; methods && i < count; ++i) {
      const VORNmethodDefinition* m = NthMethodRecord(methods, recordVersion, i);
      if (m->function == VORNnoImplementation) {
        ReportFailedAssertion(kSource, 6915, "method->function != (VORNproc) VORNnoImplementation");
        continue;
      }
      std::string name = owner ? std::string(owner) + "." + Text(m->declaration) : std::string(Text(m->declaration));
      Add(name, m->function, false);
      if (m->setter != VORNnoImplementation) Add(name + ".Set", m->setter, false);
    }
  }

  void EventInstances(const char* owner, const VORNeventInstance* instances, int32_t count) {
    for (int32_t i = 0; instances && i < count; ++i)
      Add(std::string(Text(owner)) + ".Events." + Text(instances[i].eventName), instances[i].handler, true);
  }

  // Entry names bound from now on are held: a later registration's code never
  // takes them (true), or the bound ones are left alone too (false: a module
  // whose name a class or control had first binds only free names).
  void Hold(bool overwrite) { mHolding = true, mOverwrite = overwrite; }
  void Release() { mHolding = false, mOverwrite = true; }

  void Add(const std::string& name, VORNproc code, bool named) {
    string key(name.data(), uint32_t(name.size()), kEncodingUTF8);
    if (mHeld.HasEntry(key) || (!mOverwrite && mTable.HasEntry(key))) return;
    if (mHolding) mHeld.AddEntry(key, true);
    mTable.AddEntry(key, code);
    if (!named || !code) return;
    // The table of named entry points keeps the name for the life of the process.
    RelocEntry* existing = FindRelocEntry(key);
    AddRelocEntry(existing ? existing->name : strdup(name.c_str()), reinterpret_cast<void*>(code));
  }

 private:
  static const char* Text(const char* text) { return text ? text : ""; }
  StringMap<PluginEntryCode>& mTable;
  StringMap<bool> mHeld{64};
  bool mHolding = false, mOverwrite = true;
};

// A module's methods and properties.
void FillModule(EntryTableFiller& filler, const LoadedModule* m) {
  const VORNmoduleDefinition* r = m->record;
  filler.Methods(r->name, r->methods, r->methodCount, r->version);
  filler.Properties(r->name, r->properties, r->propertyCount);
}

void Fill(StringMap<PluginEntryCode>& table) {
  EntryTableFiller filler(table);
  // The first registration of an entry name keeps it: a module takes no class
  // name, so a module and a class or control (or two modules) may share a
  // name and their members' entry names. Modules are bound oldest first, those
  // registered before any class or control of their name ahead of the classes.
  std::vector<const LoadedModule*> modules;
  for (LoadedModule* m = PluginModules(); m; m = m->next) modules.push_back(m);
  std::reverse(modules.begin(), modules.end());
  filler.Hold(true);
  for (const LoadedModule* m : modules)
    if (!m->nameTakenBefore) FillModule(filler, m);
  filler.Release();
  for (LoadedClass* c = PluginClasses(); c; c = c->next) {
    const VORNclassDefinition* r = c->record;
    filler.Properties(r->name, r->properties, r->propertyCount);
    filler.Methods(r->name, r->methods, r->methodCount, r->version);
    filler.EventInstances(r->name, r->eventInstances, r->eventInstanceCount);
    if (r->version > kSharedMembersAfterVersion) {
      filler.Properties(r->name, r->sharedProperties, r->sharedPropertyCount);
      filler.Methods(r->name, r->sharedMethods, r->sharedMethodCount, kLongMethodRecordVersion);
    }
    if (r->constructor) filler.Add(std::string(r->name) + ".__init", r->constructor, false);
    if (r->destructor) filler.Add(std::string(r->name) + ".__exit", r->destructor, false);
  }
  for (LoadedControl* c = PluginControls(); c; c = c->next) {
    const VORNcontrol* r = c->ctl;
    filler.Properties(r->name, r->properties, r->propertyCount);
    filler.Methods(r->name, r->methods, r->methodCount, r->version);
    if (r->version >= 4) filler.EventInstances(r->name, r->eventInstances, r->eventInstanceCount);
  }
  for (PluginGlobalMethod* g = PluginGlobalMethods(); g; g = g->next)
    filler.Methods(nullptr, g->record, 1, kLongMethodRecordVersion);
  for (PluginClassExtension* e = PluginClassExtensions(); e; e = e->next) {
    const VORNclassDefinition* r = e->record;
    filler.Properties(r->name, r->properties, r->propertyCount);
    filler.Methods(r->name, r->methods, r->methodCount, r->version);
  }
  filler.Hold(false);
  for (const LoadedModule* m : modules)
    if (m->nameTakenBefore) FillModule(filler, m);
}

}  // namespace

StringMap<PluginEntryCode>& PluginEntryTable() {
  if (!gTable) {
    gTable = new StringMap<PluginEntryCode>(256);
    Fill(*gTable);
  }
  return *gTable;
}

void ResetPluginEntryTable() {
  delete gTable;
  gTable = nullptr;
}

namespace {

// Apart from the entry point, whose locals must not make it realign the stack.
__attribute__((noinline)) PluginEntryCode LookupEntry(stringStorage* name) {
  StringMap<PluginEntryCode>& table = PluginEntryTable();
  string key(name);
  // "_" stands for no entry; checked without making a string on every look-up.
  if (key.Length() == 1 && key.CString()[0] == '_') return nullptr;
  PluginEntryCode code = nullptr;
  if (table.GetEntry(key, code)) return code;
  std::string message = std::string("can't find plugin method ") + key.GetUTF8String().CString();
  DisplayRuntimeErrorAlert(131, kErrorFailedAssertion, kSource, 7086, "pluginEntryTable.GetEntry( entrypointName, out )",
                           message.c_str());
  return nullptr;
}

}  // namespace

extern "C" {

PluginEntryCode* RuntimeAllocatePluginEntrypointsTable(int32_t count) noexcept {
  // A count whose byte size the address space cannot hold gets no table, not a short one.
  if (count <= 0 || size_t(count) > SIZE_MAX / sizeof(PluginEntryCode)) return nullptr;
  return static_cast<PluginEntryCode*>(malloc(size_t(count) * sizeof(PluginEntryCode)));
}

PluginEntryCode RuntimeLookupPluginEntrypoint(stringStorage* name) noexcept { return LookupEntry(name); }
}
