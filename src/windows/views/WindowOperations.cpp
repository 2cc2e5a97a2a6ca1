// What a window object does once it exists: registering its controls (and
// giving those added while the program runs their panes), finding them,
// storing menu handlers, creating objects for compiled code, position and
// size, full screen, maximizing, refreshing, drawing into a Graphics and the
// contextual-menu events.
#include <gtk/gtk.h>

#include <cstdio>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/DefinitionConverter.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "windows/GtkLookup.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/screens/ScreenPlacement.h"
#include "windows/screens/Screens.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

// The control's DrawInto, when the program has it.
extern "C" void RuntimeControlDrawInto(RuntimeObject*, RuntimeObject*, int32_t, int32_t) __attribute__((weak));

namespace {

constexpr const char* kSource = "RuntimeWindow";

WindowObject* W(RuntimeObject* o) { return AsWindowObject(o); }

// The _PaneChild interface's methods, in table order.
enum PaneChildMethod { kSetWindow, kWindow, kIndex, kSetIndex };

// The interface's class is resolved once, on the first call. Nil stands both for a nil object and
// for one that does not implement the interface.
MethodEntry* PaneChildTable(RuntimeObject* o) {
  static RuntimeClass* paneChild = ObjectDefinition::GetRuntimeClass(GetPaneChildDefinition());
  return o && RuntimeObjectIsa(o, paneChild) ? RuntimeLookupInterfaceVtable(o, paneChild) : nullptr;
}

// The interface method's code; a missing entry is reported at the line.
void* PaneChildCode(MethodEntry* table, PaneChildMethod method, int line, const char* expression = "fp") {
  // A missing table and an empty entry end the same way, with a report and nil, so callers test
  // the result before they call it.
  void* code = table ? table[method].code : nullptr;
  if (!code) ReportFailedAssertion(kSource, line, expression);
  return code;
}

// For a few control maps, per name, a count n such that name$0 ... name$(n-1)
// are all taken, so controls added one after another under one name cost a
// constant each instead of a walk from 0. Additions only fill indexes; a key
// leaving the map may free one. Keys come into a control map only here and,
// while a closed member's followers move down, one fewer than go out; so while
// the map holds the number of entries last seen here, nothing left it, and the
// counts are still true. Any other number drops them.
struct TakenIndexes {
  // Nil marks a slot no map has used yet.
  const ControlMap* map = nullptr;
  uint32_t entries = 0;  // the map's entry count when the counts were last true
  // The clock's value at the last TakenIndexesOf; 0 in an unused slot, so such slots are taken
  // before any map is pushed out.
  uint32_t lastUse = 0;
  // Made on first use, then emptied and kept when the slot passes to another map.
  StringMap<int32_t>* taken = nullptr;

