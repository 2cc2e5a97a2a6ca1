// Sockets served by the real main loop against plain blocking calls in the same
// run: 256 MiB to a sink, one-byte request and reply, and the CPU time of an
// idle loop holding 100 connections against the same loop polling 100 plain
// connected descriptors on the same period.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "IdleLoopCPU.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "sockets/tcp/TCPSocketPosix.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int64_t kTotal = int64_t(256) << 20;
constexpr int32_t kPiece = 64 << 10;

int ListenOnLoopback(int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(fd, 256);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  *port = ntohs(a.sin_port);
  return fd;
}

int ConnectBlocking(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Accepts one connection and reads it to its end.
std::thread Sink(int listener) {
  return std::thread([listener] {
    int c = accept(listener, nullptr, nullptr);
    std::vector<char> buffer(1 << 20);
    while (recv(c, buffer.data(), buffer.size(), 0) > 0) {
    }
    close(c);
  });
}

// Echoes every byte of one connection until it ends.
std::thread Echo(int listener) {
  return std::thread([listener] {
    int c = accept(listener, nullptr, nullptr);
    int one = 1;
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char byte;
    while (recv(c, &byte, 1, 0) == 1) send(c, &byte, 1, MSG_NOSIGNAL);
    close(c);
  });
}

void BM_BlockingSendToSink(benchmark::State& state) {
  std::vector<char> piece(kPiece, 'x');
  for (auto _ : state) {
    int port = 0, listener = ListenOnLoopback(&port);
    std::thread sink = Sink(listener);
    int fd = ConnectBlocking(port);
    for (int64_t sent = 0; sent < kTotal; sent += kPiece) send(fd, piece.data(), kPiece, MSG_NOSIGNAL);
    close(fd);
    sink.join();
    close(listener);
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_BlockingSendToSink)->Iterations(3)->Repetitions(vqbench::kNoisyRuns)->Unit(benchmark::kMillisecond);

// Keeps a few MiB queued, topping up from the send-progress events.
class FeedingDelegate : public TCPSocketDelegate {
 public:
  void SendProgress(TCPSocket* socket, int32_t, int32_t left) override { TopUp(socket, left); }
  void Connected(TCPSocket* socket) override { TopUp(socket, 0); }
  void TopUp(TCPSocket* socket, int32_t left) {
    while (left < 4 * kPiece * 16 && queued < kTotal) {
      socket->Write(piece);
      queued += kPiece;
      left += kPiece;
    }
    if (queued >= kTotal && left == 0) done = true;
  }
  string piece;
  int64_t queued = 0;
  bool done = false;
};

void BM_MainLoopSendToSink(benchmark::State& state) {
  std::vector<char> bytes(kPiece, 'x');
  for (auto _ : state) {
    int port = 0, listener = ListenOnLoopback(&port);
    std::thread sink = Sink(listener);
    FeedingDelegate feeder;
    feeder.piece = string(bytes.data(), uint32_t(bytes.size()), 0);
    std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &feeder));
    socket->Connect("127.0.0.1", port);
    while (!feeder.done) DoOneEvent(true);
    socket->Close(false);
    sink.join();
    close(listener);
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_MainLoopSendToSink)->Iterations(3)->Repetitions(vqbench::kNoisyRuns)->Unit(benchmark::kMillisecond);
// At least half the throughput of plain blocking sends. The blocking side alone
// moves by half from run to run: the ratio takes the medians.
VQ_BENCH_RATIO("BM_MainLoopSendToSink/iterations:3/repeats:5", "BM_BlockingSendToSink/iterations:3/repeats:5", 2.0);

constexpr int kExchanges = 2000;

void BM_BlockingRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    int port = 0, listener = ListenOnLoopback(&port);
    std::thread echo = Echo(listener);
    int fd = ConnectBlocking(port);
    char byte = 'q';
    for (int i = 0; i < kExchanges; ++i) {
      send(fd, &byte, 1, MSG_NOSIGNAL);
      recv(fd, &byte, 1, 0);
    }
    close(fd);
    echo.join();
    close(listener);
  }
}
BENCHMARK(BM_BlockingRoundTrip)->Iterations(3)->Unit(benchmark::kMillisecond);

// The host answers each request from the main loop, which waits between them.
class EchoingDelegate : public TCPSocketDelegate {
 public:
  void DataAvailable(TCPSocket* socket) override { socket->Write(socket->ReadAll()); }
};

void BM_MainLoopRoundTrip(benchmark::State& state) {
  for (auto _ : state) {
    EchoingDelegate echoing;
    std::unique_ptr<TCPSocketPosix> server(NewTCPSocketPosix(nullptr, &echoing));
    server->Listen(0);
    int port = server->LocalPort();
    std::atomic<bool> finished(false);
    std::thread client([&] {
      int fd = ConnectBlocking(port);
      char byte = 'q';
      for (int i = 0; i < kExchanges; ++i) {
        send(fd, &byte, 1, MSG_NOSIGNAL);
        recv(fd, &byte, 1, 0);
      }
      close(fd);
      finished = true;
    });
    while (!finished) DoOneEvent(true);
    client.join();
  }
}
BENCHMARK(BM_MainLoopRoundTrip)->Iterations(3)->Unit(benchmark::kMillisecond);
// Within twice the latency of blocking calls.
VQ_BENCH_RATIO("BM_MainLoopRoundTrip/iterations:3", "BM_BlockingRoundTrip/iterations:3", 2.0);

