// The array record: the 36 tables and their slots, creation, upper bounds,
// reference counting, releasing the elements and the freed hook.
#include <gtest/gtest.h>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/strings/RuntimeStringFoundation.h"
#include "support/AlertCapture.h"
#include "array_test_support.h"

namespace {

// Checks the array record from the inside, comparing its fields and operation tables with expected
// values. CreateArray gives a record with one reference, and the last RuntimeUnlockArray releases
// its elements and frees it. Exceptions and failed-assertion reports are gathered by
// RaisedExceptions and AlertCapture, which must exist before the call that triggers them. The
// lists are compared whole, so an extra report fails as surely as a lacking one.
TEST(ArrayTables, EveryKindAndDimensionCountHasItsTable) {
  // Bytes per element, indexed by kind; strings and objects are held as pointers, so theirs follow
  // the platform.
  const int32_t sizes[kArrayKindCount] = {4, 4, 8, int32_t(sizeof(void*)), int32_t(sizeof(void*)), 1, 1, 2, 2, 4, 8, 8};
  for (int32_t kind = 0; kind < kArrayKindCount; ++kind) {
    const RuntimeArrayOps* one = ArrayOperationTable(1, kind);
    const RuntimeArrayOps* two = ArrayOperationTable(2, kind);
    const RuntimeArrayOps* many = ArrayOperationTable(3, kind);
    ASSERT_TRUE(one && two && many) << kind;
    EXPECT_NE(one, two);
    EXPECT_NE(two, many);
    // Any count other than 1 and 2 falls to the n-dimensional table, even a negative one.
    EXPECT_EQ(ArrayOperationTable(0, kind), many);
    EXPECT_EQ(ArrayOperationTable(-4, kind), many);
    bool counted = kind == kArrayString || kind == kArrayObject;
    for (const RuntimeArrayOps* t : {one, two, many}) {
      SCOPED_TRACE(kind);
      EXPECT_TRUE(t->get && t->set && t->getUnchecked && t->setUnchecked && t->redim && t->shuffle);
      EXPECT_EQ(t->ubound, &ArrayUBound);
      EXPECT_EQ(t->releaseStorage, &ArrayReleaseStorage);
      EXPECT_EQ(t->retainElement != nullptr, counted);
      EXPECT_EQ(t->releaseElement != nullptr, counted);
      // The slot gets no array here, so its answer may depend on the kind alone.
      EXPECT_EQ(t->elementSize(nullptr), sizes[kind]);
      EXPECT_EQ(ElementSizeOfKind(kind), sizes[kind]);
      bool oneDimension = t == one;
      EXPECT_EQ(t->insert != nullptr, oneDimension);
      EXPECT_EQ(t->remove != nullptr, oneDimension);
      EXPECT_EQ(t->indexOf != nullptr, oneDimension);
      // Slots that a shape or kind does not support are null, so callers must know the dimension
      // count and kind before calling them.
      EXPECT_EQ(t->sort != nullptr, oneDimension && kind != kArrayObject);
      EXPECT_EQ(t->sortWith != nullptr, oneDimension && kind != kArrayObject);
    }
    EXPECT_EQ(one->shuffle, many->shuffle);
    EXPECT_NE(one->get, two->get);
    EXPECT_EQ(two->redim, many->redim);
  }
}

TEST(ArrayTables, AKindAboveElevenIsReportedAndGetsNoTable) {
  AlertCapture alerts;
  EXPECT_EQ(ArrayOperationTable(1, 12), nullptr);
  EXPECT_EQ(ElementSizeOfKind(12), 0);
  // Even without a table the caller gets a record, which must survive a bound query and the final
  // unlock.
  RuntimeArray* a = CreateArray(1, 12, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ops, nullptr);
  EXPECT_EQ(a->storage, nullptr);
  RaisedExceptions raised;
  EXPECT_EQ(RuntimeUBound(a), 0);
  RuntimeUnlockArray(a);
  EXPECT_EQ(alerts.conditions(), (std::vector<std::string>{"0", "0", "0", "fp"}));
}

TEST(CreateArray, SizesTheBlockFromTheBoundsAndZeroesIt) {
  // Each dimension has its upper bound plus one elements: bounds 1, 2, 3 of two-byte elements take
  // 2 * 3 * 4 * 2 = 48 bytes. In the last case both factors are -2 and their product is a
  // plausible 4, yet the array must be empty.
  struct Case {
    int32_t dimensions, kind, u1, u2, u3;
    int32_t bufferLength;
    bool storage;
  } cases[] = {
      {1, kArrayInt32, -1, 0, 0, 0, false},  {1, kArrayDouble, 4, 0, 0, 40, true},
      {2, kArrayInt32, 2, 3, 0, 48, true},   {2, kArrayUInt8, 2, -1, 0, 0, false},
      {3, kArrayInt16, 1, 2, 3, 48, true},   {0, kArrayInt64, 0, 0, 0, 8, true},
      {1, kArrayInt32, -2, 0, 0, 0, false},  {2, kArrayInt32, -3, -3, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dimensions << " dimensions, kind " << c.kind);
    RuntimeArray* a = CreateArray(c.dimensions, c.kind, c.u1, c.u2, c.u3);
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(a->growth, 16);
    EXPECT_EQ(a->dimensions, c.dimensions);
    EXPECT_EQ(a->ops, ArrayOperationTable(c.dimensions, c.kind));
    EXPECT_EQ(a->bufferLength, c.bufferLength);
    EXPECT_EQ(a->storage != nullptr, c.storage);
    for (int32_t i = 0; i < a->bufferLength; ++i) EXPECT_EQ(static_cast<char*>(a->storage)[i], 0);
    // Asking for dimension -1 answers the number of dimensions.
    EXPECT_EQ(a->ops->ubound(a, -1), c.dimensions);
    RuntimeUnlockArray(a);
  }
}

TEST(CreateArray, ASizeBeyondThirtyTwoBitsRaisesOutOfMemoryAndLeavesAnEmptyArray) {
  RaisedExceptions raised;
  // 65536 * 65536 * 8 is 2^35, which would wrap to 0 in 32 bits and pass for an empty block under
  // huge bounds.
  RuntimeArray* a = CreateArray(2, kArrayDouble, 65535, 65535);
  EXPECT_EQ(raised.Take(), Names{"OutOfMemoryException"});
  EXPECT_EQ(a->storage, nullptr);
  // The bounds must drop to -1 along with the missing block, so that later accesses count as out
  // of range.
  EXPECT_EQ(a->upperBounds[0], -1);
  EXPECT_EQ(a->upperBounds[1], -1);
  EXPECT_EQ(a->bufferLength, 0);
  RuntimeUnlockArray(a);
}

TEST(UBound, AnswersBoundsAndDimensionCountAndRaisesOutside) {
  RaisedExceptions raised;
  RuntimeArray* a = CreateArray(2, kArrayInt32, 2, 3);
  EXPECT_EQ(RuntimeUBound(a), 2);
  EXPECT_EQ(RuntimeUBound2Param(a, 2), 3);
  EXPECT_EQ(RuntimeUBound2Param(a, -1), 2);
  EXPECT_TRUE(raised.Take().empty());
  // Dimensions are numbered from 1, so both 0 and 3 lie outside this array.
  EXPECT_EQ(RuntimeUBound2Param(a, 0), -1);
  EXPECT_EQ(RuntimeUBound2Param(a, 3), -1);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException", "OutOfBoundsException"}));
  // Both calls raise for a null array but answer differently, 0 here and -1 below.
  EXPECT_EQ(RuntimeUBound(nullptr), 0);
  EXPECT_EQ(RuntimeUBound2Param(nullptr, 1), -1);
  EXPECT_EQ(raised.Take(), (Names{"NilObjectException", "NilObjectException"}));
  RuntimeUnlockArray(a);
  // The empty one-dimensional integer array the controls build polygons in.
  RuntimeArray* empty = CreateArray(1, kArrayInt32, -1);
  EXPECT_EQ(RuntimeUBound(empty), -1);
  EXPECT_EQ(empty->refCount, 1);
  EXPECT_TRUE(raised.Take().empty());
  RuntimeUnlockArray(empty);
}

// Set by the hook below, so a test can tell which record was freed last.
void* gFreed = nullptr;
void RememberFreed(void* record) { gFreed = record; }

TEST(ArrayReferences, CountingFreesOnceAndReleasesEachStringOnce) {
  stringStorage* s = StringFromCString("kept");
  RuntimeArray* a = CreateArray(1, kArrayString, 3);
  CallSlot<void>(a->ops->set, a, s, 0);
  CallSlot<void>(a->ops->set, a, s, 2);
  // One reference is the test's, and each of the two elements holds its own.
  EXPECT_EQ(s->refCount, 3);
  // The first argument is locked and the second unlocked. With the same array in both, unlocking
  // first would free it, as it has a single reference.
  RuntimeLockUnlockArrays(a, a);
  EXPECT_EQ(a->refCount, 1);
  RuntimeArray* b = CreateArray(1, kArrayInt32, 0);
  RuntimeLockUnlockArrays(b, nullptr);  // b now has 2
  RuntimeLockUnlockArrays(nullptr, b);  // and 1 again
  EXPECT_EQ(b->refCount, 1);
  EXPECT_EQ(RuntimeLockArray(a), a);
  RuntimeUnlockArray(a);
  // An unlock that is not the last must leave the elements alone.
  EXPECT_EQ(s->refCount, 3);
  SetArrayFreedHook(&RememberFreed);
  // The address is saved before the record goes, and afterwards is only compared, not followed.
  void* address = a;
  RuntimeUnlockArray(a);
  EXPECT_EQ(gFreed, address);
  EXPECT_EQ(s->refCount, 1);
  SetArrayFreedHook(nullptr);
  // With the hook removed, freeing b must leave gFreed as it was.
  RuntimeUnlockArray(b);
  EXPECT_EQ(gFreed, address);
  RuntimeUnlockString(s);
  RuntimeLockArray(nullptr);
  RuntimeUnlockArray(nullptr);
}

}  // namespace

