// The pool of prepared sockets behind a listening ServerSocket: the first
// refill makes the minimum plus ten, an accepted connection goes to a prepared
// socket, and with no allowance left an incoming connection is closed at once.
#include <gtest/gtest.h>

#include "SocketTestSupport.h"

namespace server_socket_pool_test {

using namespace socket_test_support;

OwnerObject* gServer = nullptr;
int32_t gMinimum = 2, gMaximum = 1;
std::vector<OwnerObject*> gMade;
std::string gPooledEvents;

class ServerSocketPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMade.clear();
    gPooledEvents.clear();
    SocketOwnerHooks hooks = {};
    hooks.isServerSocket = [](RuntimeObject* o) { return int32_t(o == &gServer->header); };
    hooks.minimumSocketsAvailable = [](RuntimeObject*) { return gMinimum; };
    hooks.maximumSocketsConnected = [](RuntimeObject*) { return gMaximum; };
    hooks.nativeSocket = [](RuntimeObject* o) { return reinterpret_cast<OwnerObject*>(o)->native; };
    hooks.fireAddSocket = [](RuntimeObject*) {
      OwnerObject* made = NewOwner();
      made->native = NewTCPSocketPosix(&made->header, nullptr);
      gMade.push_back(made);
      return &made->header;
    };
    hooks.fireConnected = [](RuntimeObject*) { gPooledEvents += "C"; };
    hooks.fireDataAvailable = [](RuntimeObject*) { gPooledEvents += "D"; };
    SetSocketOwnerHooks(hooks);
    gServer = NewOwner();
    gServer->native = NewTCPSocketPosix(&gServer->header, nullptr);
  }
  void TearDown() override {
    gServer->native->Close(false);  // closes the pool's prepared sockets, releasing their objects
    RuntimeUnlockObject(&gServer->header);
    gServer = nullptr;
    SetSocketOwnerHooks(mHooksBefore);  // the socket classes' own, if they were installed
  }
  // The hooks in place before, given back: a socket class made later in the
  // process would otherwise fire its events into nothing.
  SocketOwnerHooks mHooksBefore = GetSocketOwnerHooks();
};

TEST_F(ServerSocketPoolTest, FirstRefillPreparesTheMinimumPlusTenAndAConnectionTakesOne) {
  auto* server = static_cast<TCPSocketPosix*>(gServer->native);
  server->Listen(0);
  ASSERT_NE(server->mPool, nullptr);
  EXPECT_EQ(server->mIsListening, 1);
  PollSockets(false);
  EXPECT_EQ(server->mPool->mAvailable.size(), 12u);
  EXPECT_EQ(server->mRefillPending, 0);
  PythonPeer clients(R"(
import socket, sys, time
a = socket.create_connection(('127.0.0.1', int(sys.argv[1]))); a.sendall(b'x'); print('ready')
time.sleep(0.5)
b = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
b.settimeout(10); print('closed' if b.recv(10) == b'' else 'open')
time.sleep(30)
)", {std::to_string(server->LocalPort())});
  ASSERT_EQ(clients.FirstLine(), "ready");
  ASSERT_TRUE(PollUntil([] { return gPooledEvents.find('D') != std::string::npos; }));
  EXPECT_EQ(gPooledEvents, "CD");
  EXPECT_EQ(server->mPool->mAvailable.size(), 11u);  // still at least the minimum: no refill
  ASSERT_EQ(server->mPool->mActive.size(), 1u);
  EXPECT_EQ(server->mPool->mAllowance, 0);
  auto* taken = static_cast<TCPSocketPosix*>(reinterpret_cast<OwnerObject*>(server->mPool->mActive[0])->native);
  EXPECT_EQ(Text(taken->ReadAll()), "x");
  EXPECT_EQ(taken->mListener, server);
  // No allowance left: the second connection is closed without an event.
  EXPECT_EQ(clients.ReadLineWhilePolling(kPatienceMilliseconds), "closed");
  EXPECT_EQ(gPooledEvents, "CD");
  // The handed-over socket's close gives the allowance back.
  taken->Close(false);
  EXPECT_EQ(server->mPool->mAllowance, 1);
  EXPECT_EQ(server->mPool->mActive.size(), 0u);
}

}  // namespace server_socket_pool_test
