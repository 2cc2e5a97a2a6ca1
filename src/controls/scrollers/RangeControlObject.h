// The ScrollBar and Slider language classes: their shared object (the
// RectControl part, then the range fields in the order compiled code and the
// mass-property block rely on), their definitions and their entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

class ScrollerDelegate;

// A Slider has no AcceptFocus; its byte stays unused.
struct RangeControlObject {
  ControlObject control;
  ScrollerDelegate* router;  // owned; nil until CreatePane
  int32_t minimum;
  int32_t value;
  int32_t maximum;
  int32_t lineStep;
  int32_t pageStep;
  uint8_t liveScroll;
  uint8_t acceptFocus;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kRangeControlInstanceSize = 152;

#if defined(__i386__)
static_assert(offsetof(RangeControlObject, router) == 124 && offsetof(RangeControlObject, minimum) == 128,
              "range control router and minimum");
static_assert(offsetof(RangeControlObject, value) == 132 && offsetof(RangeControlObject, maximum) == 136 &&
                  offsetof(RangeControlObject, lineStep) == 140 && offsetof(RangeControlObject, pageStep) == 144,
              "range control numbers");
static_assert(offsetof(RangeControlObject, liveScroll) == 148 && offsetof(RangeControlObject, acceptFocus) == 149,
              "range control flags");
static_assert(sizeof(RangeControlObject) == kRangeControlInstanceSize, "range control object size");
#endif

inline RangeControlObject* AsRangeControl(RuntimeObject* o) { return reinterpret_cast<RangeControlObject*>(o); }

// The events of both classes in table order; their indexes follow RectControl's.
enum RangeControlEvent : int32_t {
  kRangeValueChanged,
  kRangeGotFocus,
  kRangeLostFocus,
  kRangeMouseDown,
  kRangeMouseDrag,
  kRangeMouseUp,
  kRangeEventCount
};

// The kinds (parameter words) of scrollerPropGetter and scrollerPropSetter.
enum RangePropertyKind : int32_t {
  kRangeMinimum,
  kRangeValue,
  kRangeMaximum,
  kRangeLineStep,
  kRangePageStep,
  kRangeAcceptFocus,
};

ObjectDefinition* GetScrollBarDefinition();
ObjectDefinition* GetSliderDefinition();
// The event's descriptor of each class, whose hook the routers and the pane fire.
const EventDescriptor& ScrollBarEventDescriptor(RangeControlEvent event);
const EventDescriptor& SliderEventDescriptor(RangeControlEvent event);

extern "C" {
void ScrollBarCreatePane(RuntimeObject* scrollBar);
void SliderCreatePane(RuntimeObject* slider);
void scrollBarDestructor(RuntimeObject* scrollBar);
void sliderDestructor(RuntimeObject* slider);
int32_t scrollerPropGetter(RuntimeObject* control, int32_t kind);
void scrollerPropSetter(RuntimeObject* control, int32_t kind, int32_t value);
void ScrollerLiveScrollSetter(RuntimeObject* scrollBar, int32_t, int32_t value);
void SliderLiveScrollSetter(RuntimeObject* slider, int32_t, int32_t value);
}
