// Registration of plug-in control classes and the redrawing default setters of
// their properties. The panes that run a control's behaviour are built elsewhere.
#include "plugins/controls/PluginControls.h"

#include <link.h>

#include <cstring>

#include "plugins/loading/PluginRegistration.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/support/StringMap.h"
#include "windows/controls/ControlClasses.h"

namespace {

constexpr int32_t kOldLayoutVersion = 1;
constexpr int32_t kCurrentLayoutVersion = 3;
constexpr int32_t kEventInstancesVersion = 4;

LoadedControl* gControls = nullptr;

StringMap<LoadedControl*>& ControlMap() {
  static auto* map = new StringMap<LoadedControl*>(256);
  return *map;
}

// The first layout, converted to the current one for the life of the process.
struct OldProperty {
  uint32_t word0;
  const char* name;
  const char* type;
  uint32_t flags;
  int32_t offset;
};

struct OldMethod {
  intptr_t exportIndex;
  const char* declaration;
};

struct OldControl {
  int32_t version;
  const char* name;
  int32_t dataSize;
  uint32_t flags;
  uint32_t words16[2];
  OldProperty* properties;
  int32_t propertyCount;
  OldMethod* methods;
  int32_t methodCount;
  VORNevent* events;
  int32_t eventCount;
  VORNcontrolBehaviour* behaviour;
  int32_t dataOffset;
};

#if defined(__i386__)
static_assert(sizeof(VORNcontrol) == 76, "control record");
static_assert(offsetof(VORNcontrol, behaviour) == 56 && offsetof(VORNcontrol, dataOffset) == 60, "control words");
static_assert(sizeof(OldControl) == 56 && sizeof(OldProperty) == 20, "first control layout");
static_assert(sizeof(VORNcontrolBehaviour) == 104 && offsetof(VORNcontrolBehaviour, mouseEnter) == 64 &&
                  offsetof(VORNcontrolBehaviour, widget) == 84,
              "behaviour slots");
static_assert(kPluginControlWordOffset == 124 && kPluginControlDataOffset == 128, "plug-in control instance");
#endif

VORNcontrol* ConvertOldControl(const OldControl* old, LoadedPlugin* plugin) {
  auto* ctl = new VORNcontrol();
  ctl->version = kEventInstancesVersion;
  ctl->name = old->name;
  ctl->dataSize = old->dataSize;
  ctl->flags = old->flags;
  ctl->words16[0] = old->words16[0];
  ctl->words16[1] = old->words16[1];
  ctl->words24[0] = ctl->words24[1] = 100;
  ctl->propertyCount = old->propertyCount > 0 ? old->propertyCount : 0;
  ctl->properties = new VORNproperty[size_t(ctl->propertyCount)]();
  for (int32_t i = 0; i < ctl->propertyCount; ++i) {
    const OldProperty& p = old->properties[i];
    ctl->properties[i] = VORNproperty{p.word0, p.name, p.type, p.flags, VORNnoImplementation, VORNnoImplementation,
                                      p.offset, {0, 0, 0}};
  }
  // Version 4 reads 12-byte method records: the 16-byte form with its last word unused.
  int32_t methodCount = old->methodCount > 0 ? old->methodCount : 0;
  auto* words = new void*[size_t(methodCount) * 3]();
  for (int32_t i = 0; i < methodCount; ++i) {
    words[i * 3] = reinterpret_cast<void*>(PluginExportedFunction(plugin, old->methods[i].exportIndex));
    words[i * 3 + 2] = const_cast<char*>(old->methods[i].declaration);
  }
  ctl->methods = words;
  ctl->methodCount = methodCount;
  ctl->events = old->events;
  ctl->eventCount = old->eventCount;
  ctl->behaviour = old->behaviour;
  return ctl;
}

void BuildLoadedControl(VORNcontrol* ctl, LoadedPlugin* plugin) {
  auto* loaded = new LoadedControl{gControls, {}, nullptr, ctl, ctl->behaviour, plugin};
  loaded->self = loaded;
  ObjectDefinition& definition = loaded->definition;
  definition.className = string(ctl->name, uint32_t(strlen(ctl->name)), kEncodingASCII);
  definition.super = (ctl->flags & kPluginControlBelowControl) ? GetControlDefinition() : GetRectControlDefinition();
  definition.markers[0] = 1;
  definition.objectSize = ctl->dataSize + kPluginControlDataOffset;
  definition.initializer = VQ_FUNCTION_REF(CustomControlConstructor);
  definition.finalizer = VQ_FUNCTION_REF(CustomControlDestructor);
  auto* createPane = new ObjectHookInstance;
  createPane->eventName = string("CreatePane");
  createPane->handler = VQ_FUNCTION_REF(CustomControlCreatePane);
  definition.hookInstances = createPane;
  ctl->dataOffset = kPluginControlDataOffset;
  AddPluginProperties(&definition, ctl->properties, ctl->propertyCount, kPluginControlDataOffset, true);
  AddPluginMethods(&definition, ctl->methods, ctl->methodCount, ctl->version, false);
  AddPluginEvents(&definition, ctl->events, ctl->eventCount);
  if (ctl->version >= kEventInstancesVersion) {
    AddPluginEventInstances(&definition, ctl->eventInstances, ctl->eventInstanceCount);
    AddPluginInterfaces(&definition, ctl->interfaces);
  }
  gControls = loaded;
  ControlMap().AddEntry(definition.className, loaded);
}

}  // namespace

