// The canvas pane: drawing on screen (the backdrop under the Paint event) and
// into another Graphics, the mouse, focus and keys as the object's events, the
// shown state of the canvas itself, and what an embedded window control adds.
#include "windows/controls/RuntimeCanvas.h"

#include <algorithm>

#include "graphics/context/Graphics.h"
#include "graphics/context/GraphicsSavers.h"
#include "graphics/drawables/Drawable.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/panes/ExposePropagation.h"
#include "windows/panes/WindowPane.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"
#include "windows/window/WindowEvents.h"

namespace {

constexpr const char* kSource = "Common/Canvas";

using PaintHandler = void (*)(RuntimeObject*, RuntimeObject*);
using PointHandler = int32_t (*)(RuntimeObject*, int32_t, int32_t);
using PlainHandler = void (*)(RuntimeObject*);

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 0xFF becomes the
// full 65535 rather than 65280. For example 0x804000 gives red 32896, green 16448 and blue 0; bits
// above the low 24 are ignored.
RGBColor WideColour(uint32_t rgb) {
  return RGBColor{uint16_t(((rgb >> 16) & 0xFF) * 257), uint16_t(((rgb >> 8) & 0xFF) * 257),
                  uint16_t((rgb & 0xFF) * 257)};
}

}  // namespace

RuntimeCanvas::RuntimeCanvas(RuntimeObject* object, SubPane* window, int32_t panelIndex, VQ::Point topLeft,
                             VQ::Point bottomRight)
    : ContainerPane(window, panelIndex, topLeft, bottomRight),
      mObject(object),
      mCanvasVisible(AsControl(object)->visible != 0),
      mEmbedding(IsEmbeddedWindowControl(object)) {
  GtkWidget* widget = gtk_fixed_new();
  PropagateExposesDirectly(widget);
  SetWidget(widget);
  AttachWidgetToWindow(true);
  g_signal_connect(widget, "expose-event", G_CALLBACK(PaneExposed), this);
}

// Null has two meanings here: a plain canvas, which is normal, and an embedding control without
// its template window, which is reported as a failed assertion. Callers have to test the result in
// either case.
RuntimeObject* RuntimeCanvas::TemplateWindow() const {
  if (!mEmbedding) return nullptr;
  RuntimeObject* tw = EmbeddedWindowOf(mObject);
  if (!tw) ReportFailedAssertion(kSource, __LINE__, "tw");
  return tw;
}

void RuntimeCanvas::BecomeCurrent() {
  if (!IsClosing()) SubPane::BecomeCurrent();
}

// The picture is drawn unscaled from the top-left corner and cropped to the pane: a 300 by 50
// picture in a 200 by 100 canvas paints 200 by 50. Without a picture the stored stamp stays as it
// was.
void RuntimeCanvas::DrawBackdrop(Graphics* g) {
  RuntimeObject* backdrop = AsCanvas(mObject)->backdrop;
  Drawable* image = PictureDrawable(backdrop);
  if (!image) return;
  AsCanvas(mObject)->backdropStamp = image->GetStamp();
  int width = 0, height = 0;
  image->GetSize(width, height);
  width = std::min(width, Width());
  height = std::min(height, Height());
  g->DrawDrawable(Left(), Top(), width, height, image, 0, 0, width, height, PictureTransparent(backdrop) != 0);
}

// Paints in layers, each over the one before: the template window's back colour, the backdrop,
// then the Paint handler. Everything is limited to the part of the bounds that is visible, and
// nothing is painted when no part is.
void RuntimeCanvas::Draw(Graphics* g) {
  if (!g || !mCanvasVisible || !IsPanelShown()) return;
  VQ::Rect clip;
  if (!GetVisibleBounds(&clip)) return;
  VQ::SectRect(&clip, &Bounds(), &clip);
  g->SetClipRect(clip);
  if (mEmbedding) {
    RuntimeObject* tw = EmbeddedWindowOf(mObject);
    if (!tw) {
      ReportFailedAssertion(kSource, __LINE__, "embeddedWindowControl->mTemplateWindow");
      return;
    }
    if (AsWindowObject(tw)->hasBackColor) {
      // The fill needs its own fore colour; saving the state around it keeps that colour from
      // reaching the backdrop and the Paint handler.
      GraphicsStateSaver state(g);
      state.Save();
      g->SetForeColor(WideColour(AsWindowObject(tw)->backColor));
      g->PaintRect(clip);
      state.Restore();
    }
  }
  DrawBackdrop(g);
  auto paint = reinterpret_cast<PaintHandler>(CanvasEventHandler(mObject, kCanvasPaint));
  if (!paint) return;
  // The handler draws through the context of this expose, clipped to the
  // canvas, whose state it gets back afterwards; an object it keeps draws
  // nothing once the call is over.
  GraphicsClipSaver keepClip(g);
  GraphicsStateSaver state(g);
  state.Save();
  RuntimeObject* graphics = NewBorrowedGraphicsObject(g);
  paint(mObject, graphics);
  EndBorrowedGraphics(graphics);
  state.Restore();
}

