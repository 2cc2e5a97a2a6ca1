// Pollables are polled last registered first and unregistered from the end;
// shutdown tasks run newest first, and one created while they run runs too.
#include <gtest/gtest.h>

#include <string>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/ShutdownTasks.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/loop/Pollables.h"

namespace {

std::string gLog;

class Named : public Pollable {
 public:
  explicit Named(char name) : mName(name) {}
  void Poll() override { gLog += mName; }
  char mName;
};

TEST(Pollables, PolledLastRegisteredFirst) {
  gLog.clear();
  Named a('a'), b('b'), never('n');
  RegisterPollable(&a);
  RegisterPollable(&b);
  RegisterPollable(&a);
  UnregisterPollable(&never);  // never registered: nothing changes
  PollAllPollables();
  EXPECT_EQ(gLog, "aba");
  UnregisterPollable(&a);  // the last registration goes
  gLog.clear();
  PollAllPollables();
  EXPECT_EQ(gLog, "ba");
  UnregisterPollable(&a);
  UnregisterPollable(&b);
  gLog.clear();
  PollAllPollables();
  EXPECT_EQ(gLog, "");
}

// An application's pollable object that removes itself inside its own _Poll,
// with nothing else holding it, lives until the poll has returned: the poll
// still reads its own fields afterwards.
struct PolledObject {
  RuntimeObject header;
  int32_t polls;
};
bool gPolledFreed = false;
bool gFreedDuringPoll = false;

void PollAndRemoveSelf(RuntimeObject* self) {
  ApplicationRemovePollableObject(nullptr, self);
  gFreedDuringPoll = gPolledFreed;
  ++reinterpret_cast<PolledObject*>(self)->polls;
}

TEST(Pollables, AnObjectRemovingItselfInItsPollLivesUntilThePollReturns) {
  static RuntimeClass* cls = [] {
    RuntimeClass* c = RuntimeNewClass(nullptr, 0, 1, 0, 0, 0);
    c->instanceSize = int32_t(sizeof(PolledObject));
    c->destructor = [](RuntimeObject*) { gPolledFreed = true; };
    InterfaceEntry& pollable = c->Interfaces()[0];
    pollable.interfaceClass = ObjectDefinition::GetRuntimeClass(GetPollableDefinition());
    pollable.methodCount = 1;
    pollable.methods = RuntimeNewVtable(1);
    pollable.methods[0].code = reinterpret_cast<void*>(&PollAndRemoveSelf);
    return c;
  }();
  gPolledFreed = gFreedDuringPoll = false;
  RuntimeObject* object = RuntimeNewObject(cls);
  ApplicationAddPollableObject(nullptr, object);
  RuntimeUnlockObject(object);  // the registration holds it alone
  EXPECT_FALSE(gPolledFreed);
  PollAllPollables();
  EXPECT_FALSE(gFreedDuringPoll);
  EXPECT_TRUE(gPolledFreed) << "released once the poll returned";
}

class Logged : public runShutdownTask {
 public:
  Logged(char name, char spawn = 0) : runShutdownTask("Logged"), mName(name), mSpawn(spawn) {}
  ~Logged() override {
    gLog += mName;
    if (mSpawn) new Logged(mSpawn);
  }
  char mName, mSpawn;
};

TEST(ShutdownTasks, RunNewestFirstOnceEach) {
  gLog.clear();
  new Logged('A');
  new Logged('B', 'X');
  new Logged('C');
  RunShutdownTasks();
  EXPECT_EQ(gLog, "CBXA");
  RunShutdownTasks();
  EXPECT_EQ(gLog, "CBXA");
}

TEST(UserCancelled, ClearedAndWithoutWindowsNeverSet) {
  ClearUserCancelled();
  EXPECT_FALSE(UserCancelled());
  EXPECT_FALSE(PollUserCancelled());  // no window layer: no key is down
}

}  // namespace
