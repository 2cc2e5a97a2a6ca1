// The poll pass, the delivery of pending events and the sockets' lifetimes:
// sockets that close themselves or others during a pass, polling only the
// owner-less ones, events held while suspended and delivered in order after,
// partial and full resets, the owner freed by an error close, the polling
// task's period and what it polls inside a nested loop, and handlers that
// close their socket or drop its owner.
#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <memory>

#include "SerialTestSupport.h"
#include "SocketTestSupport.h"
#include "runtime/loop/Pollables.h"

namespace socket_core_test {

using namespace socket_test_support;

// A socket whose poll runs a test action and records that it ran.
class PassSocket : public SocketCore {
 public:
  PassSocket(RuntimeObject* owner, std::string* log, char name) : SocketCore(owner), mLog(log), mName(name) {}
  void Poll() override {
    *mLog += mName;
    if (onPoll) onPoll();
  }
  void Enlist() { Listen(0); }
  bool HasDeliverableEvents() override { return eventsPending; }
  std::function<void()> onPoll;
  bool eventsPending = false;

 private:
  std::string* mLog;
  char mName;
};

TEST(SocketPollPass, SocketsClosedDuringThePassLeaveTheOthersPolledOnce) {
  std::string log;
  std::vector<std::unique_ptr<PassSocket>> sockets;
  for (char name : std::string("abcde")) {
    sockets.emplace_back(new PassSocket(nullptr, &log, name));
    sockets.back()->Enlist();
  }
  // d closes itself and b; the pass goes on with c and a.
  sockets[3]->onPoll = [&] {
    sockets[3]->Close(false);
    sockets[1]->Close(false);
  };
  PollSocketsOnce(false);
  EXPECT_EQ(log, "edca");
  log.clear();
  PollSocketsOnce(false);
  EXPECT_EQ(log, "eca");
  for (auto& s : sockets) s->Close(false);
  EXPECT_EQ(SocketPollList().size(), 0u);
}

TEST(SocketPollPass, SkipOwnedPollsOnlyTheOwnerlessSockets) {
  std::string log;
  OwnerObject* owner = NewOwner();
  PassSocket owned(&owner->header, &log, 'o'), free(nullptr, &log, 'f');
  owned.Enlist();
  free.Enlist();
  PollSocketsOnce(true);
  EXPECT_EQ(log, "f");
  PollSocketsOnce(false);
  EXPECT_EQ(log, "ffo");
  owned.Close(false);
  free.Close(false);
  RuntimeUnlockObject(&owner->header);
}

TEST(SocketPollPass, PollingTaskPeriodReturnsForASocketMadeAfterTheLastDied) {
  { PassSocket first(nullptr, nullptr, 'x'); EXPECT_EQ(PollingTaskPeriod(), 100); }
  EXPECT_EQ(LiveSocketCount(), 0);
  EXPECT_EQ(PollingTaskPeriod(), 0x7FFFFFFF);
  PassSocket next(nullptr, nullptr, 'y');
  EXPECT_EQ(PollingTaskPeriod(), 100);
}

struct CountingPollable : Pollable {
  void Poll() override { ++polls; }
  int polls = 0;
};

// Inside a nested loop (a modal dialog, a tracked menu) only the polling task
// polls the pollables and the serial ports (here one on a fake device, whose
// bytes nothing but a poll finds). Socket events pending there make full
// socket passes, one every 200 ms here: each spares the task its own socket
// pass, not the rest of its run.
TEST(PollingTask, PollsPollablesAndSerialPortsAtItsPeriodInsideANestedLoopWithSocketEventsPending) {
  using namespace serial_test_support;
  FakeSerialLayer layer;
  Fake().paths = {"/dev/fake0"};
  SerialEvents().clear();
  RuntimeObject* serial = NewSerialOn("/dev/fake0");
  ASSERT_EQ(serialOpen(serial), 1);
  Fake().incoming = "x";
  OnSerialData() = [](RuntimeObject* o) {
    stringStorage::RemoveReference(serialReadAll(o, nullptr));
    Fake().incoming = "x";
  };
  CountingPollable pollable;
  RegisterPollable(&pollable);
  std::string log;
  PassSocket pending(nullptr, &log, 'p');
  pending.onPoll = [&] { pending.eventsPending = false; };
  pending.Enlist();
  ASSERT_EQ(PollingTaskPeriod(), 100);
  guint events = g_timeout_add(200, [](gpointer socket) -> gboolean {
    static_cast<PassSocket*>(socket)->eventsPending = true;
    return TRUE;
  }, &pending);
  GMainLoop* nested = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(3500, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return FALSE;
  }, nested);
  g_main_loop_run(nested);
  g_main_loop_unref(nested);
  g_source_remove(events);
  // The period is 100 ticks (1.67 s): two or three runs in 3.5 s.
  EXPECT_GE(pollable.polls, 2);
  EXPECT_LE(pollable.polls, 3);
  EXPECT_GE(SerialEvents().size(), 2u);
  EXPECT_LE(SerialEvents().size(), 3u);
  EXPECT_GE(log.size(), 10u);  // the passes the pending events made
  UnregisterPollable(&pollable);
  OnSerialData() = nullptr;
  serialClose(serial);
  RuntimeUnlockObject(serial);
  pending.Close(false);
}

