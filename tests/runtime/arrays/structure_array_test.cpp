// Structure arrays hand out element addresses and copy records in; cast
// wrappers pass reads through and refuse stores of objects of another class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "array_test_support.h"
#include "runtime/arrays/ArrayInternal.h"
#include "support/AlertCapture.h"

namespace {

// Structure arrays, multi-dimensional arrays and cast wrappers are driven through their operation
// tables, and the tests then look at raw storage, bounds, buffer lengths and reference counts.
// Records are addressed by byte offset, so element i of a 12-byte array starts at 12 * i. Failing
// calls are recorded by RaisedExceptions and return, which lets a test check that the array is
// unchanged afterwards. Names taken from the recorder are cleared, so each check covers only the
// calls since the last one.
char* ArrayBytes(RuntimeArray* a) { return static_cast<char*>(a->storage); }

TEST(StructureArray, ElementSlotsAddressRecordsAndAlwaysTestTheBounds) {
  RaisedExceptions raised;
  RuntimeArray* a = RuntimeCreateStructureArray(1, 12, 2);
  auto* s = reinterpret_cast<RuntimeStructureArray*>(a);
  EXPECT_EQ(s->bufferLength, 36);
  EXPECT_EQ(s->growth, 16);
  EXPECT_EQ(a->ops->elementSize(a), 12);
  // Dimension -1 asks for the number of dimensions, here 1, not for a bound.
  EXPECT_EQ(a->ops->ubound(a, -1), 1);
  EXPECT_EQ(RuntimeUBound(a), 2);
  EXPECT_EQ(CallVariadic<char*>(a->ops->get, a, 2), ArrayBytes(a) + 24);
  EXPECT_EQ(CallVariadic<char*>(a->ops->getUnchecked, a, 0), ArrayBytes(a));
  EXPECT_TRUE(raised.Take().empty());
  EXPECT_EQ(CallVariadic<char*>(a->ops->get, a, 3), nullptr);
  const char record[13] = "abcdefghijkl";
  // Even the slots named unchecked test the index. This call and the read at 3 account for the two
  // exceptions below.
  CallVariadic<void>(a->ops->setUnchecked, a, record, -1);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException", "OutOfBoundsException"}));
  CallVariadic<void>(a->ops->set, a, record, 1);
  EXPECT_EQ(std::string(ArrayBytes(a) + 12, 12), "abcdefghijkl");
  // A null record is refused by set and by insert alike, and the bound of 2 afterwards shows that
  // insert had not yet made room.
  CallVariadic<void>(a->ops->set, a, static_cast<const char*>(nullptr), 1);
  CallSlot<void>(a->ops->insert, a, 0, static_cast<const void*>(nullptr));
  EXPECT_EQ(raised.Take(), (Names{"NilObjectException", "NilObjectException"}));
  EXPECT_EQ(RuntimeUBound(a), 2);
  EXPECT_EQ(std::string(ArrayBytes(a), 12), std::string(12, '\0'));
  RuntimeUnlockArray(a);

  RuntimeArray* grid = RuntimeCreateStructureArray(2, 8, 1, 2);
  // Bounds 1 and 2 make 2 by 3 records, and the last one has flat index 5, so it starts at 5 * 8 =
  // 40.
  EXPECT_EQ(CallVariadic<char*>(grid->ops->get, grid, 1, 2), ArrayBytes(grid) + 40);
  RuntimeUnlockArray(grid);
}

TEST(StructureArray, InsertRemoveRedimAndShuffleMoveWholeRecords) {
  RuntimeArray* a = RuntimeCreateStructureArray(1, 12, -1);
  char record[12];
  for (int i = 0; i < 5; ++i) {
    memset(record, 'a' + i, sizeof record);
    CallSlot<void>(a->ops->insert, a, i, static_cast<const void*>(record));
  }
  auto* s = reinterpret_cast<RuntimeStructureArray*>(a);
  // The buffer grows by 16 records at a time, so five inserts leave room for 16.
  EXPECT_EQ(s->bufferLength, 16 * 12);
  // A record of the array itself, inserted at its front.
  CallSlot<void>(a->ops->insert, a, 0, static_cast<const void*>(ArrayBytes(a) + 48));
  CallSlot<void>(a->ops->remove, a, 1);
  // Removing trims the buffer to the five records left, giving up the spare room.
  EXPECT_EQ(s->bufferLength, 5 * 12);
  std::string all(ArrayBytes(a), 60);
  EXPECT_EQ(all, std::string(12, 'e') + std::string(12, 'b') + std::string(12, 'c') + std::string(12, 'd') +
                     std::string(12, 'e'));
  CallVariadic<void>(a->ops->redim, a, 6);
  EXPECT_EQ(s->bufferLength, 7 * 12);
  EXPECT_EQ(std::string(ArrayBytes(a) + 60, 24), std::string(24, '\0'));
  CallSlot<void>(a->ops->shuffle, a);
  std::string shuffled(ArrayBytes(a), 84);
  // Each record was filled with one letter, so a slice of mixed bytes would mean that a record was
  // torn. The sorted bytes below then show that none was lost or doubled.
  for (int r = 0; r < 7; ++r) EXPECT_EQ(shuffled.substr(size_t(r) * 12, 12), std::string(12, shuffled[size_t(r) * 12]));
  std::sort(shuffled.begin(), shuffled.end());
  std::string expected = all + std::string(24, '\0');
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shuffled, expected);
  RuntimeUnlockArray(a);
}

