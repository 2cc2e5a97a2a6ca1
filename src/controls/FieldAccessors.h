// Accessors of one plain field of a control's object record, for the entry
// points that only read or store it: strings hand out one reference, Booleans
// cross as 32-bit 0 or 1 and are stored as 1 for any non-zero value, integers
// as they are. A nil object reads as nil, false or 0 and takes nothing.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

template <class Object>
struct ObjectFields {
  static Object* Of(RuntimeObject* o) { return reinterpret_cast<Object*>(o); }

  template <stringStorage* Object::*kField>
  __attribute__((noinline)) static stringStorage* String(RuntimeObject* o) {
    if (!o) return nullptr;
    stringStorage* s = Of(o)->*kField;
    stringStorage::AddReference(s);
    return s;
  }
  template <uint8_t Object::*kField>
  __attribute__((noinline)) static int32_t Boolean(RuntimeObject* o) {
    return o ? Of(o)->*kField : 0;
  }
  template <uint8_t Object::*kField>
  __attribute__((noinline)) static void SetBoolean(RuntimeObject* o, int32_t value) {
    if (o) Of(o)->*kField = value ? 1 : 0;
  }
  template <int32_t Object::*kField>
  __attribute__((noinline)) static int32_t Integer(RuntimeObject* o) {
    return o ? Of(o)->*kField : 0;
  }
};