// Unlike Draw, this does not ask for the visible bounds, passes over a missing template window
// without a report, and draws the children itself. The clip saver gives the caller its clip back
// after the clips set for the handler and each child.
void RuntimeCanvas::DrawAll(Graphics* g) {
  if (!g || !mCanvasVisible || !IsPanelShown()) return;
  GraphicsClipSaver keepClip(g);
  if (mEmbedding) {
    if (RuntimeObject* tw = EmbeddedWindowOf(mObject); tw && AsWindowObject(tw)->hasBackColor) {
      GraphicsStateSaver state(g);
      state.Save();
      g->SetForeColor(WideColour(AsWindowObject(tw)->backColor));
      g->PaintRect(Bounds());
      state.Restore();
    }
  }
  DrawBackdrop(g);
  if (auto paint = reinterpret_cast<PaintHandler>(CanvasEventHandler(mObject, kCanvasPaint))) {
    // The clip is set before the origin moves, because Bounds() is in the coordinates g uses until
    // then.
    g->SetClipRect(Bounds());
    const int originX = g->OriginX(), originY = g->OriginY();
    // The canvas's top-left corner is where the handler's drawing starts.
    g->SetOrigin(originX - Left(), originY - Top());
    RuntimeObject* graphics = NewBorrowedGraphicsObject(g);
    if (LockForCallback()) {
      paint(mObject, graphics);
      UnlockAfterCallback();
    }
    EndBorrowedGraphics(graphics);
    g->SetOrigin(originX, originY);
  }
  // The children; the canvas itself is drawn above, not through Draw, which
  // paints on screen.
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    if (!child->IsVisible() || !child->IsPanelShown()) continue;
    g->SetClipRect(child->Bounds());
    child->DrawAll(g);
  }
}

// The result tells whether the press was taken. Only a press the handler accepts makes this the
// tracking pane; without a handler, or when disabled, the press is refused.
bool RuntimeCanvas::MouseDown(int h, int v, int) {
  if (!IsEnabled()) return false;
  auto handler = reinterpret_cast<PointHandler>(CanvasEventHandler(mObject, kCanvasMouseDown));
  if (!handler) return false;
  const int x = h - Left(), y = v - Top();
  if (!LockForCallback()) return true;
  // The handler's Boolean is the low byte of the result, so the upper bits are masked off before
  // the test.
  const bool taken = (handler(mObject, x, y) & 0xFF) != 0;
  // True from the unlock means the pane closed during the handler. The press then counts as taken,
  // and no member may be touched, so tracking is not started.
  if (UnlockAfterCallback()) return true;
  if (!taken) return false;
  SetMouseTrackingPane(this);
  return true;
}

bool RuntimeCanvas::ContextualMouseDown(int h, int v, int modifiers) {
  if (SubPane::ContextualMouseDown(h, v, modifiers)) return true;
  return MouseDown(h, v, modifiers);
}

// The handler is looked up and the point made canvas-relative before the lock is taken. Nothing
// touches the pane after the unlock, so its result can be ignored.
void RuntimeCanvas::FireAt(int event, int h, int v) {
  auto handler = reinterpret_cast<PointHandler>(CanvasEventHandler(mObject, CanvasEvent(event)));
  if (!handler) return;
  const int x = h - Left(), y = v - Top();
  if (!LockForCallback()) return;
  handler(mObject, x, y);
  UnlockAfterCallback();
}

void RuntimeCanvas::FirePlain(int event) {
  auto handler = reinterpret_cast<PlainHandler>(CanvasEventHandler(mObject, CanvasEvent(event)));
  if (!handler || !LockForCallback()) return;
  handler(mObject);
  UnlockAfterCallback();
}

void RuntimeCanvas::MouseDrag(int h, int v) { FireAt(kCanvasMouseDrag, h, v); }
void RuntimeCanvas::MouseUp(int h, int v) { FireAt(kCanvasMouseUp, h, v); }

void RuntimeCanvas::Activate() {
  SubPane::Activate();
  if (!mEmbedding) return;
  if (RuntimeObject* tw = TemplateWindow()) FireWindowActivateEvent(tw);
}

