// The links a binder keeps to its source and destination. They hold no
// reference (the source's receiver list already holds the binder, so a
// reference back would make a cycle); instead they are weak: when either
// object is freed, every binder's link to it is cleared, so that a binder never
// calls into a freed object.
#pragma once

#include "runtime/objects/RuntimeObject.h"

struct BinderObject {
  RuntimeObject header;
  RuntimeObject* source;  // weak; nil once the source is freed
  RuntimeObject* dest;    // weak; nil once the destination is freed
};

inline BinderObject* AsBinder(RuntimeObject* o) { return reinterpret_cast<BinderObject*>(o); }

// Replaces the binder's links with these two objects (either may be nil).
void SetBinderLinks(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest);
// Drops both links; called when the binder itself is freed.
void ClearBinderLinks(RuntimeObject* binder);
// How many objects are watched for binders: for tests of the bookkeeping.
size_t WatchedBinderTargetCount();
