// The plug-in callbacks on controls and windows (see the header).
#include "plugins/callbacks/PluginControlCallbacks.h"

#include "graphics/language/GraphicsObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObject.h"

namespace {

// Source name for failed assertions. Each callback passes its own number with it, so a report
// tells which one was given a nil object.
const char kSource[] = "plugin";

// The control, or nil after reporting a nil one.
ControlObject* Given(RuntimeObject* control, int line) {
  if (!control) ReportFailedAssertion(kSource, line, "control");
  return control ? AsControl(control) : nullptr;
}

// Nil has two causes: a nil control, which is reported, and a control without a pane, which is
// not. Callers treat both as nothing to do.
SubPane* PaneOf(RuntimeObject* control, int line) {
  ControlObject* c = Given(control, line);
  return c ? c->pane : nullptr;
}

// Panes know their parent pane but not the control that owns it, so the control is found by
// searching the map for the one whose pane is that parent. A control lying directly in the window
// has no parent control and gives nil.
__attribute__((noinline)) RuntimeObject* ParentWork(RuntimeObject* control) {
  ControlObject* c = Given(control, 7402);
  if (!c || !c->pane || !c->window) return nullptr;
  SubPane* parent = c->pane->GetParent();
  if (!parent || parent->IsWindow()) return nullptr;
  for (ControlObject* other : ControlsOfMap(ControlMapOf(c)))
    if (other != c && other->pane == parent) return &other->header;
  return nullptr;
}

// With window A shown inside B and B inside C, a control of A answers C.
__attribute__((noinline)) RuntimeObject* WindowWork(RuntimeObject* control) {
  ControlObject* c = Given(control, 7410);
  RuntimeObject* window = c ? c->window : nullptr;
  // A window shown inside another answers for the outermost one; a chain that
  // returns to itself stops where it started.
  for (RuntimeObject* w = window; w && AsWindowObject(w)->embeddingWindow;) {
    w = AsWindowObject(w)->embeddingWindow;
    if (w == window) break;
    window = w;
  }
  return window;
}

}  // namespace

extern "C" {

stringStorage* VORNGetControlName(RuntimeObject* control) noexcept {
  ControlObject* c = Given(control, 7300);
  if (!c) return nullptr;
  // The caller receives a reference of its own and has to release it.
  stringStorage::AddReference(c->name);
  return c->name;
}

// With a nil control or a nil out nothing is written, so the caller's rectangle keeps its old
// contents.
void GetControlBounds(RuntimeObject* control, VQ::Rect* out) noexcept {
  ControlObject* c = Given(control, 7310);
  if (!c || !out) return;
  *out = c->pane ? c->pane->Bounds() : c->bounds;
}

int32_t GetControlVisible(RuntimeObject* control) noexcept {
  ControlObject* c = Given(control, 7320);
  if (!c) return 0;
  // The pane's state wins when there is one; without a pane the value stored in the control
  // answers.
  return c->pane ? c->pane->IsVisible() : c->visible != 0;
}

void SetControlVisible(RuntimeObject* control, int32_t visible) noexcept {
  // Only the low byte counts as the truth value: 0x100 hides the control and 0x101 shows it.
  if (Given(control, 7330)) ControlVisibleSetter(control, 0, visible & 0xFF);
}

int32_t GetTabPanelVisible(RuntimeObject* control) noexcept {
  SubPane* pane = PaneOf(control, 7340);
  return pane && pane->IsPanelShown();
}

int32_t VORNGetControlEnabled(RuntimeObject* control) noexcept {
  ControlObject* c = Given(control, 7350);
  if (!c) return 0;
  // As with visibility, the stored flag answers only while the control has no pane.
  return c->pane ? c->pane->IsEnabled() : c->enabled != 0;
}

RuntimeObject* VORNGetControlGraphics(RuntimeObject* control) noexcept {
  SubPane* pane = PaneOf(control, 7360);
  // Without a pane there is nothing to draw on, and the plug-in gets nil.
  return pane ? NewGraphicsObject(pane->NewGraphics()) : nullptr;
}

void VORNInvalidateControl(RuntimeObject* control) noexcept {
  if (SubPane* pane = PaneOf(control, 7370)) pane->Invalidate(true);
}

void VORNInvalidateControlRect(RuntimeObject* control, int32_t left, int32_t top, int32_t right,
                               int32_t bottom) noexcept {
  if (SubPane* pane = PaneOf(control, 7375)) InvalidatePaneRect(pane, left, top, right, bottom);
}

int32_t VORNGetControlFocus(RuntimeObject* control) noexcept {
  SubPane* pane = PaneOf(control, 7380);
  // The pane is tested first: if nothing has the focus, a nil pane could otherwise compare equal
  // to a nil focus pane.
  return pane && GetFocusPane() == pane;
}

// Acts only on a change. Taking the focus away from a control that does not have it does nothing,
// so another control's focus is not cleared by mistake.
void VORNSetControlFocus(RuntimeObject* control, int32_t focus) noexcept {
  SubPane* pane = PaneOf(control, 7385);
  if (!pane) return;
  bool focused = GetFocusPane() == pane;
  if ((focus & 0xFF) && !focused) RequestPaneFocus(pane);
  if (!(focus & 0xFF) && focused) ClearKeyboardFocus();
}

void* VORNGetControlHandle(RuntimeObject* control) noexcept {
  SubPane* pane = PaneOf(control, 7390);
  return pane ? pane->GetWidget() : nullptr;
}

RuntimeObject* VORNGetControlParent(RuntimeObject* control) noexcept { return ParentWork(control); }

RuntimeObject* getControlWindow(RuntimeObject* control) noexcept { return WindowWork(control); }

void* VORNGetWindowHandle(RuntimeObject* window) noexcept {
  if (!window) {
    ReportFailedAssertion(kSource, 7420, "window");
    return nullptr;
  }
  // The getter has the form of a property getter, with an offset argument that is 0 here, and its
  // integer result is turned back into a pointer.
  return reinterpret_cast<void*>(WindowHandleGetter(window, 0));
}

// HIView belongs to the Mac OS toolkit, so no window of this GTK host is one.
int32_t VORNIsHIViewWindow(RuntimeObject*) noexcept { return 0; }

// Accepts the call and does nothing, so a plug-in that sets an accelerator can still call it.
void VORNSetAccelerator(RuntimeObject*, stringStorage*) noexcept {}
}
