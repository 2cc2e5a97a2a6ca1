// Making the native window of a window object and the panes of its controls,
// collecting a window's controls, and closing: CancelClose, the controls'
// Close events, the window's Close, and letting the object go.
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlPages.h"
#include "windows/Windows.h"
#include "windows/controls/ControlTree.h"
#include "windows/views/MenuBarSeams.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

// The socket classes, when the program has them.
ObjectDefinition* GetSocketCoreDefinition() __attribute__((weak));
ObjectDefinition* GetServerSocketDefinition() __attribute__((weak));
extern "C" void socketClose(RuntimeObject* socket) __attribute__((weak));
extern "C" void ServerSocketClose(RuntimeObject* socket) __attribute__((weak));

namespace {

struct FrameKind {
  int32_t placement;
  int32_t kind;
};

// Frame -> default placement and native kind.
constexpr FrameKind kFrameKinds[] = {
    {4, kWindowDocument},    {2, kWindowMovableModal}, {2, kWindowModal},          {0, kWindowFloating},
    {2, kWindowPlainBox},    {2, kWindowShadowedBox},  {4, kWindowRounded},        {0, kWindowGlobalFloating},
    {1, kWindowSheet},       {4, kWindowMetal},        {0, kWindowDrawer},         {1, kWindowModelessDialog},
};

bool IsInstanceOf(RuntimeObject* o, ObjectDefinition* (*getter)()) {
  return o && getter && RuntimeObjectIsa(o, ObjectDefinition::GetRuntimeClass(getter()));
}

// Closes the sockets registered with the windows: server sockets first named.
void CloseSockets(const std::vector<RuntimeObject*>& windows) {
  for (RuntimeObject* w : windows) {
    ControlMap* map = WindowControlMap(w);
    if (!map) continue;
    StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
    RuntimeObject* o = nullptr;
    while (it->Next(&o)) {
      if (IsInstanceOf(o, GetServerSocketDefinition)) {
        if (ServerSocketClose) ServerSocketClose(o);
      } else if (IsInstanceOf(o, GetSocketCoreDefinition)) {
        if (socketClose) socketClose(o);
      }
    }
    delete it;
  }
}

// The windows embedded in the window through the embedding controls of its map.
std::vector<RuntimeObject*> EmbeddedWindows(RuntimeObject* window) {
  std::vector<RuntimeObject*> embedded;
  for (ControlObject* c : ControlsOfMap(WindowControlMap(window)))
    if (RuntimeObject* t = EmbeddedWindowOf(&c->header)) embedded.push_back(t);
  return embedded;
}

// The window and the windows embedded in it, each before those it embeds.
void CollectWindows(RuntimeObject* window, std::vector<RuntimeObject*>* out) {
  if (!window) return;
  out->push_back(window);
  for (RuntimeObject* t : EmbeddedWindows(window)) CollectWindows(t, out);
}

// The native window that shows the object: its own, or for an embedded
// container the one its embedding control is shown in.
RuntimeViewWindow* ShowingWindow(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  if (w->imp) return w->imp;
  return w->embeddedWindowControl ? static_cast<RuntimeViewWindow*>(AsControl(w->embeddedWindowControl)->nativeWindow)
                                  : nullptr;
}

// Lets go of the map's references: a control that the program still holds
// keeps its entry and the reference the window object releases when it goes.
void ReleaseControlMap(WindowObject* w) {
  if (!w->controls) return;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(w->controls);
  RuntimeObject* o = nullptr;
  while (it->Next(&o)) {
    if (IsControlObject(o) && o->refCount >= 2) continue;
    it->RemoveCurrent();
    RuntimeUnlockObject(o);
  }
  delete it;
}

}  // namespace

void CreateWindowImp(RuntimeObject* window) {
  if (!window) return;
  WindowObject* w = AsWindowObject(window);
  if (w->imp) return;
  w->keyAndMenu = 1;
  int32_t placement = w->placement, kind = 0;
  if (w->frame >= 0 && w->frame < int32_t(sizeof kFrameKinds / sizeof kFrameKinds[0])) {
    kind = kFrameKinds[w->frame].kind;
    if (placement == 0) placement = kFrameKinds[w->frame].placement;
  }
  PlaceWindowRect(&w->bounds, placement, kind);
  w->placedBounds = w->savedBounds = w->bounds;
  // The object outlives a construction whose handlers close the window.
  RuntimeLockObject(window);
  RuntimeViewWindow* view = new RuntimeViewWindow(window, kind);
  if (w->imp == view) {
    view->SetPlacementMode(w->placement == 1 ? -1 : w->placement == 2 ? -3 : -2);
    ApplyPanelPageVisibility(view);
    if (w->fullScreenWish) {
      w->fullScreenWish = 0;
      windowFullScreenSetter(window, 0, 1);
    }
    if (w->imp == view && IsContainerControl(window)) FireWindowOpenEvents(window);
  }
  RuntimeUnlockObject(window);
}

