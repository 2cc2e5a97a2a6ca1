// The routers of ScrollBar and Slider (the scroller pane's delegates): value
// changes and focus changes as the object's events. The busy counter keeps a
// value changed from inside ValueChanged, or while the pane is built from the
// stored values, from firing again.
#pragma once

#include "controls/ControlRouter.h"
#include "controls/scrollers/RangeControlObject.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/Scroller.h"

// What the routers of both classes share: the busy counter, and the count of
// assignments that build the pane from the stored values, which keep them.
// Any other change of the value (the user's drag, click, key or wheel, or the
// program's Value, Minimum or Maximum) is copied into the object, which
// answers for the control once its pane is gone.
class RangeRouterBase : public ControlRouter<ScrollerDelegate> {
 public:
  using ControlRouter::ControlRouter;

  void Hold() { ++mBusy; }
  void Release() { --mBusy; }
  int32_t Busy() const { return mBusy; }
  void BeginAssignment() { ++mAssigning; }
  void EndAssignment() { --mAssigning; }

 protected:
  int32_t mBusy = 0;
  int32_t mAssigning = 0;
};

template <class Traits>
class RuntimeRangeRouter : public RangeRouterBase {
 public:
  using RangeRouterBase::RangeRouterBase;

  void ValueChanged(Scroller*, int32_t, int32_t newValue) override {
    if (mAssigning == 0) AsRangeControl(Object())->value = newValue;
    if (mBusy != 0) return;
    // The object owns this router: it is held until the handler returned.
    RuntimeObject* object = Object();
    RuntimeLockObject(object);
    mBusy = 1;
    Fire(Traits::Event(kRangeValueChanged));
    --mBusy;
    RuntimeUnlockObject(object);
  }
  void GotFocus(Scroller*) override { Fire(Traits::Event(kRangeGotFocus)); }
  void LostFocus(Scroller*) override { Fire(Traits::Event(kRangeLostFocus)); }
  // The RectControl MouseWheel event along the scroller's orientation (the
  // scroller itself never asks; the window offers the wheel to that event).
  bool MouseWheel(Scroller* scroller, int32_t x, int32_t y, int32_t delta) override {
    if (!Traits::kFiresMouseWheel || !scroller || !scroller->LockForCallback()) return false;
    const bool vertical = scroller->IsVertical();
    bool answer = (FireControlEvent<int32_t>(AsControl(Object()), kControlMouseWheel, x, y, vertical ? 0 : delta,
                                             vertical ? delta : 0) & 0xFF) != 0;
    scroller->UnlockAfterCallback();
    return answer;
  }
};

struct ScrollBarRouterTraits {
  static const EventDescriptor& Event(RangeControlEvent e) { return ScrollBarEventDescriptor(e); }
  static constexpr bool kFiresMouseWheel = true;
};

struct SliderRouterTraits {
  static const EventDescriptor& Event(RangeControlEvent e) { return SliderEventDescriptor(e); }
  static constexpr bool kFiresMouseWheel = false;
};

class RuntimeScrollerRouter : public RuntimeRangeRouter<ScrollBarRouterTraits> {
  using RuntimeRangeRouter::RuntimeRangeRouter;
};

class RuntimeSliderRouter : public RuntimeRangeRouter<SliderRouterTraits> {
  using RuntimeRangeRouter::RuntimeRangeRouter;
};
