// Run-time classes by name for compiled code and plug-ins, cached by name so
// that repeated questions cost one hash probe.
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/support/StringMap.h"

namespace {

constexpr uint32_t kNameCacheBuckets = 256;

PluginDefinitionFinder gPluginFinder = nullptr;

// Only successful lookups are entered; never emptied.
StringMap<RuntimeClass*>& NameCache() {
  static auto* cache = new StringMap<RuntimeClass*>(kNameCacheBuckets);
  return *cache;
}

}  // namespace

void SetPluginDefinitionFinder(PluginDefinitionFinder finder) { gPluginFinder = finder; }

extern "C" RuntimeClass* RuntimeLookupClass(stringStorage* name) noexcept {
  string key(name);
  RuntimeClass* cls = nullptr;
  if (NameCache().GetEntry(key, cls)) return cls;
  ObjectDefinition* definition = FindIntrinsicClass(key);
  if (!definition && gPluginFinder) definition = gPluginFinder(key);
  if (!definition) return nullptr;
  cls = ObjectDefinition::GetRuntimeClass(definition);
  if (cls) NameCache().AddEntry(key, cls);
  return cls;
}
