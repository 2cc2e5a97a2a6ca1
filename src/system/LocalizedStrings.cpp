// The System object's localized text: the catalogue beside the executable is
// read once, at the first request, whatever LANG says later.
#include "system/LocalizedStrings.h"

#include <cstdlib>

#include "runtime/app/RuntimeGlobals.h"
#include "system/LocalizedCatalogue.h"

namespace {

bool gCatalogueLoaded = false;

LocalizedCatalogue& Catalogue() {
  static LocalizedCatalogue catalogue;
  return catalogue;
}

void LoadCatalogueOnce() {
  if (gCatalogueLoaded) return;
  gCatalogueLoaded = true;
  const char* executable = gRuntimeGlobals.argumentCount > 0 ? gRuntimeGlobals.argumentVector[0] : nullptr;
  if (!executable) return;
  std::string path = FindCatalogueFile(executable, getenv("LANG"));
  if (!path.empty()) Catalogue().LoadFile(path.c_str());
}

}  // namespace

extern "C" stringStorage* SystemGetLocalizedString(RuntimeObject*, stringStorage* name, stringStorage* defaultValue) {
  LoadCatalogueOnce();
  string translation;
  if (Catalogue().EntryCount() > 0 && Catalogue().Find(string(name), translation))
    return translation.ExtractStringStorage();
  stringStorage::AddReference(defaultValue);
  return defaultValue;
}