// Reverses the order of Activate: the template window's event fires first, then the base class
// deactivates the pane.
void RuntimeCanvas::Deactivate() {
  if (mEmbedding) {
    if (RuntimeObject* tw = TemplateWindow()) FireWindowDeactivateEvent(tw);
  }
  SubPane::Deactivate();
}

void RuntimeCanvas::GotFocus() {
  // The canvas takes the keys itself: no GTK widget of the window keeps the focus.
  if (WindowPane* window = GetPaneWindow(this)) gtk_window_set_focus(window->GetGtkWindow(), nullptr);
  FirePlain(kCanvasGotFocus);
}

void RuntimeCanvas::LostFocus() { FirePlain(kCanvasLostFocus); }

bool RuntimeCanvas::AcceptsFocus() {
  return AsCanvas(mObject)->acceptFocus && IsEnabled() && mCanvasVisible && IsPanelShown();
}

// Only the far edges change, so the stored position is kept: a left of 100 and a pane width of 250
// store a right of 350.
void RuntimeCanvas::StoreTemplateSize(RuntimeObject* tw) {
  VQ::Rect& b = AsWindowObject(tw)->bounds;
  b.right = int16_t(b.left + Width());
  b.bottom = int16_t(b.top + Height());
}

void RuntimeCanvas::SetBounds(const VQ::Rect& r, bool invalidate) {
  // The old corner has to be read before the base class replaces the bounds. Moved fires only if
  // left or top differs, so a change of size alone does not fire it.
  const int oldLeft = Left(), oldTop = Top();
  SubPane::SetBounds(r, invalidate);
  if (!mEmbedding) return;
  RuntimeObject* tw = TemplateWindow();
  if (!tw) return;
  StoreTemplateSize(tw);
  if (Left() != oldLeft || Top() != oldTop) {
    // The lock holds a reference to the template window while its handler runs, so the handler
    // cannot free it before the event call is over.
    RuntimeLockObject(tw);
    if (LockForCallback()) {
      FireWindowEvent<void>(tw, kWindowMoved);
      UnlockAfterCallback();
    }
    RuntimeUnlockObject(tw);
  }
}

void RuntimeCanvas::Resize(const VQ::Rect& r, bool live) {
  if (!mEmbedding) {
    SubPane::Resize(r, false);
    return;
  }
  RuntimeObject* tw = TemplateWindow();
  if (!tw) return;
  // A live change that keeps the size is only a move. Going from left 0, right 200 to left 10,
  // right 210 therefore takes the SetBounds road and fires Moved, not Resizing.
  if (live && r.right - r.left == Width() && r.bottom - r.top == Height()) {
    SetBounds(r, true);
    return;
  }
  SubPane::Resize(r, live);
  // The new size is stored before the event, so a Resizing or Resized handler already finds it in
  // the template window.
  StoreTemplateSize(tw);
  RuntimeLockObject(tw);
  if (LockForCallback()) {
    FireWindowEvent<void>(tw, live ? kWindowResizing : kWindowResized);
    UnlockAfterCallback();
  }
  RuntimeUnlockObject(tw);
}

bool RuntimeCanvas::KeyDown(int character, int key, int modifiers) {
  // Character 9 is Tab. Unless the object accepts tabs, it is refused before the base class sees
  // it.
  if (character == 9 && !AsCanvas(mObject)->acceptTabs) return false;
  return SubPane::KeyDown(character, key, modifiers);
}

// The canvas's own flag changes, and a redraw is requested, only on a real change, so a second
// show costs nothing. The base class receives every code regardless.
void RuntimeCanvas::ApplyStateChange(int32_t code) {
  if (code == kPaneShow && !mCanvasVisible) {
    mCanvasVisible = true;
    Invalidate();
  } else if (code == kPaneHide && mCanvasVisible) {
    mCanvasVisible = false;
    Invalidate();
  }
  SubPane::ApplyStateChange(code);
}

void RuntimeCanvas::EnableMenuItems() {
  FirePlain(kCanvasEnableMenuItems);
  // The handler may have closed the pane, so this is checked before the parent is asked for and
  // given its turn.
  if (IsClosing()) return;
  if (SubPane* parent = GetParent()) parent->EnableMenuItems();
}

// The incoming rectangle is ignored: any invalidation covers the whole canvas. The negative inset
// grows it by 3 on each side, so 10, 10, 110, 60 becomes 7, 7, 113, 63.
bool RuntimeCanvas::AdjustInvalidRect(VQ::Rect* r) {
  *r = Bounds();
  VQ::InsetRect(r, -3, -3);
  return true;
}

void RuntimeCanvas::Close() {
  // Detaching comes before the base class closes the pane, and is skipped when closing has already
  // begun.
  if (!IsClosing()) DetachCanvasGraphics(mObject);
  SubPane::Close();
}
