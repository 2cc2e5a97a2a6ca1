// The pane of a plug-in control: a sub-pane over the plug-in's own GTK widget
// or a drawing area, which hands drawing, the mouse, keys, focus, state
// changes, menus, idle time and closing to the control's behaviour record.
//
// Every call into the plug-in (or, through it, the application) runs with the
// pane, its ancestors and the control object locked, so that a behaviour that
// closes the window or drops the control meanwhile leaves them alive until the
// call returns; the pane then answers handled and touches nothing more.
#pragma once

#include <cstdint>

#include "plugins/controls/PluginControls.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/SubPane.h"

class PluginIdleTask;

class RuntimeCustomControlPane : public SubPane {
 public:
  // Builds the pane inside parent (the window) for the control, makes the
  // idle task when the behaviour has one, tells the behaviour the pane is
  // built, and attaches the widget (the behaviour's, or a drawing area).
  RuntimeCustomControlPane(ControlObject* owner, LoadedControl* loaded, SubPane* parent, int32_t panelIndex,
                           const VQ::Rect& bounds);

  RuntimeObject* Owner() const { return mOwner ? &mOwner->header : nullptr; }
  // The control goes away: the pane keeps no pointer to it.
  void ForgetOwner() { mOwner = nullptr; }
  // Closes the pane, telling the behaviour with this control (the owner may be
  // forgotten already when its object is being destroyed).
  void CloseFor(RuntimeObject* control);
  // The idle slot, as the idle task runs it.
  void RunIdle();

  // Pane operations.
  void Draw(Graphics* g) override;
  bool MouseDown(int h, int v, int modifiers) override;
  void MouseDrag(int h, int v) override;
  void MouseMove(int h, int v) override;
  void MouseUp(int h, int v) override;
  void MouseEnter() override;
  void MouseExit() override;
  bool LockForCallback() override;
  bool UnlockAfterCallback() override;
  void LostFocus() override;
  void GotFocus() override;
  bool AcceptsFocus() override;
  void SetBounds(const VQ::Rect& r, bool invalidate) override;
  bool KeyDown(int character, int key, int modifiers) override;
  bool KeyDownInParent(int character, int key, int modifiers) override;
  void ApplyStateChange(int32_t code) override;
  bool AdjustCursor(int h, int v) override;
  void Invalidate(bool erase = true) override;
  void EnableMenuItems() override;
  bool MenuItemAction(RuntimeObject* menuItem) override;
  void Close() override;
  void SetEnabled(bool enabled, bool redraw) override;
  void ShowWidget(bool shown) override;
  bool AdjustInvalidRect(VQ::Rect* r) override;
  void DrawAll(Graphics* g) override;
  void Resize(const VQ::Rect& r, bool invalidate) override;
  bool MouseWheel(int h, int v, int dx, int dy) override;
  bool PassesUnhandledClicks() override { return true; }

 private:
  ~RuntimeCustomControlPane() override;

  // The answer of a call into the behaviour: gone when the pane was closed or
  // its control dropped meanwhile (callers then answer handled and stop).
  struct Answer {
    bool gone;
    intptr_t value;
    bool Handled() const { return gone || (value & 0xFF) != 0; }
  };
  // The slot called in the callback form: the pane made current, locked for
  // the call, unlocked after it. A missing slot answers {false, 0}.
  template <typename R, typename... Args, typename... Given>
  Answer Call(R (*slot)(RuntimeObject*, Args...), Given... args);
  // The slot with a Graphics object over the context for the length of the call.
  void CallWithGraphics(void (*slot)(RuntimeObject*, RuntimeObject*), Graphics* g);
  void StateChanged(int32_t code);
  VQ::Rect WidenedBounds() const;

  ControlObject* mOwner;
  LoadedControl* mLoaded;
  VORNcontrolBehaviour* mBehaviour;
  PluginIdleTask* mIdleTask = nullptr;
};
