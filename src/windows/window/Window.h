// The native top-level window: the window pane that owns a GtkWindow and is the
// root of a pane tree. It decides how each kind of window is made, shows windows
// and reports their moves and size changes from the main loop's turn, places new
// windows on screen, and keeps named values and the list of tool bars.
// Coordinates: the window's bounds are always (0, 0, height, width) of its
// content area; its position is the saved frame, the content area on screen.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "windows/panes/WindowPane.h"
#include "windows/window/FrameOrigin.h"

class Graphics;

// Window kinds; the stored kind is never 11 or 12.
enum WindowKind : int32_t {
  kWindowNormal = 0,
  kWindowFloating = 1,          // utility type hint
  kWindowModal = 2,
  kWindowMovableModal = 3,
  kWindowPlainBox = 4,          // modal, undecorated, fixed size
  kWindowShadowedBox = 5,       // modal, undecorated, fixed size
  kWindowRounded = 6,           // fixed size
  kWindowFixed = 7,             // fixed size
  kWindowDocument = 8,
  kWindowGlobalFloating = 9,    // utility type hint
  kWindowSheet = 10,            // modal
  kWindowMetal = 11,            // made as a document window
  kWindowDrawer = 12,           // made as a floating window
  kWindowModelessDialog = 13,   // transient, not modal
};

// Frame flags that make any kind undecorated.
constexpr int32_t kUndecoratedFrameFlags = 0x410;

// Minimum height, minimum width, maximum height, maximum width; all 0: no limits;
// both maxima 32000: no maximum.
struct WindowSizeLimits {
  int16_t minHeight, minWidth, maxHeight, maxWidth;
};

class Window : public WindowPane {
 public:
  // topLeft and bottomRight: the content area in screen coordinates. The window
  // is marked visible; the next turn of the main loop shows it. Like every
  // sub-pane it is never deleted directly: Close it, and its last Unlock deletes it.
  Window(const string& title, VQ::Point topLeft, VQ::Point bottomRight, int32_t kind, int32_t key, bool resizable,
         int32_t frameFlags);

  // Pane and sub-pane behaviour.
  void BecomeCurrent() override {}
  void ResignCurrent() override {}
  void Draw(Graphics* g) override;
  void HandleExpose() override { Redraw(); }
  // Hides the window, then closes it as a sub-pane.
  void Close() override;

  // Input (the GTK handlers of the window call these).
  // The hit test: the panes, topmost first, that are shown and hit are given
  // the click with the window and the pane locked around the call.
  bool MouseDown(int h, int v, int modifiers) override;
  // The panes, topmost first, that are shown and hit are offered the wheel.
  bool MouseWheel(int h, int v, int dx, int dy) override;
  // The window view fires the window's own key events; the base takes none.
  bool KeyDown(int character, int key, int modifiers) override { return false; }
  // The cancel key combination presses the cancel button.
  bool KeyDownInParent(int character, int key, int modifiers) override;
  bool AcceptsFocus() override { return false; }
  // Activates the panes; then, except for floating kinds 1 and 7, the initial
  // focus pane is asked to take the focus.
  void Activate() override;
  // Clears the keyboard focus when it lies in this window; deactivates the panes.
  void Deactivate() override;

  // Window operations (overridable by the window view and dialogs).
  virtual bool HandleContextualClick(int h, int v) { return false; }
  virtual void Paint(Graphics* g) {}
  virtual bool ApplyVisibility();
  virtual bool IsModal();
  virtual bool IsRuntimeWindow() { return false; }
  virtual void MoveTo(int left, int top, bool report);
  virtual void ResizeTo(int width, int height, bool report);
  virtual void Moved() {}
  virtual void Resizing() {}
  virtual void InsertInPaneList(SubPane* pane, SubPane* after);
  virtual void Resized() {}
  virtual void GetSizeLimits(WindowSizeLimits* limits);
  virtual bool CloseRequested() { return false; }
  virtual void Minimized() { mMinimized = true; }
  virtual void Maximized() { mMaximized = true; }
  virtual void Restored() { mMinimized = mMaximized = false; }
  // The pointer entered or left the window (not for crossings into its children).
  virtual void MouseEntered() {}
  virtual void MouseExited() {}
  // The remembered focus pane while shown, else the first pane that accepts
  // the focus, else the window itself.
  virtual SubPane* GetInitialFocus();
  // The focusable pane before (after) the pane's focus target in the pane
  // list, wrapping around; nil when none.
  virtual SubPane* FindPreviousFocusable(SubPane* pane);
  virtual SubPane* FindNextFocusable(SubPane* pane);
  // Tab and Shift+Tab move the focus over the pane list; Return and Enter
  // press the default button, Escape the cancel button. True when used.
  virtual bool HandleNavigationKey(int character, int key, int modifiers);

