// The window view: construction, the window list, and the pane events of the
// window turned into the window object's and its controls' events.
#include "windows/views/RuntimeViewWindow.h"

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/DragServices.h"
#include "windows/views/EmbeddedWindows.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"
#include "windows/views/WindowPaint.h"

namespace {

// A Point takes its vertical value first, hence top before left.
VQ::Point TopLeft(const VQ::Rect& r) { return VQ::Point{r.top, r.left}; }
VQ::Point BottomRight(const VQ::Rect& r) { return VQ::Point{r.bottom, r.right}; }

// A missing pane counts as not hit, so callers may pass a control's pane unchecked.
bool PaneHit(SubPane* pane, int h, int v) { return pane && PaneIsHit(pane, h, v); }

// Keeps the controls alive while their handlers run.
struct LockedControls {
  // Takes one lock per entry, and the destructor gives back the same number. An instance must not
  // be copied: the copy would take no locks but would still release them.
  explicit LockedControls(std::vector<ControlObject*> list) : controls(std::move(list)) {
    for (ControlObject* c : controls) RuntimeLockObject(&c->header);
  }
  ~LockedControls() {
    for (ControlObject* c : controls) RuntimeUnlockObject(&c->header);
  }
  std::vector<ControlObject*> controls;
};

}  // namespace

RuntimeViewWindow* FirstRuntimeViewWindow() { return static_cast<RuntimeViewWindow*>(gRuntimeGlobals.openWindows); }

// Links the window into the list, locks the object and sets imp before the first event fires, so
// that handlers already find the native window. Controls are created before the panes are made for
// them, and the bindings are set up last, when the panes exist.
RuntimeViewWindow::RuntimeViewWindow(RuntimeObject* window, int32_t kind)
    : RuntimeWindow(string(AsWindowObject(window)->title), TopLeft(AsWindowObject(window)->bounds),
                    BottomRight(AsWindowObject(window)->bounds), kind, 0, AsWindowObject(window)->resizeable != 0,
                    AsWindowObject(window)->macProcId),
      mObject(window) {
  WindowObject* w = AsWindowObject(window);
  SetProperty(string("RuntimeViewWindow"), 1);
  mNext = FirstRuntimeViewWindow();
  gRuntimeGlobals.openWindows = this;
  RuntimeLockObject(window);
  // These three handlers are looked up once here and called through the stored pointers in
  // Minimized, Maximized and Restored.
  mMinimizeHandler = WindowEventHandler(window, kWindowMinimize);
  mMaximizeHandler = WindowEventHandler(window, kWindowMaximize);
  mRestoreHandler = WindowEventHandler(window, kWindowRestore);
  w->imp = this;
  if (w->menuBar) InstallWindowMenuBar(window);
  if (!w->visible) HideWindow(this);
  // The flag lives in the window object, not in this view, so an object given another native
  // window later does not create its controls twice.
  if (!w->initialControlsCreated) {
    FireWindowEvent<void>(window, kWindowCreateControls);
    w->initialControlsCreated = 1;
  }
  FireWindowEvent<void>(window, kWindowAddMenuHandlers, window);
  CreateContentPanes(window);
  // A handler run while the panes were made may have closed the window. The destructor clears imp,
  // so the test goes through the object and not through members of a view that may be gone.
  if (w->imp != this) return;
  if (w->hasBackColor) SetBackColor(w->backColor);
  SetBalloonHelp(string(w->balloonHelp));
  FireWindowEvent<void>(window, kWindowSetupBindings);
}

// Every control without a pane gets one; every container not embedded yet is
// embedded at the place its embedding control was given, after which the walk
// starts over.
void RuntimeViewWindow::CreateContentPanes(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  for (bool again = true; again && w->imp == this;) {
    again = false;
    // The entries are copied out first because making panes and embedding run handlers, which may
    // change the map while it would still be iterated.
    std::vector<RuntimeObject*> entries;
    if (ControlMap* map = w->controls) {
      StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
      RuntimeObject* o = nullptr;
      while (it->Next(&o)) entries.push_back(o);
      delete it;
    }
    for (RuntimeObject* o : entries) {
      if (w->imp != this) break;
      if (IsControlObject(o)) {
        ControlObject* c = AsControl(o);
        // Controls served by an earlier pass are skipped, which is what makes starting over
        // harmless.
        if (c->pane) continue;
        c->nativeWindow = this;
        CreateControlPane(this, c);
      } else if (IsContainerControl(o) && !AsWindowObject(o)->embeddingWindow &&
                 AsWindowObject(o)->embeddedWindowControl) {
        EmbedContainer(o, window, 0, 0, -1, -1, true);
        again = true;
        // Embedding may have changed the window's entries, so the copied list is dropped and a new
        // one is read.
        break;
      }
    }
  }
}

