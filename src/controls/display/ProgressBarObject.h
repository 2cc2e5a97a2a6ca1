// The ProgressBar language object (the RectControl part, then value and
// maximum) and the getters of both.
#pragma once

#include <cstddef>
#include <cstdint>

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

extern "C" {
int32_t progressValueGetter(RuntimeObject* bar, int32_t);
int32_t progressMaximumGetter(RuntimeObject* bar, int32_t);
}