SubPane* CreateControlPane(RuntimeViewWindow* window, ControlObject* c) {
  if (!c) {
    ReportFailedAssertion("../Common/CommonRunView", 2232, "n", "We weren't passed in a control, we got nil.");
    return nullptr;
  }
  FireControlEvent<void>(c, kControlCreatePane);
  SubPane* pane = c->pane;
  if (!pane) return nullptr;
  pane->SetRunControl(c);
  pane->SetPanelIndex(c->tabPanelIndex);
  if (!c->visible) pane->ApplyStateChange(kPaneHide);
  if (!c->enabled) pane->ApplyStateChange(kPaneDisable);
  // Only a pane placed inside another takes that one's hidden or disabled state.
  SubPane* parent = pane->GetParent();
  std::vector<ControlObject*> enclosing;
  if (parent && !parent->IsWindow()) enclosing = ControlsOfMap(ControlMapOf(c));
  for (ControlObject* p : enclosing) {
    if (p == c || !p->pane || !p->pane->HasChild(pane, true)) continue;
    if (!p->enabled && c->enabled) pane->ApplyStateChange(kPaneDisable);
    if (!p->visible && c->visible) pane->ApplyStateChange(kPaneHide);
  }
  pane->SetBalloonHelp(string(c->balloonHelp));
  pane->SetDisabledBalloonHelp(string(c->disabledBalloonHelp));
  pane->SetHelpTag(string(c->helpTag));
  pane->SetAutoDeactivate(c->autoDeactivate != 0);
  pane->SetDelegate(new RuntimePaneDelegate(c));
  (void)window;
  return pane;
}

void CollectVisibleWindows(RuntimeObject* window, std::vector<RuntimeObject*>* out) {
  if (!window) return;
  if (AsWindowObject(window)->visible) out->push_back(window);
  for (RuntimeObject* t : EmbeddedWindows(window))
    if (AsWindowObject(t)->keyAndMenu) CollectVisibleWindows(t, out);
}

std::vector<ControlObject*> CollectControls(RuntimeObject* window) {
  std::vector<RuntimeObject*> windows;
  CollectWindows(window, &windows);
  std::vector<ControlObject*> controls;
  for (size_t i = windows.size(); i-- > 0;) {
    std::vector<ControlObject*> own = ControlsOfMap(WindowControlMap(windows[i]));
    controls.insert(controls.end(), own.rbegin(), own.rend());
  }
  return controls;
}

namespace {

void CollectClosingOrder(RuntimeObject* window, std::vector<ControlObject*>* out) {
  std::vector<ControlObject*> own = ControlsOfMap(WindowControlMap(window));
  for (size_t i = own.size(); i-- > 0;) {
    if (RuntimeObject* embedded = EmbeddedWindowOf(&own[i]->header)) CollectClosingOrder(embedded, out);
    out->push_back(own[i]);
  }
}

}  // namespace

void RuntimeViewWindow::Close() {
  if (mClosing) return;
  mClosing = true;
  Lock();
  if (RuntimeObject* object = mObject) {
    // The controls close in the reverse of the order they opened: the last
    // added first, and an embedded window's controls before the control that
    // embeds it.
    std::vector<RuntimeObject*> windows;
    CollectWindows(object, &windows);
    std::vector<ControlObject*> controls;
    CollectClosingOrder(object, &controls);
    for (ControlObject* c : controls) RuntimeLockObject(&c->header);
    for (ControlObject* c : controls) {
      if (c->pane && GetFocusPane() == c->pane) ClearKeyboardFocus();
      FireControlClose(c);
    }
    for (ControlObject* c : controls) RuntimeUnlockObject(&c->header);
    FireWindowEvent<void>(object, kWindowClose);
    CloseSockets(windows);
  }
  if (Unlock()) return;
  if (RuntimeObject* object = mObject) {
    WindowObject* w = AsWindowObject(object);
    ForgetImplicitWindow(object);
    ReleaseWindowGraphics(w);
    ReleaseControlMap(w);
    delete w->menuHandlers;
    w->menuHandlers = nullptr;
    DetachMenuBarClone(w);
    if (w->imp == this) w->imp = nullptr;
    mObject = nullptr;
    RuntimeUnlockObject(object);
  }
  Window::Close();
}

bool TryCloseWindow(RuntimeObject* window, bool quitting) {
  if (!window) return false;
  WindowObject* w = AsWindowObject(window);
  RuntimeViewWindow* view = w->imp;
  RuntimeObject* embedding = view ? nullptr : w->embeddedWindowControl;
  SubPane* pane = view ? view : embedding ? AsControl(embedding)->pane : nullptr;
  if (!pane) return false;
  pane->Lock();
  std::vector<RuntimeObject*> windows;
  CollectWindows(window, &windows);
  for (size_t i = windows.size(); i-- > 0;) {
    RuntimeViewWindow* showing = ShowingWindow(windows[i]);
    if (!showing || showing->Closing()) continue;
    if (FireWindowEvent<int32_t>(windows[i], kWindowCancelClose, int32_t(quitting))) {
      pane->Unlock();
      return true;
    }
  }
  RuntimeLockObject(window);
  if (!pane->Unlock()) {
    if (view)
      view->Close();
    else
      ControlClose(embedding);
  }
  if (view) {
    RuntimeViewWindow* front = FirstRuntimeViewWindow();
    if (!front || !front->Object() || AsWindowObject(front->Object())->menuBarVisible)
      ShowMenuBar();
    else
      HideMenuBar();
  }
  w->imp = nullptr;
  if (embedding && w->embeddedWindowControl == embedding) {
    // The container lets go of its embedding control and of the reference it
    // counted on itself when it was made.
    w->embeddedWindowControl = nullptr;
    ForgetEmbeddedWindow(embedding);
    RuntimeUnlockObject(embedding);
    RuntimeUnlockObject(window);
  }
  RuntimeUnlockObject(window);
  return false;
}

bool CloseAllWindows() {
  for (RuntimeViewWindow* head = FirstRuntimeViewWindow(); head; head = FirstRuntimeViewWindow()) {
    TryCloseWindow(head->Object(), true);
    if (FirstRuntimeViewWindow() == head) return false;
  }
  return true;
}
