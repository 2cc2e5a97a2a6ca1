// The element slots (get, set and their unchecked forms) for one, two and any
// number of dimensions, one algorithm for every kind. A read hands the caller
// one reference to a string or object; a store retains the new value, puts it
// in place and only then releases the old one, so storing a value over itself
// is safe and a destructor run by the release sees the array already updated.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptions.h"

template <typename Kind>
struct ElementAccess {
  using E = typename Kind::Element;
  using V = typename Kind::Value;

  static E* Elements(RuntimeArray* a) { return static_cast<E*>(a->storage); }
  static bool Outside(int32_t index, int32_t upperBound) { return index < 0 || index > upperBound; }

  static V Read(RuntimeArray* a, int64_t position) {
    E element = Elements(a)[position];
    Kind::Retain(element);
    return V(element);
  }
  static void Store(RuntimeArray* a, int64_t position, V value) {
    E element = E(value);
    Kind::Retain(element);
    E old = Elements(a)[position];
    Elements(a)[position] = element;
    Kind::Release(old);
  }

  static V Get1(RuntimeArray* a, int32_t i) {
    if (Outside(i, a->upperBounds[0])) {
      RaiseOutOfBoundsException();
      return V();
    }
    return Read(a, i);
  }
  static V GetUnchecked1(RuntimeArray* a, int32_t i) { return Read(a, i); }
  static void Set1(RuntimeArray* a, V value, int32_t i) {
    if (Outside(i, a->upperBounds[0])) {
      RaiseOutOfBoundsException();
      return;
    }
    Store(a, i, value);
  }
  static void SetUnchecked1(RuntimeArray* a, V value, int32_t i) { Store(a, i, value); }

  static int64_t Position2(RuntimeArray* a, int32_t i, int32_t j) {
    return i + int64_t(j) * (int64_t(a->upperBounds[0]) + 1);
  }
  static V Get2(RuntimeArray* a, int32_t i, int32_t j) {
    if (Outside(i, a->upperBounds[0]) || Outside(j, a->upperBounds[1])) {
      RaiseOutOfBoundsException();
      return V();
    }
    return Read(a, Position2(a, i, j));
  }
  static V GetUnchecked2(RuntimeArray* a, int32_t i, int32_t j) { return Read(a, Position2(a, i, j)); }
  static void Set2(RuntimeArray* a, V value, int32_t i, int32_t j) {
    if (Outside(i, a->upperBounds[0]) || Outside(j, a->upperBounds[1])) {
      RaiseOutOfBoundsException();
      return;
    }
    Store(a, Position2(a, i, j), value);
  }
  static void SetUnchecked2(RuntimeArray* a, V value, int32_t i, int32_t j) { Store(a, Position2(a, i, j), value); }

  // Reads one index per dimension, testing each in dimension order when asked;
  // -1 after raising for the first index outside its bound.
  static int64_t PositionN(RuntimeArray* a, va_list* args, bool checked) {
    int64_t position = 0, stride = 1;
    for (int32_t d = 0; d < a->dimensions; ++d) {
      int32_t index = va_arg(*args, int32_t);
      if (checked && Outside(index, a->upperBounds[d])) {
        RaiseOutOfBoundsException();
        return -1;
      }
      position += index * stride;
      stride *= int64_t(a->upperBounds[d]) + 1;
    }
    return position;
  }
  static V GetAt(RuntimeArray* a, va_list* args, bool checked) {
    int64_t position = PositionN(a, args, checked);
    return position < 0 ? V() : Read(a, position);
  }
  static void SetAt(RuntimeArray* a, V value, va_list* args, bool checked) {
    int64_t position = PositionN(a, args, checked);
    if (position >= 0) Store(a, position, value);
  }
  static V GetN(RuntimeArray* a, ...) {
    va_list args;
    va_start(args, a);
    V value = GetAt(a, &args, true);
    va_end(args);
    return value;
  }
  static V GetUncheckedN(RuntimeArray* a, ...) {
    va_list args;
    va_start(args, a);
    V value = GetAt(a, &args, false);
    va_end(args);
    return value;
  }
  // The value keeps its own width at the boundary (a Single is one word), so
  // the list starts after a parameter that a C caller would promote: the
  // compilers place va_start by the frame, which is what these slots need.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
  static void SetN(RuntimeArray* a, V value, ...) {
    va_list args;
    va_start(args, value);
    SetAt(a, value, &args, true);
    va_end(args);
  }
  static void SetUncheckedN(RuntimeArray* a, V value, ...) {
    va_list args;
    va_start(args, value);
    SetAt(a, value, &args, false);
    va_end(args);
  }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
};
