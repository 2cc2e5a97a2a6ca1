// A DataAvailable handler reading lines with Lookahead and Read, the way
// line protocols are read, while the peer has sent far more than one poll
// takes in: every line comes whole and in order, and the bytes copied out of
// the socket per line stay the same whether the peer sent ten times more.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "SocketTestSupport.h"

namespace socket_line_reading_cost_test {

using namespace socket_test_support;

// What the peer sent and the system holds for the socket: recv takes from
// here as much as it asks for, as a system whose buffers hold it all would.
std::string gSent;
size_t gTaken = 0;

ssize_t RecvFromSent(int, void* buffer, size_t size, int) {
  if (gTaken == gSent.size()) {
    errno = EAGAIN;
    return -1;
  }
  const size_t n = std::min(size, gSent.size() - gTaken);
  memcpy(buffer, gSent.data() + gTaken, n);
  gTaken += n;
  return ssize_t(n);
}

constexpr size_t kLongestLine = 2000;

// Lines of 1 to kLongestLine bytes (their CR LF included), of a fixed seed.
std::string Lines(int count) {
  std::mt19937 draw{uint32_t(count)};
  std::string all;
  for (int i = 0; i < count; ++i) {
    const size_t length = 1 + draw() % (kLongestLine - 2);
    for (size_t j = 0; j < length; ++j) all += char('a' + draw() % 26);
    all += "\r\n";
  }
  return all;
}

struct Reading {
  std::string lines;   // what the handler read, in order
  int count = 0;       // lines read
  uint64_t copied = 0;  // bytes copied out of the socket meanwhile
};

// A connected socket whose peer sent the lines given, read by a handler that
// looks ahead for a line end and reads up to it, line after line, until the
// socket holds no whole line.
Reading ReadLinesSent(const std::string& lines) {
  Reading reading;
  int port = 0;
  int listener = BoundLoopbackSocket(SOCK_STREAM, &port);
  EXPECT_EQ(listen(listener, 1), 0);
  RecordingDelegate delegate;
  std::unique_ptr<TCPSocketPosix> socket(NewTCPSocketPosix(nullptr, &delegate));
  socket->Connect("127.0.0.1", port);
  int peer = accept(listener, nullptr, nullptr);
  EXPECT_TRUE(PollUntil([&] { return delegate.Saw("C"); }));
  // One byte the socket never takes keeps its descriptor readable; what it
  // receives comes from the lines.
  EXPECT_EQ(send(peer, "!", 1, 0), 1);
  TableGuard guard;
  gSocketFunctions.recv = RecvFromSent;
  gSent = lines;
  gTaken = 0;
  delegate.onData = [&](TCPSocket* s) {
    for (;;) {
      const string ahead = s->Lookahead();
      const char* bytes = ahead.CString();
      const char* end = static_cast<const char*>(memmem(bytes, size_t(ahead.Length()), "\r\n", 2));
      if (!end) return;
      const string line = s->Read(int32_t(end - bytes) + 2);
      reading.lines += Text(line);
      reading.count += 1;
    }
  };
  const uint64_t before = TCPSocketPosix::sBytesCopiedOut;
  EXPECT_TRUE(PollUntil([&] { return reading.lines.size() == lines.size(); }));
  reading.copied = TCPSocketPosix::sBytesCopiedOut - before;
  delegate.onData = nullptr;
  socket->Close(false);
  close(peer);
  close(listener);
  return reading;
}

TEST(SocketLineReadingCost, LinesComeWholeAndCostTheSamePerLineAtTenTimesTheBytesSent) {
  const int counts[] = {100, 1000};
  double perLine[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(std::to_string(counts[i]) + " lines");
    const std::string sent = Lines(counts[i]);
    const Reading reading = ReadLinesSent(sent);
    EXPECT_EQ(reading.count, counts[i]);
    EXPECT_TRUE(reading.lines == sent) << "every line whole and in order";
    perLine[i] = double(reading.copied) / counts[i];
    // What a line's Lookahead copies is at most what one poll took in and
    // the part of a line left before it.
    EXPECT_LE(perLine[i], double(TCPSocketPosix::kMaxReceive + 2 * kLongestLine));
  }
  EXPECT_LT(perLine[1], 1.5 * perLine[0]) << perLine[0] << " bytes per line, then " << perLine[1];
}

}  // namespace socket_line_reading_cost_test
