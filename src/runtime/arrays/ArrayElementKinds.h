// The twelve element kinds as types: how an element is stored, how its value
// passes in an argument word and comes back as a result, whether the array
// holds a reference to it, and how two elements compare.
#pragma once

#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/strings/StringStorage.h"

// Numbers: Value is the argument and result type, which widens the 8- and
// 16-bit kinds to a 32-bit word (narrowing a word to Element sign-extends or
// zero-extends by the Element's signedness when it is read back).
template <typename E, typename V, int32_t K>
struct NumericKind {
  using Element = E;
  using Value = V;
  static constexpr int32_t kKind = K;
  static constexpr bool kCounted = false;
  static constexpr bool kSortable = true;
  static void Retain(E) {}
  static void Release(E) {}
  static bool Equal(E a, E b) { return a == b; }  // IEEE for Single and Double: NaN never matches
  struct After {
    bool operator()(E a, E b) const { return a > b; }
    int32_t Order(E a, E b) const { return a > b ? 1 : (b > a ? -1 : 0); }
  };
};

using Int32Kind = NumericKind<int32_t, int32_t, kArrayInt32>;
using SingleKind = NumericKind<float, float, kArraySingle>;
using DoubleKind = NumericKind<double, double, kArrayDouble>;
using UInt8Kind = NumericKind<uint8_t, int32_t, kArrayUInt8>;
using Int8Kind = NumericKind<int8_t, int32_t, kArrayInt8>;
using UInt16Kind = NumericKind<uint16_t, int32_t, kArrayUInt16>;
using Int16Kind = NumericKind<int16_t, int32_t, kArrayInt16>;
using UInt32Kind = NumericKind<uint32_t, uint32_t, kArrayUInt32>;
using UInt64Kind = NumericKind<uint64_t, uint64_t, kArrayUInt64>;
using Int64Kind = NumericKind<int64_t, int64_t, kArrayInt64>;

// The order of strings in a sorted array: the language's string comparison,
// which ignores case and reconciles encodings (-1, 0 or 1; nil is the empty
// string and sorts first).
int32_t CompareArrayStrings(stringStorage* a, stringStorage* b);
// Positive when a sorts after b, negative when b sorts after a, else 0: the
// comparison once where swapping its operands is known to swap its answer, and
// asked both ways where it is not (see ArrayKindTables.cpp).
int32_t OrderArrayStrings(stringStorage* a, stringStorage* b);

struct StringKind {
  using Element = stringStorage*;
  using Value = stringStorage*;
  static constexpr int32_t kKind = kArrayString;
  static constexpr bool kCounted = true;
  static constexpr bool kSortable = true;
  static void Retain(stringStorage* s) { RuntimeLockString(s); }
  static void Release(stringStorage* s) { RuntimeUnlockString(s); }
  static bool Equal(stringStorage* a, stringStorage* b) { return CompareArrayStrings(a, b) == 0; }
  struct After {
    bool operator()(stringStorage* a, stringStorage* b) const { return CompareArrayStrings(a, b) > 0; }
    int32_t Order(stringStorage* a, stringStorage* b) const { return OrderArrayStrings(a, b); }
  };
};

struct ObjectKind {
  using Element = RuntimeObject*;
  using Value = RuntimeObject*;
  static constexpr int32_t kKind = kArrayObject;
  static constexpr bool kCounted = true;
  static constexpr bool kSortable = false;
  static void Retain(RuntimeObject* o) { RuntimeLockObject(o); }
  static void Release(RuntimeObject* o) { RuntimeUnlockObject(o); }
  static bool Equal(RuntimeObject* a, RuntimeObject* b) { return a == b; }
  struct After {
    bool operator()(RuntimeObject*, RuntimeObject*) const { return false; }
    int32_t Order(RuntimeObject*, RuntimeObject*) const { return 0; }
  };
};
