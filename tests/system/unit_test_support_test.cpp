// The runtime's self-test list and failure report, and the registry of native
// objects: order of the operations, the start-up list, the exact report text,
// duplicates, shrinking storage, and destruction that changes the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/strings/StringCriticalSection.h"
#include "runtime/strings/StringStorage.h"
#include "system/RegisteredObjects.h"
#include "system/UnitTestSupport.h"

namespace unit_test_support_test {

// Drives mainly two registries that live as long as the process: a linked list of self-tests and
// an array of native object pointers. RecordingCase appends each call to gCalls, so a test can
// compare the whole order at once, and Tracked writes its id to the test's own log when it is
// destroyed. Because both registries outlast a test, the fixtures reset them: SavedTestList puts
// the start-up list back and ObjectRegistry empties the array.
std::vector<std::string> gCalls;

class RecordingCase : public UnitTest {
 public:
  explicit RecordingCase(const char* name) : mName(name) {}
  void RunTest() override { gCalls.push_back(mName + ".RunTest"); }
  void SetUp() override { gCalls.push_back(mName + ".SetUp"); }
  void TearDown() override { gCalls.push_back(mName + ".TearDown"); }

 private:
  std::string mName;
};

// Keeps the start-up list aside for a test and puts it back afterwards.
class SavedTestList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the clearing, which loses the head. Keeping the head alone is enough while
    // the start-up list has a single entry.
    mSaved = FirstTestCase();
    ClearTestCases();
    gCalls.clear();
  }
  void TearDown() override {
    // Registering links a case to the current head, so without this the saved case would point at
    // a test's local case that is already destroyed.
    ClearTestCases();
    RegisterTestCase(mSaved);
  }
  UnitTest* mSaved = nullptr;
};

// Uses no fixture, since SavedTestList would take away the very list it looks at; after fixture
// tests it still holds because their TearDown restores that list.
TEST(UnitTestSupport, TheStartUpListHoldsTestCaseItselfAloneAndRunningItPrintsNothing) {
  UnitTest* head = FirstTestCase();
  ASSERT_NE(head, nullptr);
  EXPECT_NE(dynamic_cast<TestCaseItself*>(head), nullptr);
  EXPECT_EQ(head->next, nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  RunAllTests();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(SavedTestList, CasesRunNewestFirstEachSetUpRunTearDown) {
  RecordingCase older("older"), newer("newer");
  RegisterTestCase(&older);
  RegisterTestCase(&newer);
  // The links run through the cases themselves, so a registered case must stay alive while the
  // list can reach it.
  EXPECT_EQ(newer.next, &older);
  RunAllTests();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"newer.SetUp", "newer.RunTest", "newer.TearDown", "older.SetUp",
                                              "older.RunTest", "older.TearDown"}));
  gCalls.clear();
  ClearTestCases();
  RunAllTests();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(FirstTestCase(), nullptr);
}

TEST(UnitTestSupport, AFailureIsReportedAsConditionAtFileAndLine) {
  ::testing::internal::CaptureStderr();
  // The report needs no test object: null is accepted as the first argument.
  ReportTestFailure(nullptr, "x > 0", "a", 12);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "x > 0 at a:12\n");
}

TEST(UnitTestSupport, TheStringLayerHooksAnswerThisPlatformsChoices) {
  EXPECT_FALSE(UseUTF32ForWideStrings());
  InitializeStringCriticalSection();
  deleteStringCriticalSection();
}

class Tracked : public RegisteredObject {
 public:
  Tracked(int id, std::vector<int>* log) : mId(id), mLog(log) {}
  // Runs after the destructor body of a derived class, so the id is logged last. The log has to
  // outlive the object.
  ~Tracked() override { mLog->push_back(mId); }

 private:
  int mId;
  std::vector<int>* mLog;
};

class ObjectRegistry : public ::testing::Test {
 protected:
  // Pointers left by a test would otherwise count in the next one and could refer to destroyed
  // objects.
  void TearDown() override { gRegisteredObjects.resize(0); }
};