namespace {

TEST(RuntimeDirectReadIntArray, ReadsInsideTheBoundsAndRaisesOutside) {
  RuntimeArray* a = CreateArray(1, kArrayInt32, 2);
  // Stores 7, 17 and 27, none of them 0, so the answer for a refused index cannot pass for an
  // element.
  for (int32_t i = 0; i <= 2; ++i) CallSlot<void>(a->ops->set, a, 10 * i + 7, i);
  struct Case {
    int32_t index;
    int32_t value;
    Names raised;
  };
  const Case cases[] = {
      {0, 7, {}},
      {2, 27, {}},
      {-1, 0, {"OutOfBoundsException"}},
      {3, 0, {"OutOfBoundsException"}},
  };
  RaisedExceptions raised;
  for (const Case& c : cases) {
    EXPECT_EQ(RuntimeDirectReadIntArray(a, c.index), c.value) << c.index;
    EXPECT_EQ(raised.Take(), c.raised) << c.index;
  }
  // Null gives the same 0 as a bad index; only the exception tells them apart.
  EXPECT_EQ(RuntimeDirectReadIntArray(nullptr, 0), 0);
  EXPECT_EQ(raised.Take(), (Names{"NilObjectException"}));
  RuntimeUnlockArray(a);
}

}  // namespace