  void Forget(uint32_t entryCount) {
    if (taken) taken->Clear();
    entries = entryCount;
  }
};

// A ninth map takes over the slot that has gone unused longest. The map pushed out loses speed and
// not correctness: its next search walks from 0 again.
TakenIndexes gTakenIndexes[8];
uint32_t gTakenIndexesClock = 0;

TakenIndexes* FindTakenIndexes(const ControlMap* map) {
  for (TakenIndexes& s : gTakenIndexes)
    if (s.map == map) return &s;
  return nullptr;
}

// The map's counts, dropped when something left the map since they were true.
StringMap<int32_t>* TakenIndexesOf(const ControlMap* map) {
  TakenIndexes* slot = FindTakenIndexes(map);
  if (!slot) {
    slot = &gTakenIndexes[0];
    for (TakenIndexes& s : gTakenIndexes)
      if (s.lastUse < slot->lastUse) slot = &s;
    slot->map = map;
    slot->Forget(map->EntryCount());
  } else if (slot->entries != map->EntryCount()) {
    // With 12 entries noted and 11 in the map now, a key has left and may have opened a gap below
    // a count, so every count for this map goes.
    slot->Forget(map->EntryCount());
  }
  if (!slot->taken) slot->taken = new StringMap<int32_t>(16);
  slot->lastUse = ++gTakenIndexesClock;
  return slot->taken;
}

// After a key went into the map, which held entriesBefore entries just before.
void NoteControlKeyAdded(const ControlMap* map, uint32_t entriesBefore) {
  TakenIndexes* slot = FindTakenIndexes(map);
  if (!slot) return;
  // An equal number means the counts were true right up to this addition, and an addition cannot
  // free an index. So only the entry count moves on, say from 5 to 6. Without this step the next
  // search would take the new total for a removal and drop the counts.
  if (slot->entries == entriesBefore)
    slot->entries = map->EntryCount();
  else
    slot->Forget(map->EntryCount());
}

// The lowest n >= 0 under which name$n is free; the caller fills it at once.
int32_t LowestFreeIndex(ControlMap* map, const string& name) {
  // The count is only a starting point; the walk still checks the map. With name$0 and name$1
  // taken and no count yet, n goes 0, 1, 2, the answer is 2, and 3 is stored. The next call starts
  // at 3 and needs one test if that is free.
  StringMap<int32_t>* taken = TakenIndexesOf(map);
  int32_t n = 0;
  taken->GetEntry(name, n);
  while (map->HasEntry(ControlKey(name, n))) ++n;
  // The index is counted as taken before it is, which holds only because the caller adds the key
  // straight away.
  taken->AddEntry(name, n + 1);
  return n;
}

// A pane created inside a control of exactly its own class goes beside it.
void MoveBesideSameClass(ControlMap* map, ControlObject* c) {
  SubPane* pane = c->pane;
  for (ControlObject* other : ControlsOfMap(map)) {
    // The parent is read anew for each control, since a move in an earlier round changes it and
    // the pane may have to climb once more.
    SubPane* parent = pane->GetParent();
    if (other == c || !other->pane || other->pane != parent || GetObjectClass(&other->header) != GetObjectClass(&c->header))
      continue;
    SubPane* grandparent = parent->GetParent();
    // A parent at the top has no pane beside which the new one could go, so the pane stays inside.
    if (!grandparent) continue;
    parent->RemoveChild(pane);
    grandparent->AddChild(pane);
  }
}

// Gives a control added at run time what the window's own creation gives the others: a pane, its
// place in the tree, and the Open event. If no pane could be made, Open does not fire.
void OpenAddedControl(ControlMap* map, ControlObject* c) {
  gRuntimeGlobals.creatingControlPane = 1;
  CreateControlPane(static_cast<RuntimeViewWindow*>(c->nativeWindow), c);
  gRuntimeGlobals.creatingControlPane = 0;
  if (!c->pane) return;
  MoveBesideSameClass(map, c);
  // The parent's state is set to the value it already has, so that the setter runs again with the
  // new child in place.
  if (SubPane* parent = c->pane->GetParent()) parent->SetPanelShown(parent->IsPanelShown());
  FireControlEvent<void>(c, kControlOpen);
  // The Open handler may have closed the control, so the pane is tested again.
  if (c->pane) c->pane->Invalidate(false);
}

// Files an object in the window's map under its name, or under name and index, and ties a control
// to its window. Objects with the _PaneChild interface are numbered through its methods; other
// objects are filed under the bare name. The map holds a counted reference to what it files.
__attribute__((noinline)) void AddControlWork(RuntimeObject* window, stringStorage* nameText, RuntimeObject* obj) {
  if (!window) {
    ReportFailedAssertion(kSource, 603, "self");
    return;
  }
  if (!obj) return;
  WindowObject* w = W(window);
  // The map can still be missing when a Layout handler adds controls, as creation makes it after
  // that event.
  if (!w->controls) w->controls = new ControlMap(256);
  ControlMap* map = w->controls;
  string name(nameText);
  const bool control = IsControlObject(obj);
  MethodEntry* paneChild = control ? nullptr : PaneChildTable(obj);
  int32_t index = kNoControlIndex;
  // An embedding control is never a member of a control array.
  const bool numbered = !IsEmbeddedWindowControl(obj) && (control || paneChild);
  // Once the initial controls exist, any index the object brought is replaced: if name$0 and
  // name$1 are taken, it becomes 2. Before that, the index set by the creating code is kept.
  if (w->initialControlsCreated && numbered) {
    index = LowestFreeIndex(map, name);
    if (control) {
      AsControl(obj)->index = index;
    } else if (void* code = PaneChildCode(paneChild, kSetIndex, 639)) {
      reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(code)(obj, index);
    }
  } else if (control) {
    index = numbered ? AsControl(obj)->index : kNoControlIndex;
  } else if (paneChild) {
    if (void* code = PaneChildCode(paneChild, kIndex, 653))
      index = reinterpret_cast<int32_t (*)(RuntimeObject*)>(code)(obj);
  }
  ControlObject* c = control ? AsControl(obj) : nullptr;
  if (c) {
    c->window = window;
    RuntimeObject* embedding = w->embeddingWindow;
    // A container has no native window of its own, so its controls live in that of the window that
    // embeds it. This can be nil if that window has none yet.
    c->nativeWindow = embedding ? static_cast<void*>(W(embedding)->imp) : static_cast<void*>(w->imp);
    // A name set earlier stays. Otherwise the control takes its own reference to the text.
    if (!c->name) c->name = RuntimeLockString(nameText);
  }
  // A negative index means the object is no array member, and its key is the bare name.
  string key = index >= 0 ? ControlKey(name, index) : name;
  RuntimeLockObject(obj);
  RuntimeObject* previous = nullptr;
  if (map->GetEntry(key, previous) && previous == obj) previous = nullptr;
  // Taken before the addition, because NoteControlKeyAdded must tell this change from earlier ones
  // it did not see.
  const uint32_t entriesBefore = map->EntryCount();
  map->AddEntry(key, obj);
  NoteControlKeyAdded(map, entriesBefore);
  // A different object displaced from this key loses the map's reference, after the new one is in
  // place.
  RuntimeUnlockObject(previous);
  // Controls of the initial set are skipped here, since they are opened with the window. An
  // embedding control is skipped too, as is a control without a native window to put a pane in.
  if (w->initialControlsCreated && c && c->nativeWindow && !IsEmbeddedWindowControl(obj)) OpenAddedControl(map, c);
}

// Positions count controls alone, so they can differ from those of ObjectAtWork, which counts
// every entry. With 3 controls, 0 to 2 are valid and 3 raises the exception. The caller receives a
// counted reference.
__attribute__((noinline)) RuntimeObject* ControlAtWork(RuntimeObject* window, int32_t index) {
  std::vector<ControlObject*> controls = ControlsOfMap(WindowControlMap(window));
  if (index < 0 || size_t(index) >= controls.size()) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  RuntimeLockObject(&controls[size_t(index)]->header);
  return &controls[size_t(index)]->header;
}

// The entry at the position in insertion order; false past the end.
bool EntryAt(RuntimeObject* window, int32_t index, string* key, RuntimeObject** value) {
  // Each call walks from the first entry, so reading a whole map by position grows with the square
  // of its size. The value carries no reference of its own, and after false the caller must not
  // use it, because the walk may have written to it.
  ControlMap* map = WindowControlMap(window);
  if (!map || index < 0) return false;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
  bool found = false;
  for (int32_t i = 0; it->Next(value); ++i)
    if (i == index) {
      *key = it->Key();
      found = true;
      break;
    }
  delete it;
  return found;
}

// A bad position gives nil quietly here, where ControlAtWork raises an exception.
__attribute__((noinline)) RuntimeObject* ObjectAtWork(RuntimeObject* window, int32_t index) {
  string key;
  RuntimeObject* value = nullptr;
  if (!EntryAt(window, index, &key, &value)) return nullptr;
  RuntimeLockObject(value);
  return value;
}

__attribute__((noinline)) stringStorage* ObjectNameAtWork(RuntimeObject* window, int32_t index) {
  string key;
  RuntimeObject* value = nullptr;
  if (!EntryAt(window, index, &key, &value)) return nullptr;
  return key.ExtractStringStorage();
}

// A nil window or name is reported as a failed assertion, while a nil handler is simply ignored.
// The handler is stored as a plain code pointer without counting.
__attribute__((noinline)) void AddMenuHandlerWork(RuntimeObject* window, stringStorage* name, void* handler) {
  if (!window) {
    ReportFailedAssertion(kSource, 765, "self");
    return;
  }
  if (!name) {
    ReportFailedAssertion(kSource, 766, "name");
    return;
  }
  if (!handler) return;
  if (!W(window)->menuHandlers) W(window)->menuHandlers = new StringMap<void*>(256);
  W(window)->menuHandlers->AddEntry(string(name), handler);
}

// Makes an object for compiled code and tells it its window, by field for a control and by
// interface method for a _PaneChild. It is not filed in the window's map here; that takes a
// separate WindowAddControl.
__attribute__((noinline)) RuntimeObject* AllocateObjectWork(RuntimeObject* window, RuntimeClass* cls) {
  RuntimeObject* o = RuntimeNewObject(cls);
  if (!o) return nullptr;
  if (IsControlObject(o)) {
    AsControl(o)->window = window;
    AsControl(o)->madeByNew = 1;
  } else if (MethodEntry* paneChild = PaneChildTable(o)) {
    if (void* code = PaneChildCode(paneChild, kSetWindow, 816))
      reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(code)(o, window);
    // The object starts outside any control array. AddControlWork may number it later.
    if (void* code = PaneChildCode(paneChild, kSetIndex, 827, "fp2"))
      reinterpret_cast<void (*)(RuntimeObject*, int32_t)>(code)(o, kNoControlIndex);
  }
  // The name is built once and kept, while the class is looked up on each call. A program without
  // that class skips the block.
  static stringStorage* installerName = string("_MenuBarInstaller").ExtractStringStorage();
  RuntimeClass* installer = RuntimeLookupClass(installerName);
  if (installer && installer->isAnInterface && RuntimeObjectIsa(o, installer)) {
    // The interface's first method receives the window's menu bar, or nil when there is no window.
    MethodEntry* table = RuntimeLookupInterfaceVtable(o, installer);
    void* code = table ? table[0].code : nullptr;
    if (!code)
      ReportFailedAssertion(kSource, 833, "fp");
    else
      reinterpret_cast<void (*)(RuntimeObject*, RuntimeObject*)>(code)(o, window ? W(window)->menuBar : nullptr);
  }
  return o;
}

// Position and size.
enum PositionSelector : int32_t { kLeft, kTop, kWidth, kHeight };

// A container answers through the control that embeds it; a window answers from its stored bounds
// without asking the native window. Width and height are differences: left 40 and right 340 give
// 300.
__attribute__((noinline)) int32_t PosGetterWork(RuntimeObject* window, int32_t selector) {
  if (!window) return 0;
  if (RuntimeObject* e = EmbeddingControlOf(window)) return ctlPosGetter(e, selector);
  const VQ::Rect& b = W(window)->bounds;
  switch (selector) {
    case kLeft: return b.left;
    case kTop: return b.top;
    case kWidth: return b.right - b.left;
    case kHeight: return b.bottom - b.top;
    default: return 0;
  }
}

__attribute__((noinline)) void PosSetterWork(RuntimeObject* window, int32_t selector, int32_t value) {
  if (!window) {
    ReportFailedAssertion(kSource, 392, "view");
    return;
  }
  WindowObject* w = W(window);
  // Changes are dropped while full screen is on, for containers as well as windows, and are not
  // kept for later.
  if (w->fullScreen) return;
  if (RuntimeObject* e = EmbeddingControlOf(window)) {
    ctlPosSetter(e, selector, value);
    return;
  }
  VQ::Rect& b = w->bounds;
  switch (selector) {
    // Moving shifts both edges and so keeps the width: from left 40 and right 340, a new left of
    // 100 shifts by 60 and puts right at 400.
    case kLeft: VQ::OffsetRect(&b, int16_t(value - b.left), 0); break;
    case kTop: VQ::OffsetRect(&b, 0, int16_t(value - b.top)); break;
    // Sizing holds the left or top edge still and moves the opposite one.
    case kWidth: b.right = int16_t(b.left + value); break;
    case kHeight: b.bottom = int16_t(b.top + value); break;
    // An unknown selector leaves before the native window is touched.
    default: return;
  }
  RuntimeViewWindow* view = w->imp;
  // Without a native window the bounds have still changed, so later reads see the new values.
  if (!view) return;
  if (selector == kLeft || selector == kTop)
    view->MoveTo(b.left, b.top, true);
  else
    view->ResizeTo(b.right - b.left, b.bottom - b.top, true);
}

// Applies the four values one after another through PosSetterWork, so a native window passes
// through the steps in between. An object with neither a native window nor an embedding control is
// left as it is, although PosSetterWork alone would store the values.
__attribute__((noinline)) void MoveWork(RuntimeObject* window, int32_t left, int32_t top, int32_t width,
                                        int32_t height) {
  if (!window || (!W(window)->imp && !W(window)->embeddedWindowControl)) return;
  PosSetterWork(window, kLeft, left);
  PosSetterWork(window, kTop, top);
  PosSetterWork(window, kWidth, width);
  PosSetterWork(window, kHeight, height);
}

// Full screen through the window manager when GTK can ask for it, else by
// covering the screen that holds the window.
void EnterFullScreen(WindowObject* w) {
  RuntimeViewWindow* view = w->imp;
  GtkWindow* gtk = view->GetGtkWindow();
  // Looked up once, at run time, so the program also starts with a GTK that lacks the function.
  // Nil selects the fallback below.
  static auto fullscreen = reinterpret_cast<void (*)(GtkWindow*)>(LookupGtkFunction(0, "gtk_window_fullscreen"));
  if (fullscreen) {
    // A window of fixed size carries limits that would keep it from filling the screen, so it is
    // made resizable and its maximum raised to 32000 before the request.
    if (!w->resizeable) {
      gtk_window_set_resizable(gtk, TRUE);
      GdkGeometry hints = {};
      hints.max_width = hints.max_height = 32000;
      gtk_window_set_geometry_hints(gtk, nullptr, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    // A few rounds of events let the new limits reach the window manager first. Those events can
    // also close the window, so imp is compared with the view before it is used again.
    for (int i = 0; i < 5; ++i) DoOneEvent(false);
    if (w->imp == view) fullscreen(gtk);
    return;
  }
  ScreenAreas areas;
  int32_t screen = ScreenOfRect(w->bounds);
  if (!GetScreenAreas(screen, &areas)) return;
  // Kept for LeaveFullScreen, which needs it in this fallback alone; otherwise the window manager
  // restores the old place itself.
  w->savedBounds = w->bounds;
  view->MoveTo(areas.full.left, areas.full.top, true);
  view->ResizeTo(areas.full.right - areas.full.left, areas.full.bottom - areas.full.top, true);
}

void LeaveFullScreen(WindowObject* w) {
  RuntimeViewWindow* view = w->imp;
  GtkWindow* gtk = view->GetGtkWindow();
  static auto unfullscreen = reinterpret_cast<void (*)(GtkWindow*)>(LookupGtkFunction(0, "gtk_window_unfullscreen"));
  if (unfullscreen) {
    // EnterFullScreen may have made a fixed window resizable, so the view's own setting is put
    // back before leaving.
    gtk_window_set_resizable(gtk, view->IsResizable());
    unfullscreen(gtk);
    return;
  }
  // The stored bounds go back first, and the native window is then sized and placed from them.
  w->bounds = w->savedBounds;
  view->ResizeTo(w->bounds.right - w->bounds.left, w->bounds.bottom - w->bounds.top, true);
  view->MoveTo(w->bounds.left, w->bounds.top, true);
}

__attribute__((noinline)) void FullScreenSetterWork(RuntimeObject* window, int32_t value) {
  if (!window) {
    ReportFailedAssertion(kSource, 1431, "view");
    return;
  }
  WindowObject* w = W(window);
  // Reduced to 0 or 1, so that values such as 5 and 1 compare equal below.
  uint8_t flag = value ? 1 : 0;
  if (!w->imp) {
    // With no native window to switch, the request is kept as a wish, which the getter reports
    // until there is one.
    w->fullScreenWish = flag;
    return;
  }
  if (w->fullScreen == flag) return;
  // Set before the switch, so that PosSetterWork already ignores changes made by code that runs
  // during it.
  w->fullScreen = flag;
  // EnterFullScreen handles events, which may drop the last other reference while w is still in
  // use.
  RuntimeLockObject(window);
  if (flag)
    EnterFullScreen(w);
  else
    LeaveFullScreen(w);
  RuntimeUnlockObject(window);
}

// 0 maximizes, 1 minimizes, and any other value restores. Without a native window nothing happens
// and no wish is kept.
__attribute__((noinline)) void WindowStateWork(RuntimeObject* window, int32_t which) {
  RuntimeViewWindow* view = window ? W(window)->imp : nullptr;
  if (!view) return;
  if (which == 0)
    view->Maximize();
  else if (which == 1)
    view->SetMinimized(true);
  else
    view->Restore();
}

// Has the pane's pending repaints drawn now.
void ProcessUpdates(SubPane* pane) {
  if (pane->IsWindow()) {
    GtkWindow* gtk = static_cast<Window*>(pane)->GetGtkWindow();
    // A GTK widget has no GDK window until it is realized, hence the test. TRUE draws the child
    // windows too, so a whole window is brought up to date.
    if (gtk && GTK_WIDGET(gtk)->window) gdk_window_process_updates(GTK_WIDGET(gtk)->window, TRUE);
    return;
  }
  GtkWidget* widget = pane->GetWidget();
  // For a single pane the updates are limited to its widget's GDK window, without the children.
  if (widget && widget->window) gdk_window_process_updates(widget->window, FALSE);
}

__attribute__((noinline)) void RefreshWork(RuntimeObject* window, int32_t erase) {
  if (!window) return;
  if (RuntimeViewWindow* view = W(window)->imp) {
    // Invalidate just marks the area; ProcessUpdates then paints it before the call returns.
    view->Invalidate(erase != 0);
    ProcessUpdates(view);
  } else if (RuntimeObject* e = W(window)->embeddedWindowControl) {
    RuntimeControlRefresh(e, erase);
  }
}

__attribute__((noinline)) void RefreshRectWork(RuntimeObject* window, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t erase) {
  if (!window) return;
  if (RuntimeViewWindow* view = W(window)->imp) {
    // The pane takes edges and not sizes: x 10 with width 50 gives a right edge of 60. The erase
    // wish reaches an embedding control alone, since this path has no use for it.
    InvalidatePaneRect(view, x, y, x + width, y + height);
    ProcessUpdates(view);
  } else if (RuntimeObject* e = W(window)->embeddedWindowControl) {
    RuntimeControlRefreshRect(e, x, y, width, height, erase);
  }
}

// Draws what is already marked and marks nothing new. A container has no native window, so the
// call does nothing for it.
__attribute__((noinline)) void UpdateNowWork(RuntimeObject* window) {
  if (window && W(window)->imp) ProcessUpdates(W(window)->imp);
}

// Draws the whole window, controls included, with its top left corner at x, y of the given
// Graphics. A container passes the job to its embedding control.
__attribute__((noinline)) void DrawIntoWork(RuntimeObject* window, RuntimeObject* graphics, int32_t x, int32_t y) {
  if (!window) return;
  RuntimeViewWindow* view = W(window)->imp;
  if (!view) {
    // RuntimeControlDrawInto is a weak symbol: its address is nil in a program without it, and
    // calling it then would crash.
    if (RuntimeObject* e = W(window)->embeddedWindowControl; e && RuntimeControlDrawInto)
      RuntimeControlDrawInto(e, graphics, x, y);
    return;
  }
  Graphics* g = GraphicsContextForDrawing(graphics);
  if (!g) return;
  int ox = g->OriginX(), oy = g->OriginY();
  // Lowering the origin moves the drawing right and down: with origin 0 and x 20 it becomes -20,
  // and the window's point 0 falls on 20. The old origin is put back afterwards because the
  // Graphics belongs to the caller.
  g->SetOrigin(ox - x, oy - y);
  view->DrawAll(g);
  g->SetOrigin(ox, oy);
}

// Paints the background and the window's own drawing through PaintBackground and Paint instead of
// DrawAll. For a container the embedding control's pane is drawn.
__attribute__((noinline)) void DrawBackgroundWork(RuntimeObject* window, RuntimeObject* graphics, int32_t srcLeft,
                                                  int32_t srcTop) {
  Graphics* g = window ? GraphicsContextForDrawing(graphics) : nullptr;
  if (!g) return;
  int ox = g->OriginX(), oy = g->OriginY();
  // The opposite sign to DrawIntoWork: srcLeft 20 moves the origin from 0 to 20, so the window's
  // point 20 falls on the left edge of the Graphics.
  g->SetOrigin(ox + srcLeft, oy + srcTop);
  if (RuntimeViewWindow* view = W(window)->imp) {
    view->PaintBackground(g);
    view->Paint(g);
  } else if (RuntimeObject* e = W(window)->embeddedWindowControl) {
    if (SubPane* pane = AsControl(e)->pane) pane->Draw(g);
  }
  g->SetOrigin(ox, oy);
}

// The item is held while the handler runs, since the handler may rebuild or drop the menu it
// belongs to. Any nonzero answer becomes 1, and no handler gives 0.
__attribute__((noinline)) int32_t ContextualMenuActionWork(RuntimeObject* window, RuntimeObject* hitItem) {
  RuntimeLockObject(hitItem);
  int32_t answer = FireWindowEvent<int32_t>(window, kWindowContextualMenuAction, hitItem);
  RuntimeUnlockObject(hitItem);
  return answer ? 1 : 0;
}

}  // namespace

extern "C" {

void WindowAddControl(RuntimeObject* window, stringStorage* name, RuntimeObject* object) {
  AddControlWork(window, name, object);
}
void WindowAddMenuHandler(RuntimeObject* window, stringStorage* name, void* handler) {
  AddMenuHandlerWork(window, name, handler);
}
RuntimeObject* WindowAllocateObject(RuntimeObject* window, RuntimeClass* cls) { return AllocateObjectWork(window, cls); }
RuntimeObject* windowControl(RuntimeObject* window, int32_t index) { return ControlAtWork(window, index); }
// Counts every entry, controls or not, so it is the upper limit for WindowGetObject and
// WindowGetObjectName but not for windowControl.
int32_t WindowGetObjectCount(RuntimeObject* window) {
  ControlMap* map = WindowControlMap(window);
  return map ? int32_t(map->EntryCount()) : 0;
}
RuntimeObject* WindowGetObject(RuntimeObject* window, int32_t index) { return ObjectAtWork(window, index); }
stringStorage* WindowGetObjectName(RuntimeObject* window, int32_t index) { return ObjectNameAtWork(window, index); }

int32_t windowPosGetter(RuntimeObject* window, int32_t selector) { return PosGetterWork(window, selector); }
void windowPosSetter(RuntimeObject* window, int32_t selector, int32_t value) { PosSetterWork(window, selector, value); }
void WindowMove(RuntimeObject* window, int32_t left, int32_t top, int32_t width, int32_t height) {
  MoveWork(window, left, top, width, height);
}
// Mirrors the setter: the real state once there is a native window, the wish before.
int32_t windowFullScreenGetter(RuntimeObject* window, int32_t) {
  if (!window) return 0;
  return W(window)->imp ? W(window)->fullScreen : W(window)->fullScreenWish;
}
void windowFullScreenSetter(RuntimeObject* window, int32_t, int32_t value) { FullScreenSetterWork(window, value); }
void WindowMaximize(RuntimeObject* window) { WindowStateWork(window, 0); }
void WindowMinimize(RuntimeObject* window) { WindowStateWork(window, 1); }
void WindowRestore(RuntimeObject* window) { WindowStateWork(window, 2); }

void formRefresh(RuntimeObject* window, int32_t eraseBackground) { RefreshWork(window, eraseBackground); }
void formRefreshRect(RuntimeObject* window, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t eraseBackground) {
  RefreshRectWork(window, x, y, width, height, eraseBackground);
}
void WindowForceUpdateFrontBuffer(RuntimeObject* window) { UpdateNowWork(window); }
void formDrawInto(RuntimeObject* window, RuntimeObject* g, int32_t x, int32_t y, int32_t) {
  DrawIntoWork(window, g, x, y);
}
// The four unnamed values take no part in the drawing; the source corner alone sets the offset.
void formDrawBackground(RuntimeObject* window, RuntimeObject* g, int32_t, int32_t, int32_t, int32_t, int32_t srcLeft,
                        int32_t srcTop) {
  DrawBackgroundWork(window, g, srcLeft, srcTop);
}

// Without a handler the answer is 0. The handler's own value is passed on as it is, without the
// reduction to 0 or 1 made for the action event.
int32_t FireConstructContextualMenu(RuntimeObject* window, RuntimeObject* base, int32_t x, int32_t y) {
  return FireWindowEvent<int32_t>(window, kWindowConstructContextualMenu, base, x, y);
}
int32_t FireContextualMenuAction(RuntimeObject* window, RuntimeObject* hitItem) {
  return ContextualMenuActionWork(window, hitItem);
}

}  // extern "C"
