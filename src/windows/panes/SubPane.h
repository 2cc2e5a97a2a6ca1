// Sub-panes: the panes that live inside a window and wrap one GTK widget each,
// the base of every control and of the window itself. A sub-pane belongs to a
// tree (its family parent and its children in creation order), has bounds in
// its window's content coordinates that move its widget in the window's
// GtkFixed, visible / panel-shown / enabled states that pass down the tree, a
// lock count that keeps it alive while a callback into the application runs,
// and orderly closing. ContainerPane is a sub-pane built to hold others.
//
// Lifetime: a sub-pane deletes itself when Unlock drops its count below 0.
// Close marks it closing and unlocks once, so a pane nobody locked dies at
// once, while a pane locked by a running callback (LockForCallback) stays
// alive until that callback's UnlockAfterCallback, which answers true to say
// the pane is gone. Never delete a sub-pane directly.
//
// Main thread only; no thread locks.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "graphics/panes/Pane.h"
#include "runtime/support/SimpleVector.h"

class WindowPane;
struct ControlObject;
struct RuntimeObject;

// A tree of panes has one of these per pane: its family parent and its
// children, in creation order (not owned: children close and delete themselves).
struct PaneFamily {
  class SubPane* parent = nullptr;
  SimpleVector<class SubPane*> children;
};

// The state changes that ApplyStateChange passes down a tree.
enum PaneStateChange : int32_t {
  kPaneEnable = 5,
  kPaneDisable = 6,
  kPaneShow = 7,
  kPaneHide = 8,
};

class SubPane : public Pane {
 public:
  // Builds the pane inside its parent's window. With the window as parent the
  // pane goes into the last pane of the window's pane list that encloses it on
  // the same panel (or the window itself) and joins the window's pane list. A
  // window is built with no parent and panel index -1. The subclass makes the
  // widget (SetWidget) and attaches it (AttachWidgetToWindow).
  SubPane(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight, bool container);

  // Pane operations.
  void BecomeCurrent() override;  // the delegate's, else the parent's
  void ResignCurrent() override;  // the delegate's, else the parent's
  bool IsSubPane() override { return true; }
  // Draws the content with a new context when visible and panel-shown.
  void Redraw() override;
  void Validate() override;
  // Removes the rectangle (content coordinates) from the widget's pending
  // repaints; other pending areas stay pending.
  void ValidateRect(const VQ::Rect& r) override;
  GdkGC* GetGC() override;
  void ReleaseGC() override;
  GdkDrawable* GetGdkWindow() override;

  // Locking around callbacks into the application: false when closing;
  // otherwise the pane and every ancestor are locked.
  virtual bool LockForCallback();
  // Unlocks the pane and its ancestors; true when the pane was closing (the
  // caller must not touch it any more).
  virtual bool UnlockAfterCallback();
  virtual void FinishInit();
  // The pane that stands for this one in the tree and in focus handling.
  virtual SubPane* GetFocusTarget();
  // The pane that takes forwarded mouse-down, wheel and drawing calls.
  virtual SubPane* GetEventTarget();
  // The family parent of GetFocusTarget; reports "owner" for a pane without one.
  virtual SubPane* GetParent();
  // Whether the pane is a child (recursive: a descendant) of this one.
  virtual bool HasChild(SubPane* pane, bool recursive);
  // Whether this non-empty pane's bounds hold the other's (edges may touch),
  // with the visibility and panel conditions asked for.
  virtual bool Encloses(SubPane* other, bool requireVisible, bool samePanel);
  virtual void Activate();
  virtual void Deactivate();
  virtual bool IsWindow() { return false; }
  virtual void LostFocus() {}
  virtual void GotFocus() {}

