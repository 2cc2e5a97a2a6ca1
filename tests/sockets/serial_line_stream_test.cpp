// A device that keeps sending while a DataAvailable handler reads it: 3,000
// NMEA-like lines cut into random pieces (1 byte to several KB) reach a Serial
// on a pseudo-terminal, part of them written from inside the handler between
// its own calls. Handlers that read line by line with LookAhead and Read, that
// take everything with ReadAll, or that acknowledge with Write and Flush get
// every line once, whole and in order (Flush drops what is unread, by its
// nature), and no event of the port is ever delivered inside a call the
// program made nor inside another of its handlers. Bytes a Read took in are
// announced by a turn of the loop that does not wait for the device.
#include <gtest/gtest.h>
#include <glib.h>
#include <poll.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "SerialTestSupport.h"
#include "support/PollTimeouts.h"
#include "runtime/loop/MainLoop.h"

namespace serial_line_stream_test {

using namespace serial_test_support;

constexpr int kLines = 3000;

// Line n: a sentence with its sequence number and a checksum over the text
// between "$" and "*", ended by CR LF.
std::string Sentence(int n) {
  char body[96];
  std::snprintf(body, sizeof body, "GPGGA,%06d,4807.%03d,N,01131.%03d,E,1,%02d,0.9,545.4,M,46.9,M,,", n, n % 1000,
                (n * 7) % 1000, n % 13);
  unsigned checksum = 0;
  for (const char* c = body; *c; ++c) checksum ^= static_cast<unsigned char>(*c);
  char line[128];
  std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, checksum);
  return line;
}

// Piece sizes from 1 byte to 6 KB, most of them short.
size_t PieceSize(std::mt19937& random) {
  switch (random() % 4) {
    case 0: return 1 + random() % 8;
    case 1: return 1 + random() % 120;
    case 2: return 1 + random() % 900;
    default: return 1 + random() % 6000;
  }
}

class SerialLineStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialEvents().clear();
    OnSerialData() = nullptr;
    OnSerialError() = nullptr;
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    serial = NewSerialOn(ptsname(master));
    ASSERT_EQ(serialOpen(serial), 1);
    for (int n = 0; n < kLines; ++n) stream += Sentence(n);
  }
  void TearDown() override {
    OnSerialData() = nullptr;
    serialClose(serial);
    RuntimeUnlockObject(serial);
    close(master);
  }

  // The device sends its next piece (what the terminal takes of it) and the
  // port's descriptor has bytes before this returns, when the terminal took any.
  void SendPiece() {
    if (sent >= stream.size()) return;
    size_t size = std::min(PieceSize(random), stream.size() - sent);
    ssize_t n = write(master, stream.data() + sent, size);
    if (n <= 0) return;
    sent += size_t(n);
    struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
    poll(&p, 1, 200);
  }

  // A call the program makes, counted: an event of the port delivered while
  // one runs is a nested delivery.
  template <typename Call>
  auto Program(Call call) -> decltype(call()) {
    ++inCall;
    auto result = call();
    --inCall;
    return result;
  }
  std::string ProgramRead(int32_t count) {
    return Bytes(Program([&] { return serialRead(serial, count, nullptr); }));
  }

  // Runs the handler as DataAvailable, counting deliveries that come inside a
  // program's call or inside another delivery, and sends a piece now and then
  // from inside it, as a device does that keeps sending.
  void Handle(std::function<void(RuntimeObject*)> read) {
    OnSerialData() = [this, read](RuntimeObject* o) {
      if (inCall > 0 || inHandler > 0) ++nested;
      ++inHandler;
      read(o);
      --inHandler;
    };
  }
  // The device sends at about the pace the handler reads: while the port
  // holds less than a few lines, now and then.
  bool MaybeSend() {
    if (SerialBytesAvailable(serial, 0) < 512 && random() % 3 == 0) SendPiece();
    return true;
  }

  // Feeds the whole stream and turns the loop until the handler has the
  // lines it can have, or 20 s pass.
  void Run(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) {
      if (random() % 2 == 0) SendPiece();
      struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
      poll(&p, 1, sent < stream.size() ? 0 : 20);
      DoOneEvent(false);
    }
  }

  // Splits whole lines off the front of text.
  static void TakeLines(std::string& text, std::vector<std::string>& into) {
    size_t end;
    while ((end = text.find('\n')) != std::string::npos) {
      into.push_back(text.substr(0, end + 1));
      text.erase(0, end + 1);
    }
  }

  int master = -1;
  RuntimeObject* serial = nullptr;
  std::string stream;
  size_t sent = 0;
  std::mt19937 random{20261216};
  int inCall = 0, inHandler = 0, nested = 0;
};

// Every line once, whole and in order; the first wrong line is shown.
void ExpectEveryLine(const std::vector<std::string>& lines) {
  EXPECT_EQ(lines.size(), size_t(kLines));
  int wrong = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (lines[n] == Sentence(int(n))) continue;
    if (wrong++ == 0) ADD_FAILURE() << "line " << n << " reads " << lines[n];
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SerialLineStreamTest, LookAheadAndReadGetEveryLineWholeAndInOrder) {
  std::vector<std::string> lines;
  Handle([&](RuntimeObject*) {
    while (MaybeSend()) {
      std::string held = Bytes(Program([&] { return serialLookahead(serial, nullptr); }));
      size_t end = held.find('\n');
      if (end == std::string::npos) break;
      MaybeSend();
      lines.push_back(ProgramRead(int32_t(end + 1)));
    }
  });
  Run([&] { return lines.size() >= size_t(kLines); });
  EXPECT_EQ(sent, stream.size());
  ExpectEveryLine(lines);
  EXPECT_EQ(nested, 0) << "deliveries inside a call or a handler";
}

