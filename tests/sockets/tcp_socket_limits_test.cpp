// The limits that keep a busy application sound: a peer that sends past the
// receive limit is reported, so are the sockets that pass the budget all
// sockets share (while those holding little are still served, and whatever
// the order of the floods all keep at most twice the budget) and those whose
// memory cannot be had, a native user may hold a peer back, idle and emptied
// connections cost little memory, descriptors above 1023 are polled like any
// other, a waiting loop wakes for a socket at once, and a handler that turns
// the loop is not woken for its own socket.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib-unix.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "SocketTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "support/FailingAllocations.h"
#include "support/HeapInUse.h"
#include "support/PollTimeouts.h"
#include "sockets/core/SocketWatch.h"

namespace tcp_socket_limits_test {

using namespace socket_test_support;

// Sends without end; prints its port.
constexpr const char* kFloodServer = R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1); print(s.getsockname()[1])
c, _ = s.accept(); block = b'x' * (1 << 20)
while True:
    c.sendall(block)
)";

// Echoes any number of connections from one thread; prints its port.
constexpr const char* kManyEchoServer = R"(
import resource, selectors, socket
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0)); s.listen(4096); s.setblocking(False); print(s.getsockname()[1])
sel = selectors.DefaultSelector(); sel.register(s, selectors.EVENT_READ)
while True:
    for key, _ in sel.select():
        if key.fileobj is s:
            c, _ = s.accept(); c.setblocking(False); sel.register(c, selectors.EVENT_READ)
        else:
            try:
                d = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            if d:
                key.fileobj.sendall(d)
            else:
                sel.unregister(key.fileobj); key.fileobj.close()
)";

// Past the receive limit, which a test lowers to 2 MiB here, a peer that
// never stops sending gets error 108 through the Error event instead of a
// socket that silently stops reading; what arrived up to the limit stays
// readable, and memory stays near the limit.
TEST(TCPSocketLimits, PeerSendingPastTheReceiveLimitIsReportedThroughError) {
  PythonPeer flood(kFloodServer);
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  const uint32_t limit = 2 * 1024 * 1024;
  socket->mReceiveLimit = limit;
  size_t heapBefore = HeapInUse();
  socket->Connect("127.0.0.1", flood.Port());
  ASSERT_TRUE(PollUntil([&] { return !delegate.events.empty() && delegate.events.back()[0] == 'E'; }));
  EXPECT_EQ(delegate.events.back(), "E108");
  EXPECT_EQ(socket->mLastError, 108);
  EXPECT_EQ(socket->Handle(), -1);  // closed after the error
  EXPECT_EQ(uint32_t(socket->BytesAvailable()), limit + 1);
  EXPECT_LT(HeapInUse(), heapBefore + 3 * limit);
  EXPECT_EQ(socket->ReadAll().Length(), int32_t(limit + 1));
}

// Lowers the budget of unread bytes that all stream sockets share for one test.
class LoweredReceiveBudget {
 public:
  explicit LoweredReceiveBudget(uint64_t limit) : mSaved(TCPSocketPosix::ReceiveBudget().limit) {
    TCPSocketPosix::ReceiveBudget().limit = limit;
  }
  ~LoweredReceiveBudget() { TCPSocketPosix::ReceiveBudget().limit = mSaved; }

 private:
  uint64_t mSaved;
};

// Connects the socket to a peer of this process; answers the peer's descriptor.
int ConnectToPeer(TCPSocketPosix* socket) {
  int port = 0, listener = BoundLoopbackSocket(SOCK_STREAM, &port);
  listen(listener, 1);
  socket->Connect("127.0.0.1", port);
  int peer = accept(listener, nullptr, nullptr);
  close(listener);
  return peer;
}

// A new connection says hello and hears back, with no error.
void ExpectServed() {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  int peer = ConnectToPeer(socket.get());
  socket->Write(string("hello"));
  char heard[5];
  size_t count = 0;
  PollUntil([&] {
    ssize_t n = recv(peer, heard + count, sizeof heard - count, MSG_DONTWAIT);
    if (n > 0) count += size_t(n);
    return count == sizeof heard;
  });
  EXPECT_EQ(std::string(heard, count), "hello");
  ASSERT_EQ(5, send(peer, "world", 5, 0));
  PollUntil([&] { return socket->BytesAvailable() >= 5 || socket->Handle() < 0; });
  EXPECT_EQ(Text(socket->ReadAll()), "world");
  EXPECT_EQ(delegate.Joined().find('E'), std::string::npos) << delegate.Joined();
  close(peer);
}

// Sends without end to every connection; prints its port.
constexpr const char* kFloodEveryoneServer = R"(
import socket, threading
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(16); print(s.getsockname()[1])
def flood(c):
    block = b'x' * (1 << 20)
    try:
        while True:
            c.sendall(block)
    except OSError:
        pass
while True:
    c, _ = s.accept(); threading.Thread(target=flood, args=(c,), daemon=True).start()
)";

