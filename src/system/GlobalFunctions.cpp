// The global functions of the application and its windows, over the window layer.
#include "system/GlobalFunctions.h"

#include <string>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/support/StringMap.h"
#include "windows/UIColours.h"
#include "windows/panes/SubPane.h"
#include "windows/screens/ThemeColours.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObject.h"
#include "windows/window/WindowList.h"

namespace {

// The walk shared by the count and the lookup by index: windows in window-list
// order that are language windows and not closing.
struct OpenWindowWalk {
  int32_t wanted;  // -1: count them all
  int32_t count;
  RuntimeObject* found;
};

bool VisitOpenWindow(Window* window, void* argument) {
  OpenWindowWalk& walk = *static_cast<OpenWindowWalk*>(argument);
  // Only the native windows of language windows count (not dialogs or menus).
  RuntimeViewWindow* view = dynamic_cast<RuntimeViewWindow*>(window);
  if (!view || view->Closing()) return true;
  if (walk.count == walk.wanted) {
    walk.found = view->Object();
    return false;
  }
  ++walk.count;
  return true;
}

RuntimeObject* LookUpControl(RuntimeObject* window, const string& key) {
  if (!window) return nullptr;
  StringMap<RuntimeObject*>* controls = reinterpret_cast<WindowObject*>(window)->controls;
  RuntimeObject* control = nullptr;
  if (!controls || !controls->GetEntry(key, control)) return nullptr;
  return control;
}

RuntimeObject* Locked(RuntimeObject* object) {
  if (object) RuntimeLockObject(object);
  return object;
}

int32_t ThemeColour(int32_t kind) {
  int32_t colour = 0;
  GetThemeColor(kind, nullptr, &colour);
  return colour;
}

}  // namespace

int32_t SystemColourRGB(int32_t index) {
  UIColour c = GetSystemColor(index);
  return int32_t(c.red / 257) << 16 | int32_t(c.green / 257) << 8 | int32_t(c.blue / 257);
}

extern "C" {

RuntimeObject* getAppObject() { return Locked(gRuntimeGlobals.gApplicationObject); }

// Apple events belong to another platform: no objects here.
RuntimeObject* newAppleEventObject() { return nullptr; }
RuntimeObject* getAppleEventTarget() { return nullptr; }
RuntimeObject* newAppleEventTarget() { return nullptr; }

int32_t getWindowCount() {
  OpenWindowWalk walk = {-1, 0, nullptr};
  ForEachWindow(VisitOpenWindow, &walk);
  return walk.count;
}

RuntimeObject* getWindow(int32_t index) {
  if (index < 0) return nullptr;
  OpenWindowWalk walk = {index, 0, nullptr};
  ForEachWindow(VisitOpenWindow, &walk);
  return Locked(walk.found);
}

RuntimeObject* RuntimeControlFetch(RuntimeObject* window, stringStorage* name) {
  return LookUpControl(window, string(name));
}

RuntimeObject* RuntimeControlReference(RuntimeObject* window, stringStorage* name) {
  return Locked(LookUpControl(window, string(name)));
}

RuntimeObject* RuntimeControlArrayItemReference(RuntimeObject* window, stringStorage* name, int32_t index) {
  // The member's key is the name in UTF-8, "$" and the index in decimal.
  string utf8 = string(name).GetUTF8String();
  std::string key(utf8.CString(), size_t(utf8.Length()));
  key += "$" + std::to_string(index);
  return Locked(LookUpControl(window, string(key.data(), uint32_t(key.size()), kEncodingUTF8)));
}

void clearFocus() { ClearKeyboardFocus(); }

void lineTrace() {}

int32_t getFrameColor() { return ThemeColour(0); }
int32_t getFillColor() { return ThemeColour(1); }
int32_t getTextColor() { return ThemeColour(2); }
int32_t getLightTingeColor() { return ThemeColour(3); }
int32_t getDarkTingeColor() { return ThemeColour(4); }
int32_t getLightBevelColor() { return ThemeColour(5); }
int32_t getDarkBevelColor() { return ThemeColour(6); }
int32_t GetDisabledTextColor() { return SystemColourRGB(6); }
int32_t getHilightColor() { return SystemColourRGB(0); }

}  // extern "C"