TEST_F(SerialLineStreamTest, ReadAllGetsEveryLineWholeAndInOrder) {
  std::vector<std::string> lines;
  std::string partial;
  Handle([&](RuntimeObject*) {
    MaybeSend();
    partial += Bytes(Program([&] { return serialReadAll(serial, nullptr); }));
    TakeLines(partial, lines);
  });
  Run([&] { return lines.size() >= size_t(kLines); });
  ExpectEveryLine(lines);
  EXPECT_EQ(nested, 0) << "deliveries inside a call or a handler";
}

// A handler that acknowledges each line it reads with Write and Flush: Flush
// drops what is unread, so a line may be lost or begin cut after one; every
// other line is whole, and the lines come in order, none twice.
TEST_F(SerialLineStreamTest, AHandlerFlushingItsAcknowledgementsReadsWholeLinesInOrder) {
  std::vector<std::string> lines;
  bool afterFlush = false;
  int cut = 0, flushes = 0;
  Handle([&](RuntimeObject*) {
    while (MaybeSend()) {
      std::string held = Bytes(Program([&] { return serialLookahead(serial, nullptr); }));
      size_t end = held.find('\n');
      if (end == std::string::npos) break;
      std::string line = ProgramRead(int32_t(end + 1));
      if (afterFlush && line[0] != '$') ++cut;
      else lines.push_back(line);
      afterFlush = false;
      if (random() % 4 != 0) continue;
      string ack("ok\r\n");
      Program([&] {
        serialWrite(serial, ack.Storage());
        return 0;
      });
      MaybeSend();
      Program([&] {
        serialFlush(serial);
        return 0;
      });
      afterFlush = true;
      ++flushes;
    }
  });
  Run([&] { return sent >= stream.size() && SerialBytesAvailable(serial, 0) == 0; });
  for (int turn = 0; turn < 20; ++turn) DoOneEvent(false);
  EXPECT_EQ(sent, stream.size());
  EXPECT_GT(flushes, 50);
  EXPECT_GT(lines.size(), size_t(kLines / 20));
  int wrong = 0, last = -1;
  for (const std::string& line : lines) {
    int n = std::atoi(line.c_str() + 7);
    if (line != Sentence(n) || n <= last) ++wrong;
    last = n;
  }
  EXPECT_EQ(wrong, 0) << "of " << lines.size() << " lines (" << cut << " cut by a Flush)";
  EXPECT_LE(cut, flushes);
  EXPECT_EQ(nested, 0) << "deliveries inside a call or a handler";
}

// A Read inside the handler takes in the bytes that came meanwhile and tells
// nothing; once the handler returned, a turn of the loop that would wait for
// an event tells them at once (no descriptor would wake it: the device has
// nothing more), and that turn only.
TEST_F(SerialLineStreamTest, BytesAReadTookInAreToldByTheNextTurnWithoutWaiting) {
  std::vector<std::string> reads;
  int deliveries = 0;
  OnSerialData() = [&](RuntimeObject*) {
    if (++deliveries > 1) return;
    ASSERT_EQ(write(master, "two\n", 4), 4);
    struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    reads.push_back(Bytes(serialRead(serial, 4, nullptr)));
    EXPECT_EQ(deliveries, 1) << "told inside the Read";
    EXPECT_EQ(SerialBytesAvailable(serial, 0), 4) << "the Read took in the bytes that came";
  };
  ASSERT_EQ(write(master, "one\n", 4), 4);
  struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  // One poll of the port from outside its handlers, without the rest of a turn.
  serialTick(serial);
  ASSERT_EQ(reads, std::vector<std::string>{"one\n"});
  EXPECT_EQ(deliveries, 1);
  bool expired = false;
  guint limit = g_timeout_add(
      3000,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  DoOneEvent(true);
  if (!expired) g_source_remove(limit);
  EXPECT_FALSE(expired) << "the turn waited for an event no descriptor brings";
  EXPECT_EQ(deliveries, 2);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "two\n");
  for (int turn = 0; turn < 5; ++turn) DoOneEvent(false);
  EXPECT_EQ(deliveries, 2) << "bytes taken with ReadAll are told again";
}

// Bytes a Read inside the handler took in wait for the handler to return; a
// turn of the loop the handler makes meanwhile waits for an event as any
// other does, instead of coming back at once for bytes it may not tell.
TEST_F(SerialLineStreamTest, ATurnInsideTheHandlerWaitsWhileTheBytesItMayNotTellWait) {
  int deliveries = 0;
  std::vector<int> timeouts;
  OnSerialData() = [&](RuntimeObject*) {
    if (++deliveries > 1) return;
    ASSERT_EQ(write(master, "two\n", 4), 4);
    struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(Bytes(serialRead(serial, 4, nullptr)), "one\n");
    ASSERT_EQ(SerialBytesAvailable(serial, 0), 4) << "the Read took in the bytes that came";
    timeouts = poll_timeouts::PollTimeoutsOfATurnThatMayWait([] { DoOneEvent(true); }, 20);
  };
  ASSERT_EQ(write(master, "one\n", 4), 4);
  struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  serialTick(serial);
  EXPECT_EQ(deliveries, 1);
  EXPECT_FALSE(poll_timeouts::WaitingPolls(timeouts).empty()) << "the turn came back at once";
  for (int turn = 0; turn < 5 && deliveries < 2; ++turn) DoOneEvent(false);
  EXPECT_EQ(deliveries, 2);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "two\n");
}

}  // namespace serial_line_stream_test
