// The direct element reads that compiled code and plug-ins call: an object
// element comes with one more reference, a structure element is copied out, and
// a missing destination is reported, not written through.
#include <gtest/gtest.h>

#include <cstring>

#include "array_test_support.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/variants/Variant.h"
#include "support/AlertCapture.h"

namespace direct_reads_test {

// Elements are read through the direct-read functions and changed through the set slot or the
// ArraySetElement and ArrayAppendElement helpers, and the tests then check the reference counts,
// the bytes copied and the exceptions raised. An object read hands a reference to the caller, so
// each successful one is paired with an unlock. Exceptions are only recorded, so a failed read
// returns and its result can be checked too.
TEST(DirectReads, ObjectElementsComeWithAReference) {
  RuntimeArray* a = CreateArray(1, kArrayObject, 1);
  RuntimeObject* boxed = Int32ToVariant(5);
  CallSlot<void>(a->ops->set, a, boxed, 1);
  RaisedExceptions raised;
  RuntimeObject* read = RuntimeDirectReadObjectArray(a, 1);
  EXPECT_EQ(read, boxed);
  EXPECT_EQ(read->refCount, 3) << "ours, the array's and the read's";
  RuntimeUnlockObject(read);
  // Slot 0 was never set and reads as null without an exception; index 2 lies past the bound and
  // gives null with one. The single recorded name tells the two apart.
  EXPECT_EQ(RuntimeDirectReadObjectArray(a, 0), nullptr);
  EXPECT_EQ(RuntimeDirectReadObjectArray(a, 2), nullptr);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException"}));
  RuntimeUnlockObject(boxed);
  RuntimeUnlockArray(a);
}

TEST(DirectReads, StructureElementsAreCopiedOut) {
  struct Point {
    int32_t x, y, z;
  };
  RuntimeArray* a = RuntimeCreateStructureArray(1, int32_t(sizeof(Point)), 2);
  const Point p = {1, -2, 3};
  CallSlot<void>(a->ops->set, a, &p, 2);
  // The second Point is a guard: its 0x5A bytes would change if more than 12 bytes were copied
  // into the first.
  Point out[2];
  memset(out, 0x5A, sizeof out);
  RaisedExceptions raised;
  RuntimeDirectReadStructureArray(a, 2, &out[0]);
  EXPECT_EQ(memcmp(&out[0], &p, sizeof p), 0);
  EXPECT_EQ(out[1].x, 0x5A5A5A5A) << "no more than the element size";
  RuntimeDirectReadStructureArray(a, 3, &out[1]);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException"}));
  EXPECT_EQ(out[1].x, 0x5A5A5A5A) << "nothing copied outside the bounds";
  {
    AlertCapture alerts;
    // The index is valid, so the alert comes from the missing destination alone.
    RuntimeDirectReadStructureArray(a, 0, nullptr);
    EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"structure"});
  }
  RuntimeUnlockArray(a);
}

TEST(DirectReads, SetAndAppendElementGoThroughTheCheckedSlots) {
  RuntimeArray* a = CreateArray(1, kArrayObject, 0);
  RuntimeObject* first = Int32ToVariant(1);
  RuntimeObject* second = Int32ToVariant(2);
  ArraySetElement(a, 0, first);
  // The array had the single slot 0, so appending raises its upper bound to 1.
  ArrayAppendElement(a, second);
  EXPECT_EQ(RuntimeUBound(a), 1);
  RaisedExceptions raised;
  ArraySetElement(a, 5, first);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException"}));
  RuntimeObject* read = RuntimeDirectReadObjectArray(a, 1);
  EXPECT_EQ(read, second);
  RuntimeUnlockObject(read);
  RuntimeUnlockArray(a);
  RuntimeUnlockObject(first);
  RuntimeUnlockObject(second);
}

}  // namespace direct_reads_test