// A peer that never stops sending to several sockets at once, each far below
// its own limit when the budget all sockets share (lowered here) is spent:
// every socket whose bytes pass it gets error 108, the sockets keep no more
// than the budget and a byte each (beside the floor), all of it stays
// readable, and a connection made afterwards is served.
TEST(TCPSocketLimits, SocketsReceivingTogetherGetError108PastTheSharedBudget) {
  constexpr int kSockets = 4;
  constexpr uint32_t kOwnLimit = 4 * 1024 * 1024, kBudget = 6 * 1024 * 1024;
  LoweredReceiveBudget lowered(kBudget);
  const ByteBudget& budget = TCPSocketPosix::ReceiveBudget();
  ASSERT_EQ(budget.held, 0u);
  PythonPeer flood(kFloodEveryoneServer);
  RecordingDelegate delegates[kSockets];
  std::unique_ptr<TCPSocketPosix> sockets[kSockets];
  for (int i = 0; i < kSockets; ++i) {
    sockets[i].reset(NewTCPSocketPosix(nullptr, &delegates[i]));
    sockets[i]->mReceiveLimit = kOwnLimit;
    sockets[i]->Connect("127.0.0.1", flood.Port());
  }
  ASSERT_TRUE(PollUntil([&] {
    for (const RecordingDelegate& d : delegates)
      if (d.events.empty() || d.events.back()[0] != 'E') return false;
    return true;
  }));
  uint64_t kept = 0;
  for (int i = 0; i < kSockets; ++i) {
    EXPECT_EQ(delegates[i].events.back(), "E108") << i;
    EXPECT_EQ(sockets[i]->Handle(), -1) << i;
    kept += uint32_t(sockets[i]->BytesAvailable());
  }
  EXPECT_GE(kept, kBudget);
  // A socket that still held less than its share when the budget was spent
  // (one whose peer began late) fills its share before it is refused; the
  // shares add up to the budget.
  EXPECT_LE(kept, 2 * uint64_t(kBudget) + kSockets);
  EXPECT_EQ(budget.held, kept);
  for (auto& socket : sockets) {
    const int32_t available = socket->BytesAvailable();
    EXPECT_EQ(socket->ReadAll().Length(), available);
  }
  EXPECT_EQ(budget.held, 0u);
  ExpectServed();
}

// Sends what it can of the bytes to the peer descriptor, polling the sockets
// between sends, until all are sent or the condition holds.
void SendWhilePolling(int peer, const std::string& bytes, const std::function<bool()>& done) {
  size_t sent = 0;
  PollUntil([&] {
    if (sent < bytes.size()) {
      ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += size_t(n);
    }
    return done();
  });
}

// A socket and its peer of this process, whose descriptor this test uses.
struct PeeredSocket {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket{NewTCPSocketPosix(nullptr, &delegate)};
  int peer = ConnectToPeer(socket.get());
  ~PeeredSocket() { close(peer); }
};

// Peers flooding sockets that nothing reads take the shared budget (lowered
// here) and are refused; a socket holding less than its fair share is not: a
// quiet connection made before the floods hears its commands, answered as
// they come, past the floor in all, and a new connection is served. Such a
// socket whose bytes are not read keeps receiving while it holds a few
// hundred KiB, and is refused only once it holds its share of the budget
// (a third, beside the two floods), which it keeps; all sockets together keep
// no more than twice the budget. The floods take their bytes in turn, a block
// each, so that they hold the budget in equal shares whatever the machine's
// timing (a flood that alone filled the budget first would leave the quiet
// socket less than its share below the ceiling of shares).
TEST(TCPSocketLimits, SocketsHoldingLittleAreServedWhileFloodedOnesHoldTheBudget) {
  constexpr int kFloods = 2;
  constexpr uint32_t kBudget = 4 * 1024 * 1024, kFloor = TCPSocketPosix::kReceiveFloor;
  LoweredReceiveBudget lowered(kBudget);
  const ByteBudget& budget = TCPSocketPosix::ReceiveBudget();
  RecordingDelegate quietEvents;
  std::unique_ptr<TCPSocketPosix> quiet(NewTCPSocketPosix(nullptr, &quietEvents));
  int quietPeer = ConnectToPeer(quiet.get());
  PeeredSocket floods[kFloods];
  const std::string block(64 * 1024, 'f');
  for (bool refused = false; !refused;) {
    refused = true;
    for (PeeredSocket& flood : floods) {
      if (flood.delegate.Saw("E108")) continue;
      refused = false;
      const int32_t before = flood.socket->BytesAvailable();
      ASSERT_EQ(ssize_t(block.size()), send(flood.peer, block.data(), block.size(), MSG_NOSIGNAL));
      ASSERT_TRUE(PollUntil([&] {
        return flood.delegate.Saw("E108") || flood.socket->BytesAvailable() == before + int32_t(block.size());
      }));
    }
  }
  ASSERT_GE(budget.held, kBudget);

  std::string heard;
  quietEvents.onData = [&](TCPSocket* s) { heard += Text(s->ReadAll()); };
  const std::string commands = "STAT\n" + std::string(3 * kFloor, 'c');
  SendWhilePolling(quietPeer, commands, [&] { return heard.size() >= commands.size(); });
  EXPECT_EQ(heard, commands);
  EXPECT_EQ(quietEvents.Joined().find('E'), std::string::npos) << quietEvents.Joined();
  ExpectServed();

  quietEvents.onData = nullptr;
  const uint32_t unread = 6 * kFloor;
  SendWhilePolling(quietPeer, std::string(unread, 'u'),
                   [&] { return uint32_t(quiet->BytesAvailable()) >= unread || quiet->Handle() < 0; });
  EXPECT_EQ(uint32_t(quiet->BytesAvailable()), unread);
  EXPECT_EQ(quietEvents.Joined().find('E'), std::string::npos) << quietEvents.Joined();
  const uint32_t share = kBudget / (kFloods + 1);
  SendWhilePolling(quietPeer, std::string(2 * share, 'u'), [&] { return quietEvents.Saw("E108"); });
  EXPECT_EQ(quietEvents.events.back(), "E108");
  EXPECT_EQ(uint32_t(quiet->BytesAvailable()), share + 1);
  EXPECT_LE(budget.held, 2 * uint64_t(kBudget));
  EXPECT_EQ(quiet->ReadAll().Length(), int32_t(share + 1));
  for (PeeredSocket& flood : floods) {
    const int32_t kept = flood.socket->BytesAvailable();
    EXPECT_GT(kept, int32_t(share));
    EXPECT_EQ(flood.socket->ReadAll().Length(), kept);
  }
  EXPECT_EQ(budget.held, 0u);
  EXPECT_EQ(budget.holders, 0u);
  close(quietPeer);
}

