// The orders of two values and the comparison operators they satisfy, one
// rule for the engine's conditions and for the leaves that the SQL interpreter
// decides with the engine's rules.
#pragma once

#include <cmath>
#include <cstdint>

namespace vqdb {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// Whether an order (negative, 0, positive) satisfies a comparison operator
// (0 =, 1 <, 2 >, 3 <=, 4 >=, 5 <>, as the condition trees number them; any
// other: false). Read from a mask per operator, one bit per order below, at
// and above 0, rather than through a jump table: every row a condition meets
// asks.
inline bool Holds(int32_t op, int order) {
  static constexpr uint8_t kOrdersHeld[6] = {0b010, 0b001, 0b100, 0b011, 0b110, 0b101};
  if (uint32_t(op) >= 6) return false;
  const int sign = (order > 0) - (order < 0);
  return (kOrdersHeld[op] >> (sign + 1)) & 1;
}

// Two numbers: NaN is unordered, it meets "<>" and no other comparison.
template <typename T>
bool HoldsForNumbers(int32_t op, T a, T b) {
  if (std::isnan(a) || std::isnan(b)) return op == 5;
  return Holds(op, Order(a, b));
}

}  // namespace vqdb
