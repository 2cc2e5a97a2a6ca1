// Pollables are polled last registered first and unregistered from the end;
// shutdown tasks run newest first, and one created while they run runs too.
#include <gtest/gtest.h>

#include <string>

#include "runtime/app/ShutdownTasks.h"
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