// An allocation that fails while a socket receives is error 108 on that
// socket; what it kept stays readable, and the other sockets go on.
TEST(TCPSocketLimits, AFailedAllocationIsError108OnTheSocketThatAskedOnly) {
  PythonPeer flood(kFloodServer);
  RecordingDelegate floodEvents;
  std::unique_ptr<TCPSocketPosix> flooded(NewTCPSocketPosix(nullptr, &floodEvents));
  flooded->Connect("127.0.0.1", flood.Port());
  ASSERT_TRUE(PollUntil([&] { return flooded->BytesAvailable() > 0; }));
  const int32_t before = flooded->BytesAvailable();
  {
    FailingAllocations failing;
    ASSERT_TRUE(PollUntil([&] { return floodEvents.Saw("E108"); }));
  }
  EXPECT_EQ(floodEvents.events.back(), "E108");
  EXPECT_EQ(flooded->Handle(), -1);
  const int32_t kept = flooded->BytesAvailable();
  EXPECT_GE(kept, before);
  EXPECT_EQ(flooded->ReadAll().Length(), kept);
  ExpectServed();
}

// The chunk bytes the sockets' receive buffers hold.
uint64_t ChunkBytes(const std::vector<std::unique_ptr<PeeredSocket>>& sockets) {
  uint64_t total = 0;
  for (const auto& s : sockets) total += s->socket->mReceiveBytes->Capacity();
  return total;
}

// The most chunk bytes buffers holding that many bytes in all may keep: half
// as much again, and a smallest chunk each.
uint64_t HeldChunkBound(uint64_t held, size_t buffers) {
  return held + held / 2 + buffers * MemoryManager::kSmallestChunkSize;
}

// The most unread bytes all stream sockets held at the start of any receive.
uint64_t gMostHeld = 0;
ssize_t RecvNotingTheBudget(int fd, void* buffer, size_t length, int flags) {
  gMostHeld = std::max(gMostHeld, TCPSocketPosix::ReceiveBudget().held);
  return recv(fd, buffer, length, flags);
}

