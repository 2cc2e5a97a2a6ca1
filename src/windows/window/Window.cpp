// The native window: construction by kind, showing and hiding, frame reading,
// moving and resizing, named values, tool bars, minimizing, and destruction.
#include "windows/window/Window.h"

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/WaitUntil.h"
#include "windows/InertServices.h"
#include "windows/UIColours.h"
#include "windows/screens/ThemeColours.h"
#include "windows/window/WindowEvents.h"
#include "windows/window/WindowList.h"

namespace {

// PaintBackground hands this name and the line below to ReportFailedAssertion. They are fixed
// values, so editing this file does not change what is reported.
constexpr const char* kSource = "../Common/ClassLib/window";
constexpr int kGfxLine = 4228;
// A maximum size of 32000 in both directions means no maximum.
constexpr int16_t kNoMaximum = 32000;

// Decides the modality GTK is given. Window::IsModal keeps its own list, without the plain box, so
// a change here does not reach it.
bool IsModalKind(int32_t kind) {
  return kind == kWindowModal || kind == kWindowMovableModal || kind == kWindowPlainBox ||
         kind == kWindowShadowedBox || kind == kWindowSheet;
}

// The range test relies on plain box, shadowed box, rounded and fixed keeping the consecutive
// values 4 to 7.
bool IsFixedSizeKind(int32_t kind) { return kind >= kWindowPlainBox && kind <= kWindowFixed; }

// The constructor stores only this result, so later tests of mKind need no case for drawers or
// metal windows: a drawer (12) gets its utility hint as a floating window (1).
int32_t StoredKind(int32_t kind) {
  if (kind == kWindowDrawer) return kWindowFloating;
  if (kind == kWindowMetal) return kWindowDocument;
  return kind;
}

VQ::Rect RectOfCorners(VQ::Point topLeft, VQ::Point bottomRight) {
  VQ::Rect r;
  VQ::SetRect(&r, int16_t(topLeft.h), int16_t(topLeft.v), int16_t(bottomRight.h), int16_t(bottomRight.v));
  return r;
}

}  // namespace