LoadedControl* PluginControls() { return gControls; }

ObjectDefinition* FindPluginControl(const string& name) {
  LoadedControl* loaded = nullptr;
  return ControlMap().GetEntry(name, loaded) ? &loaded->definition : nullptr;
}

LoadedControl* FindLoadedControlOf(RuntimeObject* control) {
  for (RuntimeClass* c = control ? control->classPtr : nullptr; c; c = c->super) {
    LoadedControl* loaded = nullptr;
    if (c->name && ControlMap().GetEntry(string(c->name), loaded)) return loaded;
  }
  return nullptr;
}

namespace {

// The bytes from address on that the loaded segment holding address has left;
// 0 when no loaded object holds it.
struct SegmentProbe {
  uintptr_t address;
  uint64_t left;
};

int ProbeSegments(dl_phdr_info* info, size_t, void* data) {
  auto* probe = static_cast<SegmentProbe*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    uintptr_t start = uintptr_t(info->dlpi_addr + header.p_vaddr);
    if (probe->address < start || probe->address - start >= header.p_memsz) continue;
    probe->left = uint64_t(header.p_memsz) - (probe->address - start);
    return 1;
  }
  return 0;
}

}  // namespace

VORNproc PluginExportedFunction(const LoadedPlugin* plugin, intptr_t index) {
  auto* table = static_cast<VORNproc*>(plugin ? plugin->exportsTable : nullptr);
  if (!table || index < 0) return nullptr;
  // The table is the plug-in's static data and carries no count: an index is
  // good only while its entry lies in the segment that holds the table. A word
  // that is no index (the code address of a record in a later layout) lands far
  // outside it and is refused instead of being read.
  SegmentProbe probe{reinterpret_cast<uintptr_t>(table), 0};
  dl_iterate_phdr(ProbeSegments, &probe);
  constexpr uint64_t kEntrySize = 3 * sizeof(VORNproc);
  if (uint64_t(index) + 1 > probe.left / kEntrySize) return nullptr;
  return table[index * 3 + 1];
}

namespace {

// Apart from the entry point, whose locals must not make it realign the stack.
__attribute__((noinline)) void RegisterControl(void* record) {
  LoadedPlugin* plugin = LoadingPlugin();
  if (!record || !plugin) return;
  int32_t version = *static_cast<int32_t*>(record);
  // The first registration of a name wins: a control named like a class or
  // control registered before it is ignored (a module takes no class name).
  auto taken = [](const char* name) {
    return PluginNameRegistered(string(name, uint32_t(strlen(name)), kEncodingASCII));
  };
  if (version == kOldLayoutVersion) {
    auto* old = static_cast<OldControl*>(record);
    if (!old->name || taken(old->name)) return;
    BuildLoadedControl(ConvertOldControl(old, plugin), plugin);
    old->dataOffset = kPluginControlDataOffset;
    return;
  }
  auto* ctl = static_cast<VORNcontrol*>(record);
  if (version < kCurrentLayoutVersion || !ctl->name || taken(ctl->name)) return;
  BuildLoadedControl(ctl, plugin);
}

}  // namespace

extern "C" {

void PluginRegisterControl(void* record) noexcept { RegisterControl(record); }

void intInvalidateSetter(RuntimeObject* control, int32_t offset, int32_t value) noexcept {
  intSetter(control, offset, value);
  RuntimeControlInvalidate(control, 1);
}

void boolInvalidateSetter(RuntimeObject* control, int32_t offset, int32_t value) noexcept {
  boolSetter(control, offset, value);
  RuntimeControlInvalidate(control, 1);
}

void stringInvalidateSetter(RuntimeObject* control, int32_t offset, stringStorage* value) noexcept {
  stringSetter(control, offset, value);
  RuntimeControlInvalidate(control, 1);
}

void objInvalidateSetter(RuntimeObject* control, int32_t offset, RuntimeObject* value) noexcept {
  objSetter(control, offset, value);
  RuntimeControlInvalidate(control, 1);
}
}
