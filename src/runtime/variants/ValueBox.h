// The instance layout of the ten value classes: the object header followed
// directly by the value, and the class kinds that choose each class's rules.
#pragma once

#include <cstdint>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"

template <typename T>
struct ValueBox {
  RuntimeObject header;
  T value;
};

template <typename T>
inline T& BoxedValue(RuntimeObject* object) {
  return reinterpret_cast<ValueBox<T>*>(object)->value;
}

#if defined(__i386__)
static_assert(sizeof(ValueBox<int32_t>) == 28 && sizeof(ValueBox<int64_t>) == 32 && sizeof(ValueBox<double>) == 32,
              "value boxes are the header and the value");
#endif

// One tag per value class; each names its stored type.
struct Int32Class { using Stored = int32_t; };
struct UInt32Class { using Stored = uint32_t; };
struct Int64Class { using Stored = int64_t; };
struct UInt64Class { using Stored = uint64_t; };
struct StringClass { using Stored = stringStorage*; };
struct SingleClass { using Stored = float; };
struct DoubleClass { using Stored = double; };
struct BooleanClass { using Stored = uint8_t; };
struct ColorClass { using Stored = uint32_t; };
struct CurrencyClass { using Stored = Currency; };