  void Show();
  bool IsVisible() const { return mVisible; }
  bool ShowWithin(Window* parent, int32_t value);
  // The content area in screen coordinates: from GTK when shown, else the saved frame.
  void GetFrameBounds(VQ::Rect* frame);
  // Stores the title; the caller's string becomes its UTF-8 form, given to GTK.
  void SetTitle(string& title);
  const string& Title() const { return mTitle; }
  // Fills the bounds with the back colour, else theme colour kind 1; a nil
  // context is reported ("gfx").
  void PaintBackground(Graphics* g);
  void SetProperty(const string& name, int32_t value);
  bool GetProperty(const string& name, int32_t* value);
  void SetMinimized(bool minimized);
  // Asks the window manager to maximize a window not marked maximized, and marks it.
  void Maximize();
  void Restore();
  // Waits (WaitUntil) while the window is visible: until it is hidden, the
  // application quits or the waiting thread is killed.
  void WaitWhileVisible();
  // Compares the frame with the saved one and reports Moved, then Resized.
  void ReportFrameChanges();
  // The geometry hints from the size limits (fixed-size windows: the current
  // size); clears hints pending. Nothing when every limit is 0.
  void ApplySizeLimitHints();
  // The content area in screen coordinates as last saved.
  const VQ::Rect& SavedFrame() const { return mSavedFrame; }

  int32_t Kind() const { return mKind; }
  int32_t Key() const { return mKey; }
  bool IsResizable() const { return mResizable; }
  bool IsMinimizedFlag() const { return mMinimized; }
  bool IsMaximizedFlag() const { return mMaximized; }
  void SetPlacementMode(int32_t mode) { mPlacementMode = mode; }
  void SetHasMenuBar(bool has) { mHasMenuBar = has; }
  bool HasMenuBar() const { return mHasMenuBar; }
  bool HintsPending() const { return mHintsPending; }
  // The place GDK read of the server for a real configure event of the window.
  void NoteConfiguredOrigin(gint x, gint y);
  void SetHintsPending(bool pending) { mHintsPending = pending; }
  void SetOwnerCell(Window** cell) { mOwnerCell = cell; }
  // A locked language object, released when the window dies.
  void SetOwnerReference(RuntimeObject** reference) { mOwnerReference = reference; }
  SubPane* ClickedPane() const { return mClickedPane; }
  void SetClickedPane(SubPane* pane) { mClickedPane = pane; }
  GtkWidget* OuterBox() const { return mOuterBox; }
  // Whether the GtkWindow is shown, and whether it has its GdkWindow.
  bool IsGtkShown() const;
  bool HasGdkWindow() const;

 protected:
  // Asks GTK for the window's size (menu bar included), unless GTK was last
  // asked for this size and the window already has it: a request GTK already
  // holds would only queue another resize pass of the whole tree.
  void RequestGtkSize(int width, int height);
  // Leaves the window order and the chain; clears the owner's cell and
  // releases the owner's reference. The GtkWindow goes with the window pane.
  ~Window() override;

 private:
  friend void HideWindow(Window* window);
  struct NamedValue {
    string name;
    int32_t value;
  };
  // The content frame read from GTK (the window is shown), its origin asked of
  // the server, or taken from the cache while no event said it moved.
  void ReadFrameFromGtk(VQ::Rect* frame, bool askServer);

  bool mMaximized = false;
  bool mMinimized = false;
  int32_t mKey;
  Window* mShowWithinParent = nullptr;
  int32_t mShowWithinValue = 2;
  int32_t mPlacementMode = -2;
  int32_t mKind;
  bool mVisible = true;
  bool mResizable;
  Window** mOwnerCell = nullptr;
  RuntimeObject** mOwnerReference = nullptr;
  std::vector<NamedValue> mProperties;
  string mTitle;
  SubPane* mClickedPane = nullptr;
  VQ::Rect mSavedFrame;
  FrameOriginCache mOrigin;
  bool mHasMenuBar = false;
  bool mHintsPending = true;
  GtkWidget* mOuterBox = nullptr;
  int mRequestedWidth = 0;
  int mRequestedHeight = 0;
};

// Hides a visible window and moves it to the back of the window order.
void HideWindow(Window* window);
// Every turn of the main loop: reports frame changes and shows the windows
// marked visible, newest first.
void SyncAllWindows();
// Closes the windows in the order on a later turn (every 100 ms), last queued first.
void CloseWindowLater(Window* window);
// Offsets the content rectangle for the placement (0 to 5) of a new window of the kind.
void PlaceWindowRect(VQ::Rect* rect, int32_t placement, int32_t kind);