RuntimeViewWindow::~RuntimeViewWindow() {
  // Walks the addresses of the links, not the windows, so removing the head writes the runtime
  // globals and removing a later window writes its predecessor's mNext with the same assignment.
  for (RuntimeViewWindow** link = reinterpret_cast<RuntimeViewWindow**>(&gRuntimeGlobals.openWindows); *link;
       link = &(*link)->mNext)
    if (*link == this) {
      *link = mNext;
      break;
    }
  // mObject and imp are cleared before the unlock, which may free the object. imp is cleared only
  // while it still names this window, since the object may already have another one.
  if (RuntimeObject* o = mObject) {
    mObject = nullptr;
    if (AsWindowObject(o)->imp == this) AsWindowObject(o)->imp = nullptr;
    RuntimeUnlockObject(o);
  }
}

// Does not run the call when the window is closing or cannot be locked. UnlockAfterCallback is
// tested first, and when it reports that the window went away, Closing() is not evaluated on the
// deleted view. After false, callers must not touch members.
template <typename Call>
bool RuntimeViewWindow::Locked(Call call) {
  if (Closing() || !LockForCallback()) return false;
  call();
  return !UnlockAfterCallback() && !Closing();
}

bool RuntimeViewWindow::MouseDown(int h, int v, int modifiers) {
  if (Window::MouseDown(h, v, modifiers)) return true;
  bool answer = false;
  // A window that went away during the handler reports the click as handled, so that the caller
  // stops there. Only a handler that answered true makes the window the mouse tracking pane.
  if (!Locked([&] { answer = FireWindowEvent<int32_t>(mObject, kWindowMouseDown, h, v) != 0; })) return true;
  if (answer) SetMouseTrackingPane(this);
  return answer;
}

bool RuntimeViewWindow::ContextualMouseDown(int h, int v, int modifiers) {
  bool down = MouseDown(h, v, modifiers);
  // HandleContextualClick stands first so that it runs even when MouseDown has already handled the
  // click.
  return HandleContextualClick(h, v) || down;
}

// HandleContextualClick: the contextual-menu chain (menus/ContextualClick.cpp).

void RuntimeViewWindow::MouseDrag(int h, int v) {
  Locked([&] { FireWindowEvent<void>(mObject, kWindowMouseDrag, h, v); });
}

void RuntimeViewWindow::MouseUp(int h, int v) {
  Locked([&] { FireWindowEvent<void>(mObject, kWindowMouseUp, h, v); });
}

// Works in three locked steps: exits, enters with moves, then the window's own MouseMove. Moving
// straight from one control to another thus fires the exit of the old one before the enter of the
// new one. If the window goes away in one step the later ones are skipped, while the local list
// still unlocks its controls.
void RuntimeViewWindow::MouseMove(int h, int v) {
  if (Closing()) return;
  LockedControls locked(CollectControls(mObject));
  const std::vector<ControlObject*>& controls = locked.controls;
  // Exits first, then enters and moves: overlapping controls may all be inside.
  bool alive = Locked([&] {
    for (size_t i = controls.size(); i-- > 0;) {
      ControlObject* c = controls[i];
      // A control that lost its pane while the mouse was inside counts as left, so its exit event
      // still fires and the flag is cleared.
      if (!c->mouseInside || (c->pane && PaneHit(c->pane, h, v))) continue;
      if (c->pane) c->pane->MouseExit();
      FireControlEvent<void>(c, kControlMouseExit);
      c->mouseInside = 0;
    }
  });
  if (!alive) return;
  alive = Locked([&] {
    for (size_t i = controls.size(); i-- > 0 && !Closing();) {
      ControlObject* c = controls[i];
      if (!PaneHit(c->pane, h, v)) continue;
      if (!c->mouseInside) {
        c->pane->MouseEnter();
        FireControlEvent<void>(c, kControlMouseEnter);
        c->mouseInside = 1;
      }
      // The enter handlers may have closed the pane, so it is tested again before the move.
      if (!c->pane) continue;
      // Controls get positions relative to their own corner: h 130 over a control with left 100
      // gives x 30. The window's event keeps h and v as they came.
      int x = h - c->bounds.left, y = v - c->bounds.top;
      c->pane->MouseMove(x, y);
      FireControlEvent<void>(c, kControlMouseMove, x, y);
    }
  });
  if (alive) Locked([&] { FireWindowEvent<void>(mObject, kWindowMouseMove, h, v); });
}

void RuntimeViewWindow::MouseEntered() {
  Locked([&] { FireWindowEvent<void>(mObject, kWindowMouseEnter); });
}

