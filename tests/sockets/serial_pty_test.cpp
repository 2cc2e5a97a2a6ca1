// Serial ports over a pseudo-terminal pair: the Serial object opens the slave
// side, the test holds the master. Every byte value crosses unchanged both
// ways, DataAvailable fires once per poll that read something, the receive
// buffer's reads, and bytes written while closed. The loop's turns leave the
// descriptor unasked while its readiness announces the bytes, and the bytes
// still come, in a handler that turns the loop too; a port stalled for want
// of memory wakes nothing until it reads again.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdarg>

#include <chrono>
#include <string>

#include "SerialTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/memory/MemoryManager.h"
#include "sockets/core/SocketWatch.h"
#include "support/FailingAllocations.h"

namespace serial_pty_test {

using namespace serial_test_support;

class SerialPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialEvents().clear();
    OnSerialData() = nullptr;
    OnSerialError() = nullptr;
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slavePath = ptsname(master);
    serial = NewSerialOn(slavePath);
  }
  void TearDown() override {
    OnSerialError() = nullptr;
    RuntimeUnlockObject(serial);
    close(master);
  }
  // Writes the bytes into the master and polls until the port holds them all.
  void Arrive(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    int32_t want = SerialBytesAvailable(serial, 0) + int32_t(bytes.size());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SerialBytesAvailable(serial, 0) < want && std::chrono::steady_clock::now() < end) {
      struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
      poll(&p, 1, 20);
      serialTick(serial);
    }
    ASSERT_EQ(SerialBytesAvailable(serial, 0), want);
  }
  // Reads count bytes from the master within a bounded wait.
  std::string FromMaster(size_t count) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got.size() < count && std::chrono::steady_clock::now() < end) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, size_t(n));
    }
    return got;
  }
  int master = -1;
  std::string slavePath;
  RuntimeObject* serial = nullptr;
};

TEST_F(SerialPtyTest, EveryByteValueCrossesUnchangedBothWays) {
  ASSERT_EQ(serialOpen(serial), 1);
  EXPECT_EQ(AsSerial(serial)->lastErrorCode, 0);
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  string text(all.data(), uint32_t(all.size()), kEncodingUnknown);
  serialWrite(serial, text.Storage());
  serialXmitWait(serial);
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 0);
  EXPECT_EQ(FromMaster(all.size()), all);
  Arrive(all);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), all);
  EXPECT_TRUE(SerialEvents().size() >= 1 && SerialEvents().front() == "D");
}

TEST_F(SerialPtyTest, DataAvailableFiresOncePerPollThatReadSomething) {
  ASSERT_EQ(serialOpen(serial), 1);
  for (const char* chunk : {"a", "bc", "def"}) Arrive(chunk);
  serialTick(serial);
  EXPECT_EQ(Joined(SerialEvents()), "D D D");
  EXPECT_EQ(Bytes(serialLookahead(serial, nullptr)), "abcdef");
}

TEST_F(SerialPtyTest, ReadTakesWhatIsThereAndLookAheadTakesNothing) {
  ASSERT_EQ(serialOpen(serial), 1);
  Arrive("xyz");
  EXPECT_EQ(Bytes(serialLookahead(serial, nullptr)), "xyz");
  EXPECT_EQ(Bytes(serialLookahead(serial, nullptr)), "xyz");
  EXPECT_EQ(SerialBytesAvailable(serial, 0), 3);
  EXPECT_EQ(SerialEof(serial), 0);
  EXPECT_EQ(Bytes(serialRead(serial, 5, nullptr)), "xyz");
  EXPECT_EQ(SerialBytesAvailable(serial, 0), 0);
  EXPECT_EQ(SerialEof(serial), 1);
  Arrive("12345");
  EXPECT_EQ(Bytes(serialRead(serial, 2, nullptr)), "12");
  serialFlush(serial);
  EXPECT_EQ(SerialEof(serial), 1);
}

TEST_F(SerialPtyTest, BytesWrittenWhileClosedGoOutAfterOpen) {
  string text("early");
  serialWrite(serial, text.Storage());
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 5);
  ASSERT_EQ(serialOpen(serial), 1);
  serialTick(serial);
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 0);
  EXPECT_EQ(FromMaster(5), "early");
  serialClose(serial);
  EXPECT_EQ(AsSerial(serial)->descriptor, -1);
}

// An Error handler that opens the port again where that fails at once (no
// such device, a file that is no terminal) hears each failure at a later turn
// of the loop, never from inside itself, however long it keeps trying; once
// the port names the terminal, the next open holds.
TEST_F(SerialPtyTest, AnErrorHandlerWhoseOpenFailsAtOnceHearsItAtALaterTurn) {
  char pattern[] = "/tmp/serial_pty_plain_XXXXXX";
  const int plain = mkstemp(pattern);
  ASSERT_GE(plain, 0);
  const std::string missing = std::string(pattern) + ".missing";
  for (const std::string& failing : {missing, std::string(pattern)}) {
    SCOPED_TRACE(failing == missing ? "no such device" : "no terminal");
    RuntimeObject* o = NewSerialOn(failing);
    int errors = 0, depth = 0, deepest = 0;
    OnSerialError() = [&](RuntimeObject* s) {
      ++errors;
      deepest = std::max(deepest, ++depth);
      if (errors < 40) serialOpen(s);  // a bound, so that a recursion fails the test instead of the stack
      --depth;
    };
    EXPECT_EQ(serialOpen(o), 0);
    EXPECT_EQ(errors, 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (errors < 5 && std::chrono::steady_clock::now() < end) DoOneEvent(false);
    EXPECT_GE(errors, 5) << "the errors stopped coming";
    EXPECT_EQ(deepest, 1) << "an error delivered inside the handler that caused it";
    string text(slavePath.c_str());
    RuntimeObject* port = getSerialPortByPath(nullptr, text.Storage());
    objSetter(o, int32_t(offsetof(SerialObject, serialPort)), port);
    RuntimeUnlockObject(port);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AsSerial(o)->open && std::chrono::steady_clock::now() < end) DoOneEvent(false);
    EXPECT_EQ(AsSerial(o)->open, 1) << "the open after the cause went";
    const int errorsAfter = errors;
    for (int i = 0; i < 5; ++i) DoOneEvent(false);
    EXPECT_EQ(errors, errorsAfter);
    OnSerialError() = nullptr;
    RuntimeUnlockObject(o);
  }
  close(plain);
  unlink(pattern);
}