TEST(MultiDimensionalRedim, KeepsElementsByIndexAndRejectsBadBounds) {
  RaisedExceptions raised;
  RuntimeArray* a = CreateArray(2, kArrayInt32, 2, 2);
  for (int32_t j = 0; j <= 2; ++j)
    for (int32_t i = 0; i <= 2; ++i) CallSlot<void>(a->ops->set, a, 10 * i + j, i, j);
  // The shape goes from 3 by 3 to 2 by 4, so elements change their place in storage and a flat
  // copy would misplace them. Each value 10 * i + j names its own indices, and the new column 3
  // must read 0.
  CallVariadic<void>(a->ops->redim, a, 1, 3);
  EXPECT_EQ(a->upperBounds[0], 1);
  EXPECT_EQ(a->upperBounds[1], 3);
  EXPECT_EQ(a->bufferLength, 32);
  for (int32_t j = 0; j <= 3; ++j)
    for (int32_t i = 0; i <= 1; ++i) EXPECT_EQ(CallSlot<int32_t>(a->ops->get, a, i, j), j == 3 ? 0 : 10 * i + j);
  EXPECT_TRUE(raised.Take().empty());
  // A bound below -1 is out of bounds. The second call asks for 65536 * 65536 = 2^32 elements, a
  // count that would wrap to 0 in 32 bits, so the size has to be tested before it is used.
  CallVariadic<void>(a->ops->redim, a, -3, -3);
  CallVariadic<void>(a->ops->redim, a, 65535, 65535);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException", "OutOfMemoryException"}));
  EXPECT_EQ(a->upperBounds[0], 1);
  EXPECT_EQ(a->bufferLength, 32);
  // -1 is a legal bound: one empty dimension leaves no elements, whatever the other one is, and
  // the storage is given up.
  CallVariadic<void>(a->ops->redim, a, -1, 3);
  EXPECT_EQ(a->storage, nullptr);
  EXPECT_EQ(a->bufferLength, 0);
  RuntimeUnlockArray(a);
}

TEST(OneDimensionalRedim, ASizePastThirtyTwoBitsRaisesOutOfMemoryAndChangesNothing) {
  RaisedExceptions raised;
  RuntimeArray* a = CreateArray(1, kArrayDouble, 2);
  CallSlot<void>(a->ops->set, a, 1.5, 2);
  // INT32_MAX / 8 is 268435455, so one more element than that at 8 bytes each is 2^31 bytes, just
  // one past the largest int32_t.
  CallSlot<void>(a->ops->redim, a, INT32_MAX / 8);
  EXPECT_EQ(raised.Take(), Names{"OutOfMemoryException"});
  EXPECT_EQ(RuntimeUBound(a), 2);
  EXPECT_EQ(a->bufferLength, 24);
  EXPECT_EQ(CallSlot<double>(a->ops->get, a, 2), 1.5);
  RuntimeUnlockArray(a);
}

// An object whose destructor looks at the array it was released from.
RuntimeArray* gWatched = nullptr;
// Starts at -2, a bound no array has, so a destructor that never ran would show.
int32_t gBoundSeen = -2;
void LookAtTheArray(RuntimeObject*) { gBoundSeen = RuntimeUBound(gWatched); }

TEST(StructuralOperations, ReleasesComeAfterTheArrayHasItsNewShape) {
  RuntimeClass* cls = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
  cls->instanceSize = int32_t(sizeof(RuntimeObject));
  cls->destructor = LookAtTheArray;
  gWatched = CreateArray(1, kArrayObject, -1);
  for (int i = 0; i < 3; ++i) {
    RuntimeObject* o = RuntimeNewObject(cls);
    ArrayInsertPointer(gWatched, i, o);
    // Leaves the array with the only reference, so that taking an element out runs the destructor
    // at once, in the middle of the operation.
    RuntimeUnlockObject(o);
  }
  // Three elements become two, and the destructor must already see the bound 1. If the release
  // came first, it would see 2 and an element about to vanish.
  CallSlot<void>(gWatched->ops->remove, gWatched, 0);
  EXPECT_EQ(gBoundSeen, 1);
  ArrayRedim(gWatched, 0);
  EXPECT_EQ(gBoundSeen, 0);
  CallSlot<void>(gWatched->ops->set, gWatched, static_cast<RuntimeObject*>(nullptr), 0);
  EXPECT_EQ(gBoundSeen, 0);
  RuntimeUnlockArray(gWatched);
}

