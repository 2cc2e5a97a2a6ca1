// ObjectCursor: objects supplied one at a time by the NextObject event, kept
// for reading by position and counting.
#include <gtest/gtest.h>

#include "runtime/objects/DefinitionConverter.h"
#include "runtime/objects/ObjectCursor.h"

namespace {

// A cursor subclass whose NextObject handler hands out up to kAvailable new
// objects, counting the calls.
class ObjectCursorTest : public ::testing::Test {
 protected:
  static constexpr int kAvailable = 5;

  // Counts the call even when nothing is left, so running the cursor to its end takes one call
  // more than there are objects. The reference to the new object passes to whoever called the
  // event.
  static RuntimeObject* NextObject(RuntimeObject*) {
    ++gCalls;
    if (gHandedOut >= kAvailable) return nullptr;
    ++gHandedOut;
    return RuntimeNewObject(gItemClass);
  }

  void SetUp() override {
    gCalls = gHandedOut = 0;
    // The two classes are built once and shared by the tests through statics; the counters above
    // start again for each test.
    if (!gItemClass) {
      gItemClass = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
      gItemClass->instanceSize = int32_t(sizeof(RuntimeObject));
      RuntimeClass* cursor = ObjectDefinition::GetRuntimeClass(GetObjectCursorDefinition());
      // The subclass adds no members, so its tables are given the same sizes as those of the
      // cursor class.
      gSubclass = RuntimeNewClass(cursor, cursor->methodCount, cursor->interfaceCount, cursor->eventCount,
                                  cursor->namedMethodCount, cursor->propertyCount);
      // Instances need room for the cursor's own fields, as the cursor functions are called on
      // them.
      gSubclass->instanceSize = cursor->instanceSize;
      // Installs the handler in the slot the hook was numbered with, so the test does not depend
      // on a fixed event position.
      gSubclass->eventTable[ObjectCursorNextObjectHook()->eventIndex].vector = reinterpret_cast<void*>(&NextObject);
    }
    // Taken last, so that objects made during the set-up itself do not count as leaks in TearDown.
    mLiveBefore = GetLiveObjectCount();
  }

  void TearDown() override { EXPECT_EQ(GetLiveObjectCount(), mLiveBefore); }

  static int gCalls;
  static int gHandedOut;
  static RuntimeClass* gItemClass;
  static RuntimeClass* gSubclass;
  int32_t mLiveBefore = 0;
};

int ObjectCursorTest::gCalls = 0;
int ObjectCursorTest::gHandedOut = 0;
RuntimeClass* ObjectCursorTest::gItemClass = nullptr;
RuntimeClass* ObjectCursorTest::gSubclass = nullptr;

TEST_F(ObjectCursorTest, WithoutAHandlerTheCursorIsEmpty) {
  RuntimeObject* cursor = ObjectDefinition::NewInstance(GetObjectCursorDefinition());
  ASSERT_NE(cursor, nullptr);
  // With no handler in place, counting, reading by position and fetching all end at once with zero
  // or null.
  EXPECT_EQ(objectCursorCountGetter(cursor, 0), 0);
  EXPECT_EQ(objectCursorGetItem(cursor, 1), nullptr);
  EXPECT_EQ(objectCursorNextObject(cursor), nullptr);
  RuntimeUnlockObject(cursor);
}

TEST_F(ObjectCursorTest, ItemsAreFetchedOnlyAsFarAsAsked) {
  RuntimeObject* cursor = RuntimeNewObject(gSubclass);
  // Positions start at 1, so asking for the third item makes the cursor fetch three objects and no
  // more.
  RuntimeObject* third = objectCursorGetItem(cursor, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(gCalls, 3);
  EXPECT_EQ(third->refCount, 2);  // the cursor's and ours
  RuntimeObject* second = objectCursorGetItem(cursor, 2);
  // Item 2 was kept on the way to item 3, so reading it makes no further call.
  EXPECT_EQ(gCalls, 3);
  EXPECT_NE(second, third);
  // Positions below 1 give null without fetching; a call made here would upset the total checked
  // below.
  EXPECT_EQ(objectCursorGetItem(cursor, 0), nullptr);
  EXPECT_EQ(objectCursorGetItem(cursor, -1), nullptr);

  EXPECT_EQ(objectCursorCountGetter(cursor, 0), kAvailable);
  // Counting has to reach the end: five calls bring objects and a sixth returns null, which makes
  // 6.
  EXPECT_EQ(gCalls, kAvailable + 1);
  EXPECT_EQ(objectCursorCountGetter(cursor, 0), kAvailable);
  // The end is remembered, so a second count does not ask the handler again.
  EXPECT_EQ(gCalls, kAvailable + 1);
  EXPECT_EQ(objectCursorGetItem(cursor, kAvailable + 1), nullptr);
  EXPECT_EQ(objectCursorGetItem(cursor, 2), second);
  RuntimeUnlockObject(second);
  // Item 2 was read twice and each read gave a reference of its own, hence two unlocks.
  RuntimeUnlockObject(second);
  RuntimeUnlockObject(third);
  RuntimeUnlockObject(cursor);  // releases the fetched objects
}

TEST_F(ObjectCursorTest, NextObjectHandsTheCallerTheHandlersReference) {
  RuntimeObject* cursor = RuntimeNewObject(gSubclass);
  RuntimeObject* first = objectCursorNextObject(cursor);
  ASSERT_NE(first, nullptr);
  // One reference belongs to the cursor, which keeps the object, and one to the caller.
  EXPECT_EQ(first->refCount, 2);
  RuntimeUnlockObject(first);
  // The object outlives the caller's unlock through the cursor's reference and is found again as
  // item 1.
  RuntimeObject* again = objectCursorGetItem(cursor, 1);
  EXPECT_EQ(again, first);
  RuntimeUnlockObject(again);
  RuntimeUnlockObject(cursor);
}

TEST_F(ObjectCursorTest, DefinitionDeclaresItsMembers) {
  ObjectDefinition* definition = GetObjectCursorDefinition();
  // A repeated call returns the same definition and does not build another.
  EXPECT_EQ(GetObjectCursorDefinition(), definition);
  EXPECT_EQ(definition->objectSize, int32_t(sizeof(ObjectCursorObject)));
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  ASSERT_EQ(cls->eventCount, 5);
  const char* const events[] = {"NextObject", "Remove", "PropertyCount", "PropertyName", "GetPropertyValue"};
  // The order matters as well as the names, since events are called through their index in this
  // table.
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(stringStorage::CString(cls->eventTable[i].name), events[i]);
  ASSERT_EQ(cls->propertyCount, 1);
  EXPECT_STREQ(stringStorage::CString(cls->properties[0].name), "Count%i4%");
  // Count has no setter and so is read-only.
  EXPECT_EQ(cls->properties[0].setter, nullptr);
  ASSERT_EQ(cls->namedMethodCount, 2);
  // The key reads as name, return type, then the object itself followed by the integer position.
  EXPECT_STREQ(stringStorage::CString(cls->namedMethods[1].signature),
               "GetItem%o<CollectionElement>%o<ObjectCursor>i4");
}

}  // namespace