// The language events of owners, recorded through the owner hooks.
std::string gFired;
std::map<std::string, std::function<void(RuntimeObject*)>> gOnFire;
bool gAbortOnProgress = false;

void Fire(const std::string& event, RuntimeObject* owner) {
  gFired += (gFired.empty() ? "" : " ") + event;
  auto action = gOnFire.find(event);
  if (action != gOnFire.end()) action->second(owner);
}

class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFired.clear();
    gOnFire.clear();
    gAbortOnProgress = false;
    SocketOwnerHooks hooks = {};
    hooks.isTCPSocket = [](RuntimeObject*) { return int32_t(1); };
    hooks.fireConnected = [](RuntimeObject* o) { Fire("Connected", o); };
    hooks.fireDataAvailable = [](RuntimeObject* o) { Fire("DataAvailable", o); };
    hooks.fireSendComplete = [](RuntimeObject* o, int32_t aborted) {
      Fire(aborted ? "SendComplete(aborted)" : "SendComplete", o);
    };
    hooks.fireSendProgress = [](RuntimeObject* o, int32_t sent, int32_t left) {
      Fire("SendProgress(" + std::to_string(sent) + "," + std::to_string(left) + ")", o);
      return int32_t(gAbortOnProgress);
    };
    hooks.fireError = [](RuntimeObject* o) { Fire("Error", o); };
    hooks.nativeSocket = [](RuntimeObject* o) { return reinterpret_cast<OwnerObject*>(o)->native; };
    SetSocketOwnerHooks(hooks);
  }
  void TearDown() override {
    SetSocketOwnerHooks(mHooksBefore);  // the socket classes' own, if they were installed
    while (SocketEventsSuspended()) ResumeSocketEvents();
  }
  // The hooks in place before, given back: a socket class made later in the
  // process would otherwise fire its events into nothing.
  SocketOwnerHooks mHooksBefore = GetSocketOwnerHooks();
};

// A stream socket whose data lives in the base strings: every event of the
// delivery can be set pending by hand.
class BareTCPSocket : public TCPSocket {
 public:
  using TCPSocket::TCPSocket;
};

TEST_F(DeliveryTest, PendingEventsWaitWhileSuspendedAndArriveInOrderAfter) {
  int32_t freed = 0;
  OwnerObject* owner = NewOwner(&freed);
  auto* socket = new BareTCPSocket(&owner->header);
  owner->native = socket;
  socket->Connect(string("somewhere"), 1);
  socket->mSendBuffer = string();
  socket->mConnectedPending = socket->mDataPending = socket->mProgressPending = 1;
  socket->mOwedError.Owe();
  socket->mBytesSent = 10;
  socket->mLastError = 102;
  SuspendSocketEvents();
  socket->HandleEvents();
  socket->HandleEvents();
  EXPECT_EQ(gFired, "");
  EXPECT_TRUE(socket->mConnectedPending && socket->mDataPending && socket->mProgressPending &&
              socket->mOwedError.Owed());
  EXPECT_EQ(SocketPollList().size(), 1u);
  ResumeSocketEvents();
  socket->HandleEvents();
  // Send progress raises the send-complete event; the error closes the socket,
  // so no later delivery would bring it: it comes before the error.
  EXPECT_EQ(gFired, "Connected DataAvailable SendProgress(10,0) SendComplete Error");
  EXPECT_EQ(socket->mSendCompletePending, 0);
  EXPECT_EQ(SocketPollList().size(), 0u);
  EXPECT_EQ(freed, 0);
  RuntimeUnlockObject(&owner->header);
  EXPECT_EQ(freed, 1);
}

TEST_F(DeliveryTest, SendCompleteFollowsTheLastProgressAndAnAbortDiscardsTheRest) {
  OwnerObject* owner = NewOwner();
  auto* socket = new BareTCPSocket(&owner->header);
  owner->native = socket;
  socket->Connect(string("somewhere"), 1);
  socket->mSendBuffer = string("unsent");
  socket->mProgressPending = 1;
  socket->mBytesSent = 4;
  gAbortOnProgress = true;
  socket->HandleEvents();
  EXPECT_EQ(gFired, "SendProgress(4,6)");
  EXPECT_TRUE(socket->mSendBuffer.IsEmpty());
  gAbortOnProgress = false;
  socket->HandleEvents();
  EXPECT_EQ(gFired, "SendProgress(4,6) SendComplete(aborted)");
  EXPECT_FALSE(gSocketUserAborted);
  socket->Close(false);
  RuntimeUnlockObject(&owner->header);
}