class CastWrapper : public testing::Test {
 protected:
  void SetUp() override {
    mA = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    mA->instanceSize = int32_t(sizeof(RuntimeObject));
    // mB is built on mA, and the tests use it as the stricter class: a wrapper for mB takes mAB
    // but refuses mAnA.
    mB = RuntimeNewClass(mA, 0, 0, 0, 0, 0);
    mB->instanceSize = int32_t(sizeof(RuntimeObject));
    mAnA = RuntimeNewObject(mA);
    mAB = RuntimeNewObject(mB);
    mArray = CreateArray(1, kArrayObject, 1);
    CallSlot<void>(mArray->ops->set, mArray, mAnA, 0);
  }
  void TearDown() override {
    RuntimeUnlockArray(mArray);
    RuntimeUnlockObject(mAnA);
    RuntimeUnlockObject(mAB);
  }
  RuntimeClass* mA = nullptr;
  RuntimeClass* mB = nullptr;
  RuntimeObject* mAnA = nullptr;
  RuntimeObject* mAB = nullptr;
  RuntimeArray* mArray = nullptr;
};

TEST_F(CastWrapper, RefusesObjectsOfAnotherClassAndPassesTheRestThrough) {
  RaisedExceptions raised;
  RuntimeArray* w = RuntimeCreateArrayCastWrapper(mArray, mB);
  ASSERT_NE(w, mArray);
  EXPECT_EQ(w->ops, CastWrapperTable());
  // The wrapper holds a reference to the array and shares its storage, so changes through either
  // are seen in both.
  EXPECT_EQ(mArray->refCount, 2);
  EXPECT_EQ(w->storage, mArray->storage);

  CallSlot<void>(w->ops->set, w, mAB, 1);
  CallSlot<void>(w->ops->set, w, mAnA, 1);
  CallSlot<void>(w->ops->insert, w, 0, mAnA);
  EXPECT_EQ(raised.Take(), (Names{"IllegalCastException", "IllegalCastException"}));
  EXPECT_EQ(RuntimeUBound(w), 1);
  // Slot 0 holds an object the wrapper would refuse to store; only stores are tested, not reads.
  // The read comes with a reference, which is given back below.
  RuntimeObject* read = CallSlot<RuntimeObject*>(w->ops->get, w, 0);
  EXPECT_EQ(read, mAnA);  // reads return what the array holds
  RuntimeUnlockObject(read);
  EXPECT_EQ(CallSlot<int32_t>(w->ops->indexOf, w, mAB, 0), 1);
  // Nil belongs to no class and passes the test. With the next insert the array holds mAB, mAnA,
  // mAB, nil; remove and redim then leave mAnA, mAB.
  CallSlot<void>(w->ops->insert, w, 2, static_cast<RuntimeObject*>(nullptr));
  CallSlot<void>(w->ops->insert, w, 0, mAB);
  EXPECT_EQ(mArray->upperBounds[0], 3);
  CallSlot<void>(w->ops->remove, w, 0);
  CallSlot<void>(w->ops->redim, w, 1);
  EXPECT_EQ(w->ops->elementSize(w), int32_t(sizeof(void*)));
  EXPECT_EQ(w->ops->ubound(w, -1), 1);
  EXPECT_TRUE(raised.Take().empty());
  // One reference is the fixture's and one the array's, so the removed copy and the refused stores
  // left none behind.
  EXPECT_EQ(mAB->refCount, 2);

  // Wrapping a wrapper gives the same one back with a further reference and ignores the new class,
  // so it takes two unlocks to free it and release mArray.
  RuntimeArray* again = RuntimeCreateArrayCastWrapper(w, mA);
  EXPECT_EQ(again, w);
  EXPECT_EQ(w->refCount, 2);
  CallSlot<void>(again->ops->set, again, mAnA, 0);  // still tests its first class
  EXPECT_EQ(raised.Take(), Names{"IllegalCastException"});
  RuntimeUnlockArray(again);
  RuntimeUnlockArray(w);
  EXPECT_EQ(mArray->refCount, 1);

  // Without a class there is nothing to test, so the array itself comes back, also with a further
  // reference that the caller must release.
  RuntimeArray* plain = RuntimeCreateArrayCastWrapper(mArray, nullptr);
  EXPECT_EQ(plain, mArray);
  EXPECT_EQ(mArray->refCount, 2);
  RuntimeUnlockArray(plain);
  EXPECT_EQ(RuntimeCreateArrayCastWrapper(nullptr, mA), nullptr);
}

TEST_F(CastWrapper, AWrappedRecordWithoutATableAnswersNothing) {
  AlertCapture alerts;
  RuntimeArray* odd = CreateArray(1, 12, 1);
  RuntimeArray* w = RuntimeCreateArrayCastWrapper(odd, mA);
  EXPECT_EQ(CallSlot<RuntimeObject*>(w->ops->get, w, 0), nullptr);
  CallSlot<void>(w->ops->insert, w, 0, mAnA);
  EXPECT_EQ(w->ops->ubound(w, 1), -1);
  // The references are the fixture's and that of mArray, so the failed insert kept none.
  EXPECT_EQ(mAnA->refCount, 2);
  // The wrapper has its own reference to odd, so the caller's can go first.
  RuntimeUnlockArray(odd);
  RuntimeUnlockArray(w);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"0"});
}

}  // namespace
