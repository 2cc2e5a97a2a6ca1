// Element slots: positions in one, two and n dimensions, widening and
// narrowing of the small kinds, the bounds test with its harmless results,
// and who owns string and object references.
#include <gtest/gtest.h>

#include <cmath>

#include "array_test_support.h"
#include "runtime/strings/RuntimeStringFoundation.h"

namespace {

// Exercises the slots of an array's operation table, mostly by writing through one slot and
// reading back through another. CallSlot calls a slot with its fixed argument list, while CallSetN
// and CallVariadic serve arrays of no dimension or of three. Ints views the block directly, which
// shows where an element landed and not merely that it reads back. RaisedExceptions gathers what
// the slots raise, and a Take must come between legal and illegal calls to tell them apart.
// CreateArray hands over one reference, so the tests end by unlocking their arrays.
int32_t* Ints(RuntimeArray* a) { return static_cast<int32_t*>(a->storage); }

TEST(ElementAccess, TwoDimensionsPutTheFirstIndexFastest) {
  RaisedExceptions raised;
  // The arguments are upper bounds, so 2 and 3 give 3 x 4 = 12 elements. Element (i, j) lies at i
  // + 3 * j: (1, 2) at 7 and (2, 3) at 11.
  RuntimeArray* a = CreateArray(2, kArrayInt32, 2, 3);
  for (int32_t j = 0; j <= 3; ++j)
    for (int32_t i = 0; i <= 2; ++i) CallSlot<void>(a->ops->set, a, 10 * i + j, i, j);
  EXPECT_EQ(Ints(a)[7], 12);   // (1, 2)
  EXPECT_EQ(Ints(a)[11], 23);  // (2, 3), the last
  EXPECT_EQ(CallSlot<int32_t>(a->ops->get, a, 1, 2), 12);
  EXPECT_EQ(CallSlot<int32_t>(a->ops->getUnchecked, a, 2, 3), 23);
  EXPECT_TRUE(raised.Take().empty());
  EXPECT_EQ(CallSlot<int32_t>(a->ops->get, a, 3, 0), 0);
  EXPECT_EQ(CallSlot<int32_t>(a->ops->get, a, 0, -1), 0);
  // Column 4 would be slot 0 + 3 * 4 = 12, one past the block, so the store must be dropped as
  // well as raise.
  CallSlot<void>(a->ops->set, a, 99, 0, 4);
  EXPECT_EQ(raised.Take().size(), 3u);
  for (int32_t k = 0; k < 12; ++k) EXPECT_NE(Ints(a)[k], 99);
  RuntimeUnlockArray(a);
}

TEST(ElementAccess, NDimensionsTestEveryIndexInOrder) {
  RaisedExceptions raised;
  RuntimeArray* a = CreateArray(3, kArrayInt64, 1, 2, 3);  // 2 x 3 x 4
  // A value above 32 bits shows up any slot that cuts the element short.
  CallSetN(a->ops->set, a, int64_t(1) << 40, 1, 2, 3);
  CallSetN(a->ops->setUnchecked, a, int64_t(-5), 1, 0, 1);
  auto* e = static_cast<int64_t*>(a->storage);
  // The strides are 1, 2 and 2 * 3 = 6, which puts (1, 2, 3) at 23, the last of 24 elements.
  EXPECT_EQ(e[1 + 2 * 2 + 3 * 6], int64_t(1) << 40);
  EXPECT_EQ(e[1 + 0 + 1 * 6], -5);
  EXPECT_EQ(CallVariadic<int64_t>(a->ops->get, a, 1, 2, 3), int64_t(1) << 40);
  EXPECT_EQ(CallVariadic<int64_t>(a->ops->getUnchecked, a, 1, 0, 1), -5);
  EXPECT_TRUE(raised.Take().empty());
  // Flat, this is 3 * 2 = 6, well inside the block; only a test of each index by itself can catch
  // it.
  EXPECT_EQ(CallVariadic<int64_t>(a->ops->get, a, 0, 3, 0), 0);  // second index out of range
  CallSetN(a->ops->set, a, int64_t(7), 0, 0, 4);
  EXPECT_EQ(raised.Take().size(), 2u);
  RuntimeUnlockArray(a);

  // No dimensions means a single element, reached without an index.
  RuntimeArray* scalar = CreateArray(0, kArrayDouble);
  CallSetN(scalar->ops->set, scalar, 2.5);
  EXPECT_EQ(CallVariadic<double>(scalar->ops->get, scalar), 2.5);
  RuntimeUnlockArray(scalar);
}

TEST(ElementAccess, SmallKindsNarrowOnStoreAndWidenBySignedness) {
  // The store keeps the low bits and the read extends them: 200 in a signed byte is 200 - 256 =
  // -56, and 0x180 keeps 0x80, which is -128.
  struct Case {
    int32_t kind;
    int32_t stored;
    int32_t read;
  } cases[] = {
      {kArrayUInt8, 200, 200},       {kArrayInt8, 200, -56},          {kArrayInt8, 0x180, -128},
      {kArrayUInt16, 0x12345, 0x2345}, {kArrayInt16, 0x7FFF8000, -32768}, {kArrayUInt16, -1, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stored " << c.stored);
    for (int32_t dimensions : {1, 2, 3}) {
      RuntimeArray* a = CreateArray(dimensions, c.kind, 1, 1, 1);
      if (dimensions == 1) CallSlot<void>(a->ops->set, a, c.stored, 1);
      else if (dimensions == 2) CallSlot<void>(a->ops->set, a, c.stored, 1, 0);
      else CallSetN(a->ops->set, a, c.stored, 1, 0, 0);
      int32_t read = dimensions == 1   ? CallSlot<int32_t>(a->ops->get, a, 1)
                     : dimensions == 2 ? CallSlot<int32_t>(a->ops->get, a, 1, 0)
                                       : CallVariadic<int32_t>(a->ops->get, a, 1, 0, 0);
      EXPECT_EQ(read, c.read);
      if (dimensions == 1) {
        // The insert moves the earlier element from 1 to 2 and leaves the zero from creation at 1.
        // Finding c.stored at 0 proves that indexOf narrows the value it looks for, as a store
        // does.
        CallSlot<void>(a->ops->insert, a, 0, c.stored);
        EXPECT_EQ(CallSlot<int32_t>(a->ops->indexOf, a, c.stored, 0), 0);
        EXPECT_EQ(CallSlot<int32_t>(a->ops->indexOf, a, c.read, 1), 2);
      }
      RuntimeUnlockArray(a);
    }
  }
}

TEST(ElementAccess, EmptyArraysRaiseAndAnswerZeroOfTheirKind) {
  RaisedExceptions raised;
  RuntimeArray* d = CreateArray(1, kArrayDouble, -1);
  RuntimeArray* f = CreateArray(1, kArraySingle, -1);
  RuntimeArray* s = CreateArray(1, kArrayString, -1);
  EXPECT_EQ(CallSlot<double>(d->ops->get, d, 0), 0.0);
  EXPECT_EQ(CallSlot<float>(f->ops->get, f, 0), 0.0f);
  EXPECT_EQ(CallSlot<stringStorage*>(s->ops->get, s, 0), nullptr);
  CallSlot<void>(s->ops->set, s, static_cast<stringStorage*>(nullptr), 0);
  // Three reads and one store, each on an array without elements.
  EXPECT_EQ(raised.Take().size(), 4u);
  for (RuntimeArray* a : {d, f, s}) RuntimeUnlockArray(a);
}

TEST(ElementAccess, ReadsHandOutAReferenceAndStoresKeepTheirOwn) {
  stringStorage* s = StringFromCString("one");
  RuntimeArray* a = CreateArray(2, kArrayString, 1, 1);
  CallSlot<void>(a->ops->set, a, s, 1, 1);
  EXPECT_EQ(s->refCount, 2);
  // The new reference and the one given up cancel out, so the count stays at 2: the test's and the
  // array's.
  CallSlot<void>(a->ops->set, a, s, 1, 1);  // over itself
  EXPECT_EQ(s->refCount, 2);
  stringStorage* read = CallSlot<stringStorage*>(a->ops->get, a, 1, 1);
  EXPECT_EQ(read, s);
  EXPECT_EQ(s->refCount, 3);
  RuntimeUnlockString(read);
  EXPECT_EQ(CallSlot<stringStorage*>(a->ops->get, a, 0, 0), nullptr);
  // Storing null gives up the array's reference, even through the unchecked slot.
  CallSlot<void>(a->ops->setUnchecked, a, static_cast<stringStorage*>(nullptr), 1, 1);
  EXPECT_EQ(s->refCount, 1);
  RuntimeUnlockArray(a);
  RuntimeUnlockString(s);
}

TEST(ElementAccess, FloatingPointValuesPassInTheirOwnWidth) {
  RuntimeArray* f = CreateArray(3, kArraySingle, 0, 0, 1);
  CallSetN(f->ops->set, f, 1.5f, 0, 0, 1);
  EXPECT_EQ(CallVariadic<float>(f->ops->get, f, 0, 0, 1), 1.5f);
  RuntimeUnlockArray(f);
  RuntimeArray* d = CreateArray(1, kArrayDouble, 2);
  CallSlot<void>(d->ops->set, d, -0.0, 1);
  CallSlot<void>(d->ops->set, d, std::nan(""), 2);
  // The search starts at 1 because element 0 is still a plain zero and would match first. Elements
  // compare as numbers, not as bits, so NaN below is not found although element 2 holds one.
  EXPECT_EQ(CallSlot<int32_t>(d->ops->indexOf, d, 0.0, 1), 1);  // 0.0 finds -0.0
  EXPECT_EQ(CallSlot<int32_t>(d->ops->indexOf, d, std::nan(""), 0), -1);
  RuntimeUnlockArray(d);
}

}  // namespace
