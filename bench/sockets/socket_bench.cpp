// Sockets served by the real main loop against plain blocking calls in the same
// run: 256 MiB to a sink, one-byte request and reply, and the CPU time of an
// idle loop holding 100 connections against the same loop without sockets.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "IdleLoopCPU.h"
#include "runtime/loop/MainLoop.h"
#include "sockets/tcp/TCPSocketPosix.h"
#include "support/BenchRatio.h"

namespace {

using idle_loop_cpu::IdleLoopCPUSeconds;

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

void BM_IdleLoop(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(IdleLoopCPUSeconds() + 1e-3);
}
BENCHMARK(BM_IdleLoop)->Iterations(1)->Repetitions(vqbench::kNoisyRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleLoopWith100Connections(benchmark::State& state) {
  int port = 0, listener = ListenOnLoopback(&port);
  std::vector<int> peers;
  std::vector<std::unique_ptr<TCPSocketPosix>> sockets;
  TCPSocketDelegate quiet;
  for (int i = 0; i < 100; ++i) {
    sockets.emplace_back(NewTCPSocketPosix(nullptr, &quiet));
    sockets.back()->Connect("127.0.0.1", port);
    peers.push_back(accept(listener, nullptr, nullptr));
  }
  for (int i = 0; i < 10; ++i) PollSockets(false);
  for (auto _ : state) state.SetIterationTime(IdleLoopCPUSeconds() + 1e-3);
  sockets.clear();
  for (int fd : peers) close(fd);
  close(listener);
}
BENCHMARK(BM_IdleLoopWith100Connections)
    ->Iterations(1)
    ->Repetitions(vqbench::kNoisyRuns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The figures are CPU seconds (plus one millisecond, so that an idle baseline is not 0).
VQ_BENCH_RATIO("BM_IdleLoopWith100Connections/iterations:1/repeats:5/manual_time",
               "BM_IdleLoop/iterations:1/repeats:5/manual_time", 1.2);

}  // namespace