// Peers flooding sockets nobody reads, the floods made one after another, all
// at once, or mixed, at two budgets (lowered here): at every receive all
// sockets keep at most twice the budget and a byte per socket refused, every
// flood is refused in the end (keeping in chunks at most half as much again
// as the budget counts), and a quiet connection made before them still takes
// the floor unread.
TEST(TCPSocketLimits, FloodsInTurnAtOnceOrMixedKeepNoMoreThanTwiceTheBudget) {
  enum Order { kInTurn, kAtOnce, kMixed };
  constexpr int kFloods = 8;
  constexpr uint32_t kFloor = TCPSocketPosix::kReceiveFloor;
  const std::string block(256 * 1024, 'f');
  for (uint64_t limit : {uint64_t(1) << 20, uint64_t(4) << 20}) {
    for (Order order : {kInTurn, kAtOnce, kMixed}) {
      SCOPED_TRACE(testing::Message() << "budget " << limit << " order " << order);
      LoweredReceiveBudget lowered(limit);
      const ByteBudget& budget = TCPSocketPosix::ReceiveBudget();
      ASSERT_EQ(budget.held, 0u);
      TableGuard table;
      gSocketFunctions.recv = RecvNotingTheBudget;
      gMostHeld = 0;
      PeeredSocket quiet;
      std::vector<std::unique_ptr<PeeredSocket>> floods;
      auto refused = [](const PeeredSocket& s) { return s.delegate.Saw("E108"); };
      auto allRefused = [&] {
        if (floods.size() < size_t(kFloods)) return false;
        for (const auto& flood : floods)
          if (!refused(*flood)) return false;
        return true;
      };
      if (order == kAtOnce)
        while (floods.size() < size_t(kFloods)) floods.emplace_back(new PeeredSocket);
      int turn = 0;
      ASSERT_TRUE(PollUntil([&] {
        const bool lastRefused = floods.empty() || refused(*floods.back());
        if (floods.size() < size_t(kFloods) && ((order == kInTurn && lastRefused) || (order == kMixed && turn % 3 == 0)))
          floods.emplace_back(new PeeredSocket);
        ++turn;
        for (auto& flood : floods)
          if (!refused(*flood)) (void)!send(flood->peer, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return allRefused();
      }));
      EXPECT_LE(gMostHeld, 2 * limit + kFloods);
      EXPECT_LE(budget.held, 2 * limit + kFloods);
      SendWhilePolling(quiet.peer, std::string(kFloor, 'q'),
                       [&] { return uint32_t(quiet.socket->BytesAvailable()) >= kFloor || quiet.socket->Handle() < 0; });
      EXPECT_EQ(uint32_t(quiet.socket->BytesAvailable()), kFloor);
      EXPECT_EQ(quiet.delegate.Joined().find('E'), std::string::npos) << quiet.delegate.Joined();
      EXPECT_LE(gMostHeld, 2 * limit + kFloods);
      // What the floods keep in chunks follows what the budget counts.
      EXPECT_LE(ChunkBytes(floods) + quiet.socket->mReceiveBytes->Capacity(), HeldChunkBound(budget.held, kFloods + 1));
      for (auto& flood : floods) {
        EXPECT_EQ(flood->delegate.events.back(), "E108");
        const int32_t kept = flood->socket->BytesAvailable();
        EXPECT_EQ(flood->socket->ReadAll().Length(), kept);
      }
      EXPECT_EQ(quiet.socket->ReadAll().Length(), int32_t(kFloor));
      EXPECT_EQ(budget.held, 0u);
    }
  }
}

// With a budget so small (a little over two floors) that a third of it is
// less than the floor, a quiet connection beside two floods keeps exactly the
// floor unread and is refused at one byte more.
TEST(TCPSocketLimits, AQuietSocketKeepsTheFloorBesideFloodsOfASmallBudget) {
  constexpr uint32_t kFloor = TCPSocketPosix::kReceiveFloor;
  LoweredReceiveBudget lowered(2 * kFloor + kFloor / 8);
  const ByteBudget& budget = TCPSocketPosix::ReceiveBudget();
  PeeredSocket quiet;
  PeeredSocket floods[2];
  const std::string block(256 * 1024, 'f');
  ASSERT_TRUE(PollUntil([&] {
    for (PeeredSocket& flood : floods)
      if (!flood.delegate.Saw("E108")) (void)!send(flood.peer, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    return floods[0].delegate.Saw("E108") && floods[1].delegate.Saw("E108");
  }));
  ASSERT_GE(budget.held, budget.limit);
  SendWhilePolling(quiet.peer, std::string(kFloor, 'q'),
                   [&] { return uint32_t(quiet.socket->BytesAvailable()) >= kFloor || quiet.socket->Handle() < 0; });
  EXPECT_EQ(uint32_t(quiet.socket->BytesAvailable()), kFloor);
  EXPECT_EQ(quiet.delegate.Joined().find('E'), std::string::npos) << quiet.delegate.Joined();
  SendWhilePolling(quiet.peer, "+", [&] { return quiet.delegate.Saw("E108"); });
  EXPECT_EQ(quiet.delegate.events.back(), "E108");
  EXPECT_EQ(uint32_t(quiet.socket->BytesAvailable()), kFloor + 1);
  EXPECT_EQ(quiet.socket->ReadAll().Length(), int32_t(kFloor + 1));
  for (PeeredSocket& flood : floods) flood.socket->ReadAll();
  EXPECT_EQ(budget.held, 0u);
}

// Sockets that each held megabytes, received or queued in small writes, all
// emptied: the memory kept after them is that of the one pool all byte
// buffers share, not a few chunks kept by every socket.
TEST(TCPSocketLimits, EmptiedSocketsKeepNoMoreThanTheSharedPool) {
  constexpr uint32_t kEach = 6 * 1024 * 1024, kSmallWrite = 1000;
  struct Case {
    const char* name;
    int sockets;
    // Moves kEach bytes through the socket and leaves it empty.
    std::function<void(PeeredSocket&)> fillAndEmpty;
  };
  const std::string block(1 << 20, 'r');
  auto received = [&](PeeredSocket& s) {
    uint32_t sent = 0;
    ASSERT_TRUE(PollUntil([&] {
      if (sent < kEach) {
        ssize_t n = send(s.peer, block.data(), std::min<size_t>(block.size(), kEach - sent), MSG_DONTWAIT);
        if (n > 0) sent += uint32_t(n);
      }
      return uint32_t(s.socket->BytesAvailable()) == kEach;
    }));
    EXPECT_EQ(uint32_t(s.socket->ReadAll().Length()), kEach);
  };
  const string write(std::string(kSmallWrite, 's').c_str());
  auto sent = [&](PeeredSocket& s) {
    uint32_t queued = 0;
    for (; queued < kEach; queued += kSmallWrite) s.socket->Write(write);
    ASSERT_EQ(uint32_t(s.socket->BytesLeftToSend()), queued);
    std::vector<char> sink(1 << 20);
    uint32_t got = 0;
    ASSERT_TRUE(PollUntil([&] {
      ssize_t n = recv(s.peer, sink.data(), sink.size(), MSG_DONTWAIT);
      if (n > 0) got += uint32_t(n);
      return got == queued;
    }));
    EXPECT_EQ(s.socket->BytesLeftToSend(), 0);
  };
  const Case cases[] = {{"receive side", 12, received}, {"send side", 10, sent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<PeeredSocket>> sockets;
    for (int i = 0; i < c.sockets; ++i) sockets.emplace_back(new PeeredSocket);
    c.fillAndEmpty(*sockets[0]);  // the receive area and the pool, made once
    const size_t before = HeapInUse();
    for (int i = 1; i < c.sockets; ++i) c.fillAndEmpty(*sockets[i]);
    const size_t kept = HeapInUse() - std::min(before, HeapInUse());
    EXPECT_LE(kept, size_t(MemoryManager::kPooledCapacity)) << kept << " bytes kept";
    for (auto& s : sockets) EXPECT_EQ(s->delegate.Joined().find('E'), std::string::npos) << s->delegate.Joined();
  }
}

// A connection whose reader takes whole lines while the peer ends each output
// with a prompt never quite empties its receive buffer: the chunks it keeps
// are the same after 1 MiB and after 10 MiB of outputs, a few of them, not a
// share of its lifetime traffic.
TEST(TCPSocketLimits, AConnectionThatNeverEmptiesKeepsWhatItHoldsNotItsTraffic) {
  constexpr uint32_t kOutput = 16 * 1024;
  std::string output(kOutput, 'o');
  output.replace(kOutput - 3, 3, "\n> ");
  MemoryManager::FreePool();
  PeeredSocket s;
  uint64_t taken = 0;
  s.delegate.onData = [&](TCPSocket* socket) {
    const std::string waiting = Text(socket->Lookahead());
    const size_t lines = waiting.rfind('\n');
    if (lines != std::string::npos) taken += uint64_t(socket->Read(int32_t(lines + 1)).Length());
  };
  uint64_t sent = 0;
  std::vector<uint64_t> chunkBytes;
  for (uint64_t mark : {uint64_t(1) << 20, uint64_t(10) << 20}) {
    // One output at a time, each taken in one receive: the same chunks every run.
    for (; sent < mark; sent += kOutput) {
      ASSERT_EQ(ssize_t(kOutput), send(s.peer, output.data(), kOutput, 0));
      ASSERT_TRUE(PollUntil([&] { return taken + 2 == sent + kOutput || s.socket->Handle() < 0; }));
    }
    EXPECT_EQ(s.socket->BytesAvailable(), 2);
    chunkBytes.push_back(s.socket->mReceiveBytes->Capacity());
  }
  EXPECT_EQ(chunkBytes[0], chunkBytes[1]);
  EXPECT_LE(chunkBytes[1], 2u * kOutput);
  EXPECT_EQ(s.delegate.Joined().find('E'), std::string::npos);
}

// A small write is copied into the send queue: when the copy cannot be had,
// the write is error 108 and queues nothing; what was queued before stays.
TEST(TCPSocketLimits, AWriteWhoseCopyCannotBeHadReportsError108AndQueuesNothing) {
  struct Case {
    const char* name;
    uint32_t queuedBefore;  // a whole first chunk of copies, so the write needs a new one
  };
  const Case cases[] = {{"empty queue", 0}, {"after a full chunk", MemoryManager::kSmallestChunkSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeeredSocket s;
    ASSERT_TRUE(PollUntil([&] { return s.delegate.Saw("C"); }));
    if (c.queuedBefore) s.socket->Write(string(std::string(c.queuedBefore, 'q').c_str()));
    MemoryManager::FreePool();
    {
      FailingAllocations failing;
      s.socket->Write(string("small"));
    }
    EXPECT_EQ(s.delegate.events.back(), "E108");
    EXPECT_EQ(uint32_t(s.socket->BytesLeftToSend()), c.queuedBefore);
  }
}

// Taking bytes out needs a string of their size: when it cannot be had, the
// read answers nothing, the bytes stay where they were and the error is 108.
TEST(TCPSocketLimits, AReadWhoseStringCannotBeHadReportsError108AndKeepsTheBytes) {
  struct Case {
    const char* name;
    std::function<string(TCPSocketPosix*)> read;
  };
  const Case cases[] = {
      {"ReadAll", [](TCPSocketPosix* s) { return s->ReadAll(); }},
      {"Read", [](TCPSocketPosix* s) { return s->Read(3); }},
      {"Lookahead", [](TCPSocketPosix* s) { return s->Lookahead(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDelegate delegate;
    std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
    int peer = ConnectToPeer(socket.get());
    ASSERT_EQ(5, send(peer, "hello", 5, 0));
    ASSERT_TRUE(PollUntil([&] { return socket->BytesAvailable() == 5; }));
    {
      FailingAllocations failing;
      EXPECT_TRUE(c.read(socket.get()).IsEmpty());
    }
    EXPECT_EQ(delegate.events.back(), "E108");
    EXPECT_EQ(socket->BytesAvailable(), 5);
    EXPECT_EQ(Text(socket->ReadAll()), "hello");
    close(peer);
  }
}

// A native user that cannot take more pauses reading: the bytes stay with the
// system, which holds the peer back, the loop is not woken for them, and the
// socket reads again once resumed.
TEST(TCPSocketLimits, PausedReadingHoldsThePeerBackUntilResumed) {
  PythonPeer flood(kFloodServer);
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  socket->Connect("127.0.0.1", flood.Port());
  ASSERT_TRUE(PollUntil([&] { return socket->BytesAvailable() > 0; }));
  socket->PauseReading(true);
  socket->ReadAll();
  for (int i = 0; i < 100; ++i) {
    PollSockets(false);
    usleep(1000);
  }
  EXPECT_EQ(socket->BytesAvailable(), 0);
  bool read = false, write = false;
  socket->WatchedDescriptor(&read, &write);
  EXPECT_FALSE(read);
  socket->PauseReading(false);
  ASSERT_TRUE(PollUntil([&] { return socket->BytesAvailable() > 0; }));
  EXPECT_FALSE(delegate.Saw("E102"));
  EXPECT_FALSE(delegate.Saw("E108"));
}

// Many connections to one echo peer, with the descriptor limit raised.
class ManyConnectionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    struct rlimit limit;
    getrlimit(RLIMIT_NOFILE, &limit);
    savedLimit = limit;
    if (limit.rlim_max < 4096) limit.rlim_max = 4096;
    limit.rlim_cur = limit.rlim_max;
    raised = setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= 2400;
    echo = new PythonPeer(kManyEchoServer);
  }
  static void TearDownTestSuite() {
    delete echo;
    echo = nullptr;
    setrlimit(RLIMIT_NOFILE, &savedLimit);
  }

  struct Connection {
    RecordingDelegate delegate;
    std::unique_ptr<TCPSocketPosix> socket;
  };

  // Opens connections up to the count; each says a few bytes and gets them back.
  void OpenAndExchange(std::vector<std::unique_ptr<Connection>>& all, size_t count) {
    size_t first = all.size();
    while (all.size() < count) {
      all.emplace_back(new Connection);
      all.back()->socket.reset(NewTCPSocketPosix(nullptr, &all.back()->delegate));
      all.back()->socket->Connect("127.0.0.1", echo->Port());
    }
    ASSERT_TRUE(PollUntil([&] {
      for (size_t i = first; i < all.size(); ++i)
        if (!all[i]->delegate.Saw("C")) return false;
      return true;
    }));
    for (size_t i = first; i < all.size(); ++i) all[i]->socket->Write(string("hello"));
    ASSERT_TRUE(PollUntil([&] {
      for (size_t i = first; i < all.size(); ++i)
        if (all[i]->socket->BytesAvailable() < 5) return false;
      return true;
    }));
    for (size_t i = first; i < all.size(); ++i) {
      EXPECT_EQ(Text(all[i]->socket->ReadAll()), "hello");
      EXPECT_FALSE(all[i]->delegate.Saw("E102"));
    }
  }

  static struct rlimit savedLimit;
  static bool raised;
  static PythonPeer* echo;
};
struct rlimit ManyConnectionsTest::savedLimit;
bool ManyConnectionsTest::raised = false;
PythonPeer* ManyConnectionsTest::echo = nullptr;

TEST_F(ManyConnectionsTest, ConnectionsAboveDescriptor1023ExchangeThroughThePollPass) {
  if (!raised) GTEST_SKIP() << "the descriptor limit cannot be raised here";
  std::vector<std::unique_ptr<Connection>> all;
  OpenAndExchange(all, 1100);
  int highest = 0;
  for (auto& c : all) highest = std::max(highest, c->socket->Handle());
  EXPECT_GT(highest, 1023);
}

TEST_F(ManyConnectionsTest, AThousandUsedConnectionsCostAFewKilobytesEach) {
  if (!raised) GTEST_SKIP() << "the descriptor limit cannot be raised here";
  std::vector<std::unique_ptr<Connection>> all;
  OpenAndExchange(all, 10);
  size_t heapOfTen = HeapInUse();
  OpenAndExchange(all, 1000);
  size_t perConnection = (HeapInUse() - heapOfTen) / 990;
  EXPECT_LT(perConnection, 8u * 1024) << perConnection << " bytes per connection";
}

// A request to an application whose loop waits inside GTK is answered at
// once: the socket's descriptor wakes the loop, no polling task needed.
TEST(SocketWaking, RequestToAnIdleLoopIsAnsweredWithoutWaitingForThePollingTask) {
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> server(NewTCPSocketPosix(nullptr, &delegate));
  delegate.onData = [](TCPSocket* s) { s->Write(s->ReadAll()); };
  server->Listen(0);
  // Each request comes while the loop waits (the peer gives it a moment to
  // settle into its wait first); the peer prints how many were answered, and
  // gives up on one only after the patience a test has for an event.
  PythonPeer client(R"(
import socket, sys, time
c = socket.create_connection(('127.0.0.1', int(sys.argv[1]))); c.settimeout(int(sys.argv[2]) / 1000); print('ready')
answered = 0
try:
    for i in range(5):
        time.sleep(0.1); c.sendall(b'ping'); got = b''
        while len(got) < 4: got += c.recv(4)
        answered += 1
except socket.timeout: pass
print(answered)
)", {std::to_string(server->LocalPort()), std::to_string(kPatienceMilliseconds)});
  ASSERT_EQ(client.FirstLine(), "ready");
  // No timeout wakes the loop, the polling task's included: a request is
  // answered only if its socket's readiness wakes the loop. The peer's output
  // wakes it too, so that the test sees the count.
  poll_timeouts::TimeoutsWakeNothing onlyDescriptorsWake;
  guint output = g_unix_fd_add(
      client.Output(), GIOCondition(G_IO_IN | G_IO_HUP), [](gint, GIOCondition, gpointer) -> gboolean { return TRUE; },
      nullptr);
  const uint32_t wakes = SocketWatchWakeCount();
  std::string answered;
  const gint64 end = g_get_monotonic_time() + gint64(kPatienceMilliseconds) * 1000;  // a peer that died
  while (answered.empty() && g_get_monotonic_time() < end) {
    DoOneEvent(true);
    answered = client.ReadLine(0);
  }
  g_source_remove(output);
  EXPECT_EQ(answered, "5") << "requests answered";
  EXPECT_GT(SocketWatchWakeCount(), wakes) << "wakes by the sockets' readiness";
}

// A pass over connections that all wait quietly may take the main context's
// epoll set at its word instead of polling each descriptor; what comes to one
// of them still comes out of the passes as it would with each one polled, for
// that connection only. A connection with reading paused is watched for
// nothing, so the set cannot speak for it: a reset peer is still seen.
TEST(SocketPollPass, WhatComesToOneOfManyIdleConnectionsReachesItAlone) {
  struct Case {
    const char* name;
    bool pauseReading;
    std::function<void(int peer)> act;
    bool closesPeer;
    const char* events;  // of the connection acted on, after "C"
    const char* bytes;
  };
  auto reset = [](int peer) {
    struct linger abort = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(peer);
  };
  const Case cases[] = {
      {"bytes", false, [](int peer) { ASSERT_EQ(2, send(peer, "hi", 2, 0)); }, false, "C D", "hi"},
      {"peer closes", false, [](int peer) { close(peer); }, true, "C E102", ""},
      {"peer resets while reading is paused", true, reset, true, "C E102", ""},
  };
  constexpr int kConnections = 6, kActedOn = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int port = 0, listener = BoundLoopbackSocket(SOCK_STREAM, &port);
    ASSERT_EQ(0, listen(listener, kConnections));
    RecordingDelegate delegates[kConnections];
    std::unique_ptr<TCPSocketPosix> sockets[kConnections];
    int peers[kConnections];
    for (int i = 0; i < kConnections; ++i) {
      sockets[i].reset(NewTCPSocketPosix(nullptr, &delegates[i]));
      sockets[i]->Connect("127.0.0.1", port);
      peers[i] = accept(listener, nullptr, nullptr);
    }
    ASSERT_TRUE(PollUntil([&] {
      for (const RecordingDelegate& d : delegates)
        if (!d.Saw("C")) return false;
      return true;
    }));
    if (c.pauseReading) sockets[kActedOn]->PauseReading(true);
    for (int i = 0; i < 10; ++i) PollSockets(false);
    c.act(peers[kActedOn]);
    if (c.closesPeer) peers[kActedOn] = -1;
    EXPECT_TRUE(PollUntil([&] { return delegates[kActedOn].events.size() > 1; }));
    for (int i = 0; i < 10; ++i) PollSockets(false);
    EXPECT_EQ(Text(sockets[kActedOn]->ReadAll()), c.bytes);
    for (int i = 0; i < kConnections; ++i) EXPECT_EQ(delegates[i].Joined(), i == kActedOn ? c.events : "C") << i;
    for (auto& socket : sockets) socket.reset();
    for (int peer : peers)
      if (peer >= 0) close(peer);
    close(listener);
  }
}

// A pass that begins with nothing ready in the epoll set lets the quiet
// connections take the set's answer; a handler that changes another
// connection's watch during the pass puts that one outside the answer. Here
// the first connection polled sees its peer's reset, and its Error handler
// resumes reading on a connection whose bytes arrived while it was paused:
// those bytes come out of the same pass.
TEST(SocketPollPass, AWatchChangedDuringAQuietPassIsPolledInThatPass) {
  int port = 0, listener = BoundLoopbackSocket(SOCK_STREAM, &port);
  ASSERT_EQ(0, listen(listener, 2));
  RecordingDelegate resumed, reset;
  // Polled last to first: the reset connection comes before the resumed one.
  std::unique_ptr<TCPSocketPosix> later(NewTCPSocketPosix(nullptr, &resumed));
  later->Connect("127.0.0.1", port);
  int laterPeer = accept(listener, nullptr, nullptr);
  std::unique_ptr<TCPSocketPosix> first(NewTCPSocketPosix(nullptr, &reset));
  first->Connect("127.0.0.1", port);
  int firstPeer = accept(listener, nullptr, nullptr);
  ASSERT_TRUE(PollUntil([&] { return resumed.Saw("C") && reset.Saw("C"); }));
  later->PauseReading(true);
  first->PauseReading(true);
  for (int i = 0; i < 3; ++i) PollSockets(false);
  reset.onError = [&](TCPSocket*) { later->PauseReading(false); };
  ASSERT_EQ(2, send(laterPeer, "hi", 2, 0));
  struct linger abort = {1, 0};
  setsockopt(firstPeer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(firstPeer);
  usleep(20000);
  ASSERT_TRUE(NoWatchedDescriptorReady());
  PollSockets(false);
  EXPECT_EQ(reset.Joined(), "C E102");
  EXPECT_EQ(resumed.Joined(), "C D");
  EXPECT_EQ(Text(later->ReadAll()), "hi");
  later.reset();
  first.reset();
  close(laterPeer);
  close(listener);
}

// A descriptor watched by a probe: each readiness counts, reads one byte and
// may run something first (a turn of the loop) while the byte is still unread.
struct WatchProbe {
  int fd = -1;
  int calls = 0;
  int depth = 0;
  int deepest = 0;
  int otherCallsInside = 0;
  std::function<void()> inside;
  static void Ready(void* context, uint32_t) {
    auto* p = static_cast<WatchProbe*>(context);
    ++p->calls;
    p->deepest = std::max(p->deepest, ++p->depth);
    if (p->inside) {
      auto run = std::move(p->inside);
      p->inside = nullptr;
      run();
    }
    char byte;
    (void)!read(p->fd, &byte, 1);
    --p->depth;
  }
};

// Turns the loop without waiting until the condition holds (two seconds at most).
bool TurnUntil(const std::function<bool()>& done) {
  auto end = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  return done();
}

TEST(SocketWaking, AWatchWhoseNumberCameBackForAnotherDeviceLeavesTheNewOneWatched) {
  int first[2], second[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, first));
  WatchProbe stale, fresh;
  SocketWatch staleWatch(WatchProbe::Ready, &stale), freshWatch(WatchProbe::Ready, &fresh);
  int number = first[0];
  staleWatch.Set(number, true, false);
  close(first[0]);
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, second));
  ASSERT_EQ(number, dup2(second[0], number));
  if (second[0] != number) close(second[0]);
  fresh.fd = number;
  freshWatch.Set(number, true, false);
  // The closed device's watch lets go of its number only now.
  staleWatch.Set(-1, false, false);
  ASSERT_EQ(1, write(second[1], "x", 1));
  EXPECT_TRUE(TurnUntil([&] { return fresh.calls > 0; }));
  EXPECT_EQ(0, stale.calls);
  freshWatch.Set(-1, false, false);
  for (int fd : {number, first[1], second[1]}) close(fd);
}

TEST(SocketWaking, AWatchThatTurnsTheLoopLetsOthersRunButIsNotRunAgainFromInside) {
  int pairs[3][2];
  for (auto& pair : pairs) ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair));
  // outer turns the loop while its own byte is still unread; early's byte came
  // with outer's (in the same batch), late's comes only inside.
  WatchProbe outer, early, late;
  WatchProbe* probes[3] = {&outer, &early, &late};
  std::unique_ptr<SocketWatch> watches[3];
  for (int i = 0; i < 3; ++i) {
    probes[i]->fd = pairs[i][0];
    watches[i].reset(new SocketWatch(WatchProbe::Ready, probes[i]));
    watches[i]->Set(pairs[i][0], true, false);
  }
  int earlyInside = 0, lateInside = 0;
  outer.inside = [&] {
    ASSERT_EQ(1, write(pairs[2][1], "z", 1));
    TurnUntil([&] { return early.calls > 0 && late.calls > 0; });
    earlyInside = early.calls;
    lateInside = late.calls;
  };
  ASSERT_EQ(1, write(pairs[0][1], "x", 1));
  ASSERT_EQ(1, write(pairs[1][1], "y", 1));
  ASSERT_TRUE(TurnUntil([&] { return outer.calls > 0; }));
  for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(1, earlyInside);
  EXPECT_EQ(1, lateInside);
  EXPECT_EQ(1, outer.deepest);
  // Each byte answered once: the batch outside does not run early again on
  // the readiness the turns inside already answered.
  for (WatchProbe* probe : probes) EXPECT_EQ(1, probe->calls);
  for (auto& watch : watches) watch->Set(-1, false, false);
  for (auto& pair : pairs) close(pair[0]), close(pair[1]);
}

double ProcessCPUMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// A DataAvailable handler that waits in a nested loop (a modal dialog) while
// its own socket receives more: the loop sleeps through the wait instead of
// turning at once, again and again, for a descriptor whose poll is the one
// still running; the byte comes once the handler returns.
TEST(SocketWaking, AHandlerWaitingInANestedLoopWhileItsSocketReceivesLetsTheLoopSleep) {
  int port = 0, listener = BoundLoopbackSocket(SOCK_STREAM, &port);
  ASSERT_EQ(0, listen(listener, 1));
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  socket->Connect("127.0.0.1", port);
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_TRUE(PollUntil([&] { return delegate.Saw("C"); }));
  constexpr guint kWaitMilliseconds = 500;
  int turns = -1;
  double cpu = 0;
  std::string first, later;
  delegate.onData = [&](TCPSocket* s) {
    if (turns >= 0) {
      later += Text(s->ReadAll());
      return;
    }
    first = Text(s->ReadAll());
    turns = 0;
    ASSERT_EQ(1, send(peer, "2", 1, 0));
    bool expired = false;
    g_timeout_add(kWaitMilliseconds, [](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      return FALSE;
    }, &expired);
    const double start = ProcessCPUMilliseconds();
    while (!expired) {
      g_main_context_iteration(nullptr, TRUE);
      ++turns;
    }
    cpu = ProcessCPUMilliseconds() - start;
  };
  ASSERT_EQ(1, send(peer, "1", 1, 0));
  ASSERT_TRUE(TurnUntil([&] { return turns >= 0; }));
  EXPECT_EQ(first, "1");
  EXPECT_LT(turns, 20);
  EXPECT_LT(cpu, 0.2 * kWaitMilliseconds);
  EXPECT_TRUE(TurnUntil([&] { return later == "2"; }));
  EXPECT_EQ(delegate.Joined(), "C D D");
  socket.reset();
  close(peer);
  close(listener);
}

}  // namespace tcp_socket_limits_test
