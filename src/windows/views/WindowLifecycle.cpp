// The life of a window object: creation (the implicit instance of its class, a
// container's embedding control, Layout, the maps, then the native window or a
// container's contents), the Open events, and what the finalizer lets go of.
#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

constexpr uint32_t kMapBuckets = 256;

// Window class name -> the one implicit instance (counted); nil while it is
// being created. Made on first use.
StringMap<RuntimeObject*>* gImplicitWindows;

string ClassNameOf(RuntimeObject* o) { return string(GetObjectClass(o)->name); }

// Brings a new object to life in a fixed order: claim the implicit slot, make a container's
// embedding control, Layout, the maps, then the contents or the native window. Layout runs ahead
// of the maps, and AddControlWork and AddMenuHandlerWork make a map themselves when it is missing,
// which is why both maps are tested before being made.
__attribute__((noinline)) void CreateWindowWork(RuntimeObject* window) {
  if (!window) return;
  WindowObject* w = AsWindowObject(window);
  const bool container = IsContainerControl(window);
  if (!container && gImplicitWindows) {
    RuntimeObject* held = nullptr;
    string name = ClassNameOf(window);
    // A nil entry means ImplicitWindowWork reserved the name and waits for this instance. With no
    // entry, or with one already filled, the window is an ordinary extra instance and the map is
    // left alone.
    if (gImplicitWindows->GetEntry(name, held) && !held) {
      gImplicitWindows->AddEntry(name, window);
      // This is the map's own reference, given back in ForgetImplicitWindow.
      RuntimeLockObject(window);
    }
  }
  if (container) {
    RuntimeLockObject(window);
    RuntimeObject* control = NewEmbeddedWindowControl(window);
    w->embeddedWindowControl = control;
  }
  FireWindowEvent<void>(window, kWindowLayout);
  if (!w->controls) w->controls = new ControlMap(kMapBuckets);
  if (!w->menuHandlers) w->menuHandlers = new StringMap<void*>(kMapBuckets);
  if (container) {
    // While this is 0, AddControlWork keeps the index each control brings and opens no pane. Once
    // it is 1, an added control gets the lowest free index and, if there is a native window, its
    // pane at once.
    w->initialControlsCreated = 0;
    FireWindowEvent<void>(window, kWindowCreateControls);
    w->initialControlsCreated = 1;
  } else {
    CreateWindowImp(window);
  }
}

// Lets go of what the object holds. The map and the embedding control are detached from their
// fields before they are released, so code that runs during a release does not reach them through
// this window.
__attribute__((noinline)) void ViewDestructorWork(RuntimeObject* window) {
  if (!window) return;
  WindowObject* w = AsWindowObject(window);
  RuntimeUnlockObject(w->reservedObject);
  w->reservedObject = nullptr;
  if (ControlMap* map = w->controls) {
    w->controls = nullptr;
    StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
    RuntimeObject* o = nullptr;
    while (it->Next(&o)) {
      // A control can outlive the window when something else holds a reference, so its pointer
      // back is cleared before the map's reference goes. A control that meanwhile belongs to
      // another window keeps its pointer.
      if (IsControlObject(o) && AsControl(o)->window == window) AsControl(o)->window = nullptr;
      RuntimeUnlockObject(o);
    }
    delete it;
    delete map;
  }
  delete w->menuHandlers;
  w->menuHandlers = nullptr;
  if (RuntimeObject* control = w->embeddedWindowControl) {
    w->embeddedWindowControl = nullptr;
    ForgetEmbeddedWindow(control);
    RuntimeUnlockObject(control);
  }
  stringStorage::RemoveReference(w->title);
  stringStorage::RemoveReference(w->balloonHelp);
  stringStorage::RemoveReference(w->floaterProcess);
  stringStorage::RemoveReference(w->initialParent);
  w->title = w->balloonHelp = w->floaterProcess = w->initialParent = nullptr;
  ReleaseWindowGraphics(w);
  RuntimeUnlockObject(w->backdrop);
  RuntimeUnlockObject(w->mouseCursor);
  RuntimeUnlockObject(w->menuBar);
  w->backdrop = w->mouseCursor = w->menuBar = nullptr;
  DetachMenuBarClone(w);
}

