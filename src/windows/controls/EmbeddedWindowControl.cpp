// The embedded window control's half of the binding to its template window:
// the inherited events handed on to the template window's events (keys and
// menu enabling to every window it embeds that takes them), and the life of
// the control, which gives the template window back its controls and itself.
#include <vector>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

constexpr const char* kSource = "Common/Canvas";

// The template window, held for the length of one call into the application
// (its handler may close it); nil, reported, for a control without one.
class TemplateCall {
 public:
  explicit TemplateCall(RuntimeObject* control) : mWindow(EmbeddedWindowOf(control)) {
    if (!mWindow) {
      ReportFailedAssertion(kSource, __LINE__, "embeddedWindowControl->mTemplateWindow");
      return;
    }
    RuntimeLockObject(mWindow);
  }
  ~TemplateCall() { RuntimeUnlockObject(mWindow); }
  TemplateCall(const TemplateCall&) = delete;
  TemplateCall& operator=(const TemplateCall&) = delete;
  RuntimeObject* Window() const { return mWindow; }

 private:
  RuntimeObject* mWindow;
};

template <typename R = void, typename... Args>
R Forward(RuntimeObject* control, WindowEvent event, Args... args) {
  TemplateCall call(control);
  if (!call.Window()) return R();
  return FireWindowEvent<R>(call.Window(), event, args...);
}

int32_t ForwardBoolean(RuntimeObject* control, WindowEvent event, int32_t x, int32_t y) {
  return (Forward<int32_t>(control, event, x, y) & 0xFF) ? 1 : 0;
}

void ForwardFocus(RuntimeObject* control, bool gotFocus) {
  TemplateCall call(control);
  if (!call.Window()) return;
  if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(ContainerFocusEventHandler(call.Window(), gotFocus)))
    handler(call.Window());
}

// The template window and the windows embedded in it that leave their keys and
// menus to it, each held until the walk is over; empty when the template
// window takes neither itself.
class CollectedWindows {
 public:
  explicit CollectedWindows(RuntimeObject* control) {
    RuntimeObject* tw = EmbeddedWindowOf(control);
    if (!tw) {
      ReportFailedAssertion(kSource, __LINE__, "embeddedWindowControl->mTemplateWindow");
      return;
    }
    if (AsWindowObject(tw)->keyAndMenu) return;
    CollectVisibleWindows(tw, &mWindows);
    for (RuntimeObject* w : mWindows) RuntimeLockObject(w);
  }
  ~CollectedWindows() {
    for (RuntimeObject* w : mWindows) RuntimeUnlockObject(w);
  }
  CollectedWindows(const CollectedWindows&) = delete;
  CollectedWindows& operator=(const CollectedWindows&) = delete;
  const std::vector<RuntimeObject*>& Windows() const { return mWindows; }

 private:
  std::vector<RuntimeObject*> mWindows;
};

__attribute__((noinline)) int32_t KeyDownWork(RuntimeObject* control, stringStorage* key) {
  CollectedWindows collected(control);
  const std::vector<RuntimeObject*>& windows = collected.Windows();
  // The innermost windows first: the last collected is offered the key first.
  for (size_t i = windows.size(); i-- > 0;)
    if (FireWindowEvent<int32_t>(windows[i], kWindowKeyDown, key) & 0xFF) return 1;
  return 0;
}

__attribute__((noinline)) void EnableMenuItemsWork(RuntimeObject* control) {
  CollectedWindows collected(control);
  const std::vector<RuntimeObject*>& windows = collected.Windows();
  for (size_t i = windows.size(); i-- > 0;) FireWindowEvent<void>(windows[i], kWindowEnableMenuItems);
}

// The control gives its template window back: the window's controls lose the
// references its map held, and leave the map with them, so that the map keeps
// no control it does not own; its menu handlers go, and so does the reference
// the control held on the window.
__attribute__((noinline)) void FinalizerWork(RuntimeObject* control) {
  RuntimeObject* tw = EmbeddedWindowOf(control);
  if (!tw) return;
  WindowObject* w = AsWindowObject(tw);
  if (StringMap<RuntimeObject*>* map = w->controls) {
    StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
    RuntimeObject* o = nullptr;
    while (it->Next(&o)) {
      it->RemoveCurrent();
      // A control that outlives the map no longer names the window, which may go first.
      if (IsControlObject(o) && AsControl(o)->window == tw) AsControl(o)->window = nullptr;
      RuntimeUnlockObject(o);
    }
    delete it;
  }
  delete w->menuHandlers;
  w->menuHandlers = nullptr;
  if (w->embeddedWindowControl == control) w->embeddedWindowControl = nullptr;
  ForgetEmbeddedWindow(control);
  RuntimeUnlockObject(tw);
}

}  // namespace

extern "C" {

// A new embedding control is shown and enabled, and follows its window's activation.
void EmbeddedWindowControlInitializer(RuntimeObject* control) {
  if (!control) return;
  AsControl(control)->visible = 1;
  AsControl(control)->enabled = 1;
  AsControl(control)->autoDeactivate = 1;
}

void EmbeddedWindowControlFinalizer(RuntimeObject* control) {
  if (control) FinalizerWork(control);
}

void ewcOpen(RuntimeObject*) {}
void ewcClose(RuntimeObject* control) { Forward(control, kWindowClose); }
void ewcMouseMove(RuntimeObject* control, int32_t x, int32_t y) { Forward(control, kWindowMouseMove, x, y); }
void ewcMouseEnter(RuntimeObject* control) { Forward(control, kWindowMouseEnter); }
void ewcMouseExit(RuntimeObject* control) { Forward(control, kWindowMouseExit); }
void ewcDropObject(RuntimeObject* control, RuntimeObject* item, int32_t action) {
  Forward(control, kWindowDropObject, item, action);
}
int32_t ewcMouseWheel(RuntimeObject* control, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return (Forward<int32_t>(control, kWindowMouseWheel, x, y, dx, dy) & 0xFF) ? 1 : 0;
}
void ewcPaint(RuntimeObject* control, RuntimeObject* graphics) { Forward(control, kWindowPaint, graphics); }
int32_t ewcMouseDown(RuntimeObject* control, int32_t x, int32_t y) {
  return ForwardBoolean(control, kWindowMouseDown, x, y);
}
void ewcMouseDrag(RuntimeObject* control, int32_t x, int32_t y) { Forward(control, kWindowMouseDrag, x, y); }
void ewcMouseUp(RuntimeObject* control, int32_t x, int32_t y) { Forward(control, kWindowMouseUp, x, y); }
int32_t ewcKeyDown(RuntimeObject* control, stringStorage* key) { return KeyDownWork(control, key); }
void ewcGotFocus(RuntimeObject* control) { ForwardFocus(control, true); }
void ewcLostFocus(RuntimeObject* control) { ForwardFocus(control, false); }
void ewcEnableMenuItems(RuntimeObject* control) { EnableMenuItemsWork(control); }

}  // extern "C"
