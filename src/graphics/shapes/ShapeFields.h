// Byte offsets of shape record fields, as the generic accessors and the
// setters take them (the records extend one another, so offsetof is not used).
#pragma once

#include <cstdint>

template <typename R, typename T>
int32_t ShapeField(T R::*member) {
  alignas(R) static char probe[sizeof(R)];
  R* r = reinterpret_cast<R*>(probe);
  return int32_t(reinterpret_cast<char*>(&(r->*member)) - probe);
}
