// The ProgressBar language class: its object (the RectControl part, then value
// and maximum), its definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct ProgressBarObject {
  ControlObject control;
  int32_t value;
  int32_t maximum;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kProgressBarInstanceSize = 132;

#if defined(__i386__)
static_assert(offsetof(ProgressBarObject, value) == 124 && offsetof(ProgressBarObject, maximum) == 128,
              "progress bar fields");
static_assert(sizeof(ProgressBarObject) == kProgressBarInstanceSize, "progress bar object size");
#endif

inline ProgressBarObject* AsProgressBar(RuntimeObject* o) { return reinterpret_cast<ProgressBarObject*>(o); }

enum ProgressBarEvent : int32_t {
  kProgressBarMouseDown,
  kProgressBarMouseDrag,
  kProgressBarMouseUp,
  kProgressBarEventCount
};

ObjectDefinition* GetProgressBarDefinition();
const EventDescriptor& ProgressBarEventDescriptor(ProgressBarEvent event);

extern "C" {
int32_t progressValueGetter(RuntimeObject* bar, int32_t);
int32_t progressMaximumGetter(RuntimeObject* bar, int32_t);
void progressValueSetter(RuntimeObject* bar, int32_t, int32_t value);
void progressMaximumSetter(RuntimeObject* bar, int32_t, int32_t maximum);
void ProgressBarCreatePane(RuntimeObject* bar);
}
