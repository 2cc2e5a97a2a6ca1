// The pane of a plug-in control and the class functions that make and end it:
// the initializer finds the plug-in control an instance descends from, the
// pane maker builds the pane inside the control's window, the finalizer closes
// a pane still open and tells the behaviour.
#include "plugins/controls/PluginControlPane.h"

#include <gtk/gtk.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "graphics/language/GraphicsObject.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "windows/window/WindowEvents.h"

// Runs the behaviour's idle slot every 10 ticks for one pane.
class PluginIdleTask : public BackgroundTask {
 public:
  explicit PluginIdleTask(RuntimeCustomControlPane* pane) : BackgroundTask(10), mPane(pane) {}
  // The pane deletes this task when it closes, possibly from inside the slot:
  // nothing of the task is read after the call.
  void Run() override { mPane->RunIdle(); }

 private:
  RuntimeCustomControlPane* mPane;
};

namespace {

// How far the pane draws outside its bounds (focus rings).
constexpr int16_t kInvalidMargin = 4;
constexpr int32_t kKeyFromChild = 0x100;
constexpr int32_t kStateActionCode = 2000;

}  // namespace

RuntimeCustomControlPane::RuntimeCustomControlPane(ControlObject* owner, LoadedControl* loaded, SubPane* parent,
                                                   int32_t panelIndex, const VQ::Rect& bounds)
    : SubPane(parent, panelIndex, VQ::Point{bounds.top, bounds.left}, VQ::Point{bounds.bottom, bounds.right},
              !(loaded->ctl->flags & kPluginControlNoChildren)),
      mOwner(owner),
      mLoaded(loaded),
      mBehaviour(loaded->behaviour) {
  if (mBehaviour && mBehaviour->idle) mIdleTask = new PluginIdleTask(this);
  FinishInit();
  if (mBehaviour && mBehaviour->opened) Call(mBehaviour->opened);
  GtkWidget* widget = nullptr;
  if (mBehaviour && mBehaviour->widget && !IsClosing()) {
    Answer given = Call(mBehaviour->widget);
    if (!given.gone) widget = reinterpret_cast<GtkWidget*>(given.value);
  }
  if (!widget) widget = gtk_drawing_area_new();
  SetWidget(widget);
  AttachWidgetToWindow(true);
  if (!GTK_WIDGET_REALIZED(widget)) gtk_widget_realize(widget);
  g_signal_connect(widget, "expose-event", G_CALLBACK(PaneExposed), this);
}

RuntimeCustomControlPane::~RuntimeCustomControlPane() { delete mIdleTask; }

template <typename R, typename... Args, typename... Given>
RuntimeCustomControlPane::Answer RuntimeCustomControlPane::Call(R (*slot)(RuntimeObject*, Args...), Given... args) {
  if (!slot) return {false, 0};
  if (!mOwner) return {true, 0};
  SetCurrentPane(this);
  if (!LockForCallback()) return {true, 0};
  intptr_t value = 0;
  if constexpr (std::is_void_v<R>) {
    slot(&mOwner->header, Args(args)...);
  } else {
    value = intptr_t(slot(&mOwner->header, Args(args)...));
  }
  if (UnlockAfterCallback()) return {true, value};
  return {false, value};
}

void RuntimeCustomControlPane::CallWithGraphics(void (*slot)(RuntimeObject*, RuntimeObject*), Graphics* g) {
  if (!slot || !g || !mOwner) return;
  RuntimeObject* graphics = NewBorrowedGraphicsObject(g);
  // The object outlives the pane if the behaviour keeps it; it then draws nothing.
  Call(slot, graphics);
  EndBorrowedGraphics(graphics);
}

bool RuntimeCustomControlPane::LockForCallback() {
  if (!SubPane::LockForCallback()) return false;
  if (mOwner) RuntimeLockObject(&mOwner->header);
  return true;
}

bool RuntimeCustomControlPane::UnlockAfterCallback() {
  // The last reference may go here: the finalizer then forgets the owner and
  // closes the pane, which the locks below still keep.
  if (mOwner) RuntimeUnlockObject(&mOwner->header);
  bool ownerGone = mOwner == nullptr;
  return SubPane::UnlockAfterCallback() || ownerGone;
}

void RuntimeCustomControlPane::RunIdle() {
  if (IsClosing() || !mBehaviour) return;
  Call(mBehaviour->idle);
}

void RuntimeCustomControlPane::Draw(Graphics* g) {
  if (mBehaviour) CallWithGraphics(mBehaviour->draw, g);
}

