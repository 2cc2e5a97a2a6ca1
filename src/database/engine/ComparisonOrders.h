// The orders of two values and the comparison operators they satisfy, one
// rule for the engine's conditions and for the leaves that the SQL interpreter
// decides with the engine's rules.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace vqdb {

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The order of two values of which one is NaN: neither below, at nor above
// the other. It meets "<>" and no other comparison.
constexpr int kUnordered = INT_MIN;

// The order of two numbers, kUnordered when either is NaN.
template <typename T>
int NumberOrder(T a, T b) {
  return a < b ? -1 : a > b ? 1 : a == b ? 0 : kUnordered;
}

// The order of b against a from that of a against b.
inline int Reversed(int order) { return order == kUnordered ? kUnordered : -order; }

// Whether an order (negative, 0, positive or kUnordered) satisfies a
// comparison operator (0 =, 1 <, 2 >, 3 <=, 4 >=, 5 <>, as the condition trees
// number them; any other: false). Read from a mask per operator, one bit per
// order below, at, above and unordered, rather than through a jump table:
// every row a condition meets asks.
inline bool Holds(int32_t op, int order) {
  static constexpr uint8_t kOrdersHeld[6] = {0b0010, 0b0001, 0b0100, 0b0011, 0b0110, 0b1101};
  if (uint32_t(op) >= 6) return false;
  const int bit = order == kUnordered ? 3 : (order > 0) - (order < 0) + 1;
  return (kOrdersHeld[op] >> bit) & 1;
}

template <typename T>
bool HoldsForNumbers(int32_t op, T a, T b) {
  return Holds(op, NumberOrder(a, b));
}

}  // namespace vqdb