// Builds the window without showing it: mVisible starts true, and SyncAllWindows later calls
// gtk_widget_show. The saved frame starts as the requested corners, so the first
// ReportFrameChanges reports only where GTK's result differs from them.
Window::Window(const string& title, VQ::Point topLeft, VQ::Point bottomRight, int32_t kind, int32_t key,
               bool resizable, int32_t frameFlags)
    : WindowPane(topLeft, bottomRight),
      mKey(key),
      mKind(StoredKind(kind)),
      mResizable(resizable && !IsFixedSizeKind(StoredKind(kind))),
      mTitle(title),
      mSavedFrame(RectOfCorners(topLeft, bottomRight)) {
  ClearCurrentPane();
  const bool modal = IsModalKind(mKind);
  LinkWindow(this);

  mOuterBox = BuildWindowWidgets();
  GtkWidget* window = GTK_WIDGET(GetGtkWindow());
  CaptureStyleColours(gtk_widget_get_style(window));

  // With static gravity, positions mean the window's own corner and not that of the window
  // manager's frame. That is also the corner the origin reads return, so places asked for and
  // places read can be compared.
  gtk_window_set_gravity(GetGtkWindow(), GDK_GRAVITY_STATIC);
  // GTK takes titles in UTF-8, whatever the string's own encoding.
  gtk_window_set_title(GetGtkWindow(), mTitle.GetUTF8String().CString());
  gtk_window_move(GetGtkWindow(), topLeft.h, topLeft.v);
  RequestGtkSize(Width(), Height());
  gtk_window_set_modal(GetGtkWindow(), modal);
  // Asked before UpdateWindowOrder below inserts this window at the front, while the order still
  // tells which window it was opened over.
  Window* front = GetFrontWindow();
  if ((modal || mKind == kWindowModelessDialog) && front && front != this) {
    gtk_window_set_transient_for(GetGtkWindow(), front->GetGtkWindow());
  }
  // The flags are compared as a whole, not bit by bit. This test comes first, so a floating window
  // with these flags is undecorated and gets no utility hint.
  if (mKind == kWindowPlainBox || mKind == kWindowShadowedBox || frameFlags == kUndecoratedFrameFlags) {
    gtk_window_set_decorated(GetGtkWindow(), FALSE);
  } else if (mKind == kWindowFloating || mKind == kWindowGlobalFloating) {
    gtk_window_set_type_hint(GetGtkWindow(), GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  ConnectWindowSignals(this);
  UpdateWindowOrder(this, kOrderInsertFront);
}

Window::~Window() {
  // Destroying the GtkWindow sends signals (focus, crossing) that must no
  // longer reach this window.
  if (GetGtkWindow()) {
    // Matching on the data alone finds every handler connected with this window as its data, so no
    // handler ids need to be kept.
    g_signal_handlers_disconnect_matched(GetGtkWindow(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_signal_handlers_disconnect_matched(GetWidget(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  }
  UpdateWindowOrder(this, kOrderRemove);
  mOuterBox = nullptr;
  // The owner's pointer is cleared so that it does not dangle once the window is gone.
  if (mOwnerCell) *mOwnerCell = nullptr;
  if (mOwnerReference) {
    RuntimeUnlockObject(*mOwnerReference);
    *mOwnerReference = nullptr;
  }
  UnlinkWindow(this);
}

// This is GTK's own flag, not mVisible: a window marked visible stays unshown here until
// SyncAllWindows reaches it.
bool Window::IsGtkShown() const { return GetGtkWindow() && GTK_WIDGET_VISIBLE(GTK_WIDGET(GetGtkWindow())); }

// The GdkWindow exists only while the widget is realized. Code that reads widget->window tests
// this first.
bool Window::HasGdkWindow() const { return GetGtkWindow() && GTK_WIDGET(GetGtkWindow())->window; }

void Window::Draw(Graphics* g) {
  if (HasBackColor() && g) {
    VQ::Rect r;
    VQ::SetRect(&r, 0, 0, int16_t(Width()), int16_t(Height()));
    g->EraseRect(r);
  }
  Paint(g);
  // Tested after Paint, since Paint may have closed the window; its panes are then not drawn.
  if (!IsClosing()) SubPane::Draw(g);
}

void Window::Close() {
  // Hiding comes first: it clears mVisible, so SyncAllWindows cannot show the window again and
  // WaitWhileVisible can end.
  HideWindow(this);
  // The panes below are about to destroy their widgets one by one: taking all
  // the window's widgets off the display in one pass first spares each of them
  // its own unrealizing, which made up most of closing a window of many controls.
  if (GtkWindow* window = GetGtkWindow()) gtk_widget_unrealize(GTK_WIDGET(window));
  QuickTimeWindowClosed(this);
  SubPane::Close();
}

// Drops the parent set by ShowWithin and syncs at once instead of waiting for the next turn.
bool Window::ApplyVisibility() {
  mShowWithinParent = nullptr;
  SyncAllWindows();
  return true;
}

bool Window::IsModal() {
  return mKind == kWindowModal || mKind == kWindowMovableModal || mKind == kWindowShadowedBox ||
         mKind == kWindowSheet;
}

// Moves a pane that is already in the list; one that is not is ignored. The pane is removed before
// the reference is looked up, so indexes are those of the shortened list: in A, B, C, moving A
// after C leaves B, C, finds C at 1 and inserts at 2, giving B, C, A.
void Window::InsertInPaneList(SubPane* pane, SubPane* after) {
  SimpleVector<SubPane*>& list = MutablePaneList();
  uint32_t from = 0;
  while (from < list.size() && list[from] != pane) ++from;
  if (from == list.size()) return;
  list.RemoveAt(from);
  if (!after) {
    list.InsertAt(0, pane);
    return;
  }
  // A reference pane not in the list leaves the pane out of it.
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (list[i] == after) {
      list.InsertAt(i + 1, pane);
      return;
    }
  }
}

// The base sets no limits: ApplySizeLimitHints takes four zeros as nothing to apply.
void Window::GetSizeLimits(WindowSizeLimits* limits) {
  if (limits) *limits = WindowSizeLimits{0, 0, 0, 0};
}

// Only marks a hidden window; SyncAllWindows does the showing. One already marked is brought
// forward, provided GTK shows it.
void Window::Show() {
  if (mVisible) {
    if (!IsClosing() && IsGtkShown()) gtk_window_present(GetGtkWindow());
    return;
  }
  mVisible = true;
}

bool Window::ShowWithin(Window* parent, int32_t value) {
  mShowWithinParent = parent;
  mShowWithinValue = value;
  SyncAllWindows();
  return true;
}

// Needs a GdkWindow. The allocation includes the rows above the content, so contentTop is added to
// the top but not to the bottom: origin (100, 50), contentTop 20 and allocation 300 by 220 give
// left 100, top 70, right 400, bottom 270, a content height of 200.
void Window::ReadFrameFromGtk(VQ::Rect* frame, bool askServer) {
  GtkWidget* widget = GTK_WIDGET(GetGtkWindow());
  gint x = 0, y = 0;
  if (askServer) FreshFrameOrigin(widget->window, &mOrigin, &x, &y);
  else CachedFrameOrigin(widget->window, &mOrigin, &x, &y);
  const int contentTop = GetWindowContentTop(this);
  VQ::SetRect(frame, int16_t(x), int16_t(y + contentTop), int16_t(x + widget->allocation.width),
              int16_t(y + widget->allocation.height));
}

void Window::NoteConfiguredOrigin(gint x, gint y) {
  // The leading :: is needed: the method's own name hides the function of FrameOrigin.h.
  if (HasGdkWindow()) ::NoteConfiguredOrigin(GTK_WIDGET(GetGtkWindow())->window, &mOrigin, x, y);
}

// Leaves mSavedFrame alone, so a move first noticed here is still reported by the next
// ReportFrameChanges.
void Window::GetFrameBounds(VQ::Rect* frame) {
  if (!frame) return;
  if (IsGtkShown() && HasGdkWindow()) {
    ReadFrameFromGtk(frame, true);
  } else {
    *frame = mSavedFrame;
  }
}

void Window::ReportFrameChanges() {
  VQ::Rect frame;
  // Every turn of the loop comes here: the origin is asked of the server only
  // after an event said the window may have moved.
  if (IsGtkShown() && HasGdkWindow()) {
    ReadFrameFromGtk(&frame, false);
  } else {
    frame = mSavedFrame;
  }
  // Dragging the left edge counts as both: from left 100, right 400 to left 110, right 400 the
  // corner moves and the width falls from 300 to 290.
  const bool moved = frame.left != mSavedFrame.left || frame.top != mSavedFrame.top;
  const bool resized = frame.right - frame.left != mSavedFrame.right - mSavedFrame.left ||
                       frame.bottom - frame.top != mSavedFrame.bottom - mSavedFrame.top;
  if (!moved && !resized) return;
  // Saved before the callbacks, so a Moved or Resized that comes back here compares with the new
  // frame and does not report the same change again.
  mSavedFrame = frame;
  if (moved) Moved();
  if (resized) Resized();
}

void Window::MoveTo(int left, int top, bool) {
  const int contentTop = HasGdkWindow() ? GetWindowContentTop(this) : 0;
  // GTK places the whole window, the caller its content: top 70 with contentTop 20 asks GTK for
  // 50.
  gtk_window_move(GetGtkWindow(), left, top - contentTop);
  // A mapped window is moved at once (an unmapped one only as it maps): the
  // next turn need not ask the server where it went.
  if (HasGdkWindow() && GTK_WIDGET_MAPPED(GTK_WIDGET(GetGtkWindow())))
    ::NoteRequestedOrigin(GTK_WIDGET(GetGtkWindow())->window, &mOrigin, left, top - contentTop);
  // Only the frame's size is kept, and GTK has it: the server's origin (a
  // round trip, and the old place until the move is done) is not needed.
  int width = Width(), height = Height();
  if (IsGtkShown() && HasGdkWindow()) {
    const GtkAllocation& allocation = GTK_WIDGET(GetGtkWindow())->allocation;
    width = allocation.width;
    height = allocation.height - contentTop;
  }
  // With the target saved now, a window that lands where it was asked to go shows no difference
  // later, and Moved is not called for it.
  VQ::SetRect(&mSavedFrame, int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
}

void Window::ResizeTo(int width, int height, bool) {
  mSavedFrame.right = int16_t(mSavedFrame.left + width);
  mSavedFrame.bottom = int16_t(mSavedFrame.top + height);
  if (HasGdkWindow()) {
    const int contentTop = GetWindowContentTop(this);
    RequestGtkSize(width, height + contentTop);
    // A resizable window only has its hints marked for recomputing. A fixed one is held by equal
    // minimum and maximum, which must follow the new size or GTK would keep the old one.
    if (mResizable) {
      mHintsPending = true;
    } else {
      GdkGeometry hints = {};
      hints.min_width = hints.max_width = width;
      hints.min_height = hints.max_height = height + contentTop;
      gtk_window_set_geometry_hints(GetGtkWindow(), mOuterBox, &hints, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
  }
  VQ::Rect bounds;
  VQ::SetRect(&bounds, 0, 0, int16_t(width), int16_t(height));
  StoreBounds(bounds);
  LayoutLockedChildren(false);
}

void Window::RequestGtkSize(int width, int height) {
  // gtk_window_resize accepts only sizes above zero.
  width = std::max(1, width);
  height = std::max(1, height);
  const GtkAllocation& now = GTK_WIDGET(GetGtkWindow())->allocation;
  // Both comparisons are needed: after a request for 300 by 200 and a user's drag to 350 by 200,
  // asking for 300 by 200 again matches the last request but not the allocation, and must go
  // through.
  if (width == mRequestedWidth && height == mRequestedHeight && now.width == width && now.height == height) return;
  mRequestedWidth = width;
  mRequestedHeight = height;
  gtk_window_resize(GetGtkWindow(), width, height);
}

void Window::ApplySizeLimitHints() {
  WindowSizeLimits limits = {0, 0, 0, 0};
  GetSizeLimits(&limits);
  // Returns with mHintsPending unchanged.
  if (limits.minHeight == 0 && limits.minWidth == 0 && limits.maxHeight == 0 && limits.maxWidth == 0) return;
  GdkGeometry hints = {};
  int mask = GDK_HINT_MIN_SIZE;
  if (mResizable) {
    hints.min_width = limits.minWidth;
    hints.min_height = limits.minHeight;
    // Only both maxima at 32000 lift the maximum. With maxWidth 800 and maxHeight 32000 the hint
    // is still set, and 32000 serves as the height.
    if (limits.maxHeight != kNoMaximum || limits.maxWidth != kNoMaximum) {
      hints.max_width = limits.maxWidth;
      hints.max_height = limits.maxHeight;
      mask |= GDK_HINT_MAX_SIZE;
    }
  } else {
    hints.min_width = hints.max_width = Width();
    hints.min_height = hints.max_height = Height();
    mask |= GDK_HINT_MAX_SIZE;
  }
  const int contentTop = GetWindowContentTop(this);
  // The limits describe the content, the hints also the rows above it: a minimum height of 100
  // with contentTop 20 becomes 120. Raising max_height is harmless without the maximum bit in the
  // mask, as GTK then ignores it.
  hints.min_height += contentTop;
  hints.max_height += contentTop;
  mHintsPending = false;
  gtk_window_set_geometry_hints(GetGtkWindow(), mOuterBox, &hints, GdkWindowHints(mask));
}

void Window::SetTitle(string& title) {
  // Kept before the conversion, so Title() returns the string in the encoding it was given in.
  mTitle = title;
  title = title.GetUTF8String();
  if (GetGtkWindow()) gtk_window_set_title(GetGtkWindow(), title.CString());
}

void Window::PaintBackground(Graphics* g) {
  if (!g) {
    ReportFailedAssertion(kSource, kGfxLine, "gfx");
    return;
  }
  RGBColor colour;
  if (HasBackColor()) {
    colour = RGBFromColor(BackColor());
  } else {
    UIColour theme;
    GetThemeColor(1, &theme, nullptr);
    colour = {theme.red, theme.green, theme.blue};
  }
  // The colour stays set on the context afterwards.
  g->SetForeColor(colour);
  VQ::Rect r;
  VQ::SetRect(&r, 0, 0, int16_t(Width()), int16_t(Height()));
  g->PaintRect(r);
}

// Replaces the value of a name already present, so each name has at most one entry.
void Window::SetProperty(const string& name, int32_t value) {
  for (NamedValue& p : mProperties) {
    if (p.name.Compare(name) == 0) {
      p.value = value;
      return;
    }
  }
  mProperties.push_back(NamedValue{name, value});
}

// A missing name gives 0, so only the result tells it from a stored 0. A null value pointer just
// tests for the name.
bool Window::GetProperty(const string& name, int32_t* value) {
  for (const NamedValue& p : mProperties) {
    if (p.name.Compare(name) == 0) {
      if (value) *value = p.value;
      return true;
    }
  }
  if (value) *value = 0;
  return false;
}

void Window::SetMinimized(bool minimized) {
  if (minimized == mMinimized) return;
  if (minimized) {
    gtk_window_iconify(GetGtkWindow());
    // Marked at once, without waiting for the window manager, so a repeated call does nothing.
    mMinimized = true;
  } else {
    Restore();
  }
}

void Window::Maximize() {
  if (mMaximized) return;
  mMaximized = true;
  gtk_window_maximize(GetGtkWindow());
}

// Undoes one state per call, the maximized one first: a window marked as both is still marked
// minimized after the first call.
void Window::Restore() {
  if (mMaximized) {
    gtk_window_unmaximize(GetGtkWindow());
    mMaximized = false;
  } else if (mMinimized) {
    gtk_window_deiconify(GetGtkWindow());
    mMinimized = false;
  }
}

void Window::WaitWhileVisible() {
  // HideWindow clears the flag, and Close calls it, so closing ends the wait too. The condition
  // reads this object, which must live until then.
  WaitUntil([this] { return !mVisible; });
}

void HideWindow(Window* window) {
  if (!window || !window->IsVisible()) return;
  // Cleared before GTK is called, so a sync run during the hiding does not show the window again.
  // For a window not shown yet, this alone cancels the showing.
  window->mVisible = false;
  UpdateWindowOrder(window, kOrderToBack);
  if (window->GetGtkWindow()) gtk_widget_hide(GTK_WIDGET(window->GetGtkWindow()));
}

void SyncAllWindows() {
  // A window's Moved or Resized may close windows: walk by index over the chain as it is now.
  for (int32_t i = 0; i < GetWindowChainCount(); ++i) {
    Window* window = GetWindowChainEntry(i);
    window->ReportFrameChanges();
    // The window may be gone by now, so its pointer is only compared, not followed, until the
    // chain is known to hold it still at this index. One passed over gets its turn at the next
    // sync.
    if (window != GetWindowChainEntry(i)) continue;
    if (!window->IsGtkShown() && window->IsVisible() && !window->IsClosing() && window->GetGtkWindow()) {
      // Showing runs the window's show handler, which runs the application's
      // menu-enabling handlers: they may close this window.
      window->Lock();
      gtk_widget_show(GTK_WIDGET(window->GetGtkWindow()));
      // This may delete the window, so nothing may use the pointer after it.
      window->Unlock();
    }
  }
}