TEST(SocketReset, PartialResetKeepsAnUnannouncedDataEventAndFullResetDropsIt) {
  BareTCPSocket socket(nullptr);
  socket.mDataPending = socket.mConnectedPending = 1;
  socket.mEvents = kSocketEventConnected;
  socket.Reset(false);
  EXPECT_EQ(socket.mDataPending, 1);
  EXPECT_EQ(socket.mConnectedPending, 0);
  EXPECT_EQ(socket.mEvents, 0u);
  socket.Reset(true);
  EXPECT_EQ(socket.mDataPending, 0);
}

TEST_F(DeliveryTest, ErrorOnASocketWhoseOwnerOnlyItsRegistrationHeldFreesTheOwner) {
  int32_t freed = 0;
  OwnerObject* owner = NewOwner(&freed);
  auto* socket = new BareTCPSocket(&owner->header);
  owner->native = socket;
  socket->Connect(string("somewhere"), 1);
  RuntimeUnlockObject(&owner->header);  // the registration holds the last reference
  EXPECT_EQ(freed, 0);
  gOnFire["Error"] = [](RuntimeObject*) {};
  socket->mOwedError.Owe();
  socket->mLastError = 102;
  socket->HandleEvents();  // closes the socket, and the owner goes with it
  EXPECT_EQ(gFired, "Error");
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(SocketPollList().size(), 0u);
  EXPECT_EQ(LiveSocketCount(), 0);
}

// Handlers that close their socket, drop the owner's last reference, or both,
// on a real connection; another socket in the list is polled through it all.
struct LifetimeCase {
  const char* event;
  bool closes;
  bool dropsOwner;
};

class SocketLifetimeTest : public DeliveryTest, public ::testing::WithParamInterface<LifetimeCase> {
 protected:
  // One peer for all cases: it greets every connection, then closes it, so every event fires.
  static void SetUpTestSuite() { greeter = new PythonPeer(kGreetAndCloseServer, {"bye"}); }
  static void TearDownTestSuite() {
    delete greeter;
    greeter = nullptr;
  }
  static PythonPeer* greeter;
};
PythonPeer* SocketLifetimeTest::greeter = nullptr;

TEST_P(SocketLifetimeTest, HandlerThatClosesOrDropsItsOwnerLeavesThePassGoingOn) {
  const LifetimeCase& c = GetParam();
  PythonPeer* echo = greeter;
  int32_t freed = 0;
  OwnerObject* owner = NewOwner(&freed);
  owner->native = NewTCPSocketPosix(&owner->header, nullptr);
  // A bystander socket, later in the list, polled throughout.
  std::string bystanderLog;
  PassSocket bystander(nullptr, &bystanderLog, 'b');
  bool dropped = false;
  gOnFire[c.event] = [&](RuntimeObject* o) {
    if (c.closes) {
      if (SocketCore* native = reinterpret_cast<OwnerObject*>(o)->native) native->Close(false);
    }
    if (c.dropsOwner && !dropped) {
      dropped = true;
      RuntimeUnlockObject(o);
    }
  };
  static_cast<TCPSocketPosix*>(owner->native)->Connect("127.0.0.1", echo->Port());
  bystander.Enlist();
  PollUntil([&] { return freed == 1 || gFired.find(c.event) != std::string::npos; });
  for (int i = 0; i < 200 && SocketPollList().size() > 1; ++i) {
    PollSockets(false);
    usleep(500);
  }
  EXPECT_NE(gFired.find(c.event), std::string::npos) << gFired;
  EXPECT_GT(bystanderLog.size(), 0u);
  EXPECT_EQ(SocketPollList().size(), 1u);  // only the bystander is left
  if (c.dropsOwner) {
    EXPECT_EQ(freed, 1);
  } else {
    EXPECT_EQ(freed, 0);
    RuntimeUnlockObject(&owner->header);
    EXPECT_EQ(freed, 1);
  }
  bystander.Close(false);
}

INSTANTIATE_TEST_SUITE_P(Handlers, SocketLifetimeTest,
                         ::testing::Values(LifetimeCase{"Connected", true, false},
                                           LifetimeCase{"Connected", false, true},
                                           LifetimeCase{"Connected", true, true},
                                           LifetimeCase{"DataAvailable", true, false},
                                           LifetimeCase{"DataAvailable", false, true},
                                           LifetimeCase{"DataAvailable", true, true},
                                           LifetimeCase{"Error", true, false},
                                           LifetimeCase{"Error", false, true},
                                           LifetimeCase{"Error", true, true}));

}  // namespace socket_core_test
