// The loader seam of the media bindings and the binding of function tables.
#include "graphics/media/MediaLibraries.h"

#include <dlfcn.h>

#include "runtime/support/UnixHelper.h"

namespace {

// Opens media libraries through a replaceable loader and fills function tables from them with
// dlsym; setting a loader raises the generation, which tells the bindings to decide again.
MediaLibraryLoader gLoader = &UnixHelper::LoadLibrary;
uint32_t gGeneration = 1;

}  // namespace

MediaLibraryLoader SetMediaLibraryLoader(MediaLibraryLoader loader) {
  MediaLibraryLoader previous = gLoader;
  gLoader = loader ? loader : &UnixHelper::LoadLibrary;
  ++gGeneration;
  return previous;
}

void* OpenMediaLibrary(const char* name) { return gLoader(string(name)); }

uint32_t MediaLibraryGeneration() { return gGeneration; }

bool BindMediaFunctions(void* library, const MediaFunctionSlot* slots, int count) {
  // A null library fails but still nulls each slot, and one missing name does not stop the later
  // lookups.
  bool all = library != nullptr;
  for (int i = 0; i < count; ++i) {
    *slots[i].slot = library ? dlsym(library, slots[i].name) : nullptr;
    all = all && *slots[i].slot;
  }
  return all;
}
