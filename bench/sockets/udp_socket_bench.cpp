// Datagrams per second echoed by a language UDPSocket served by the real main
// loop (its DataAvailable reads each datagram and writes it back), against a
// plain recvfrom/sendto echo loop in the same run. A client thread keeps 16
// datagrams in flight until 20,000 have come back.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "runtime/loop/MainLoop.h"
#include "runtime/objects/definition_builder.h"
#include "sockets/SocketTestSupport.h"
#include "sockets/core/SocketLayer.h"
#include "sockets/udp/UDPSocketClass.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kDatagrams = 20000;
constexpr int kInFlight = 16;

int BoundDatagramSocket(int* port) { return socket_test_support::BoundLoopbackSocket(SOCK_DGRAM, port); }

// Sends 64-byte datagrams to the port, 16 ahead of the echoes; answers how
// many came back (a datagram lost for a second ends the run short).
int RunClient(int port) {
  int clientPort = 0;
  int fd = BoundDatagramSocket(&clientPort);
  struct sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(uint16_t(port));
  char datagram[64] = "datagram";
  int sent = 0, received = 0;
  while (received < kDatagrams) {
    while (sent < kDatagrams && sent - received < kInFlight) {
      sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      ++sent;
    }
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 1000) <= 0) break;
    char back[128];
    if (recv(fd, back, sizeof back, 0) > 0) ++received;
  }
  close(fd);
  return received;
}

void BM_PlainDatagramEcho(benchmark::State& state) {
  for (auto _ : state) {
    int port = 0;
    int fd = BoundDatagramSocket(&port);
    std::atomic<bool> stop(false);
    std::thread echo([&] {
      char buffer[128];
      struct sockaddr_in from;
      while (!stop) {
        struct pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 10) <= 0) continue;
        socklen_t length = sizeof from;
        ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 0) sendto(fd, buffer, size_t(n), 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    });
    int received = RunClient(port);
    stop = true;
    echo.join();
    close(fd);
    if (received != kDatagrams) state.SkipWithError("datagrams lost");
  }
  state.SetItemsProcessed(state.iterations() * kDatagrams * 2);
}
BENCHMARK(BM_PlainDatagramEcho)->Iterations(1)->Repetitions(vqbench::kNoisyRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads each datagram waiting and writes it back to where it came from.
void OnDatagram(RuntimeObject* socket) {
  while (RuntimeObject* datagram = UDPReadDatagram(socket, nullptr)) {
    UDPSocketWriteDatagram(socket, datagram);
    RuntimeUnlockObject(datagram);
  }
}

ObjectDefinition* EchoDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("BenchDatagramEcho", GetUDPSocketDefinition());
    definition->objectSize = GetUDPSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnDatagram));
    return definition;
  }();
  return d;
}

void BM_UDPSocketDatagramEcho(benchmark::State& state) {
  InitSocketLayer();
  InstallSocketClassHooks();
  for (auto _ : state) {
    RuntimeObject* echo = ObjectDefinition::NewInstance(EchoDefinition());
    SocketConnect(echo);
    int port = SocketPortGetter(echo, 0);
    std::atomic<int> received(-1);
    // The end of the load must wake the loop, or the last turn sleeps until a timer.
    std::thread client([&] {
      received = RunClient(port);
      g_main_context_wakeup(nullptr);
    });
    while (received < 0) DoOneEvent(true);
    client.join();
    socketClose(echo);
    RuntimeUnlockObject(echo);
    if (received != kDatagrams) state.SkipWithError("datagrams lost");
  }
  state.SetItemsProcessed(state.iterations() * kDatagrams * 2);
}
BENCHMARK(BM_UDPSocketDatagramEcho)->Iterations(1)->Repetitions(vqbench::kNoisyRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
// At least half the datagrams per second of the plain loop. One run of either
// side swings by half with the machine's load: the ratio takes the medians.
VQ_BENCH_RATIO("BM_UDPSocketDatagramEcho/iterations:1/repeats:5/real_time",
               "BM_PlainDatagramEcho/iterations:1/repeats:5/real_time", 2.0);

}  // namespace
