// The ScrollBar and Slider entry points: the making of the pane from the
// stored values (without firing ValueChanged), the destructors, and the
// accessors that ask the pane once it exists and store what it then holds.
#include "controls/scrollers/RangeControlObject.h"
#include "controls/scrollers/RuntimeScrollerRouter.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/controls/Scroller.h"

namespace {

constexpr const char* kSource = "ScrollBar.cpp";

Scroller* PaneOf(RuntimeObject* o) { return o ? dynamic_cast<Scroller*>(AsControl(o)->pane) : nullptr; }

struct ScrollBarKind {
  using Router = RuntimeScrollerRouter;
  static constexpr auto kNewPane = NewScrollBarScroller;
  static constexpr bool kSlider = false;
  static const EventDescriptor& Event(RangeControlEvent e) { return ScrollBarEventDescriptor(e); }
};

struct SliderKind {
  using Router = RuntimeSliderRouter;
  static constexpr auto kNewPane = NewSliderScroller;
  static constexpr bool kSlider = true;
  static const EventDescriptor& Event(RangeControlEvent e) { return SliderEventDescriptor(e); }
};

template <class Kind>
__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  RangeControlObject* r = AsRangeControl(o);
  ControlObject* c = &r->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  // A window opened again builds a new pane over the same router.
  if (!r->router) r->router = new typename Kind::Router(o);
  auto* router = static_cast<typename Kind::Router*>(r->router);
  const VQ::Rect& b = c->bounds;
  Scroller* pane = Kind::kNewPane(router, window, c->tabPanelIndex, VQ::Point{b.top, b.left},
                                  VQ::Point{b.bottom, b.right}, r->liveScroll != 0);
  c->pane = pane;
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->SetLanguageObject(o, ScrollerMouseEvents{&Kind::Event(kRangeMouseDown), &Kind::Event(kRangeMouseDrag),
                                                 &Kind::Event(kRangeMouseUp)});
  // The stored values reach the pane without firing ValueChanged; the value
  // the pane then shows (clamped to the range) is the one kept. A slider's
  // wheel moves by its line step, as a scroll bar's does.
  router->Hold();
  router->BeginAssignment();
  pane->SetWheelStep(r->lineStep);
  pane->SetMinimum(r->minimum);
  pane->SetMaximum(r->maximum);
  if (Kind::kSlider) {
    pane->SetValue(r->value);
    router->Release();
    pane->SetLineStep(r->lineStep);
    pane->SetPageStep(r->pageStep);
    router->EndAssignment();
  } else {
    pane->SetLineStep(r->lineStep);
    pane->SetPageStep(r->pageStep);
    pane->SetValue(r->value);
    pane->SetAcceptFocus(r->acceptFocus != 0);
    router->EndAssignment();
    router->Release();
  }
  r->value = pane->GetValue();
}

// The pane may outlive the object (it goes with its window): it is told to
// forget the router and the object before either goes.
__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  RangeControlObject* r = AsRangeControl(o);
  if (Scroller* pane = PaneOf(o))
    if (pane->GetDelegate() == r->router) pane->ForgetOwner();
  delete r->router;
  r->router = nullptr;
}

__attribute__((noinline)) int32_t PropertyWork(RuntimeObject* o, int32_t kind) {
  if (!o) return 0;
  RangeControlObject* r = AsRangeControl(o);
  Scroller* pane = PaneOf(o);
  switch (kind) {
    case kRangeMinimum: return pane ? pane->GetMinimum() : r->minimum;
    case kRangeValue: return pane ? pane->GetValue() : r->value;
    case kRangeMaximum: return pane ? pane->GetMaximum() : r->maximum;
    case kRangeLineStep: return pane ? pane->GetLineStep() : r->lineStep;
    case kRangePageStep: return pane ? pane->GetPageStep() : r->pageStep;
    case kRangeAcceptFocus: return pane ? pane->AcceptFocus() : r->acceptFocus;
    default: return 0;
  }
}

// The field that keeps a kind's value in the object; nil for other kinds.
int32_t* StoredNumber(RangeControlObject* r, int32_t kind) {
  switch (kind) {
    case kRangeMinimum: return &r->minimum;
    case kRangeValue: return &r->value;
    case kRangeMaximum: return &r->maximum;
    case kRangeLineStep: return &r->lineStep;
    case kRangePageStep: return &r->pageStep;
    default: return nullptr;
  }
}

void ApplyToPane(Scroller* pane, int32_t kind, int32_t value) {
  switch (kind) {
    case kRangeMinimum: pane->SetMinimum(value); break;
    case kRangeValue: pane->SetValue(value); break;
    case kRangeMaximum: pane->SetMaximum(value); break;
    case kRangeLineStep: pane->SetLineStep(value); break;
    case kRangePageStep: pane->SetPageStep(value); break;
    case kRangeAcceptFocus: pane->SetAcceptFocus(value != 0); break;
    default: break;
  }
}

// What was asked is stored, then the pane takes it; the value the object
// keeps is the one the pane shows (a value beyond the range clamped, a value
// that new bounds moved), so that it answers for the control once the pane is
// gone. ValueChanged copies each change, and a handler's assignment is the last.
__attribute__((noinline)) void SetPropertyWork(RuntimeObject* o, int32_t kind, int32_t value) {
  if (!o) return;
  RangeControlObject* r = AsRangeControl(o);
  if (int32_t* stored = StoredNumber(r, kind)) *stored = value;
  else if (kind == kRangeAcceptFocus) r->acceptFocus = value ? 1 : 0;
  else return;
  Scroller* pane = PaneOf(o);
  if (!pane) return;
  // The handler may drop the last reference to the object, which owns the router.
  RuntimeLockObject(o);
  ApplyToPane(pane, kind, value);
  // A handler that closed the control left its value copied by ValueChanged.
  if (Scroller* still = PaneOf(o)) r->value = still->GetValue();
  RuntimeUnlockObject(o);
}

// A pane keeps the update policy it was built with.
void SetLiveScrollWork(RuntimeObject* o, int32_t value) {
  if (o) AsRangeControl(o)->liveScroll = value ? 1 : 0;
}

}  // namespace

extern "C" {

void ScrollBarCreatePane(RuntimeObject* scrollBar) { CreatePaneWork<ScrollBarKind>(scrollBar); }
void SliderCreatePane(RuntimeObject* slider) { CreatePaneWork<SliderKind>(slider); }
void scrollBarDestructor(RuntimeObject* scrollBar) { DestructorWork(scrollBar); }
void sliderDestructor(RuntimeObject* slider) { DestructorWork(slider); }
int32_t scrollerPropGetter(RuntimeObject* control, int32_t kind) { return PropertyWork(control, kind); }
void scrollerPropSetter(RuntimeObject* control, int32_t kind, int32_t value) { SetPropertyWork(control, kind, value); }
void ScrollerLiveScrollSetter(RuntimeObject* scrollBar, int32_t, int32_t value) { SetLiveScrollWork(scrollBar, value); }
void SliderLiveScrollSetter(RuntimeObject* slider, int32_t, int32_t value) { SetLiveScrollWork(slider, value); }

}  // extern "C"
