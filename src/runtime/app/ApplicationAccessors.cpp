// The Application class's property accessors and small methods: AutoQuit, the
// version record, the menu bar and menu handlers, the cursor, the event time.
#include <gtk/gtk.h>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/CurrentEvent.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/VersionResource.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/threads/RuntimeThread.h"

// The files layer makes FolderItem objects; a program without it has none.
RuntimeObject* NewFolderItem(const string& path) __attribute__((weak));

namespace {

constexpr const char* kSource = "Application";

ApplicationObject* AsApplication(RuntimeObject* o) { return reinterpret_cast<ApplicationObject*>(o); }

// Reports a nil argument; true when the value is there.
bool Present(const void* value, const char* condition) {
  if (value) return true;
  ReportFailedAssertion(kSource, __LINE__, condition);
  return false;
}

// Locks the new object before it releases the old one, so storing a value over itself is safe.
void Replace(RuntimeObject** field, RuntimeObject* value) {
  RuntimeLockObject(value);
  RuntimeObject* old = *field;
  *field = value;
  RuntimeUnlockObject(old);
}

// Kept out of the entry point: its locals would give the entry point the
// realigning prologue that hides the return address from the exception dispatcher.
__attribute__((noinline)) void AddMenuHandler(ApplicationObject* a, stringStorage* name, void* handler) {
  if (!a->mMenuHandlers) a->mMenuHandlers = new StringMap<void*>(256);
  a->mMenuHandlers->AddEntry(string(name), handler);
}

}  // namespace

int32_t TicksFromEventTime(uint32_t milliseconds) { return int32_t(double(milliseconds) / 1000.0 * 60); }

extern "C" {

int32_t AppAutoCloseGetter(RuntimeObject* app, int32_t) {
  return Present(app, "self") ? AsApplication(app)->autoQuit != 0 : 0;
}

void AppAutoCloseSetter(RuntimeObject* app, int32_t, int32_t value) {
  if (Present(app, "self")) AsApplication(app)->autoQuit = value != 0;
}

int32_t AppBalloonHelpVisibleGetter(RuntimeObject* app, int32_t) {
  return app ? AsApplication(app)->balloonHelpVisible != 0 : 0;
}

void AppBalloonHelpVisibleSetter(RuntimeObject* app, int32_t, int32_t value) {
  if (app) AsApplication(app)->balloonHelpVisible = value != 0;
}

int32_t AppIntegerVersionStuffGetter(RuntimeObject*, int32_t index) {
  const VersionRecord* v = GetVersionResource();
  return v && index >= 0 && index < 6 ? v->numbers[index] : -1;
}

stringStorage* AppStringVersionStuffGetter(RuntimeObject*, int32_t index) {
  const VersionRecord* v = GetVersionResource();
  if (!v || index < 0 || index >= 3) return nullptr;
  return v->strings[index].ExtractStringStorage();
}

RuntimeObject* AppMenuBarGetter(RuntimeObject* app, int32_t) {
  if (!Present(app, "app")) return nullptr;
  RuntimeLockObject(AsApplication(app)->menuBar);
  return AsApplication(app)->menuBar;
}

void AppMenuBarSetter(RuntimeObject* app, int32_t, RuntimeObject* value) {
  if (Present(app, "app")) Replace(&AsApplication(app)->menuBar, value);
}

void appMouseCursorSetter(RuntimeObject* app, int32_t, RuntimeObject* value) {
  if (app) Replace(&AsApplication(app)->mouseCursor, value);
}

// A new, inert ResourceFork on each read (the class belongs to the files
// library, found by name); the dock item is not built on this platform.
RuntimeObject* appResourceForkGetter(RuntimeObject* app, int32_t) {
  if (!Present(app, "app")) return nullptr;
  ObjectDefinition* resourceFork = FindIntrinsicClass(string("ResourceFork"));
  return resourceFork ? ObjectDefinition::NewInstance(resourceFork) : nullptr;
}
RuntimeObject* AppDockItemGetter(RuntimeObject*, int32_t) { return nullptr; }

RuntimeObject* AppFolderItemGetter(RuntimeObject*, int32_t) {
  const char* path = gRuntimeGlobals.argumentVector ? gRuntimeGlobals.argumentVector[0] : nullptr;
  RuntimeObject* item = NewFolderItem && path ? NewFolderItem(string(path)) : nullptr;
  Present(item, "ret");
  return item;
}

int32_t AppGetCurrentEventTime(RuntimeObject* app, int32_t) {
  if (!Present(app, "self")) return 0;
  return GetCurrentEventTicks();
}

// The running language thread sleeps; the others run meanwhile.
void AppSleepCurrentThread(RuntimeObject* app, int32_t milliseconds) {
  if (Present(app, "self") && milliseconds > 0) SleepThread(GetCurrentThreadImp(), uint32_t(milliseconds), false);
}

void ApplicationAddMenuHandler(RuntimeObject* app, stringStorage* name, void* handler) {
  if (!Present(app, "self") || !Present(name, "name") || !handler) return;
  AddMenuHandler(AsApplication(app), name, handler);
}
}
