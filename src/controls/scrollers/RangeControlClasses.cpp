// The ScrollBar and Slider class definitions: their tables, in the order that
// fixes event indexes and property indexes for compiled code. Both share the
// numeric accessors, told apart by the property's kind.
#include <algorithm>
#include <cstddef>

#include "controls/scrollers/RangeControlObject.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"

namespace {

// Builds the ScrollBar and Slider definitions from static event, property and handler tables. Each
// getter passes its own tables and counts to DefineRangeClass, which fills one ClassDescription
// with RectControl as the super class. The numeric properties carry a RangePropertyKind as their
// parameter, LiveScroll a field offset. The event tables are shared state: the routers and panes
// fetch the same descriptors through the two functions at the end, so RANGE_EVENTS must keep the
// order of RangeControlEvent.
#define RANGE_EVENTS                                                        \
  {                                                                         \
    {0, "ValueChanged", nullptr, nullptr, nullptr, 0},                      \
    {0, "GotFocus", nullptr, nullptr, nullptr, 0},                          \
    {0, "LostFocus", nullptr, nullptr, nullptr, 0},                         \
    {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},  \
    {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr, 0},    \
    {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0},      \
  }

// Two copies of one list, since each class needs descriptors of its own: ScrollBar events are
// fired through the first, Slider events through the second.
EventDescriptor gScrollBarEvents[kRangeEventCount] = RANGE_EVENTS;
EventDescriptor gSliderEvents[kRangeEventCount] = RANGE_EVENTS;

// Expands to two initialisers, the function's address and its name as text, so one use fills two
// neighbouring fields of a descriptor.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

// The first six properties of both classes; ScrollBar adds AcceptFocus.
template <void (*LiveScrollSetter)(RuntimeObject*, int32_t, int32_t)>
PropertyDescriptor* RangeProperties(const char* liveScrollSetterName) {
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  constexpr const TypeReference* boolean = BuiltinType(kTypeBoolean);
  // A static in a function template exists once per template argument, so the two classes get
  // separate tables. The LiveScroll row spells out its setter because ACCESSOR would record the
  // parameter's name, LiveScrollSetter, instead of the real function's.
  static PropertyDescriptor properties[] = {
      {0, "Minimum", integer, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangeMinimum, 0},
      {0, "Value", integer, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangeValue, 0},
      {0, "Maximum", integer, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangeMaximum, 0},
      {0, "LineStep", integer, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangeLineStep, 0},
      {0, "PageStep", integer, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangePageStep, 0},
      {0, "LiveScroll", boolean, ACCESSOR(boolGetter), reinterpret_cast<void*>(LiveScrollSetter),
       liveScrollSetterName, int32_t(offsetof(RangeControlObject, liveScroll)), 0},
      {0, "AcceptFocus", boolean, ACCESSOR(scrollerPropGetter), ACCESSOR(scrollerPropSetter), kRangeAcceptFocus, 0},
  };
  return properties;
}

ObjectDefinition* DefineRangeClass(ObjectDefinition& definition, const char* name, EventDescriptor* events,
                                   PropertyDescriptor* properties, int32_t propertyCount, FunctionRef destructor,
                                   const ClassFunctionDescriptor* handlers) {
  ClassDescription description = {};
  description.className = name;
  description.superGetter = GetRectControlDefinition;
  // Never below the 152 bytes after which compiled subclasses place their fields; where wider
  // pointers make the struct larger, its own size wins.
  description.objectSize = std::max(kRangeControlInstanceSize, int32_t(sizeof(RangeControlObject)));
  description.finalizer = destructor;
  SetMemberTable(description, events, kRangeEventCount);
  SetMemberTable(description, handlers, 1);
  SetMemberTable(description, properties, propertyCount);
  return DefineBuiltinClass(definition, description);
}

}  // namespace

ObjectDefinition* GetScrollBarDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static const ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(ScrollBarCreatePane)}};
  // The count 7 takes in the last row, AcceptFocus.
  return DefineRangeClass(definition, "ScrollBar", gScrollBarEvents,
                          RangeProperties<ScrollerLiveScrollSetter>("ScrollerLiveScrollSetter"), 7,
                          VQ_FUNCTION_REF(scrollBarDestructor), handlers);
}

ObjectDefinition* GetSliderDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  static const ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(SliderCreatePane)}};
  // The count 6 stops before AcceptFocus, so that row must stay last in the table.
  return DefineRangeClass(definition, "Slider", gSliderEvents,
                          RangeProperties<SliderLiveScrollSetter>("SliderLiveScrollSetter"), 6,
                          VQ_FUNCTION_REF(sliderDestructor), handlers);
}

// A router or pane exists only for an object of the class, so the hooks are written by then.
const EventDescriptor& ScrollBarEventDescriptor(RangeControlEvent event) { return gScrollBarEvents[event]; }
// The event is the table index itself, so it must be below kRangeEventCount.
const EventDescriptor& SliderEventDescriptor(RangeControlEvent event) { return gSliderEvents[event]; }