  // Input. Points are (h, v) in window content coordinates unless said
  // otherwise; modifiers as the runtime globals keep them.
  // Forwarded to the event target when that is another pane; else false.
  bool MouseDown(int h, int v, int modifiers) override;
  // Offered to the children, topmost first, that are shown and hit.
  bool ContextualMouseDown(int h, int v, int modifiers) override;
  // A window gets content coordinates, any other pane coordinates relative to
  // its own top-left. Exits every child the point left, then enters and moves
  // every shown child it is over (with the point relative to its hit rectangle).
  void MouseMove(int h, int v) override;
  // Forwarded to the event target when that is another pane; else false.
  virtual bool MouseWheel(int h, int v, int dx, int dy);
  // A widget that can take the GTK focus, enabled, visible and panel-shown.
  virtual bool AcceptsFocus();
  // Whether the pane (unless excepted) or a descendant accepts the focus.
  virtual bool HasFocusableDescendant(SubPane* except);
  // Asks the children hit, topmost first; else makes the pane's own cursor
  // the current cursor. True when a cursor was chosen.
  virtual bool AdjustCursor(int h, int v);
  // The character as a one-byte string in the system encoding to the
  // delegate; true when it answered true or the pane closed meanwhile.
  virtual bool KeyDown(int character, int key, int modifiers);
  // Below 128 KeyDown; otherwise the character as UTF-8 text to the delegate.
  virtual bool KeyDownCodePoint(uint32_t codePoint, int key, int modifiers);
  // Handed up to the parent (the window decides); false without one.
  virtual bool KeyDownInParent(int character, int key, int modifiers);
  // The first enabled, shown default (cancel) button among the children's
  // answers, in creation order; nil when none. Push buttons answer themselves.
  virtual SubPane* GetDefaultButton();
  virtual SubPane* GetCancelButton();
  // Performs a click (push buttons); nothing in the base.
  virtual void Press() {}
  // Told before Tab gives the pane the focus; nothing in the base.
  virtual void TabFocus() {}
  // After a press: waits up to half a second, running GTK, while the first
  // button stays down and the pointer stays put; whether it is still down.
  virtual bool WaitForDragStart();
  // Moves the pane (and its widget, and its children by the same offset);
  // nothing when the rectangle is the current bounds.
  virtual void SetBounds(const VQ::Rect& r, bool invalidate);
  // Codes 5 to 8 enable, disable, show or hide; every code reaches the children.
  virtual void ApplyStateChange(int32_t code);
  virtual void BoundsChanged() {}
  virtual void HandleExpose();
  virtual void Invalidate(bool erase = true);
  virtual void EnableMenuItems();
  virtual bool MenuItemAction(RuntimeObject* menuItem);
  virtual void Close();
  virtual bool GetTextBaseline(int32_t* baseline);
  virtual void SetEnabled(bool enabled, bool redraw);
  virtual void SetVisible(bool visible);
  virtual void SetPanelShown(bool shown);
  virtual void ShowWidget(bool shown);
  virtual void SetBalloonHelp(const string&) {}
  virtual void SetDisabledBalloonHelp(const string&) {}
  // Calls the function on every leaf pane of the tree in order; false at the
  // first false.
  virtual bool ForEachLeafPane(bool (*function)(SubPane* pane, void* argument), void* argument);
  // Widens the rectangle for panes that draw outside their bounds (focus rings).
  virtual bool AdjustInvalidRect(VQ::Rect* r);
  virtual void GetBounds(VQ::Rect* out);
  // The bounds (widened) limited by every ancestor's; true when not empty.
  virtual bool GetVisibleBounds(VQ::Rect* out);
  // Draws the pane, then its visible children clipped to their bounds.
  virtual void DrawAll(Graphics* g);
  // Draws the subtree as if the pane were at (h, v) (printing, capturing).
  virtual void DrawInto(Graphics* g, int h, int v);
  virtual void Lock();
  // Lowers the count; below 0 the children are closed, the pane leaves its
  // parent and its window's pane list and deletes itself: true.
  virtual bool Unlock();
  virtual void SetHelpTag(const string& tag);
  virtual bool AddChild(SubPane* pane);
  virtual void RemoveChild(SubPane* pane);
  // Moves the pane under the pane that encloses it (or the window).
  virtual void ReparentToEnclosing(bool requireVisible, bool samePanel);
  virtual void SetPanelIndex(int32_t index);
  virtual bool IsPagePanel() { return false; }
  virtual bool IsTabPanel() { return false; }
  virtual bool IsInsideTabPanel();
  // The page a tab or page panel shows, counted from 1. The panes of those
  // controls answer it; other panes have no pages and answer 0.
  virtual int32_t GetCurrentPage() { return 0; }
  // SetBounds with invalidation, then the locked children follow.
  virtual void Resize(const VQ::Rect& r, bool invalidate);
  virtual void SetParent(SubPane* newParent);
  // Draw when asked.
  virtual void DrawContent(Graphics* g, bool draw);
  virtual GtkWidget* GetWidget() { return mWidget; }
  virtual bool PassesUnhandledClicks() { return false; }
  // Copies the pixels of the rectangle (content coordinates) by (dh, dv) inside
  // the widget's GdkWindow; pending repaints inside it move along, those
  // outside stay. The caller redraws the uncovered strip.
  virtual void ScrollContents(int left, int top, int right, int bottom, int dh, int dv);
  // Hands the pane's children on before its control lets it go; panes that keep
  // other controls' panes inside them override it.
  virtual void ReleaseChildren() {}

