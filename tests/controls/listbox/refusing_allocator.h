// This program's operator new and delete, replaced so that a test can refuse
// allocations (after a count it grants) and give a freed block again to the
// next allocation of its size, and a change run within such a grant. Included
// by exactly one source of a program of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {

// While not negative: how many more allocations are granted before they
// are refused.
int64_t gGranted = -1;

// A block freed at this address is kept instead, and given to the next
// allocation of gKeptSize bytes.
const void* gKeepAt = nullptr;
void* gKept = nullptr;
std::size_t gKeptSize = 0;

// While not 0: every allocation of this many bytes is refused, whatever the
// count grants, so that a test can refuse one kind of block alone.
std::size_t gRefusedSize = 0;

void* Granted(std::size_t size) noexcept {
  if (gGranted == 0 || (gRefusedSize && size == gRefusedSize)) return nullptr;
  if (gGranted > 0) gGranted--;
  if (gKept && size == gKeptSize) {
    void* p = gKept;
    gKept = nullptr;
    return p;
  }
  return std::malloc(size ? size : 1);
}

void Free(void* p) noexcept {
  if (p && p == gKeepAt) {
    gKept = p;
    gKeepAt = nullptr;
    return;
  }
  std::free(p);
}

// Runs the change with that many allocations granted, then grants them all
// again; false, with the failure recorded, when the change threw.
template <typename Change>
bool WithinGrant(int64_t granted, Change&& change) {
  gGranted = granted;
  try {
    change();
  } catch (...) {
    gGranted = -1;
    ADD_FAILURE() << "an exception after " << granted << " allocations";
    return false;
  }
  gGranted = -1;
  return true;
}

}  // namespace

// This program's allocations, counted down while a test asks: a refused
// one throws, or answers nil when asked without exceptions.
void* operator new(std::size_t size) {
  if (void* p = Granted(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Granted(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
