// The native windows of language window objects. A RuntimeViewWindow holds the
// window object (counted), turns the events of its panes into the object's
// window events, and keeps the list of such windows (newest first, its head in
// the runtime globals). Each control of the window gets its pane through
// CreateControlPane, which fires the control's CreatePane event, binds the pane
// and gives it a RuntimePaneDelegate that turns the pane's drop, drag and key
// events into the control's events.
//
// Every handler runs with the window's panes locked (LockForCallback), so a
// window or control closed by its own handler is deleted only when the handler
// returns. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/panes/PaneDelegate.h"
#include "windows/panes/ControlObject.h"
#include "windows/views/WindowObject.h"
#include "windows/window/Window.h"

class DragItem;

// A window made by the run time for the language.
class RuntimeWindow : public Window {
 public:
  using Window::Window;
  bool IsRuntimeWindow() override { return true; }

 protected:
  ~RuntimeWindow() override = default;
};

class RuntimeViewWindow : public RuntimeWindow {
 public:
  // Builds the native window of the object with the native kind, makes it the
  // head of the window list and the object's native window, and creates the
  // panes of the object's controls.
  RuntimeViewWindow(RuntimeObject* window, int32_t kind);

  bool MouseDown(int h, int v, int modifiers) override;
  bool ContextualMouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseMove(int h, int v) override;
  void MouseUp(int h, int v) override;
  void Activate() override;
  void Deactivate() override;
  void Close() override;
  bool HandleContextualClick(int h, int v) override;
  void Moved() override;
  void Resizing() override;
  void Resized() override;
  void GetSizeLimits(WindowSizeLimits* limits) override;
  bool CloseRequested() override;
  void Minimized() override;
  void Maximized() override;
  void Restored() override;

  bool KeyDown(int character, int key, int modifiers) override;
  bool KeyDownCodePoint(uint32_t codePoint, int key, int modifiers) override;
  bool MouseWheel(int h, int v, int dx, int dy) override;
  void MouseEntered() override;
  void MouseExited() override;
  // The backdrop, then the Paint event with a Graphics that lives for the call.
  void Paint(Graphics* g) override;

  // The window's drag events, with the drag item's action: DragEnter (true
  // when the window refuses the drag), DragExit, DragOver (true to accept:
  // without a handler, or when it answers False) and DropObject with the
  // current drag item.
  bool HandleDragEnter(RuntimeObject* item) override;
  void HandleDragExit(RuntimeObject* item) override;
  bool HandleDragOver(int h, int v, RuntimeObject* item) override;
  void HandleDrop(int h, int v) override;

  RuntimeObject* Object() const { return mObject; }
  // The view's own closing flag or the pane's.
  bool Closing() const { return mClosing || IsClosing(); }
  RuntimeViewWindow* Next() const { return mNext; }

 protected:
  ~RuntimeViewWindow() override;

 private:
  void CreateContentPanes(RuntimeObject* window);
  // Runs the call with the window's panes locked; false when the window is
  // closing or went away meanwhile.
  template <typename Call>
  bool Locked(Call call);

  RuntimeObject* mObject;
  RuntimeViewWindow* mNext = nullptr;
  void* mMinimizeHandler;
  void* mMaximizeHandler;
  void* mRestoreHandler;
  bool mClosing = false;
};

// The receiver of a control pane's events.
class RuntimePaneDelegate final : public PaneDelegate {
 public:
  explicit RuntimePaneDelegate(ControlObject* control);
  void PaneClosed(Pane* pane) override;
  void DropObject(Pane* pane, int h, int v) override;
  bool BecomeCurrent() override;
  bool ResignCurrent() override;
  void AdjustHitRect(Pane* pane, VQ::Rect& rect) override;
  bool DragEnter(DragItem* item) override;
  void DragExit(DragItem* item) override;
  bool DragOver(int h, int v, DragItem* item) override;
  bool KeyDown(const string& key) override;

  ControlObject* Control() const { return mControl; }

 private:
  ~RuntimePaneDelegate();
  ControlObject* mControl;  // locked
};

// Makes the object's native window (nothing when it has one).
void CreateWindowImp(RuntimeObject* window);
// Creates and binds the control's pane in the native window; nil when the
// control made none.
SubPane* CreateControlPane(RuntimeViewWindow* window, ControlObject* control);
// Asks CancelClose and closes; true when the close was cancelled.
bool TryCloseWindow(RuntimeObject* window, bool quitting);
// Appends the object when Visible, then the visible windows embedded in it
// that handle their own keys and menus.
void CollectVisibleWindows(RuntimeObject* window, std::vector<RuntimeObject*>* out);
// The controls of the window and of the windows embedded in it, the embedded
// windows' first, each window's from its last entry to its first.
std::vector<ControlObject*> CollectControls(RuntimeObject* window);
void FireWindowActivateEvent(RuntimeObject* window);
void FireWindowDeactivateEvent(RuntimeObject* window);
// The head of the window list, newest first.
RuntimeViewWindow* FirstRuntimeViewWindow();
