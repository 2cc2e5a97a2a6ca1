// The row engine's pane: the engine's host over the pane, its scroll bars,
// its provider and its delegate.
#include "controls/listbox/NuListbox.h"

#include "graphics/context/Graphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "runtime/app/CurrentEvent.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"

namespace {

// Joins the row engine to a real pane in both directions. Mouse, key, wheel and scroll bar events
// go into the engine, and the engine calls back through the host overrides for bar values, time,
// invalidation and notifications. Row and header presses reach the provider, while double clicks,
// selection changes and scrolling reach the delegate, all through CallOut. Input handlers hold a
// lock of their own around the engine, so the lock nests when the engine calls out from inside
// them.
const char kSource[] = "Common/NuListbox";

}  // namespace

// The engine receives this while the pane is still being built. RedrawRow, RedrawRows and
// RowsChanged are pure virtual here, so the engine's constructor must not call them.
NuListbox::NuListbox(NuListboxDelegate* delegate, NuListboxProvider* provider, SubPane* parent, int32_t panelIndex,
                     VQ::Point topLeft, VQ::Point bottomRight, bool constantRowHeight, int32_t selectionType)
    : ScrollingListbox(parent, panelIndex, topLeft, bottomRight),
      mProvider(provider),
      mDelegate(delegate),
      mEngine(this, constantRowHeight, selectionType) {
  if (!provider) ReportFailedAssertion(kSource, __LINE__, "mProvider");
}

template <typename Call>
bool NuListbox::CallOut(Call call) {
  // A refused lock means the call is never made. UnlockAfterCallback answers true when the pane
  // closed meanwhile, hence the negation; after false, the pane's members must not be touched.
  if (!LockForCallback()) return false;
  call();
  return !UnlockAfterCallback();
}

// ---- The engine's host ----

int32_t NuListbox::VerticalBarValue() { return VerticalBar() ? VerticalBar()->GetValue() : 0; }
int32_t NuListbox::VerticalBarMaximum() { return VerticalBar() ? VerticalBar()->GetMaximum() : 0; }

void NuListbox::SetVerticalBarValue(int32_t value) {
  if (Scroller* bar = VerticalBar()) bar->SetValue(value);
}

void NuListbox::InvalidateListArea() {
  VQ::Rect list = GetListRect();
  InvalidateRect(list);
}

// The qualified name reaches the base handler; a plain MouseDown call would dispatch back into the
// engine and recurse.
bool NuListbox::PaneMouseDown(int32_t h, int32_t v, int32_t modifiers) { return SubPane::MouseDown(h, v, modifiers); }

void NuListbox::RequestFocus() {
  if (AcceptsFocus() && TakesFocusOnClick()) RequestPaneFocus(this);
}

// The leading :: selects the global function; without it the method would name itself.
bool NuListbox::IsMouseButtonDown() { return ::IsMouseButtonDown(this); }
void NuListbox::TrackMouse() { SetMouseTrackingPane(this); }
uint32_t NuListbox::Ticks() {
  // An event time of 0 counts as no time, and the system tick count is used instead.
  int32_t ticks = GetCurrentEventTicks();
  return ticks ? uint32_t(ticks) : VQ::TickCount();
}
uint32_t NuListbox::DoubleClickTicks() { return VQ::GetDblTime(); }

bool NuListbox::ClickRow(int32_t row, int32_t x, int32_t y, int32_t modifiers) {
  // Kept in a local so it can be returned after the unlock without reading the pane. It stays
  // false without a provider or when the lock is refused.
  bool taken = false;
  if (mProvider) CallOut([&] { taken = mProvider->ClickRow(row, x, y, modifiers); });
  return taken;
}

void NuListbox::MouseDownAt(int32_t x, int32_t y, int32_t modifiers) {
  if (mProvider) CallOut([&] { mProvider->MouseDownAt(x, y, modifiers); });
}

void NuListbox::DoubleClick() {
  if (mDelegate) CallOut([this] { mDelegate->DoubleClick(this); });
}
void NuListbox::SelectionChanging() {
  if (mDelegate) CallOut([this] { mDelegate->SelectionChanging(this); });
}
void NuListbox::SelectionChanged() {
  if (mDelegate) CallOut([this] { mDelegate->SelectionChanged(this); });
}
void NuListbox::Scrolled(int32_t pixelDelta) {
  if (mDelegate) CallOut([&] { mDelegate->Scrolled(this, pixelDelta); });
}

// __LINE__ gives this line whichever engine check failed, so the condition text is what tells
// failures apart.
void NuListbox::ReportInternalError(const char* condition) { ReportFailedAssertion(kSource, __LINE__, condition); }

