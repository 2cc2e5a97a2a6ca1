// The Runtime object's counters over the live objects and the memory in use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/objects/RuntimeDebug.h"

namespace {

// Three fresh objects of a named class, newest first, on top of whatever
// already lives; the Runtime object exists before them.
class RuntimeDebugTest : public ::testing::Test {
 protected:
  // The fixture takes its own reference to the Runtime object and gives it back in TearDown. The
  // count is sampled before the probes exist, so tests can expect mCountBefore plus what they
  // created.
  void SetUp() override {
    mRuntime = RuntimeDebugInstance();
    // The class is created by the first test that runs and shared through the static by the later
    // ones, so each test adds only objects.
    if (!gClass) {
      gClass = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
      gClass->instanceSize = 64;
      gClass->name = string("DebugProbe").ExtractStringStorage();
    }
    mCountBefore = RuntimeDebugObjectCount(mRuntime, 0);
    // Inserting at the front makes mObjects[n] the object that index n should report: probes
    // created as a, b, c are stored as c, b, a.
    for (int i = 0; i < 3; ++i) mObjects.insert(mObjects.begin(), RuntimeNewObject(gClass));
  }
  // Each object still in mObjects must have exactly one reference left when a test ends, and an
  // object the test freed must have been taken out. Otherwise the count does not return to its
  // starting value.
  void TearDown() override {
    for (RuntimeObject* o : mObjects) RuntimeUnlockObject(o);
    EXPECT_EQ(RuntimeDebugObjectCount(mRuntime, 0), mCountBefore);
    RuntimeUnlockObject(mRuntime);
  }

  // The expected ID is the low 32 bits of the address XORed with a constant, so address 0x1000
  // gives 0x7848B4. The work is done unsigned and cast last, so an ID can be negative.
  int32_t Id(RuntimeObject* o) { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(o)) ^ 0x7858B4u); }

  static RuntimeClass* gClass;
  RuntimeObject* mRuntime = nullptr;
  int32_t mCountBefore = 0;
  std::vector<RuntimeObject*> mObjects;  // newest first
};

RuntimeClass* RuntimeDebugTest::gClass = nullptr;

TEST_F(RuntimeDebugTest, TheRuntimeObjectIsSingleAndNotCounted) {
  RuntimeObject* again = RuntimeDebugInstance();
  EXPECT_EQ(again, mRuntime);
  // The second call handed out a further reference to the same object. It goes back here, which
  // leaves the fixture's own for TearDown.
  RuntimeUnlockObject(again);
  EXPECT_EQ(RuntimeDebugObjectCount(mRuntime, 0), mCountBefore + 3);
  // GetLiveObjectCount includes the Runtime object, hence the difference of one.
  EXPECT_EQ(RuntimeDebugObjectCount(mRuntime, 0), GetLiveObjectCount() - 1);
}

TEST_F(RuntimeDebugTest, NthObjectsCountFromTheNewest) {
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, n), mObjects[n]);
    EXPECT_EQ(RuntimeDebugObjectID(mRuntime, n), Id(mObjects[n]));
    EXPECT_EQ(RuntimeDebugObjectRefs(mRuntime, n), 1);
    // Adopt takes over the returned record, so the name is released at the end of each pass.
    string name = string::Adopt(RuntimeDebugObjectClass(mRuntime, n));
    EXPECT_STREQ(name.CString(), "DebugProbe");
  }
  // The loop moved from newer to older; these lookups step back from index 2 to 1, so a remembered
  // position must also serve a smaller index.
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 2), mObjects[2]);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 1), mObjects[1]);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, -1), nullptr);
  RuntimeLockObject(mObjects[1]);
  EXPECT_EQ(RuntimeDebugObjectRefs(mRuntime, 1), 2);
  RuntimeUnlockObject(mObjects[1]);
}

TEST_F(RuntimeDebugTest, IndexesPastTheOldestGiveNothing) {
  int32_t count = RuntimeDebugObjectCount(mRuntime, 0);
  // The oldest object sits at count - 1. From count on, the pointer results are null and the
  // numeric ones 0.
  EXPECT_NE(RuntimeDebugObjectAt(mRuntime, count - 1), nullptr);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, count), nullptr);
  EXPECT_EQ(RuntimeDebugObjectID(mRuntime, count), 0);
  EXPECT_EQ(RuntimeDebugObjectRefs(mRuntime, count), 0);
  EXPECT_EQ(RuntimeDebugObjectClass(mRuntime, count), nullptr);
}