// No hit test is needed, as the mouse has left the whole window: controls still marked inside get
// their exit first, then the window does.
void RuntimeViewWindow::MouseExited() {
  if (Closing()) return;
  LockedControls locked(CollectControls(mObject));
  bool alive = Locked([&] {
    for (size_t i = locked.controls.size(); i-- > 0;) {
      ControlObject* c = locked.controls[i];
      if (!c->mouseInside) continue;
      if (c->pane) c->pane->MouseExit();
      FireControlEvent<void>(c, kControlMouseExit);
      c->mouseInside = 0;
    }
  });
  if (alive) Locked([&] { FireWindowEvent<void>(mObject, kWindowMouseExit); });
}

// Offers the wheel to the panes under the mouse from the last in the list to the first. For each
// pane the control's event comes before the pane's own scrolling, and the window's event fires
// only when none of them took it.
bool RuntimeViewWindow::MouseWheel(int h, int v, int dx, int dy) {
  const SimpleVector<SubPane*>& panes = PaneList();
  for (uint32_t i = panes.size(); i-- > 0;) {
    SubPane* pane = panes[i];
    if (!PaneHit(pane, h, v)) continue;
    if (!pane->LockForCallback()) return true;
    bool answer = false;
    if (ControlObject* c = pane->RunControl(); c && !Closing())
      answer = FireControlEvent<int32_t>(c, kControlMouseWheel, h - c->bounds.left, v - c->bounds.top, dx, dy) != 0;
    // The unlock comes first in the test because it must run whatever the handler answered, to
    // pair with the lock above.
    if (pane->UnlockAfterCallback() || Closing() || answer) return true;
    if (pane->MouseWheel(h, v, dx, dy)) return true;
    // Brings the index back into the live list: if a handler at index 5 leaves 3 panes, i becomes
    // 3 and the next turn looks at index 2.
    if (i >= panes.size()) i = panes.size();  // a handler changed the list
  }
  bool answer = false;
  if (!Locked([&] { answer = FireWindowEvent<int32_t>(mObject, kWindowMouseWheel, h, v, dx, dy) != 0; }))
    return true;
  return answer;
}

// The list holds this window first and the embedded ones after it, so walking from the end lets
// embedded windows answer before their host. The first true answer ends the walk, and so does the
// window going away. The locks keep the listed objects alive through handlers that close them.
bool RuntimeViewWindow::KeyDown(int character, int key, int modifiers) {
  // The key's character is its code point (Latin-1), handed on as UTF-8 text.
  string text = UnicodeChar(static_cast<unsigned char>(character), kEncodingUTF8);
  std::vector<RuntimeObject*> windows;
  CollectVisibleWindows(mObject, &windows);
  for (RuntimeObject* w : windows) RuntimeLockObject(w);
  bool handled = false;
  for (size_t i = windows.size(); i-- > 0 && !handled;) {
    RuntimeObject* w = windows[i];
    if (!AsWindowObject(w)->keyAndMenu) continue;
    bool answer = false;
    if (!Locked([&] { answer = FireWindowEvent<int32_t>(w, kWindowKeyDown, text.Storage()) != 0; }) || answer)
      handled = true;
  }
  for (RuntimeObject* w : windows) RuntimeUnlockObject(w);
  return handled;
}

// Code points below 128 take the KeyDown path with its walk over embedded windows. Higher ones go
// to this window's own handler, and to the base class when it answers false.
bool RuntimeViewWindow::KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) {
  if (codePoint < 128) return KeyDown(int(codePoint), key & 0xFF, modifiers);
  string text = UnicodeChar(codePoint, kEncodingUTF8);
  bool answer = false;
  if (!Locked([&] { answer = FireWindowEvent<int32_t>(mObject, kWindowKeyDown, text.Storage()) != 0; }) || answer)
    return true;
  return SubPane::KeyDownCodePoint(codePoint, key, modifiers);
}

void RuntimeViewWindow::Activate() {
  if (!Closing()) Window::Activate();
  // Fires even when the window is closing; only the base class step is left out then.
  FireWindowActivateEvent(mObject);
}

// The handler runs first and may close the window, so the closing test follows it. The keyboard
// focus is cleared only if it lies in this window, leaving another window's focus alone.
void RuntimeViewWindow::Deactivate() {
  FireWindowDeactivateEvent(mObject);
  if (Closing()) return;
  if (SubPane* focus = GetFocusPane(); focus && GetPaneWindow(focus) == this) ClearKeyboardFocus();
  SubPane::Deactivate();
}

void RuntimeViewWindow::Paint(Graphics* g) {
  if (!mObject) return;
  RuntimeObject* backdrop = AsWindowObject(mObject)->backdrop;
  auto paint = reinterpret_cast<PaintHandler>(WindowEventHandler(mObject, kWindowPaint));
  Locked([&] { PaintWindowObject(g, mObject, backdrop, paint); });
}

