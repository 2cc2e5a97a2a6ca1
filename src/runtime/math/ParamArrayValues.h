// Walking a ParamArray argument: a one-dimensional array, nil when the call
// passed no further values, read element by element through its getter.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"

// Calls visit(element) for every element from index 0 to the upper bound.
template <typename T, typename Visit>
void ForEachParamArrayValue(RuntimeArray* values, Visit visit) {
  if (!values || !values->ops || !values->ops->get) return;
  auto get = reinterpret_cast<T (*)(RuntimeArray*, int32_t)>(values->ops->get);
  int32_t upper = RuntimeUBound(values);
  for (int32_t i = 0; i <= upper; ++i) visit(get(values, i));
}