  // Drag and drop (SubPaneDrop.cpp). Drop types are flavour names ("TEXT",
  // "utxt", "PICT", raw-data types), file types names of the file-type
  // registry; both lists keep the newest first and ignore a name already there
  // (without case). "TEXT" and every file type renew the widget's registration
  // as a GTK drop destination; other flavours only join the list.
  void AddAcceptedDropType(const string& name);
  void AddAcceptedFileType(const string& name);
  bool IsAcceptingDrag() const { return mAcceptingDrag; }
  void SetAcceptingDrag(bool accepting) { mAcceptingDrag = accepting; }
  // The shown child (last to first) whose bounds hold the point and that finds
  // a target, else this pane when it accepts the drag item; nil when none.
  virtual SubPane* FindDropTarget(int h, int v, RuntimeObject* item);
  // The delegate's DropObject with the current drag item; nothing without one.
  virtual void HandleDrop(int h, int v);
  // The delegate's DragEnter: true when the pane refuses the drag.
  virtual bool HandleDragEnter(RuntimeObject* item);
  virtual void HandleDragExit(RuntimeObject* item);
  // True when the drag is accepted (the delegate's DragOver did not refuse it).
  virtual bool HandleDragOver(int h, int v, RuntimeObject* item);

  // Binds the language control object once; a second binding is reported
  // ("mRunControl == nil") and then replaces the first.
  void SetRunControl(ControlObject* control);
  ControlObject* RunControl() const { return mRunControl; }

  // Places the widget in the window's GtkFixed at the pane's left and top with
  // its size (negative sizes give 0); shows it when asked.
  void AttachWidgetToWindow(bool show);
  // Moves and sizes the widget in the window's GtkFixed to the bounds.
  void MoveWidgetInWindow();
  // Moves the children locked to the right or bottom by the change of size
  // since the last layout, then remembers the bounds.
  void LayoutLockedChildren(bool invalidate);
  // Asks the widget's GdkWindow to repaint the rectangle (content coordinates).
  void InvalidateRect(const VQ::Rect& r);
  virtual void InvalidateAll();
  // Offsets the bounds of the pane and every descendant (widgets stay).
  void OffsetTree(int dh, int dv);