void RuntimeViewWindow::Moved() {
  if (!mObject) return;
  // The new bounds are stored before the event so that the handler reads the current position.
  GetFrameBounds(&AsWindowObject(mObject)->bounds);
  Locked([&] { FireWindowEvent<void>(mObject, kWindowMoved); });
}

// Called only by windows that resize live, which this desktop's do not.
void RuntimeViewWindow::Resizing() {
  if (!mObject) return;
  LayoutLockedChildren(true);
  Locked([&] { FireWindowEvent<void>(mObject, kWindowResizing); });
}

// Stores the frame and content bounds, then lays out the children, and fires the event last so
// that the handler sees the finished layout.
void RuntimeViewWindow::Resized() {
  Window::Resized();
  if (!mObject) return;
  WindowObject* w = AsWindowObject(mObject);
  GetFrameBounds(&w->bounds);
  VQ::Rect content;
  // The content starts at 0, 0 and takes only its size from the frame: left 100 and right 500 give
  // a width of 400.
  VQ::SetRect(&content, 0, 0, int16_t(w->bounds.right - w->bounds.left), int16_t(w->bounds.bottom - w->bounds.top));
  StoreBounds(content);
  LayoutLockedChildren(false);
  // Held back until the initial controls exist, since a handler may use them.
  if (w->initialControlsCreated) Locked([&] { FireWindowEvent<void>(mObject, kWindowResized); });
}

// A limit of 0 in the window object means none was set and leaves the value from the base class; a
// minWidth of 300 replaces it.
void RuntimeViewWindow::GetSizeLimits(WindowSizeLimits* limits) {
  Window::GetSizeLimits(limits);
  if (!limits || !mObject) return;
  const WindowObject* w = AsWindowObject(mObject);
  if (w->minWidth) limits->minWidth = w->minWidth;
  if (w->minHeight) limits->minHeight = w->minHeight;
  if (w->maxWidth) limits->maxWidth = w->maxWidth;
  if (w->maxHeight) limits->maxHeight = w->maxHeight;
}

// True means that the close was cancelled; a window without an object answers false.
bool RuntimeViewWindow::CloseRequested() { return mObject && TryCloseWindow(mObject, false); }

void RuntimeViewWindow::Minimized() {
  Window::Minimized();
  // A null pointer here means that the object had no such handler when the window was built.
  if (mMinimizeHandler && mObject) reinterpret_cast<void (*)(RuntimeObject*)>(mMinimizeHandler)(mObject);
}

void RuntimeViewWindow::Maximized() {
  Window::Maximized();
  if (mMaximizeHandler && mObject) reinterpret_cast<void (*)(RuntimeObject*)>(mMaximizeHandler)(mObject);
}

void RuntimeViewWindow::Restored() {
  Window::Restored();
  if (mRestoreHandler && mObject) reinterpret_cast<void (*)(RuntimeObject*)>(mRestoreHandler)(mObject);
}

bool RuntimeViewWindow::HandleDragEnter(RuntimeObject* item) {
  bool refused = false;
  Locked([&] { refused = FireWindowEvent<int32_t>(mObject, kWindowDragEnter, item, DragActionOf(item)) != 0; });
  return refused;
}

void RuntimeViewWindow::HandleDragExit(RuntimeObject* item) {
  Locked([&] { FireWindowEvent<void>(mObject, kWindowDragExit, item, DragActionOf(item)); });
}

// The handler's true means refuse, so it is inverted here, while HandleDragEnter returns it as it
// is. If the handler could not run, the drag counts as accepted.
bool RuntimeViewWindow::HandleDragOver(int h, int v, RuntimeObject* item) {
  bool refused = false;
  Locked([&] { refused = FireWindowEvent<int32_t>(mObject, kWindowDragOver, h, v, item, DragActionOf(item)) != 0; });
  return !refused;
}

// The position is not used; the event carries the delivered item and its action, and nothing fires
// without an item.
void RuntimeViewWindow::HandleDrop(int, int) {
  RuntimeObject* item = DeliveredDragItem(this);
  if (!item) return;
  Locked([&] { FireWindowEvent<void>(mObject, kWindowDropObject, item, DragActionOf(item)); });
}

// The menu bar is switched before the event, and only for an object that has a native window; the
// event itself fires either way.
void FireWindowActivateEvent(RuntimeObject* window) {
  if (!window) return;
  if (AsWindowObject(window)->imp) {
    if (AsWindowObject(window)->menuBarVisible)
      ShowMenuBar();
    else
      HideMenuBar();
  }
  FireWindowEvent<void>(window, kWindowActivate);
}

void FireWindowDeactivateEvent(RuntimeObject* window) { FireWindowEvent<void>(window, kWindowDeactivate); }
