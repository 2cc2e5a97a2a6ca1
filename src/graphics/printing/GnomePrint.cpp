// The print library's 27 functions, looked up by name once.
#include "graphics/printing/GnomePrint.h"

#include <dlfcn.h>

#include <cstring>

#include "runtime/support/UnixHelper.h"

namespace gnomeprint {
namespace {

// Opens the print library by name and fills a table of function pointers that the printing code
// calls through. LoadGnomePrint does the work once and remembers the outcome in a single shared
// Binding; Library hands out the table only after that succeeded, so LoadGnomePrint must run
// first.
constexpr const char* kLibraryName = "libgnomeprintui-2-2";

// In the order of the slots of Functions.
constexpr const char* kFunctionNames[] = {
    "gnome_print_job_new",
    "gnome_print_job_get_context",
    "gnome_print_beginpage",
    "gnome_print_showpage",
    "gnome_print_moveto",
    "gnome_print_show",
    "gnome_print_job_close",
    "gnome_print_job_print_to_file",
    "gnome_print_dialog_new",
    "gnome_print_job_get_config",
    "gnome_print_config_dump",
    "gnome_print_config_get_double",
    "gnome_print_config_get_int",
    "gnome_print_config_get",
    "gnome_print_dialog_construct_range_page",
    "gnome_print_dialog_get_type",
    "gnome_print_dialog_get_range_page",
    "gnome_print_config_get_length",
    "gnome_print_job_print",
    "gnome_print_rgbimage",
    "gnome_print_dialog_construct",
    "gnome_print_gsave",
    "gnome_print_grestore",
    "gnome_print_concat",
    "gnome_print_translate",
    "gnome_print_rect_stroked",
    "gnome_print_line_stroked",
};
constexpr size_t kFunctionCount = sizeof kFunctionNames / sizeof kFunctionNames[0];
static_assert(kFunctionCount == 27, "the binding needs all 27 functions");
// BindAll fills the struct by position, so it must consist of exactly one pointer per name, in the
// same order.
static_assert(sizeof(Functions) == kFunctionCount * sizeof(void*), "one slot per function name");

void* RuntimeLoader(const string& name) { return UnixHelper::LoadLibrary(name); }

Loader gLoader = &RuntimeLoader;

struct Binding {
  bool tried = false;
  bool available = false;
  Functions functions = {};
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

// Fills every slot; false when a function is missing.
bool BindAll(void* handle, Functions* functions) {
  // The struct is filled as raw pointer-sized slots; copying the bytes avoids casting the object
  // pointer from dlsym to each function type.
  auto* slots = reinterpret_cast<unsigned char*>(functions);
  bool all = true;
  for (size_t i = 0; i < kFunctionCount; ++i) {
    void* code = dlsym(handle, kFunctionNames[i]);
    std::memcpy(slots + i * sizeof(void*), &code, sizeof code);
    all = all && code;
  }
  return all;
}

}  // namespace

const Functions* Library() {
  Binding& b = TheBinding();
  return b.available ? &b.functions : nullptr;
}

// Takes effect only when called before the first LoadGnomePrint, since later calls there return
// the remembered result without using a loader.
Loader SetLoader(Loader loader) {
  Loader previous = gLoader;
  gLoader = loader ? loader : &RuntimeLoader;
  return previous;
}

}  // namespace gnomeprint

bool LoadGnomePrint() {
  gnomeprint::Binding& b = gnomeprint::TheBinding();
  if (b.tried) return b.available;
  // Set before the attempt, so a failure is remembered too and the library is not searched for
  // again.
  b.tried = true;
  void* handle = gnomeprint::gLoader(string(gnomeprint::kLibraryName));
  b.available = handle && gnomeprint::BindAll(handle, &b.functions);
  // A partly filled table is wiped, so no pointers remain from an incomplete library.
  if (!b.available) b.functions = {};
  return b.available;
}