// The CPU time of the loop's thread in idle spells holding 100 connections
// through the socket layer, against spells of the same loop doing by hand what
// a program holding 100 idle connections must: a plain GLib timer of the
// layer's polling period (100 ticks, 1666 ms) that asks the same number of
// connected descriptors with one poll(). The layer polls its sockets from a
// task of that period, which wakes the loop whether or not anything arrived;
// a loop without that timer sleeps through the spell, and such a pair
// compared wakes with no wakes. The two sides take turns (PassesInTurns.h),
// each making its connections and settling the loop outside its time: a
// wake's CPU time swings with the machine's load, and the swing drifts over
// seconds. Each side's timer starts as its connections are made (the layer's
// task goes back to its period with the first socket), and a spell lasts
// until the loop has served that timer's first wake: one wake each, and no
// wake of the benchmark's own to end the spell. The time is the loop
// thread's: under the emulator the process's also holds its own threads',
// which swing more than the loop spends. A wake costs about a tenth of a
// millisecond on a quiet machine and up to ten times that while other
// programs load it, for stretches of seconds: many rounds, and the medians.
constexpr int kConnections = 100;
constexpr int kIdleConnectionRounds = 25;
const guint kConnectionPollMilliseconds = BackgroundTaskIntervalMilliseconds(100);

// The loopback listener every spell connects to.
int ConnectionListener(int* port) {
  static int listenerPort = 0;
  static int listener = ListenOnLoopback(&listenerPort);
  *port = listenerPort;
  return listener;
}

// The far end of a connection just made, or -1 when none came within a few
// seconds.
int AcceptPeer(int listener) {
  struct pollfd waiting = {listener, POLLIN, 0};
  if (poll(&waiting, 1, 5000) != 1) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

gboolean PollConnections(gpointer descriptors) {
  std::vector<struct pollfd>& polled = *static_cast<std::vector<struct pollfd>*>(descriptors);
  poll(polled.data(), nfds_t(polled.size()), 0);
  return G_SOURCE_CONTINUE;
}

// Turns the settled loop until it has served the next wake of a timer of the
// polling period started at the given moment: the loop thread's CPU seconds
// meanwhile. A wake from elsewhere before it is one turn more; a set-up slow
// enough to hold a wake of the timer waits for the one after.
double PollingWakeCPUSeconds(gint64 timerStarted) {
  const gint64 period = gint64(kConnectionPollMilliseconds) * 1000;
  gint64 due = timerStarted + period * 3 / 4;
  while (g_get_monotonic_time() >= due) due += period;
  const double before = idle_loop_cpu::LoopThreadCPUSeconds();
  while (g_get_monotonic_time() < due) DoOneEvent(true);
  return idle_loop_cpu::LoopThreadCPUSeconds() - before;
}

// A spell with kConnections connections, made through the socket layer or as
// plain descriptors polled by a timer: the CPU seconds of its wake, or -1
// when a connection was not made or sockets of another spell still live (the
// layer's timer would not start again with the spell).
double IdleSpellWithConnections(bool throughSockets) {
  if (LiveSocketCount() != 0) return -1;
  int port = 0, listener = ConnectionListener(&port);
  std::vector<int> peers;
  std::vector<std::unique_ptr<TCPSocketPosix>> sockets;
  std::vector<struct pollfd> descriptors;
  TCPSocketDelegate quiet;
  const gint64 timerStarted = g_get_monotonic_time();
  guint timer = throughSockets ? 0 : g_timeout_add(kConnectionPollMilliseconds, PollConnections, &descriptors);
  for (int i = 0; i < kConnections; ++i) {
    if (throughSockets) {
      sockets.emplace_back(NewTCPSocketPosix(nullptr, &quiet));
      sockets.back()->Connect("127.0.0.1", port);
    } else {
      descriptors.push_back({ConnectBlocking(port), POLLIN, 0});
    }
    peers.push_back(AcceptPeer(listener));
  }
  bool connected = true;
  for (int fd : peers) connected = connected && fd >= 0;
  for (const struct pollfd& d : descriptors) connected = connected && d.fd >= 0;
  double seconds = -1;
  if (connected) {
    // The connections' first events: no part of an idle loop.
    for (int i = 0; i < 10 && throughSockets; ++i) PollSockets(false);
    idle_loop_cpu::SettleLoop();
    seconds = PollingWakeCPUSeconds(timerStarted);
  }
  if (timer) g_source_remove(timer);
  sockets.clear();
  for (const struct pollfd& d : descriptors)
    if (d.fd >= 0) close(d.fd);
  for (int fd : peers)
    if (fd >= 0) close(fd);
  return seconds;
}

double IdleSpellWithSockets() { return IdleSpellWithConnections(true); }
double IdleSpellPollingDescriptors() { return IdleSpellWithConnections(false); }

vqbench::PassesInTurns gConnectionSpells(IdleSpellWithSockets, IdleSpellPollingDescriptors, 1,
                                         "the connections were not made afresh");

void BM_IdleLoopWith100Connections(benchmark::State& state) {
  gConnectionSpells.Report(state, vqbench::kSubjectSide);
}
void BM_IdleLoopPolling100Descriptors(benchmark::State& state) {
  gConnectionSpells.Report(state, vqbench::kBaselineSide);
}
BENCHMARK(BM_IdleLoopWith100Connections)->Apply(vqbench::InTurns<1, kIdleConnectionRounds, benchmark::kMillisecond>);
BENCHMARK(BM_IdleLoopPolling100Descriptors)->Apply(vqbench::InTurns<1, kIdleConnectionRounds, benchmark::kMillisecond>);
// CPU seconds of the loop's thread in a spell.
VQ_BENCH_RATIO("BM_IdleLoopWith100Connections/iterations:1/repeats:25/manual_time",
               "BM_IdleLoopPolling100Descriptors/iterations:1/repeats:25/manual_time", 1.2);

}  // namespace
