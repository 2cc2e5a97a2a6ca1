// The binding of the window-manager theme library: its seven functions looked up
// once, the theme loaded by name once, and the border query.
#include "windows/screens/FrameTheme.h"

#include <dlfcn.h>
#include <glib.h>

#include <string>

#include "runtime/support/UnixHelper.h"
#include "windows/screens/ThemeName.h"

namespace {

constexpr const char* kLibraryName = "libmetacity-private.so";

// The library's functions, declared here from what the binding passes.
using ThemeHandle = void*;
struct FrameLibrary {
  ThemeHandle (*getCurrent)();
  void (*setCurrent)(const char* name, gboolean forceReload);
  ThemeHandle (*load)(const char* name, GError** error);
  void* drawFrame;  // used by the frame drawing
  void (*getFrameBorders)(ThemeHandle theme, int frameKind, int textHeight, int flags, int* top, int* bottom,
                          int* left, int* right);
  void* getMiniIcon;
  void* getIcon;
};

struct FrameState {
  bool tried = false;
  bool available = false;
  FrameLibrary library = {};
  ThemeHandle theme = nullptr;
  int borderTextHeight = 0;
};

FrameState& State() {
  static FrameState state;
  return state;
}

template <typename F>
bool Bind(void* handle, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(dlsym(handle, name));
  return *slot != nullptr;
}

bool BindLibrary(void* handle, FrameLibrary* l) {
  bool all = Bind(handle, "meta_theme_get_current", &l->getCurrent);
  all = Bind(handle, "meta_theme_set_current", &l->setCurrent) && all;
  all = Bind(handle, "meta_theme_load", &l->load) && all;
  all = Bind(handle, "meta_theme_draw_frame", &l->drawFrame) && all;
  all = Bind(handle, "meta_theme_get_frame_borders", &l->getFrameBorders) && all;
  all = Bind(handle, "meta_preview_get_mini_icon", &l->getMiniIcon) && all;
  all = Bind(handle, "meta_preview_get_icon", &l->getIcon) && all;
  return all;
}

FrameState& LoadedState() {
  FrameState& s = State();
  if (s.tried) return s;
  s.tried = true;
  void* handle = UnixHelper::LoadLibrary(string(kLibraryName));
  if (!handle || !BindLibrary(handle, &s.library)) return s;
  std::string name = CurrentThemeName();
  if (name.empty()) return s;
  GError* error = nullptr;
  s.theme = s.library.load(name.c_str(), &error);
  if (error) g_error_free(error);
  s.available = s.theme != nullptr;
  return s;
}

FrontWindowMeasure gMeasure = nullptr;

}  // namespace

FrontWindowMeasure SetFrontWindowMeasure(FrontWindowMeasure measure) {
  FrontWindowMeasure previous = gMeasure;
  gMeasure = measure;
  return previous;
}

int32_t FrameKindOfFrameType(int32_t frameType) { return frameType == 3 || frameType == 7 ? 3 : 0; }

bool FrameThemeAvailable() { return LoadedState().available; }

bool GetMetacityFrameBorders(int32_t frameKind, int32_t* left, int32_t* right, int32_t* top, int32_t* bottom) {
  FrameState& s = LoadedState();
  int32_t textHeight = gMeasure ? gMeasure() : -1;
  if (!s.available || textHeight < 0) return false;
  if (!s.borderTextHeight) s.borderTextHeight = textHeight;
  int t = 0, b = 0, l = 0, r = 0;
  s.library.getFrameBorders(s.theme, frameKind, s.borderTextHeight, 0x1, &t, &b, &l, &r);
  if (left) *left = l;
  if (right) *right = r;
  if (top) *top = t;
  if (bottom) *bottom = b;
  return true;
}

Pane* DrawMetacityWindowFrame(const char*, int32_t, int32_t, int32_t, bool, bool, bool, bool, RuntimeObject*, bool) {
  // Frames are drawn into offscreen picture panes, which come with the pictures;
  // until then every frame is missing, as without the theme library.
  return nullptr;
}

extern "C" void SystemGetWindowMetrics(RuntimeObject*, int32_t frameType, int32_t* top, int32_t* left,
                                       int32_t* bottom) noexcept {
  int32_t l = 0, r = 0, t = 0, b = 0;
  GetMetacityFrameBorders(FrameKindOfFrameType(frameType), &l, &r, &t, &b);
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
}
