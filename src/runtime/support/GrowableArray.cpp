// The growable array: growth in doubling steps, bounds reported through the
// runtime error alert, and the block exchange that moves listbox rows.
#include "runtime/support/GrowableArray.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"

namespace {

const char kSource[] = "../Universal/GrowableArray";
// Steps run 16, 32, 64 and so on up to 4096, so repeated inserts into an empty array give
// capacities of 16, 48, 112 and 240.
constexpr int32_t kInitialGrowthStep = 16;
constexpr int32_t kMaxGrowthStep = 4096;

}  // namespace

GrowableArray::GrowableArray()
    : mStorage(nullptr),
      mCount(0),
      mCapacity(0),
      mElementSize(int32_t(sizeof(Element))),
      mGrowthStep(kInitialGrowthStep) {}

GrowableArray::~GrowableArray() { VQ::DisposeHandle(mStorage); }

// Creates the handle on first use and resizes it afterwards. It leaves mCapacity alone: the
// callers update it once this has succeeded.
bool GrowableArray::Reserve(int32_t capacity) {
  // The product is taken in 64 bits so that a large capacity fails the limit test instead of
  // wrapping: 600,000,000 elements of 8 bytes are 4,800,000,000 bytes.
  int64_t bytes = int64_t(capacity) * mElementSize;
  if (bytes <= INT32_MAX) {
    if (!mStorage) {
      mStorage = VQ::NewHandle(int32_t(bytes));
      if (mStorage) return true;
    } else {
      VQ::SetHandleSize(mStorage, int32_t(bytes));
      // Success of the resize is judged by reading the size back.
      if (VQ::GetHandleSize(mStorage) == bytes) return true;
    }
  }
  ReportFailedAssertion(kSource, __LINE__, "mStorage", "out of memory");
  return false;
}

void GrowableArray::SetCount(int32_t n) {
  if (n < 0) n = 0;
  // An array that never had storage stays without a handle when it is set to empty.
  if (!mStorage && n == 0) return;
  if (!Reserve(n)) return;
  // Growing from 3 to 5 clears elements 3 and 4. When shrinking, kept equals n and nothing is
  // cleared.
  int32_t kept = std::min(mCount, n);
  memset(Elements() + kept, 0, size_t(n - kept) * sizeof(Element));
  mCount = n;
  mCapacity = n;
}

GrowableArray::Element GrowableArray::Get(int32_t index) const {
  if (index < 0 || index >= mCount) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return 0;
  }
  return Elements()[index];
}

void GrowableArray::Set(int32_t index, Element value) {
  if (index < 0 || index >= mCount) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return;
  }
  Elements()[index] = value;
}

// An index equal to mCount is valid and appends, which Append relies on.
void GrowableArray::Insert(int32_t index, Element value) {
  if (index < 0 || index > mCount) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return;
  }
  if (mCount == mCapacity) {
    // Compared by subtraction, because the sum itself could overflow.
    if (mCapacity > INT32_MAX - mGrowthStep) {
      ReportFailedAssertion(kSource, __LINE__, "mStorage", "out of memory");
      return;
    }
    // Capacity and step change only after the storage has grown, so a failed insert leaves the
    // array as it was.
    if (!Reserve(mCapacity + mGrowthStep)) return;
    mCapacity += mGrowthStep;
    mGrowthStep = std::min(2 * mGrowthStep, kMaxGrowthStep);
  }
  // Fetched after Reserve, since resizing a handle may move its block.
  Element* e = Elements();
  memmove(e + index + 1, e + index, size_t(mCount - index) * sizeof(Element));
  e[index] = value;
  ++mCount;
}

void GrowableArray::Remove(int32_t index) {
  if (index < 0 || index >= mCount) {
    ReportFailedAssertion(kSource, __LINE__, "not (idx < 0 || idx >= lCount)");
    return;
  }
  Element* e = Elements();
  memmove(e + index, e + index + 1, size_t(mCount - index - 1) * sizeof(Element));
  --mCount;
  // The storage is not shrunk here; only the next growth starts small again.
  mGrowthStep = kInitialGrowthStep;
}

void GrowableArray::SwapBlocks(int32_t a, int32_t firstCount, int32_t b, int32_t secondCount) {
  // Order the ranges by position; the exchange is symmetric.
  int64_t lo = a, loCount = firstCount, hi = b, hiCount = secondCount;
  if (lo > hi) {
    std::swap(lo, hi);
    std::swap(loCount, hiCount);
  }
  // Ranges that touch are allowed, ranges that overlap are refused. The 64-bit sums cannot
  // overflow.
  if (lo < 0 || loCount < 0 || hiCount < 0 || lo + loCount > hi || hi + hiCount > mCount) {
    ReportFailedAssertion(kSource, __LINE__, "0");
    return;
  }
  if (loCount == 0 && hiCount == 0) return;
  Element* e = Elements();
  // Equal lengths leave the elements between in place, so a direct exchange is enough.
  if (loCount == hiCount) {
    std::swap_ranges(e + lo, e + lo + loCount, e + hi);
    return;
  }
  // Reversing each part and then the whole span turns [lo][between][hi] into
  // [hi][between][lo] in place, so the elements between shift by hiCount - loCount.
  Element* begin = e + lo;
  Element* between = begin + loCount;
  Element* high = e + hi;
  Element* end = high + hiCount;
  // With [A B] x [C D E], the three partial reversals give B A x E D C, and the last one gives C D
  // E x A B.
  std::reverse(begin, between);
  std::reverse(between, high);
  std::reverse(high, end);
  std::reverse(begin, end);
}
