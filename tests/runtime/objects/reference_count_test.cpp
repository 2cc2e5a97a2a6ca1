// Reference counting at its edges: locks and unlocks during destruction, an
// unlock at count 0, and releases made by destructors, which are queued so that
// one object's free never nests inside another's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/objects/RuntimeDebug.h"
#include "runtime/objects/RuntimeObject.h"

namespace {

// An object of the logging class: the header, an object it holds, its name.
struct Logged {
  RuntimeObject header;
  RuntimeObject* held[3];
  int name;
};

std::vector<std::string> gCountLog;
int gDepth = 0, gDeepest = 0;

void LogDestructor(RuntimeObject* o) {
  auto* self = reinterpret_cast<Logged*>(o);
  if (++gDepth > gDeepest) gDeepest = gDepth;
  gCountLog.push_back("destroy " + std::to_string(self->name) + " live " +
                 std::to_string(RuntimeDebugObjectCount(nullptr, 0)));
  // Locking and unlocking oneself while being freed changes nothing.
  RuntimeLockObject(o);
  RuntimeUnlockObject(o);
  if (o->refCount != 0) gCountLog.push_back("count " + std::to_string(o->refCount) + " inside the destructor");
  for (RuntimeObject* held : self->held) RuntimeUnlockObject(held);
  --gDepth;
}

class ReferenceCount : public ::testing::Test {
 protected:
  void SetUp() override {
    gCountLog.clear();
    gDepth = gDeepest = 0;
    m_class = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
    m_class->instanceSize = int32_t(sizeof(Logged));
    m_class->destructor = LogDestructor;
  }

  Logged* New(int name) {
    auto* o = reinterpret_cast<Logged*>(RuntimeNewObject(m_class));
    o->name = name;
    return o;
  }
  static RuntimeObject* Obj(Logged* o) { return &o->header; }
  static std::string Destroyed(int name, int32_t live) {
    return "destroy " + std::to_string(name) + " live " + std::to_string(live);
  }

  RuntimeClass* m_class = nullptr;
};

TEST_F(ReferenceCount, LockAndUnlockInsideTheOwnDestructorChangeNothing) {
  Logged* a = New(1);
  int32_t live = RuntimeDebugObjectCount(nullptr, 0);
  RuntimeUnlockObject(Obj(a));
  // Destroyed once, the count stayed 0 inside, and the object is gone.
  EXPECT_EQ(gCountLog, std::vector<std::string>{Destroyed(1, live)});
  EXPECT_EQ(RuntimeDebugObjectCount(nullptr, 0), live - 1);
}

TEST_F(ReferenceCount, UnlockAtCountZeroLeavesZero) {
  Logged* a = New(1);
  a->header.refCount = 0;
  RuntimeUnlockObject(Obj(a));
  EXPECT_EQ(a->header.refCount, 0);
  RuntimeLockObject(Obj(a));  // nor does a lock revive it
  EXPECT_EQ(a->header.refCount, 0);
  EXPECT_TRUE(gCountLog.empty());
  a->header.refCount = 1;
  RuntimeUnlockObject(Obj(a));
  EXPECT_EQ(gCountLog.size(), 1u);
}

TEST_F(ReferenceCount, ObjectReleasedByADestructorIsDestroyedAfterTheFreeFinished) {
  Logged* a = New(1);
  Logged* b = New(2);
  a->held[0] = Obj(b);  // a holds the only reference to b
  int32_t live = RuntimeDebugObjectCount(nullptr, 0);
  RuntimeUnlockObject(Obj(a));
  // When b's destructor runs, a is no longer counted: its free had finished.
  EXPECT_EQ(gCountLog, (std::vector<std::string>{Destroyed(1, live), Destroyed(2, live - 1)}));
  EXPECT_EQ(gDeepest, 1);
  EXPECT_EQ(RuntimeDebugObjectCount(nullptr, 0), live - 2);
}

TEST_F(ReferenceCount, ChainOfTenIsFreedWithoutNestingAndReleasesLastInFirstOut) {
  std::vector<Logged*> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(New(i));
  for (int i = 0; i + 1 < 10; ++i) chain[size_t(i)]->held[0] = Obj(chain[size_t(i) + 1]);
  // The last link also releases three more: the last one it let go goes first.
  Logged* fan[3] = {New(100), New(101), New(102)};
  for (int k = 0; k < 3; ++k) chain[9]->held[k] = Obj(fan[k]);
  int32_t live = RuntimeDebugObjectCount(nullptr, 0);
  RuntimeUnlockObject(Obj(chain[0]));
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(Destroyed(i, live - i));
  expected.push_back(Destroyed(102, live - 10));
  expected.push_back(Destroyed(101, live - 11));
  expected.push_back(Destroyed(100, live - 12));
  EXPECT_EQ(gCountLog, expected);
  EXPECT_EQ(gDeepest, 1);
  EXPECT_EQ(RuntimeDebugObjectCount(nullptr, 0), live - 13);
}

}  // namespace