void RuntimeCustomControlPane::DrawAll(Graphics* g) {
  if (mBehaviour && mBehaviour->drawAll)
    CallWithGraphics(mBehaviour->drawAll, g);
  else
    Draw(g);
}

bool RuntimeCustomControlPane::MouseDown(int h, int v, int modifiers) {
  if (!mBehaviour) return false;
  Answer a = Call(mBehaviour->mouseDown, h - Left(), v - Top(), modifiers);
  if (a.gone) return true;
  if (!a.Handled()) return false;
  SetMouseTrackingPane(this);
  return true;
}

void RuntimeCustomControlPane::MouseDrag(int h, int v) {
  if (mBehaviour) Call(mBehaviour->mouseDrag, h - Left(), v - Top());
}

void RuntimeCustomControlPane::MouseUp(int h, int v) {
  if (mBehaviour) Call(mBehaviour->mouseUp, h - Left(), v - Top());
}

void RuntimeCustomControlPane::MouseMove(int h, int v) {
  if (mBehaviour) Call(mBehaviour->mouseMove, h + Left(), v + Top());
}

void RuntimeCustomControlPane::MouseEnter() {
  if (mBehaviour) Call(mBehaviour->mouseEnter);
}

void RuntimeCustomControlPane::MouseExit() {
  if (mBehaviour) Call(mBehaviour->mouseExit);
}

void RuntimeCustomControlPane::GotFocus() {
  if (mBehaviour) Call(mBehaviour->gotFocus);
}

void RuntimeCustomControlPane::LostFocus() {
  if (mBehaviour) Call(mBehaviour->lostFocus);
}

bool RuntimeCustomControlPane::AcceptsFocus() {
  if (!IsVisible() || !IsPanelShown() || !IsEnabled()) return false;
  if (mLoaded->ctl->flags & kPluginControlTakesFocus) return true;
  if (mLoaded->ctl->version < kPluginControlAcceptsFocusVersion || !mBehaviour || !mBehaviour->acceptsFocus)
    return false;
  Answer a = Call(mBehaviour->acceptsFocus);
  return !a.gone && a.Handled();
}

void RuntimeCustomControlPane::StateChanged(int32_t code) {
  if (mBehaviour && !IsClosing()) Call(mBehaviour->stateChanged, code);
}

void RuntimeCustomControlPane::SetBounds(const VQ::Rect& r, bool invalidate) {
  SubPane::SetBounds(r, invalidate);
  StateChanged(kPluginStateBounds);
}

void RuntimeCustomControlPane::SetEnabled(bool enabled, bool redraw) {
  SubPane::SetEnabled(enabled, redraw);
  StateChanged(kPluginStateEnabled);
}

void RuntimeCustomControlPane::ShowWidget(bool shown) {
  SubPane::ShowWidget(shown);
  StateChanged(kPluginStateVisible);
}

bool RuntimeCustomControlPane::KeyDown(int character, int key, int modifiers) {
  // The control's KeyDown event first; the pane may close while it runs.
  Lock();
  bool handled = SubPane::KeyDown(character, key, modifiers);
  bool closed = IsClosing();
  if (Unlock() || closed || handled) return true;
  if (!mBehaviour) return false;
  return Call(mBehaviour->keyDown, character, key, modifiers & 0xFFFF).Handled();
}

bool RuntimeCustomControlPane::KeyDownInParent(int character, int key, int modifiers) {
  return KeyDown(character, key, modifiers + kKeyFromChild);
}

void RuntimeCustomControlPane::ApplyStateChange(int32_t code) {
  if (code != kStateActionCode) {
    SubPane::ApplyStateChange(code);
    return;
  }
  if (mBehaviour) Call(mBehaviour->actionEvent, 0);
}

bool RuntimeCustomControlPane::AdjustCursor(int h, int v) {
  if (mLoaded->ctl->flags & kPluginControlKeepsCursor) return true;
  return SubPane::AdjustCursor(h, v);
}

VQ::Rect RuntimeCustomControlPane::WidenedBounds() const {
  VQ::Rect r = Bounds();
  r.top = int16_t(r.top - kInvalidMargin);
  r.left = int16_t(r.left - kInvalidMargin);
  r.bottom = int16_t(r.bottom + kInvalidMargin);
  r.right = int16_t(r.right + kInvalidMargin);
  return r;
}

void RuntimeCustomControlPane::Invalidate(bool) {
  SetCurrentPane(this);
  InvalidateRect(WidenedBounds());
}

bool RuntimeCustomControlPane::AdjustInvalidRect(VQ::Rect* r) {
  if (r) *r = WidenedBounds();
  return true;
}

