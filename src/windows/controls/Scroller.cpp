// The scroller pane over a GtkScrollbar or GtkScale. The range model decides
// the bounds and the enabled state; the adjustment holds what GTK can show
// (page size 0, so the value reaches the upper bound). Every change of the
// whole-number value, the program's as well as the user's, is reported once.
// Clicks take the windows' common road (hit test, then this pane's
// MouseDown); the wheel takes the window's road, which offers it to the
// control's MouseWheel event before this pane's own MouseWheel.
#include "windows/controls/Scroller.h"

#include <algorithm>
#include <cstdint>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/controls/ThemedScrollDrawing.h"
#include "windows/panes/PaneHold.h"
#include "windows/window/WindowEvents.h"

namespace {

constexpr const char* kScrollerSource = "../Common/Linux/ScrollBarGTK";

// GTK's doubles cut toward zero.
int32_t Whole(double value) { return int32_t(value); }

}  // namespace

Scroller::Scroller(bool vertical, ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                   VQ::Point bottomRight, bool liveScroll, bool slider)
    : ContainerPane(parent, panelIndex, topLeft, bottomRight), mSlider(slider), mDelegate(delegate),
      mVertical(vertical) {
  GtkWidget* widget;
  if (slider) {
    widget = vertical ? gtk_vscale_new(nullptr) : gtk_hscale_new(nullptr);
    gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
  } else {
    widget = vertical ? gtk_vscrollbar_new(nullptr) : gtk_hscrollbar_new(nullptr);
  }
  gtk_range_set_update_policy(GTK_RANGE(widget), liveScroll ? GTK_UPDATE_CONTINUOUS : GTK_UPDATE_DISCONTINUOUS);
  SetWidget(widget);
  AttachWidgetToWindow(true);
  gtk_range_set_range(GTK_RANGE(widget), mRange.Lower(), mRange.Upper());
  gtk_range_set_increments(GTK_RANGE(widget), 1, 20);
  gtk_range_set_value(GTK_RANGE(widget), mRange.Value());
  // Connected last: the initial values above report nothing.
  g_signal_connect(widget, "value-changed", G_CALLBACK(OnValueChanged), this);
  g_signal_connect(widget, "grab-focus", G_CALLBACK(PaneGrabbedFocus), this);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(PaneButtonPressed), this);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(PaneButtonReleased), this);
  // The range would scroll by itself; the window's wheel road decides instead.
  g_signal_connect(widget, "scroll-event", G_CALLBACK(PaneScrolled), this);
}

GtkAdjustment* Scroller::Adjustment(int line) {
  GtkWidget* widget = GetWidget();
  GtkAdjustment* adjustment = widget ? gtk_range_get_adjustment(GTK_RANGE(widget)) : nullptr;
  if (!adjustment) ReportFailedAssertion(kScrollerSource, line, "adjustment");
  return adjustment;
}

int32_t Scroller::GetValue() {
  GtkWidget* widget = GetWidget();
  return widget ? Whole(gtk_range_get_value(GTK_RANGE(widget))) : mRange.Value();
}

// GTK defers a change made from inside a value-changed emission until that
// emission ends; the program's own changes are therefore reported here, at
// once, and the deferred emission finds nothing new.
void Scroller::SetValue(int32_t value) {
  PaneHold hold(this);
  if (!hold.Open()) return;
  mRange.SetValue(value);
  if (GtkWidget* widget = GetWidget()) gtk_range_set_value(GTK_RANGE(widget), value);
  ReportValue();
}

bool Scroller::ApplyRange() {
  if (GtkWidget* widget = GetWidget()) gtk_range_set_range(GTK_RANGE(widget), mRange.Lower(), mRange.Upper());
  ReportValue();
  return !CountsAsClosed();
}

void Scroller::ApplyEnabled() { SubPane::SetEnabled(mRange.IsEnabled(), true); }

void Scroller::SetMinimum(int32_t value) {
  PaneHold hold(this);
  if (!hold.Open()) return;
  if (mRange.SetMinimum(value) && !ApplyRange()) return;
  ApplyEnabled();
}

void Scroller::SetMaximum(int32_t value) {
  PaneHold hold(this);
  if (!hold.Open()) return;
  if (mRange.SetMaximum(value) && !ApplyRange()) return;
  ApplyEnabled();
  if (GetValue() > value) SetValue(value);
}

int32_t Scroller::GetLineStep() {
  GtkAdjustment* adjustment = Adjustment(428);
  return adjustment ? Whole(adjustment->step_increment) : 0;
}

int32_t Scroller::GetPageStep() {
  GtkAdjustment* adjustment = Adjustment(460);
  return adjustment ? Whole(adjustment->page_increment) : 0;
}

void Scroller::SetLineStep(int32_t value) {
  if (GtkAdjustment* adjustment = Adjustment(493))
    gtk_range_set_increments(GTK_RANGE(GetWidget()), value, Whole(adjustment->page_increment));
}

void Scroller::SetPageStep(int32_t value) {
  if (GtkAdjustment* adjustment = Adjustment(555))
    gtk_range_set_increments(GTK_RANGE(GetWidget()), Whole(adjustment->step_increment), value);
}