void NuListbox::UpdateNow() {
  // A widget has no GDK window until it is realized. TRUE processes pending updates of child
  // windows too.
  if (GtkWidget* widget = GetWidget())
    if (widget->window) gdk_window_process_updates(widget->window, TRUE);
}

// ---- Pane operations ----

// The engine works on the pane's own fields between its calls out, so the
// pane stays alive (locked) for the whole of each input operation.
bool NuListbox::MouseDown(int h, int v, int modifiers) {
  bool handled = true;
  // A pane that cannot be locked reports the press as handled, without involving the engine.
  if (!LockForCallback()) return true;
  handled = mEngine.MouseDown(h, v, modifiers, IsCMMClick() != 0);
  UnlockAfterCallback();
  return handled;
}

void NuListbox::MouseDrag(int h, int v) {
  // A drag begun in the header stays with the header code and never reaches the engine.
  if (headerTracking) {
    HeaderMouseDrag(h, v);
    return;
  }
  if (!LockForCallback()) return;
  mEngine.MouseDrag(h, v);
  UnlockAfterCallback();
}

void NuListbox::MouseUp(int, int) {
  if (headerTracking) {
    HeaderMouseUp();
    return;
  }
  if (!LockForCallback()) return;
  mEngine.MouseUp();
  UnlockAfterCallback();
}

bool NuListbox::KeyDown(int character, int, int modifiers) {
  if (!LockForCallback()) return true;
  bool handled = mEngine.KeyDown(character, modifiers);
  UnlockAfterCallback();
  return handled;
}

bool NuListbox::MouseWheel(int, int, int dx, int dy) {
  Scroller* bar = HorizontalBar();
  // A horizontal movement wins and dy is then dropped: dx 3 at offset 40 scrolls to 43. Without an
  // enabled horizontal bar, dy goes to the engine.
  if (bar && bar->IsEnabled() && dx != 0) {
    ScrollHorizontallyTo(dx + Columns().HorizontalOffset());
    return true;
  }
  return mEngine.MouseWheelVertical(dy);
}

void NuListbox::ValueChanged(Scroller* scroller, int32_t oldValue, int32_t newValue) {
  // Any scroller other than the vertical bar is treated as the horizontal one.
  mEngine.ScrollerValueChanged(scroller == VerticalBar(), oldValue, newValue);
}

bool NuListbox::AcceptsFocus() { return IsEnabled() && IsVisible() && IsPanelShown(); }

void NuListbox::GotFocus() {
  if (mEngine.useFocusRing) SetCurrentPane(this);
  // Set before the ring is drawn, so drawing code that asks HasFocus() sees the new state.
  mHasFocus = true;
  if (Graphics* g = NewGraphics()) {
    DrawFocusRing(g);
    DeleteGraphics(g);
  }
}

void NuListbox::LostFocus() {
  // Cleared before the redraw, so the row is drawn as unfocused.
  mHasFocus = false;
  int32_t first = mEngine.FirstSelectedRow();
  if (first >= 0) RedrawRow(first);
}

bool NuListbox::AdjustInvalidRect(VQ::Rect* r) {
  *r = Bounds();
  // Negative insets enlarge the rectangle: edges at 10 and 110 become 6 and 114.
  VQ::InsetRect(r, -4, -4);
  return true;
}

void NuListbox::SetBounds(const VQ::Rect& r, bool invalidate) {
  CommonListbox::SetBounds(r, invalidate);
  // Both ranges are marked stale before the bars are updated, since the new size changes how much
  // fits.
  verticalRangeStale = horizontalRangeStale = true;
  if (Scroller* bar = VerticalBar()) {
    bar->SetBounds(VerticalBarRect(), invalidate);
    ScrollingListbox::UpdateVerticalScrollBar();
  }
  if (Scroller* bar = HorizontalBar()) {
    bar->SetBounds(HorizontalBarRect(), invalidate);
    UpdateHorizontalScrollBar();
  }
}

void NuListbox::ApplyStateChange(int32_t code) {
  if (code == kPaneEnable || code == kPaneDisable || code == 1000 || code == 1001) RedrawRows(-1, -1);
  ScrollingListbox::ApplyStateChange(code);
  if (AutoHideScrollbars()) {
    ScrollingListbox::UpdateVerticalScrollBar();
    UpdateHorizontalScrollBar();
  }
}

void NuListbox::DrawAll(Graphics* g) {
  // Drawing needs a window, so an unrealized widget is realized first.
  if (GtkWidget* widget = GetWidget())
    if (!widget->window) gtk_widget_realize(widget);
  GraphicsClipSaver keep(g);
  // A counter rather than a flag, so that a nested DrawAll leaves the outer one still marked as
  // drawing: 1, 2, 1, 0.
  mDrawingDepth++;
  ScrollingListbox::DrawAll(g);
  mDrawingDepth--;
}