void RuntimeCustomControlPane::EnableMenuItems() {
  if (mBehaviour && mBehaviour->enableMenuItems && Call(mBehaviour->enableMenuItems).gone) return;
  if (SubPane* parent = GetParent()) parent->EnableMenuItems();
}

bool RuntimeCustomControlPane::MenuItemAction(RuntimeObject* menuItem) {
  if (mBehaviour && mBehaviour->menuItemAction) return Call(mBehaviour->menuItemAction, menuItem).Handled();
  return SubPane::MenuItemAction(menuItem);
}

void RuntimeCustomControlPane::Resize(const VQ::Rect& r, bool) {
  SetBounds(r, true);
  if (!IsClosing()) LayoutLockedChildren(true);
}

bool RuntimeCustomControlPane::MouseWheel(int h, int v, int, int dy) {
  if (!mBehaviour) return false;
  return Call(mBehaviour->mouseWheel, h - Left(), v - Top(), dy).Handled();
}

void RuntimeCustomControlPane::Close() { CloseFor(Owner()); }

void RuntimeCustomControlPane::CloseFor(RuntimeObject* control) {
  delete mIdleTask;
  mIdleTask = nullptr;
  if (IsClosing()) return;
  MarkClosing();
  // The pane and its ancestors stay alive through the behaviour's notice and the
  // closing steps, whatever the behaviour closes meanwhile; the unlocks after
  // them (this pane's first) delete what closed. An ancestor already closing is
  // held by whoever closes it, and is being taken apart: it is left alone.
  std::vector<SubPane*> held;
  for (SubPane* p = this; p && (p == this || !p->IsClosing()); p = p->GetParent()) {
    p->Lock();
    held.push_back(p);
  }
  if (mBehaviour && mBehaviour->closing && control) {
    SetCurrentPane(this);
    mBehaviour->closing(control);
  }
  FinishClose();
  for (SubPane* p : held) p->Unlock();
}

namespace {

// The word is only 4-aligned in the i386 layout; copies keep it portable.
LoadedControl* ControlWord(RuntimeObject* o) {
  LoadedControl* loaded;
  memcpy(&loaded, reinterpret_cast<char*>(o) + kPluginControlWordOffset, sizeof loaded);
  return loaded;
}

void SetControlWord(RuntimeObject* o, LoadedControl* loaded) {
  memcpy(reinterpret_cast<char*>(o) + kPluginControlWordOffset, &loaded, sizeof loaded);
}

__attribute__((noinline)) void ConstructControl(RuntimeObject* o) {
  if (!o) return;
  AsControl(o)->enabled = 1;
  LoadedControl* loaded = FindLoadedControlOf(o);
  SetControlWord(o, loaded);
  if (loaded && loaded->behaviour && loaded->behaviour->initialize) loaded->behaviour->initialize(o);
}

__attribute__((noinline)) void DestroyControl(RuntimeObject* o) {
  if (!o) return;
  LoadedControl* loaded = FindLoadedControlOf(o);
  ControlObject* c = AsControl(o);
  auto* pane = static_cast<RuntimeCustomControlPane*>(c->pane);
  // The object is being freed: the pane forgets it before anything else runs,
  // and nothing reads the pane after its close (which may delete it).
  if (pane && pane->Owner() == o) pane->ForgetOwner();
  if (pane && !pane->IsClosing()) pane->CloseFor(o);
  c->pane = nullptr;
  if (loaded && loaded->behaviour && loaded->behaviour->destroy) loaded->behaviour->destroy(o);
}

__attribute__((noinline)) void CreateControlPane(RuntimeObject* o) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  auto* window = static_cast<SubPane*>(c->nativeWindow);
  LoadedControl* loaded = ControlWord(o);
  if (!loaded) loaded = FindLoadedControlOf(o);
  if (!window || !loaded) return;
  c->pane = new RuntimeCustomControlPane(c, loaded, window, c->tabPanelIndex, c->bounds);
  if (c->initialParent && AsControl(c->initialParent)->pane) c->pane->SetParent(AsControl(c->initialParent)->pane);
}

}  // namespace

LoadedControl* LoadedControlOfInstance(RuntimeObject* control) { return control ? ControlWord(control) : nullptr; }

extern "C" {

void CustomControlConstructor(RuntimeObject* control) noexcept { ConstructControl(control); }
void CustomControlDestructor(RuntimeObject* control) noexcept { DestroyControl(control); }
void CustomControlCreatePane(RuntimeObject* control) noexcept { CreateControlPane(control); }
}