  int32_t LockCount() const { return mLockCount; }
  bool IsClosing() const { return mClosing; }
  // Whether the pane or any pane that holds it, up to its window, is closing: a
  // window's panes close only at its last unlock, so a pane whose window closed
  // under a running callback is not closing yet itself but takes no more changes.
  bool CountsAsClosed() const;
  bool IsVisible() const { return mVisible; }
  bool IsPanelShown() const { return mPanelShown; }
  bool IsEnabled() const { return mEnabled; }
  bool IsActive() const { return mActive; }
  int32_t PanelIndex() const { return mPanelIndex; }
  bool AutoDeactivate() const { return mAutoDeactivate; }
  void SetAutoDeactivate(bool on) { mAutoDeactivate = on; }
  RuntimeObject* MouseCursor() const { return mMouseCursor; }
  void SetMouseCursor(RuntimeObject* cursor) { mMouseCursor = cursor; }
  // The family parent (not the focus target's) and the children in creation order.
  SubPane* FamilyParent() const { return mFamily->parent; }
  const SimpleVector<SubPane*>& Children() const { return mFamily->children; }
  uint32_t ChildCount() const { return mFamily->children.size(); }
  SubPane* ChildAt(uint32_t index) const { return mFamily->children[index]; }
  GtkTooltips* Tooltips() const { return mTooltips; }  // nil until a tip was set

 protected:
  // Deleted only by Unlock.
  ~SubPane() override;
  // The subclass's widget: the pane holds a reference and destroys it with
  // itself. Replacing it drops the reference to the old one without destroying it.
  void SetWidget(GtkWidget* widget);
  void StoreActive(bool active) { mActive = active; }
  // SetPanelShown for the pane alone, its children untouched: the flag, and the
  // widget shown or hidden when the pane is visible (the focus leaves it first).
  void SetOwnPanelShown(bool shown);
  // Close in two halves, for panes that tell their owner between them: marking
  // (later callbacks are refused), then the steps after it (notices, focus,
  // tracking and current pane cleared, the delegate told, the final unlock).
  void MarkClosing() { mClosing = true; }
  void FinishClose();

 private:
  // The window's own GdkWindow takes the drawing of a widget without one.
  bool DrawsIntoWindowGdkWindow();
  void RemoveFromWindowPaneList();

  int32_t mLockCount = 0;
  ControlObject* mRunControl = nullptr;
  bool mAcceptingDrag = false;
  int32_t mPanelIndex;
  bool mVisible = true;
  bool mPanelShown = true;
  bool mEnabled = true;
  bool mActive = false;
  bool mClosing = false;
  bool mAutoDeactivate = true;
  RuntimeObject* mMouseCursor = nullptr;
  PaneFamily* mFamily;
  GdkGC* mGC = nullptr;
  GtkWidget* mWidget = nullptr;
  GtkTooltips* mTooltips = nullptr;  // made when the first tip is set
};

// A sub-pane made to hold other panes; most controls and the window derive from it.
class ContainerPane : public SubPane {
 public:
  ContainerPane(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
      : SubPane(parent, panelIndex, topLeft, bottomRight, true) {}

 protected:
  ~ContainerPane() override = default;
};

// The window at the top of the pane's tree, or nil (also for nil).
WindowPane* GetPaneWindow(SubPane* pane);
// The bounds as the pane's delegate adjusts them for hit tests.
VQ::Rect PaneHitRect(SubPane* pane);
// Whether the pane is visible and panel-shown and its hit rectangle holds the point.
bool PaneIsHit(SubPane* pane, int h, int v);
// Nothing for a pane without window or that does not accept the focus;
// otherwise its window remembers it, and it takes the focus when the window
// is active (an inactive window gives it the focus when activated).
void RequestPaneFocus(SubPane* pane);
// Whether the first mouse button is down, read from the pane's GtkWindow.
bool IsMouseButtonDown(SubPane* pane);
// The pointer in the content coordinates of the pane's window.
VQ::Point GetPaneMousePosition(SubPane* pane);
// InvalidateRect of the rectangle from its four edges.
void InvalidatePaneRect(SubPane* pane, int left, int top, int right, int bottom);
// No pane has the keyboard focus, and the front window's GTK focus is cleared.
void ClearKeyboardFocus();