// Counts the device's FIONREAD questions; every call goes to the system's ioctl.
int gBytesWaitingQuestions = 0;
int CountingIoctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  if (request == FIONREAD) ++gBytesWaitingQuestions;
  return ioctl(fd, request, argument);
}

class SerialPtyLoopTest : public SerialPtyTest {
 protected:
  void SetUp() override {
    SerialPtyTest::SetUp();
    SerialLayerAvailable();
    mSaved = gSerialFunctions;
    gSerialFunctions.ioctl = CountingIoctl;
    gBytesWaitingQuestions = 0;
  }
  void TearDown() override {
    SerialPtyTest::TearDown();
    gSerialFunctions = mSaved;
  }
  // Turns the loop without waiting in it until the port holds count bytes.
  void TurnUntilHeld(int32_t count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (SerialBytesAvailable(serial, 0) < count && std::chrono::steady_clock::now() < end) {
      struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
      poll(&p, 1, 20);
      DoOneEvent(false);
    }
  }
  SerialFunctionTable mSaved;
};

// A turn of the loop with nothing come asks the device nothing (an idle loop
// with an open port costs what one without it costs); bytes that come wake
// the loop and arrive with their event all the same.
TEST_F(SerialPtyLoopTest, IdleTurnsLeaveTheDeviceUnaskedAndBytesStillArrive) {
  ASSERT_EQ(serialOpen(serial), 1);
  for (int i = 0; i < 20; ++i) DoOneEvent(false);
  EXPECT_EQ(gBytesWaitingQuestions, 0);
  ASSERT_EQ(write(master, "abc", 3), 3);
  TurnUntilHeld(3);
  EXPECT_EQ(Joined(SerialEvents()), "D");
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "abc");
}

// The port's readiness is not run again inside its own handler: a handler
// that turns the loop gets the bytes that come meanwhile from the turns.
TEST_F(SerialPtyLoopTest, AHandlerThatTurnsTheLoopGetsTheBytesThatComeMeanwhile) {
  ASSERT_EQ(serialOpen(serial), 1);
  int32_t heldInHandler = 0;
  int depth = 0;
  OnSerialData() = [&](RuntimeObject*) {
    if (depth++ == 0 && heldInHandler == 0) {
      ASSERT_EQ(write(master, "later", 5), 5);
      TurnUntilHeld(6);
      heldInHandler = SerialBytesAvailable(serial, 0);
    }
    --depth;
  };
  ASSERT_EQ(write(master, "x", 1), 1);
  TurnUntilHeld(1);
  EXPECT_EQ(heldInHandler, 6);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "xlater");
}

// A port whose receive buffer cannot grow stops reading: while it is stalled
// with bytes waiting, its watch asks for no input, so the waiting bytes wake
// nothing; once a poll reads again (the polling task's, in a running
// application), the watch asks for input again and new bytes wake the loop.
TEST_F(SerialPtyLoopTest, AStalledPortIsWatchedForInputOnlyOnceReadingResumes) {
  ASSERT_EQ(serialOpen(serial), 1);
  SerialObject* s = AsSerial(serial);
  ASSERT_TRUE(s->device && s->device->watch);
  MemoryManager::FreePool();
  {
    FailingAllocations failing;
    ASSERT_EQ(write(master, "abc", 3), 3);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!s->device->readStalled && std::chrono::steady_clock::now() < end) {
      struct pollfd p = {s->descriptor, POLLIN, 0};
      poll(&p, 1, 20);
      DoOneEvent(false);
    }
    ASSERT_TRUE(s->device->readStalled);
    EXPECT_EQ(Joined(SerialEvents()), "E12");
    EXPECT_EQ(s->device->watch->Condition() & EPOLLIN, 0u);
    const uint32_t wakes = SocketWatchWakeCount();
    for (int i = 0; i < 20; ++i) DoOneEvent(false);
    EXPECT_EQ(SocketWatchWakeCount(), wakes) << "the bytes waiting with the stalled port woke the loop";
  }
  serialTick(serial);
  EXPECT_EQ(s->device->readStalled, 0);
  EXPECT_NE(s->device->watch->Condition() & EPOLLIN, 0u);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "abc");
  const uint32_t wakes = SocketWatchWakeCount();
  ASSERT_EQ(write(master, "d", 1), 1);
  TurnUntilHeld(1);
  EXPECT_GT(SocketWatchWakeCount(), wakes);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "d");
}

}  // namespace serial_pty_test
