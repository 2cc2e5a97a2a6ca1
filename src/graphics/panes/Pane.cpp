// The pane base: construction, the delegate, drawing through a new native
// context, and the do-nothing defaults of the event operations.
#include "graphics/panes/Pane.h"

#include "graphics/context/Graphics.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {
// Gives panes their geometry, delegate and drawing path, with do-nothing event handlers for
// subclasses to override. Redraw and Erase each obtain a context from NewGraphics, which asks the
// installed maker for one and has PrepareGraphics apply the pane's font and clip, and they delete
// it after use. Without a maker there is no context and both do nothing.
constexpr const char* kSource = "../Common/ClassLib/pane";
constexpr int kDelegateLine = 459;
NativeGraphicsMaker gGraphicsMaker = nullptr;
}  // namespace

NativeGraphicsMaker SetNativeGraphicsMaker(NativeGraphicsMaker maker) {
  NativeGraphicsMaker previous = gGraphicsMaker;
  gGraphicsMaker = maker;
  return previous;
}

Pane::Pane(VQ::Point topLeft, VQ::Point bottomRight) {
  // The corners are not sorted, so an inverted pair stays inverted; coordinates are narrowed to 16
  // bits.
  StoreBounds(VQ::Rect{int16_t(topLeft.v), int16_t(topLeft.h), int16_t(bottomRight.v), int16_t(bottomRight.h)});
  mSavedBounds = mBounds;
}

Pane::~Pane() {
  // Runs after every subclass's destructor, so the base ResignCurrent is what runs.
  if (currentPane == this) ClearCurrentPane();
  // Receivers get the pointer while only the Pane part is left, so a virtual call on it reaches
  // the base versions.
  NotifyPaneDeath(this);
}

void Pane::StoreBounds(const VQ::Rect& bounds) {
  mBounds = bounds;
  // Widened to 32 bits before subtracting, and negative for inverted bounds: left 50 and right 20
  // give -30.
  mWidth = int32_t(bounds.right) - bounds.left;
  mHeight = int32_t(bounds.bottom) - bounds.top;
}

void Pane::SetDelegate(PaneDelegate* delegate) {
  if (mDelegate) ReportFailedAssertion(kSource, kDelegateLine, "not mDelegate");
  mDelegate = delegate;
}

Graphics* Pane::NewGraphics() { return PrepareGraphics(gGraphicsMaker ? gGraphicsMaker(this) : nullptr); }

Graphics* Pane::PrepareGraphics(Graphics* g) {
  if (!g) return nullptr;
  g->SetTextFont(mFontName);
  g->SetTextSize(mTextSize);
  g->SetStyleBits(uint8_t(mTextStyle));
  g->SetClipRect(mBounds);
  return g;
}

void Pane::Redraw() {
  if (Graphics* g = NewGraphics()) {
    Draw(g);
    DeleteGraphics(g);
  }
}

void Pane::Erase() {
  if (Graphics* g = NewGraphics()) {
    g->EraseRect(mBounds);
    DeleteGraphics(g);
  }
}

// Takes effect with the next context prepared; one already handed out is not touched.
void Pane::SetTextSize(int16_t size) { mTextSize = size; }
void Pane::BecomeCurrent() {}
void Pane::AfterBecomeCurrent() {}
void Pane::ResignCurrent() {}
void Pane::Draw(Graphics*) {}
bool Pane::IsSubPane() { return false; }
bool Pane::IsDrawablePane() { return false; }
bool Pane::MouseDown(int, int, int) { return false; }
bool Pane::ContextualMouseDown(int, int, int) { return false; }
void Pane::MouseDrag(int, int) {}
void Pane::MouseMove(int, int) {}
void Pane::MouseUp(int, int) {}
void Pane::MouseEnter() {}
void Pane::MouseExit() {}
bool Pane::PaintOwnBackground() { return false; }
void Pane::Validate() {}
void Pane::ValidateRect(const VQ::Rect&) {}
GdkGC* Pane::GetGC() { return nullptr; }
void Pane::ReleaseGC() {}
GdkDrawable* Pane::GetGdkWindow() { return nullptr; }
