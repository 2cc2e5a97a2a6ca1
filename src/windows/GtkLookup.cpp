// The GTK function finder over the runtime's library loader.
#include "windows/GtkLookup.h"

#include <dlfcn.h>

#include "runtime/support/UnixHelper.h"

namespace {

// Resolves GTK and GDK functions by name at run time, keeping each library's handle in gLibraries
// for later lookups. The position in this array is the selector.
constexpr const char* kLibraries[] = {"libgtk-x11-2.0.so", "libgdk-x11-2.0.so"};
constexpr int32_t kLibraryCount = sizeof kLibraries / sizeof kLibraries[0];

struct OpenedLibrary {
  bool tried = false;
  void* handle = nullptr;
};

OpenedLibrary gLibraries[kLibraryCount];
GtkFunctionFilter gFilter = nullptr;
int32_t gOpenCount = 0;

}  // namespace

void* LookupGtkFunction(int32_t selector, const char* name) {
  if (selector < 0 || selector >= kLibraryCount || !name) return nullptr;
  OpenedLibrary& library = gLibraries[selector];
  if (!library.tried) {
    // Set before the load, so a failed open is not tried again.
    library.tried = true;
    ++gOpenCount;
    library.handle = UnixHelper::LoadLibrary(string(kLibraries[selector]));
  }
  // The filter is asked after the open, so even a filtered name opens its library and counts.
  if (!library.handle || (gFilter && gFilter(name))) return nullptr;
  return dlsym(library.handle, name);
}

GtkFunctionFilter SetGtkFunctionFilter(GtkFunctionFilter filter) {
  GtkFunctionFilter previous = gFilter;
  gFilter = filter;
  return previous;
}

int32_t GtkLibraryOpenCount() { return gOpenCount; }
