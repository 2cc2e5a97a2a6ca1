// The root of every native view: windows, the native part of every control and
// the offscreen picture panes. A pane has a rectangle (in the coordinates of its
// window's content area, the same for all panes of one window; inverted
// rectangles are allowed), the font its drawing contexts start with, and one
// delegate that receives its events. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"
#include "runtime/support/VQToolbox.h"

class Graphics;
class PaneDelegate;
typedef struct _GdkGC GdkGC;
typedef struct _GdkDrawable GdkDrawable;

class Pane {
 public:
  // Bounds and saved bounds from the corners; text size 12, no style, no font
  // name, no delegate.
  Pane(VQ::Point topLeft, VQ::Point bottomRight);
  // Clears the current pane when it is this one, then tells every death receiver.
  virtual ~Pane();
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  virtual void SetTextSize(int16_t size);
  virtual void BecomeCurrent();
  virtual void AfterBecomeCurrent();
  virtual void ResignCurrent();
  // Draws the pane's content; the base draws nothing.
  virtual void Draw(Graphics* g);
  virtual bool IsSubPane();
  // True for offscreen panes.
  virtual bool IsDrawablePane();
  // Draw with a new context from NewGraphics; nothing when there is none.
  virtual void Redraw();
  // h, v in window content coordinates; modifiers as the runtime globals keep
  // them. True when handled.
  virtual bool MouseDown(int h, int v, int modifiers);
  virtual bool ContextualMouseDown(int h, int v, int modifiers);
  virtual void MouseDrag(int h, int v);
  virtual void MouseMove(int h, int v);
  virtual void MouseUp(int h, int v);
  virtual void MouseEnter();
  virtual void MouseExit();
  // A native context bound to the pane with its font, size, style bits and its
  // bounds as clip; nil when no native context maker is installed. The caller
  // deletes it (DeleteGraphics).
  virtual Graphics* NewGraphics();
  // Erases the bounds with the background colour.
  virtual void Erase();
  virtual bool PaintOwnBackground();
  virtual void Validate();
  virtual void ValidateRect(const VQ::Rect& r);
  virtual GdkGC* GetGC();
  virtual void ReleaseGC();
  virtual GdkDrawable* GetGdkWindow();

  // The foreground pixel and clip rectangle (in drawable coordinates) that the
  // pane's drawing contexts last gave its GC, so that a context sets them only
  // when its own differ: every fill of a Paint handler would otherwise set the
  // colour and every new context the clip again. Whatever changes the GC by
  // other means (the GC handed out, a new GC) forgets them.
  struct GCState {
    bool foregroundKnown = false;
    uint32_t foreground = 0;
    bool clipKnown = false;
    bool clipped = false;  // a clip rectangle is set, else none
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  };
  GCState& KnownGCState() { return mGCState; }
  void ForgetGCState() { mGCState = GCState(); }

  // Attaches the delegate. A pane gets one delegate: a second is reported
  // ("not mDelegate") and then replaces the first.
  void SetDelegate(PaneDelegate* delegate);
  PaneDelegate* Delegate() const { return mDelegate; }
  // The pane has no delegate any more (the delegate goes when its pane closes).
  void ForgetDelegate() { mDelegate = nullptr; }

  const VQ::Rect& Bounds() const { return mBounds; }
  const VQ::Rect& SavedBounds() const { return mSavedBounds; }
  int Left() const { return mBounds.left; }
  int Top() const { return mBounds.top; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int16_t TextSize() const { return mTextSize; }
  const string& FontName() const { return mFontName; }
  void SetFontName(const string& name) { mFontName = name; }
  uint32_t TextStyleBits() const { return mTextStyle; }
  void SetTextStyleBits(uint32_t bits) { mTextStyle = bits; }
  bool MouseInside() const { return mMouseInside; }
  void SetMouseInside(bool inside) { mMouseInside = inside; }

 protected:
  // Gives a new context of this pane the pane's font, size, style bits and its
  // bounds as clip; nil stays nil.
  Graphics* PrepareGraphics(Graphics* g);
  // Sets bounds, width and height (sub-panes move and resize through it).
  void StoreBounds(const VQ::Rect& bounds);
  void StoreSavedBounds(const VQ::Rect& bounds) { mSavedBounds = bounds; }

 private:
  int16_t mTextSize = 12;
  PaneDelegate* mDelegate = nullptr;
  VQ::Rect mBounds;
  VQ::Rect mSavedBounds;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  string mFontName;
  uint32_t mTextStyle = 0;
  bool mMouseInside = false;
  GCState mGCState;
};

// The maker of native drawing contexts that Pane::NewGraphics uses; the native
// drawing code installs it at start-up. Returns the previous maker.
using NativeGraphicsMaker = Graphics* (*)(Pane* owner);
NativeGraphicsMaker SetNativeGraphicsMaker(NativeGraphicsMaker maker);

// The current pane: the one last made current, nil at start.
extern Pane* currentPane;
// Nothing when the pane is already current; otherwise the current pane resigns,
// the new one gets BecomeCurrent and AfterBecomeCurrent and becomes current.
void SetCurrentPane(Pane* pane);
// The current pane (if any) resigns and there is none.
void ClearCurrentPane();

// Told of every pane that dies. Registered receivers remove themselves (every
// entry, when registered more than once) when they are destroyed.
class PaneDeathNotificationReceiver {
 public:
  virtual ~PaneDeathNotificationReceiver();
  virtual void PaneDied(Pane* pane) = 0;
};
void RegisterPaneDeathReceiver(PaneDeathNotificationReceiver* receiver);
// Calls PaneDied on every receiver in registration order.
void NotifyPaneDeath(Pane* pane);
