// Byte-run tests behind one interface, so that a faster implementation can take
// the place of the plain loop without changing its callers.
#pragma once

#include <cstddef>

class VectorStuffImp {
 public:
  virtual ~VectorStuffImp() = default;
  // True when no byte of the run has its top bit set.
  virtual bool ContainsOnlyLowBytes(const void* bytes, size_t length) const = 0;
};

// The process-wide implementation, made on first use and kept.
VectorStuffImp* VectorStuff();
