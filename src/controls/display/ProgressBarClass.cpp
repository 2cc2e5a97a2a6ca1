// The ProgressBar class: its definition and the entry points that make its
// pane and set its value and maximum (the pane first, then the object).
#include <algorithm>

#include "controls/display/PaneMouseEvents.h"
#include "controls/display/ProgressBarObject.h"
#include "controls/display/ProgressBarPane.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/ClassDescription.h"
#include "windows/controls/ControlClasses.h"

namespace {

// Describes the ProgressBar class to the runtime and links its object to its pane. The object's
// value and maximum hold the state whether or not a pane exists; CreatePaneWork builds a pane from
// them, and later setter calls update both. The event table is indexed by ProgressBarEvent, so its
// order must match that enum.
EventDescriptor gProgressBarEvents[kProgressBarEventCount] = {VQ_PANE_MOUSE_EVENTS};

// Expands to two initializers, the function's address and its name as text, filling two
// neighbouring descriptor fields.
#define ACCESSOR(function) reinterpret_cast<void*>(&(function)), #function

// Gives null for a null object, for a control that has no pane yet and for a pane of another
// class, so one test covers all three in the setters.
ProgressBarPane* PaneOf(RuntimeObject* o) {
  return o ? dynamic_cast<ProgressBarPane*>(AsControl(o)->pane) : nullptr;
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  ProgressBarObject* b = AsProgressBar(o);
  ControlObject* c = &b->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  // Without a window no pane is made; the stored value and maximum stay in the object for a later
  // call.
  if (!window) return;
  ProgressBarPane* pane = new ProgressBarPane(window, c->tabPanelIndex, c->bounds, b->value, b->maximum);
  c->pane = pane;
  // The parent is applied only if its own pane already exists, so a parent control has to get its
  // pane before its children do. Otherwise this pane stays directly in the window.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->SetObject(o);
}

}  // namespace

ObjectDefinition* GetProgressBarDefinition() {
  VQ_BUILTIN_DEFINITION_SLOT(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The offsets are 0 because the setters ignore that argument and name their fields directly.
  static PropertyDescriptor properties[] = {
      {0, "Value", integer, ACCESSOR(progressValueGetter), ACCESSOR(progressValueSetter), 0, 0},
      {0, "Maximum", integer, ACCESSOR(progressMaximumGetter), ACCESSOR(progressMaximumSetter), 0, 0},
  };
  static ClassFunctionDescriptor handlers[] = {{"CreatePane", VQ_FUNCTION_REF(ProgressBarCreatePane)}};
  // Takes the larger of the fixed size and the real one. Both are 132 on i386; where pointers are
  // wider the struct can outgrow 132, and the object must still fit.
  static const ClassDescription description = {
      {std::max(kProgressBarInstanceSize, int32_t(sizeof(ProgressBarObject))), {}, {}, properties, CountOf(properties),
       nullptr, 0},
      "ProgressBar", GetRectControlDefinition, 0, false, gProgressBarEvents, CountOf(gProgressBarEvents), handlers,
      CountOf(handlers), nullptr, 0, nullptr, 0};
  return DefineBuiltinClassIn(definitionSlot, description);
}

const EventDescriptor& ProgressBarEventDescriptor(ProgressBarEvent event) { return gProgressBarEvents[event]; }

extern "C" {

void ProgressBarCreatePane(RuntimeObject* bar) { CreatePaneWork(bar); }

// The pane is optional: before it exists only the field changes, and CreatePaneWork picks the
// value up from there.
void progressValueSetter(RuntimeObject* bar, int32_t, int32_t value) {
  if (!bar) return;
  if (ProgressBarPane* pane = PaneOf(bar)) pane->SetValue(value);
  AsProgressBar(bar)->value = value;
}

void progressMaximumSetter(RuntimeObject* bar, int32_t, int32_t maximum) {
  if (!bar) return;
  if (ProgressBarPane* pane = PaneOf(bar)) pane->SetMaximum(maximum);
  AsProgressBar(bar)->maximum = maximum;
}

}  // extern "C"