// A known name answers its instance with a reference for the caller. The first request for a name
// stores nil and answers nil; CreateWindowWork fills that entry when an object of the class is
// created. A request made in between also answers nil, so no second reservation is made.
__attribute__((noinline)) RuntimeObject* ImplicitWindowWork(stringStorage* name) {
  if (!gImplicitWindows) gImplicitWindows = new StringMap<RuntimeObject*>(kMapBuckets);
  string key(name);
  RuntimeObject* held = nullptr;
  if (gImplicitWindows->GetEntry(key, held)) {
    RuntimeLockObject(held);
    return held;
  }
  gImplicitWindows->AddEntry(key, nullptr);
  return nullptr;
}

// Containers are left out because the window that holds them opens them in FireWindowOpenEvents.
__attribute__((noinline)) void DefaultConstructorWork(RuntimeObject* window) {
  if (!window || IsQuitting() || IsContainerControl(window)) return;
  FireWindowOpenEvents(window);
}

}  // namespace

// Takes a snapshot of the map in which each entry carries a reference. Event handlers may then add
// or remove controls without disturbing the caller's loop, which must end with UnlockAll.
std::vector<RuntimeObject*> LockedEntries(RuntimeObject* window) {
  std::vector<RuntimeObject*> entries;
  ControlMap* map = WindowControlMap(window);
  if (!map) return entries;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
  RuntimeObject* o = nullptr;
  while (it->Next(&o)) {
    RuntimeLockObject(o);
    entries.push_back(o);
  }
  delete it;
  return entries;
}

void UnlockAll(const std::vector<RuntimeObject*>& entries) {
  for (RuntimeObject* o : entries) RuntimeUnlockObject(o);
}

// Contents open before the window itself, so the window's Open handler finds its controls opened.
// Containers recurse, and their own contents come first in the same way. The window is locked
// throughout because a handler may drop the last other reference.
void FireWindowOpenEvents(RuntimeObject* window) {
  if (!window) return;
  RuntimeLockObject(window);
  std::vector<RuntimeObject*> entries = LockedEntries(window);
  for (RuntimeObject* o : entries) {
    if (IsContainerControl(o)) {
      FireWindowOpenEvents(o);
      ReapplyEmbeddingState(o);
    } else if (IsControlObject(o)) {
      FireControlEvent<void>(AsControl(o), kControlOpen);
    }
  }
  UnlockAll(entries);
  FireWindowEvent<void>(window, kWindowOpen);
  RuntimeUnlockObject(window);
}

// Hands the embedding control's recorded state back to its setters and its pane, so that both
// reach the contents made since. Without a pane there is nothing to bring up to date.
void ReapplyEmbeddingState(RuntimeObject* container) {
  RuntimeObject* e = container ? AsWindowObject(container)->embeddedWindowControl : nullptr;
  if (!e || !AsControl(e)->pane) return;
  ControlObject* c = AsControl(e);
  controlEnabledSetter(e, 0, c->enabled);
  ControlVisibleSetter(e, 0, c->visible);
  // The pane is tested again since the setters ran in between.
  if (c->pane) c->pane->Resize(c->bounds, false);
}

void ForgetImplicitWindow(RuntimeObject* window) {
  if (!window || !gImplicitWindows) return;
  string name = ClassNameOf(window);
  RuntimeObject* held = nullptr;
  // A second instance of the same class finds the first one under its name and must leave that
  // entry in place.
  if (!gImplicitWindows->GetEntry(name, held) || held != window) return;
  gImplicitWindows->Remove(name);
  RuntimeUnlockObject(window);
}

// The object forgets its context, which goes now, while its window still
// exists: a Graphics the application kept then draws nothing, quietly.
void ReleaseWindowGraphics(WindowObject* w) {
  RuntimeObject* graphics = w->graphics;
  if (!graphics) return;
  w->graphics = nullptr;
  // The context is fetched before EndBorrowedGraphics, after which the object no longer knows it.
  Graphics* context = GraphicsContextOf(graphics);
  EndBorrowedGraphics(graphics);
  DeleteGraphics(context);
}

extern "C" {

void RuntimeCreateWindow(RuntimeObject* window) { CreateWindowWork(window); }
void RuntimeViewDestructor(RuntimeObject* window) { ViewDestructorWork(window); }
void WindowDefaultConstructor(RuntimeObject* window) { DefaultConstructorWork(window); }
RuntimeObject* RuntimeGetImplicitWindow(stringStorage* name) { return ImplicitWindowWork(name); }

}  // extern "C"