TEST_F(ObjectRegistry, AnObjectAddedTwiceAndRemovedOnceIsGone) {
  std::vector<int> log;
  Tracked a(1, &log), b(2, &log);
  EXPECT_FALSE(IsRegisteredObject(&a));
  EXPECT_EQ(AddRegisteredObject(&a), 1u);
  EXPECT_EQ(AddRegisteredObject(&b), 2u);
  // Adding does not look for duplicates and returns the new count, so a, b, a gives 3; the one
  // removal below takes out both entries for a.
  EXPECT_EQ(AddRegisteredObject(&a), 3u);
  RemoveRegisteredObject(&a);
  EXPECT_FALSE(IsRegisteredObject(&a));
  EXPECT_TRUE(IsRegisteredObject(&b));
  EXPECT_EQ(gRegisteredObjects.size(), 1u);
  RemoveRegisteredObject(&b);
  EXPECT_EQ(gRegisteredObjects.size(), 0u);
}

TEST_F(ObjectRegistry, StorageShrinksAsEntriesAreRemoved) {
  std::vector<int> log;
  std::vector<Tracked*> objects;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(new Tracked(i, &log));
    AddRegisteredObject(objects.back());
  }
  EXPECT_EQ(gRegisteredObjects.mBufItems, 64u);  // 16, 32, 64
  // Once more than twice the count is free: the count rounded down to 16, plus 16.
  for (int i = 39; i >= 22; --i) RemoveRegisteredObject(objects[i]);
  // 22 entries are left and 42 of the 64 places are free, which is not more than twice 22.
  EXPECT_EQ(gRegisteredObjects.mBufItems, 64u);
  // Now 21 are left and 43 are free, more than 42, so the size becomes 16 + 16 = 32.
  RemoveRegisteredObject(objects[21]);
  EXPECT_EQ(gRegisteredObjects.mBufItems, 32u);
  for (int i = 20; i >= 10; --i) RemoveRegisteredObject(objects[i]);
  EXPECT_EQ(gRegisteredObjects.size(), 10u);
  // At 11 entries 21 places are free, under the limit of 22; at 10 there are 22 free, over 20, and
  // 10 rounds down to 0, plus 16.
  EXPECT_EQ(gRegisteredObjects.mBufItems, 16u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gRegisteredObjects[i], objects[i]);
  // Removal does not destroy an object, so the test still owns all 40.
  for (Tracked* t : objects) delete t;
}

TEST_F(ObjectRegistry, DestroyingGoesLastToFirstAndStopsWhenADestructionShrankTheRegistry) {
  std::vector<int> log;
  Tracked* first = new Tracked(1, &log);
  Tracked* second = new Tracked(2, &log);
  AddRegisteredObject(first);
  AddRegisteredObject(second);
  // No pointer is kept, because DestroyRegisteredObjects deletes the object.
  AddRegisteredObject(new Tracked(3, &log));
  DestroyRegisteredObjects();
  EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(gRegisteredObjects.size(), 0u);
  EXPECT_EQ(gRegisteredObjects.mBufItems, 0u);

  // The last one's destruction removes the two before it: the walk ends there
  // instead of reading the freed places.
  log.clear();
  Tracked* a = new Tracked(10, &log);
  Tracked* b = new Tracked(11, &log);
  AddRegisteredObject(a);
  AddRegisteredObject(b);
  // Its destructor body runs before ~Tracked, so both other entries are gone from the registry by
  // the time 12 is logged.
  struct RemovesBoth : Tracked {
    RemovesBoth(std::vector<int>* log, RegisteredObject* x, RegisteredObject* y) : Tracked(12, log), mX(x), mY(y) {}
    ~RemovesBoth() override {
      RemoveRegisteredObject(mX);
      RemoveRegisteredObject(mY);
    }
    RegisteredObject* mX;
    RegisteredObject* mY;
  };
  // Added last so that it is destroyed first, while a and b are still registered.
  AddRegisteredObject(new RemovesBoth(&log, a, b));
  DestroyRegisteredObjects();
  EXPECT_EQ(log, (std::vector<int>{12}));
  EXPECT_EQ(gRegisteredObjects.size(), 0u);
  // Having left the registry before the walk reached them, a and b were not destroyed and still
  // belong to the test.
  delete a;
  delete b;
}

}  // namespace unit_test_support_test
