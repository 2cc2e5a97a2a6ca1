// What the text and binary stream objects share: each owns one byte stream
// until it is closed, keeps the stream's last error once it is gone, and can be
// built on an operating-system handle. The object types only need the fields
// `mechanism` and `closedError`.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/RandomAccessMechanism.h"

namespace stream_object {

// Closes and deletes the byte stream, keeping its last error; nothing once closed.
template <typename Object>
void Close(Object* o) {
  RandomAccessMechanism* m = o->mechanism;
  if (!m) return;
  o->mechanism = nullptr;
  m->Close();
  o->closedError = m->mLastError;
  delete m;
}

// The byte stream's last error while open, the kept one afterwards.
template <typename Object>
int32_t LastError(const Object* o) {
  return o->mechanism ? o->mechanism->mLastError : o->closedError;
}

// Gives the object a byte stream (closing one it held before).
template <typename Object>
void Adopt(Object* o, RandomAccessMechanism* m) {
  Close(o);
  o->mechanism = m;
}

// The handle of a kind (2 a FILE*, 3 a descriptor); 0 without a byte stream.
template <typename Object>
int32_t Handle(const Object* o, int32_t kind) {
  return o->mechanism ? int32_t(o->mechanism->NativeHandle(kind)) : 0;
}

// A data file on an operating-system handle of a kind; nil, after raising
// UnsupportedFormatException, when the handle cannot be wrapped.
RandomAccessMechanism* AttachHandle(int32_t handle, int32_t kind);

// The handle constructor: the object's byte stream becomes a data file on the
// handle; false, after raising, when the handle cannot be wrapped.
template <typename Object>
bool AttachTo(Object* o, int32_t handle, int32_t kind) {
  RandomAccessMechanism* m = AttachHandle(handle, kind);
  if (m) Adopt(o, m);
  return m != nullptr;
}

// A new object of the definition over a byte stream, which it owns from now on
// (the stream is deleted when no object can be made).
template <typename Object>
RuntimeObject* NewOver(ObjectDefinition* definition, RandomAccessMechanism* m) {
  RuntimeObject* o = ObjectDefinition::NewInstance(definition);
  if (o) {
    reinterpret_cast<Object*>(o)->mechanism = m;
  } else {
    delete m;
  }
  return o;
}

// Up to count bytes: first the head bytes already read ahead, then what the byte
// stream delivers. The result grows as bytes arrive, so a count far beyond what
// the stream holds costs no more memory than what it holds. Labelled with encoding.
string ReadGrowing(RandomAccessMechanism* m, const void* head, int32_t headLength, int32_t count, uint32_t encoding);

// Reports an entry point called on a nil object (or one without the byte stream
// it needs) through the runtime error alert.
void ReportMissing(const char* source, const char* condition, const char* message = nullptr);

}  // namespace stream_object