void Scroller::SetAcceptFocus(bool accept) {
  mAcceptFocus = accept;
  if (GtkWidget* widget = GetWidget()) {
    if (accept) GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
    else GTK_WIDGET_UNSET_FLAGS(widget, GTK_CAN_FOCUS);
  }
}

void Scroller::SetLanguageObject(RuntimeObject* object, const ScrollerMouseEvents& events) {
  mObject = object;
  mMouseEvents = events;
}

void Scroller::ForgetOwner() {
  mDelegate = nullptr;
  mObject = nullptr;
  if (GetMouseTrackingPane() == this) ClearMouseTrackingPane();
}

void Scroller::SetEnabled(bool enabled, bool redraw) {
  mRange.SetOwnerEnabled(enabled);
  SubPane::SetEnabled(mRange.IsEnabled(), redraw);
}

void Scroller::OnValueChanged(GtkRange*, gpointer data) { static_cast<Scroller*>(data)->ReportValue(); }

void Scroller::ReportValue() {
  // A closing pane reports nothing, and its widget may be gone.
  if (CountsAsClosed()) return;
  const int32_t value = GetValue();
  mRange.SetValue(value);
  if (value == mLastValue) return;
  const int32_t old = mLastValue;
  mLastValue = value;
  if (!mDelegate || !LockForCallback()) return;
  mDelegate->ValueChanged(this, old, value);
  UnlockAfterCallback();
}

// Calls the object's handler of the event with pane-relative coordinates,
// locked; false when the pane closed meanwhile. *answer: the handler's Boolean.
bool Scroller::FireMouse(const EventDescriptor* event, int h, int v, bool* answer) {
  void* code = mObject && event ? GetEventHandler(mObject, event->hook) : nullptr;
  if (!code) return true;
  if (!LockForCallback()) return false;
  int32_t result = reinterpret_cast<int32_t (*)(RuntimeObject*, int32_t, int32_t)>(code)(mObject, h - Left(), v - Top());
  if (answer) *answer = (result & 0xFF) != 0;
  return !UnlockAfterCallback();
}

bool Scroller::MouseDown(int h, int v, int modifiers) {
  if (mObject && IsEnabled() && mMouseEvents.mouseDown && GetEventHandler(mObject, mMouseEvents.mouseDown->hook)) {
    bool answer = false;
    if (!FireMouse(mMouseEvents.mouseDown, h, v, &answer)) return true;
    if (answer) {
      SetMouseTrackingPane(this);
      return true;
    }
  }
  return SubPane::MouseDown(h, v, modifiers);
}

void Scroller::MouseDrag(int h, int v) { FireMouse(mMouseEvents.mouseDrag, h, v, nullptr); }

void Scroller::MouseUp(int h, int v) { FireMouse(mMouseEvents.mouseUp, h, v, nullptr); }

bool Scroller::MouseWheel(int, int, int dx, int dy) {
  const int delta = mVertical ? dy : dx;
  if (delta == 0) return false;
  // Worked out in 64 bits: near the Integer limits the value stops at the end
  // of the range instead of wrapping round to the other.
  const int64_t value = int64_t(GetValue()) + int64_t(delta) * mWheelStep;
  SetValue(int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
  return true;
}

void Scroller::GotFocus() {
  if (!mDelegate || IsClosing() || !LockForCallback()) return;
  mDelegate->GotFocus(this);
  UnlockAfterCallback();
}

void Scroller::LostFocus() {
  if (!mDelegate || IsClosing() || !LockForCallback()) return;
  mDelegate->LostFocus(this);
  UnlockAfterCallback();
}

void Scroller::DrawAll(Graphics* g) {
  if (mSlider) DrawThemedSlider(this, g);
  else
    DrawThemedScrollBar(GetWidget(), g, VQ::Point{Top(), Left()}, VQ::Point{Bounds().bottom, Bounds().right},
                        mVertical, IsEnabled(), GetValue(), GetMinimum(), GetMaximum());
  SubPane::DrawAll(g);
}

Scroller* NewHorizontalScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                                VQ::Point bottomRight, bool liveScroll, bool slider) {
  return new Scroller(false, delegate, parent, panelIndex, topLeft, bottomRight, liveScroll, slider);
}

Scroller* NewVerticalScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                              VQ::Point bottomRight, bool liveScroll, bool slider) {
  return new Scroller(true, delegate, parent, panelIndex, topLeft, bottomRight, liveScroll, slider);
}

namespace {

Scroller* NewScrollerByShape(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                             VQ::Point bottomRight, bool liveScroll, bool slider) {
  const bool vertical = bottomRight.v - topLeft.v > bottomRight.h - topLeft.h;
  return (vertical ? NewVerticalScroller : NewHorizontalScroller)(delegate, parent, panelIndex, topLeft, bottomRight,
                                                                  liveScroll, slider);
}

}  // namespace

Scroller* NewScrollBarScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                               VQ::Point bottomRight, bool liveScroll) {
  return NewScrollerByShape(delegate, parent, panelIndex, topLeft, bottomRight, liveScroll, false);
}

Scroller* NewSliderScroller(ScrollerDelegate* delegate, SubPane* parent, int32_t panelIndex, VQ::Point topLeft,
                            VQ::Point bottomRight, bool liveScroll) {
  return NewScrollerByShape(delegate, parent, panelIndex, topLeft, bottomRight, liveScroll, true);
}
