// Requests per second of an HTTP server built on the language ServerSocket
// (AddSocket hands each connection a TCPSocket whose DataAvailable answers and
// whose SendComplete closes), served by the real main loop, against a minimal
// epoll server doing the same work, under the same load in the same run:
// 10,000 requests from 50 concurrent clients, a connection each.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/loop/MainLoop.h"
#include "runtime/objects/definition_builder.h"
#include "sockets/core/SocketClasses.h"
#include "sockets/core/SocketLayer.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kRequests = 10000;
constexpr int kConcurrent = 50;
// The request is 23 bytes and the reply 69; both are measured as sizeof minus 1, which leaves out
// the terminating zero. Content-Length must be changed together with the body, here 11 for "hello
// world".
constexpr char kRequest[] = "GET /bench HTTP/1.0\r\n\r\n";
constexpr char kReply[] = "HTTP/1.0 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\nhello world";

// 50 clients, each connecting, sending one request and reading the reply to
// its end, until 10,000 replies came; answers how many were complete.
int RunLoad(int port) {
  std::atomic<int> next(0), complete(0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kConcurrent; ++c) {
    clients.emplace_back([&] {
      // Each turn takes a number from the shared counter: 0 to 9999 are requests, and every thread
      // stops at its first number past that, so the counter ends at 10050. A failed connection or
      // send uses up its number without a retry, and the total comes out short.
      while (next.fetch_add(1) < kRequests) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == ssize_t(sizeof kRequest - 1)) {
          // Has to be larger than the 69-byte reply: the loop reads until the server closes, and a
          // full buffer would end it too.
          char buffer[256];
          size_t got = 0;
          ssize_t n;
          while ((n = recv(fd, buffer + got, sizeof buffer - got, 0)) > 0) got += size_t(n);
          // Judged by length alone; the bytes are not compared with the reply.
          if (got == sizeof kReply - 1) complete.fetch_add(1);
        }
        close(fd);
      }
    });
  }
  for (std::thread& t : clients) t.join();
  return complete;
}

// The blank line that ends an HTTP head. Callers pass all the text gathered so far, so an ending
// split between two reads is still found.
bool HeadComplete(const std::string& text) { return text.find("\r\n\r\n") != std::string::npos; }

// The baseline: one epoll loop in its own thread.
void BM_EpollHttpServer(benchmark::State& state) {
  for (auto _ : state) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 128);
    // The bind asked for port 0, so the system chose one; this writes it back into the address,
    // from which RunLoad gets its port.
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    std::atomic<bool> stop(false);
    std::thread server([&] {
      int ep = epoll_create1(0);
      struct epoll_event e = {};
      e.events = EPOLLIN;
      e.data.fd = listener;
      epoll_ctl(ep, EPOLL_CTL_ADD, listener, &e);
      // Request text gathered so far, indexed by descriptor number, so descriptors have to stay
      // below 65536.
      std::vector<std::string> pending(65536);
      struct epoll_event ready[64];
      while (!stop) {
        // The 10 ms limit lets the loop see the stop flag when no more events come.
        int n = epoll_wait(ep, ready, 64, 10);
        for (int i = 0; i < n; ++i) {
          int fd = ready[i].data.fd;
          if (fd == listener) {
            int c;
            // One event can stand for several waiting connections. The listener is non-blocking,
            // so accept4 answers -1 once none are left.
            while ((c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
              struct epoll_event ce = {};
              ce.events = EPOLLIN;
              ce.data.fd = c;
              epoll_ctl(ep, EPOLL_CTL_ADD, c, &ce);
              // The system reuses descriptor numbers after a close, so the slot may still hold an
              // earlier connection's request.
              pending[size_t(c)].clear();
            }
            continue;
          }
          char buffer[512];
          ssize_t got = recv(fd, buffer, sizeof buffer, 0);
          if (got > 0) pending[size_t(fd)].append(buffer, size_t(got));
          if (got <= 0 || HeadComplete(pending[size_t(fd)])) {
            if (got > 0) send(fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
            close(fd);
          }
        }
      }
      close(ep);
    });
    int complete = RunLoad(ntohs(a.sin_port));
    // The thread uses the listener and this flag by reference, so it is stopped and joined before
    // the listener closes.
    stop = true;
    server.join();
    close(listener);
    if (complete != kRequests) state.SkipWithError("requests lost");
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_EpollHttpServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Answers only once the head is complete. Until then it returns without taking the waiting bytes,
// so the next DataAvailable looks at the whole text again.
void OnRequest(RuntimeObject* connection) {
  string waiting = string::Adopt(pluginSocketLookahead(connection));
  if (!HeadComplete(std::string(waiting.CString(), size_t(waiting.Length())))) return;
  string request = string::Adopt(pluginSocketReadAll(connection));
  string reply(kReply, uint32_t(sizeof kReply - 1), kEncodingASCII);
  SocketWrite(connection, reply.Storage());
}

// Closing waits for SendComplete, not for the return of SocketWrite, and this close is the end of
// the reply that the client reads up to.
void OnReplySent(RuntimeObject* connection, int32_t) { socketClose(connection); }

ObjectDefinition* ConnectionDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("BenchHttpConnection", GetTCPSocketDefinition());
    // The definition adds no fields of its own, so its instances take the size of the parent's.
    definition->objectSize = GetTCPSocketDefinition()->objectSize;
    // The cast hides the handler's signature from the compiler: its parameters must match what the
    // event passes.
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&OnRequest));
    test_definitions::AddHandler(definition, "SendComplete", reinterpret_cast<void*>(&OnReplySent));
    return definition;
  }();
  return d;
}

RuntimeObject* OnAddSocket(RuntimeObject*) { return ObjectDefinition::NewInstance(ConnectionDefinition()); }

ObjectDefinition* ServerDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("BenchHttpServer", GetServerSocketDefinition());
    definition->objectSize = GetServerSocketDefinition()->objectSize;
    test_definitions::AddHandler(definition, "AddSocket", reinterpret_cast<void*>(&OnAddSocket));
    return definition;
  }();
  return d;
}

void BM_ServerSocketHttpServer(benchmark::State& state) {
  InitSocketLayer();
  InstallSocketClassHooks();
  for (auto _ : state) {
    RuntimeObject* server = ObjectDefinition::NewInstance(ServerDefinition());
    // At least 50 sockets, one for each client, and at most 100.
    ServerSocketSetMinSockets(server, 0, kConcurrent);
    ServerSocketSetMaxSockets(server, 0, 2 * kConcurrent);
    ServerSocketListen(server);
    int port = ServerSocketPortGetter(server, 0);
    // -1 means the load is still running. RunLoad answers 0 or more, so even a load that failed
    // entirely ends the loop below.
    std::atomic<int> complete(-1);
    // The end of the load must wake the loop, or the last turn sleeps until a timer.
    std::thread load([&] {
      // The count is stored before the wake; the other way round, the loop could wake, still see
      // -1 and go back to sleep.
      complete = RunLoad(port);
      g_main_context_wakeup(nullptr);
    });
    while (complete < 0) DoOneEvent(true);
    load.join();
    ServerSocketClose(server);
    RuntimeUnlockObject(server);
    if (complete != kRequests) state.SkipWithError("requests lost");
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
// Real time, because the clients work in threads of their own. The ratio below finds both
// benchmarks by names that include these settings.
BENCHMARK(BM_ServerSocketHttpServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// At least half the requests per second of the epoll server.
VQ_BENCH_RATIO("BM_ServerSocketHttpServer/iterations:1/real_time", "BM_EpollHttpServer/iterations:1/real_time", 2.0);

}  // namespace