// The remembered position must not outlive its object, nor the numbering
// that objects created or freed since then shift.
TEST_F(RuntimeDebugTest, CreatedAndFreedObjectsMoveTheNumbering) {
  // This lookup makes index 1 the remembered position just before that very object is freed.
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 1), mObjects[1]);
  RuntimeUnlockObject(mObjects[1]);
  // With c, b, a stored, freeing b leaves c, a, so index 1 must now find a. The erase also keeps
  // TearDown from unlocking b again.
  mObjects.erase(mObjects.begin() + 1);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 1), mObjects[1]);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 0), mObjects[0]);

  RuntimeObject* newest = RuntimeNewObject(gClass);
  mObjects.insert(mObjects.begin(), newest);
  // The new object takes index 0 and shifts the others up by one, so index 1 now means the object
  // that was at 0 a moment ago.
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 1), mObjects[1]);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 0), newest);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 2), mObjects[2]);
}

// The program size in pages from /proc, in bytes, kept to 32 bits as the
// language's Integer holds it.
int32_t StatmBytes() {
  FILE* f = fopen(("/proc/" + std::to_string(getpid()) + "/statm").c_str(), "r");
  if (!f) return 0;
  long long pages = 0;
  if (fscanf(f, "%lld", &pages) != 1) pages = 0;
  fclose(f);
  // Multiplying in 64 bits and narrowing through uint32_t keeps the low 32 bits: 786432 pages of
  // 4096 bytes are 3221225472, which becomes -1073741824.
  return int32_t(uint32_t(uint64_t(pages) * uint64_t(sysconf(_SC_PAGESIZE))));
}

TEST_F(RuntimeDebugTest, MemoryUsedIsTheProgramSizeInBytes) {
  // The program size can change between two reads, so it is sampled on both sides of the call and
  // a match with either is accepted.
  int32_t before = StatmBytes();
  int32_t used = RuntimeDebugMemoryUsed(mRuntime, 0);
  int32_t after = StatmBytes();
  EXPECT_TRUE(used == before || used == after) << used << " " << before << " " << after;
  // Cutting to 32 bits keeps a multiple of the page size, a power of two, so the remainder is 0
  // even for a negative value.
  EXPECT_EQ(used % int32_t(sysconf(_SC_PAGESIZE)), 0);
}

TEST_F(RuntimeDebugTest, ObjectCountFollowsAllocations) {
  std::vector<RuntimeObject*> more;
  for (int i = 0; i < 64; ++i) more.push_back(RuntimeNewObject(gClass));
  EXPECT_EQ(RuntimeDebugObjectCount(mRuntime, 0), mCountBefore + 3 + 64);
  // Freeing the even positions punches holes throughout the newest 64 objects. The 32 odd ones
  // stay, so indexes 0 and 1 are more[63] and more[61].
  for (int i = 0; i < 64; i += 2) RuntimeUnlockObject(more[i]);
  EXPECT_EQ(RuntimeDebugObjectCount(mRuntime, 0), mCountBefore + 3 + 32);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 0), more[63]);
  EXPECT_EQ(RuntimeDebugObjectAt(mRuntime, 1), more[61]);
  // These objects are not in mObjects, so they must go before TearDown compares the counts.
  for (int i = 1; i < 64; i += 2) RuntimeUnlockObject(more[i]);
}

TEST(RuntimeDefinitionTest, MembersAndSize) {
  ObjectDefinition* definition = GetRuntimeDefinition();
  // Tying the declared size to the C++ struct makes a field added on one side only show up here.
  EXPECT_EQ(definition->objectSize, int32_t(sizeof(RuntimeDebugObject)));
  RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(definition);
  ASSERT_EQ(cls->propertyCount, 2);
  EXPECT_STREQ(stringStorage::CString(cls->properties[0].name), "ObjectCount%i4%");
  EXPECT_STREQ(stringStorage::CString(cls->properties[1].name), "MemoryUsed%i4%");
  ASSERT_EQ(cls->namedMethodCount, 3);
  EXPECT_STREQ(stringStorage::CString(cls->namedMethods[1].signature), "ObjectClass%s%o<Runtime>i4");
  EXPECT_EQ(reinterpret_cast<void*>(cls->destructor), reinterpret_cast<void*>(&RuntimeDebugDestructor));
}

}  // namespace
