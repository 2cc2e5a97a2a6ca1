// Serial ports on a fake device behind the serial function table: the port
// listing, open failures and their codes, the line settings Reset programs
// (the ones a pseudo-terminal cannot keep), refused settings, the modem lines
// and their watching, writes the device refuses, bytes the receive buffer
// cannot keep, the debugger's suspension and handlers that let ports go
// during the poll.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SerialTestSupport.h"
#include "runtime/memory/MemoryManager.h"
#include "sockets/core/SocketCore.h"
#include "support/FailingAllocations.h"
#include "support/LanguageThreads.h"
#include "support/RaiseCapture.h"

namespace serial_device_test {

using namespace serial_test_support;

class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialEvents().clear();
    OnSerialData() = nullptr;
    Fake().paths = {"/dev/fake0"};
  }
  void TearDown() override {
    OnSerialData() = nullptr;
    OnSerialError() = nullptr;
  }
  // A recording Serial opened on the fake device, with the given settings.
  RuntimeObject* OpenPort(const std::function<void(SerialObject*)>& set = nullptr) {
    RuntimeObject* serial = NewSerialOn("/dev/fake0");
    if (set) set(AsSerial(serial));
    EXPECT_EQ(serialOpen(serial), 1);
    return serial;
  }
  FakeSerialLayer layer;
};

TEST_F(SerialDeviceTest, PortsAreCountedUpToTheFirstMissingNumber) {
  struct Case {
    std::set<std::string> paths;
    bool ttsFolder;
    int32_t count;
    const char* pathOfPort2;
  };
  const Case cases[] = {
      {{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS3"}, false, 2, "/dev/ttyS2"},
      {{"/dev/tts/0", "/dev/tts/1", "/dev/tts/2", "/dev/ttyS0"}, true, 3, "/dev/tts/2"},
      {{"/dev/ttyS1"}, false, 0, "/dev/ttyS2"},
  };
  for (const Case& c : cases) {
    Fake().paths = c.paths;
    Fake().ttsFolder = c.ttsFolder;
    ForgetSerialPortPrefix();
    EXPECT_EQ(getSerialPortCount(), c.count);
    EXPECT_STREQ(SerialPortPath(2).CString(), c.pathOfPort2);
  }
}

TEST_F(SerialDeviceTest, PortLookupGivesTheDevicesPathAndRefusesIndexesOutsideTheCount) {
  Fake().paths = {"/dev/ttyS0", "/dev/ttyS1"};
  RuntimeObject* port = getSerialPort(nullptr, 1);
  ASSERT_NE(port, nullptr);
  SerialPortObject* p = AsSerialPort(port);
  for (stringStorage* name : {p->name, p->inputDriverName, p->outputDriverName})
    EXPECT_STREQ(stringStorage::CString(name), "/dev/ttyS1");
  EXPECT_EQ(p->ratedSpeed, 115200);
  EXPECT_EQ(p->maximumSpeed, 230400);
  RuntimeUnlockObject(port);

  RaiseCapture raises;
  EXPECT_EQ(getSerialPort(nullptr, -1), nullptr);
  EXPECT_EQ(getSerialPort(nullptr, 2), nullptr);
  EXPECT_EQ(raises.classNames(), (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException"}));
  EXPECT_EQ(getSerialPortByPath(nullptr, nullptr), nullptr);
}

TEST_F(SerialDeviceTest, OpenFailuresGiveTheirCodeAndOneErrorEvent) {
  const struct {
    int error;
    int32_t code;
  } cases[] = {{EBUSY, 100}, {EACCES, 100}, {EIO, 101}, {EINVAL, 102}, {ENOENT, 2}};
  for (const auto& c : cases) {
    SerialEvents().clear();
    Fake().openErrno = c.error;
    RuntimeObject* serial = NewSerialOn("/dev/fake0");
    EXPECT_EQ(serialOpen(serial), 0);
    EXPECT_EQ(AsSerial(serial)->lastErrorCode, c.code);
    EXPECT_EQ(Joined(SerialEvents()), "E" + std::to_string(c.code));
    EXPECT_EQ(SerialError(serial), 1);
    RuntimeUnlockObject(serial);
  }
}

TEST_F(SerialDeviceTest, WithoutASerialPortTheObjectOpensThePortOfItsNumber) {
  Fake().paths = {"/dev/ttyS0", "/dev/ttyS1"};
  RuntimeObject* serial = ObjectDefinition::NewInstance(RecordingSerialDefinition());
  AsSerial(serial)->port = 1;
  ASSERT_EQ(serialOpen(serial), 1);
  EXPECT_EQ(Fake().openedPath, "/dev/ttyS1");
  EXPECT_EQ(Fake().exclusive, 1);
  serialClose(serial);
  EXPECT_EQ(Fake().exclusive, 0);
  EXPECT_EQ(Fake().descriptor, -1);
  RuntimeUnlockObject(serial);
}

// The settings a pseudo-terminal does not keep (character size and parity
// enable) and the flow-control choice, read from the fake device.
TEST_F(SerialDeviceTest, ResetProgramsCharacterSizeParityAndFlowControl) {
  struct Case {
    int16_t bits, parity;
    uint8_t xon, cts;
    tcflag_t size;
    bool parityOn, odd;
    bool softwareFlow, hardwareFlow;
  };
  const Case cases[] = {
      {0, 0, 0, 0, CS5, false, false, false, false}, {1, 1, 0, 0, CS6, true, true, false, false},
      {2, 2, 0, 1, CS7, true, false, false, true},   {3, 0, 1, 1, CS8, false, false, true, false},
      {9, 0, 1, 0, CS8, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + " parity " + std::to_string(c.parity));
    RuntimeObject* serial = OpenPort([&](SerialObject* s) {
      s->bits = c.bits;
      s->stop = c.bits == 0 ? 1 : 2;
      s->parity = c.parity;
      s->xon = c.xon;
      s->cts = c.cts;
    });
    const struct termios& t = Fake().settings;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parityOn);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parityOn);
    EXPECT_EQ((t.c_iflag & IXON) != 0 && (t.c_iflag & IXOFF) != 0, c.softwareFlow);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.hardwareFlow);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
    EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO | ECHOE), 0u);
    EXPECT_EQ(t.c_iflag & ICRNL, 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_TRUE(SerialEvents().empty()) << Joined(SerialEvents());
    serialClose(serial);
    EXPECT_EQ(Fake().settings.c_lflag & ICANON, tcflag_t(ICANON)) << "close restores what the device had";
    RuntimeUnlockObject(serial);
  }
}

TEST_F(SerialDeviceTest, IllegalFormatsRaiseAndApplyNothing) {
  const struct {
    int16_t bits, stop;
    const char* message;
  } cases[] = {
      {0, 2, "Illegal combination of properties.  You cannot have 5 bits with 2 stop bits."},
      {1, 1, "Illegal combination of properties.  You cannot have 6 bits with 1.5 stop bits."},
      {3, 1, "Illegal combination of properties.  You cannot have 8 bits with 1.5 stop bits."},
  };
  RuntimeObject* serial = OpenPort();
  for (const auto& c : cases) {
    int setattrCalls = Fake().setattrCalls;
    AsSerial(serial)->bits = c.bits;
    AsSerial(serial)->stop = c.stop;
    RaiseCapture raises;
    serialReset(serial);
    ASSERT_EQ(raises.count(), 1u);
    EXPECT_EQ(raises.raised()[0].className, "UnsupportedFormatException");
    EXPECT_EQ(raises.raised()[0].message, c.message);
    EXPECT_EQ(raises.raised()[0].errorNumber, 0);
    EXPECT_EQ(Fake().setattrCalls, setattrCalls);
  }
  const int16_t legal[][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 0}, {3, 2}};
  for (const auto& pair : legal) {
    AsSerial(serial)->bits = pair[0];
    AsSerial(serial)->stop = pair[1];
    RaiseCapture raises;
    serialReset(serial);
    EXPECT_EQ(raises.count(), 0u) << pair[0] << " " << pair[1];
  }
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, ARateWithoutASpeedIsRefusedWith102AndChangesNothing) {
  RuntimeObject* serial = OpenPort([](SerialObject* s) { s->baud = 115200; });
  struct termios before = Fake().settings;
  int setattrCalls = Fake().setattrCalls;
  AsSerial(serial)->baud = 12345;
  serialReset(serial);
  EXPECT_EQ(AsSerial(serial)->lastErrorCode, 102);
  EXPECT_EQ(Joined(SerialEvents()), "E102");
  EXPECT_EQ(Fake().setattrCalls, setattrCalls);
  EXPECT_EQ(cfgetospeed(&Fake().settings), cfgetospeed(&before));
  EXPECT_EQ(cfgetospeed(&before), speed_t(B115200));
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, OpenSetsTheWantedLinesAndTheLinesReadBack) {
  Fake().modem = TIOCM_DTR | TIOCM_DSR;
  RuntimeObject* serial = NewSerialOn("/dev/fake0");
  EXPECT_EQ(LineStateGetter(serial, 2), 0) << "a closed port reads no line";
  ASSERT_EQ(serialOpen(serial), 1);
  EXPECT_EQ(Fake().modem, TIOCM_RTS | TIOCM_DSR) << "RTS raised, DTR lowered, the rest kept";
  const struct {
    int32_t line;
    int bit;
  } lines[] = {{1, TIOCM_DTR}, {2, TIOCM_RTS}, {4, TIOCM_CTS}, {8, TIOCM_CAR}, {16, TIOCM_RNG}, {32, TIOCM_DSR}};
  for (const auto& l : lines) {
    Fake().modem = l.bit;
    for (const auto& other : lines) EXPECT_EQ(LineStateGetter(serial, other.line), other.line == l.line ? 1 : 0);
  }
  // The wanted states go out at the next Reset.
  LineStateSetter(serial, 1, 1);
  LineStateSetter(serial, 2, 0);
  LineStateSetter(serial, 4, 1);
  Fake().modem = TIOCM_RTS | TIOCM_CTS;
  serialReset(serial);
  EXPECT_EQ(Fake().modem, TIOCM_DTR | TIOCM_CTS);
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, ADeviceWithoutModemLinesOpensWithoutAnError) {
  Fake().noModemLines = true;
  RuntimeObject* serial = OpenPort();
  EXPECT_EQ(AsSerial(serial)->lastErrorCode, 0);
  EXPECT_TRUE(SerialEvents().empty()) << Joined(SerialEvents());
  EXPECT_EQ(LineStateGetter(serial, 4), 0);
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, WatchedLinesFireTheirChangesOncePerPoll) {
  RuntimeObject* serial = OpenPort();
  RuntimeArray* watch = CreateArray(1, kArrayInt32, 1);
  static_cast<int32_t*>(watch->storage)[0] = 4;  // LineCTS
  static_cast<int32_t*>(watch->storage)[1] = 8;  // LineDCD
  SerialWatchLines(serial, watch);
  serialTick(serial);
  Fake().modem |= TIOCM_CTS;
  serialTick(serial);
  serialTick(serial);
  Fake().modem &= ~TIOCM_CTS;
  Fake().modem |= TIOCM_CAR;
  serialTick(serial);
  Fake().modem |= TIOCM_RNG | TIOCM_DSR;  // not watched
  serialTick(serial);
  EXPECT_EQ(Joined(SerialEvents()), "L4 L4,8");
  // -1 ends the list and watches nothing.
  static_cast<int32_t*>(watch->storage)[0] = 4;
  static_cast<int32_t*>(watch->storage)[1] = -1;
  SerialWatchLines(serial, watch);
  Fake().modem ^= TIOCM_CTS | TIOCM_CAR;
  serialTick(serial);
  EXPECT_EQ(Joined(SerialEvents()), "L4 L4,8");
  RuntimeUnlockArray(watch);
  RuntimeUnlockObject(serial);
}

// Inside DataAvailable, the program's Read, ReadAll, Flush and Poll take in
// what the device has and tell nothing, neither the bytes nor an error they
// meet; the next pass tells what is left to tell, once: the bytes still held,
// or the error.
TEST_F(SerialDeviceTest, CallsInsideAHandlerTellNothingAndTheNextPassTellsWhatIsLeft) {
  struct Case {
    const char* name;
    std::function<void(RuntimeObject*)> call;
    const char* toldAfter;  // by the pass after the handler, bytes only
  };
  const Case cases[] = {
      {"Read of one byte", [](RuntimeObject* s) { Bytes(serialRead(s, 1, nullptr)); }, "D"},
      {"Read of everything", [](RuntimeObject* s) { Bytes(serialRead(s, 10, nullptr)); }, ""},
      {"ReadAll", [](RuntimeObject* s) { Bytes(serialReadAll(s, nullptr)); }, ""},
      {"Flush", [](RuntimeObject* s) { serialFlush(s); }, ""},
      {"Poll", [](RuntimeObject* s) { serialTick(s); }, "D"},
  };
  for (const Case& c : cases) {
    for (bool failing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (failing ? ", the device failing" : ""));
      SerialEvents().clear();
      RuntimeObject* serial = OpenPort();
      int deliveries = 0;
      OnSerialData() = [&](RuntimeObject* o) {
        if (++deliveries > 1) return;
        Fake().incoming = "bc";
        if (failing) Fake().waitingErrno = EIO;
        c.call(o);
        Fake().waitingErrno = 0;
        EXPECT_EQ(Joined(SerialEvents()), "D") << "told inside the call";
      };
      Fake().incoming = "a";
      SerialPollAll();
      SerialPollAll();
      SerialPollAll();
      // A failed query leaves the bytes with the device, read by the next pass.
      std::string want = "D";
      if (failing) want += " E101 D";
      else if (*c.toldAfter) want += std::string(" ") + c.toldAfter;
      EXPECT_EQ(Joined(SerialEvents()), want);
      OnSerialData() = nullptr;
      serialClose(serial);
      RuntimeUnlockObject(serial);
    }
  }
}

// The same calls made outside the port's handlers (from a Timer's Action, or
// the program's own loop) take in the device's bytes and tell nothing either;
// the next pass tells the bytes still held.
TEST_F(SerialDeviceTest, CallsOutsideTheHandlersTellNothingAndTheNextPassTellsWhatIsLeft) {
  struct Case {
    const char* name;
    std::function<std::string(RuntimeObject*)> call;
    const char* got;
    const char* toldAfter;
  };
  const Case cases[] = {
      {"Read of one byte", [](RuntimeObject* s) { return Bytes(serialRead(s, 1, nullptr)); }, "a", "D"},
      {"Read of everything", [](RuntimeObject* s) { return Bytes(serialRead(s, 10, nullptr)); }, "ab", ""},
      {"ReadAll", [](RuntimeObject* s) { return Bytes(serialReadAll(s, nullptr)); }, "ab", ""},
      {"Flush", [](RuntimeObject* s) { serialFlush(s); return std::string(); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialEvents().clear();
    RuntimeObject* serial = OpenPort();
    Fake().incoming = "ab";
    EXPECT_EQ(c.call(serial), c.got);
    EXPECT_EQ(Joined(SerialEvents()), "") << "told inside the call";
    SerialPollAll();
    SerialPollAll();
    EXPECT_EQ(Joined(SerialEvents()), c.toldAfter);
    serialClose(serial);
    RuntimeUnlockObject(serial);
  }
}

// A turn of the loop inside DataAvailable tells nothing of the port, also
// after an Error told inside it (a Write or Reset the device refuses) has
// returned: DataAvailable still runs, and a Poll or a turn later in it tells
// nothing either. An error that turn meets waits, too; the
// passes after the handler tell it and the bytes that came.
TEST_F(SerialDeviceTest, AnErrorInsideDataAvailableLeavesTheRestOfItHearingNothing) {
  struct Case {
    const char* name;
    std::function<void(RuntimeObject*)> fail;  // inside the handler, before the bytes come
    std::function<void(RuntimeObject*)> poll;  // after them
    const char* toldInside;
    const char* toldInAll;  // by the handler and the passes after it
  };
  auto refusedWrite = [](RuntimeObject* s) {
    Fake().writeErrno = EIO;
    string text("x");
    serialWrite(s, text.Storage());
    Fake().writeErrno = 0;
  };
  auto refusedReset = [](RuntimeObject* s) {
    AsSerial(s)->baud = 12345;
    serialReset(s);
    AsSerial(s)->baud = 13;
  };
  auto loopTurn = [](RuntimeObject*) { SerialPollAll(); };
  auto failingLoopTurn = [](RuntimeObject*) {
    Fake().waitingErrno = EIO;
    SerialPollAll();
    Fake().waitingErrno = 0;
  };
  const Case cases[] = {
      {"a refused Write, then Poll", refusedWrite, [](RuntimeObject* s) { serialTick(s); }, "D E101", "D E101 D"},
      {"a refused Write, then a turn", refusedWrite, loopTurn, "D E101", "D E101 D"},
      {"a refused Reset, then Poll", refusedReset, [](RuntimeObject* s) { serialTick(s); }, "D E102", "D E102 D"},
      {"a refused Reset, then a turn", refusedReset, loopTurn, "D E102", "D E102 D"},
      {"a turn", [](RuntimeObject*) {}, loopTurn, "D", "D D"},
      {"a turn meeting a failing device", [](RuntimeObject*) {}, failingLoopTurn, "D", "D E101 D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SerialEvents().clear();
    RuntimeObject* serial = OpenPort();
    int deliveries = 0;
    std::string inside;
    OnSerialData() = [&](RuntimeObject* o) {
      if (++deliveries > 1) return;
      c.fail(o);
      Fake().incoming = "b";
      c.poll(o);
      inside = Joined(SerialEvents());
    };
    Fake().incoming = "a";
    for (int pass = 0; pass < 3; ++pass) SerialPollAll();
    EXPECT_EQ(inside, c.toldInside);
    EXPECT_EQ(Joined(SerialEvents()), c.toldInAll);
    EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "ab");
    OnSerialData() = nullptr;
    serialClose(serial);
    RuntimeUnlockObject(serial);
  }
}

// A Write the device refuses on a language thread, while DataAvailable runs
// on the main thread that let it run.
RuntimeObject* gPortOfTheThread = nullptr;
void WriteRefusedOnAThread(RuntimeObject*) {
  Fake().writeErrno = EIO;
  string text("x");
  serialWrite(gPortOfTheThread, text.Storage());
  Fake().writeErrno = 0;
}

// Threads take turns, so the Error handler told on a language thread inside
// DataAvailable may end after DataAvailable has returned: once both have, the
// port is told its bytes again.
TEST_F(SerialDeviceTest, AHandlerOnAThreadEndingAfterTheOneItCameInsideLeavesThePortHeard) {
  RuntimeObject* serial = OpenPort();
  gPortOfTheThread = serial;
  bool errorRuns = false, release = false;
  OnSerialError() = [&](RuntimeObject*) {
    errorRuns = true;
    while (!release) YieldToNextThread();
  };
  RuntimeObject* thread = nullptr;
  int deliveries = 0;
  OnSerialData() = [&](RuntimeObject*) {
    if (++deliveries > 1) return;
    thread = language_threads::NewThread(WriteRefusedOnAThread);
    threadRun(thread);
    while (!errorRuns) YieldToNextThread();
  };
  Fake().incoming = "a";
  SerialPollAll();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(Joined(SerialEvents()), "D E101") << "DataAvailable returned; Error still runs";
  release = true;
  language_threads::Join(thread);
  Fake().incoming = "b";
  SerialPollAll();
  SerialPollAll();
  EXPECT_EQ(Joined(SerialEvents()), "D E101 D");
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "ab");
  OnSerialData() = nullptr;
  OnSerialError() = nullptr;
  gPortOfTheThread = nullptr;
  serialClose(serial);
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, RefusedWritesKeepTheBytesAndOnlyRealFailuresAreReported) {
  RuntimeObject* serial = OpenPort();
  Fake().writeErrno = EAGAIN;
  string text("hello");
  serialWrite(serial, text.Storage());
  serialTick(serial);
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 5);
  EXPECT_TRUE(SerialEvents().empty()) << Joined(SerialEvents());
  Fake().writeErrno = EIO;
  serialTick(serial);
  EXPECT_EQ(Joined(SerialEvents()), "E101");
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 5);
  Fake().writeErrno = 0;
  Fake().writeLimit = 2;
  serialTick(serial);
  EXPECT_EQ(Fake().written, "he");
  serialXmitWait(serial);
  EXPECT_EQ(Fake().written, "hello");
  EXPECT_EQ(SerialBytesLeftToSend(serial, 0), 0);
  RuntimeUnlockObject(serial);
}

// A device that goes away under the open port (the query of the bytes
// waiting fails, as for an adapter pulled out) is told once as its loss, not
// on every poll nor never; once the device answers again, its bytes read and a
// later loss is told again.
TEST_F(SerialDeviceTest, ADeviceLostUnderTheOpenPortIsToldOnce) {
  RuntimeObject* serial = OpenPort();
  Fake().waitingErrno = EIO;
  serialTick(serial);
  serialTick(serial);
  EXPECT_EQ(Joined(SerialEvents()), "E101");
  Fake().waitingErrno = 0;
  Fake().incoming = "back";
  serialTick(serial);
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "back");
  SerialEvents().clear();
  Fake().waitingErrno = ENXIO;
  serialTick(serial);
  serialTick(serial);
  EXPECT_EQ(SerialEvents().size(), 1u) << Joined(SerialEvents());
  Fake().waitingErrno = 0;
  serialClose(serial);
  RuntimeUnlockObject(serial);
}

// Bytes wake the loop through the descriptor; only work that no readiness
// announces keeps the polling task running, so an idle open port costs nothing.
// Bytes the receive buffer cannot keep are not read: when it cannot grow, the
// error is reported once and the rest waits with the device, which the polls
// (the polling task's among them) read again, so the program reads every
// byte in order wherever in the stream the allocation failed.
TEST_F(SerialDeviceTest, BytesTheBufferCannotKeepWaitWithTheDevice) {
  struct Case {
    const char* name;
    uint32_t unread;  // bytes the buffer holds before: its chunk's room decides where reading stops
    const char* events;
  };
  const Case cases[] = {
      {"empty buffer", 0, "E12"},
      {"a full chunk", MemoryManager::kSmallestChunkSize, "E12"},
      {"room for three", MemoryManager::kSmallestChunkSize - 3, "E12 D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* serial = OpenPort();
    const std::string before(c.unread, '.');
    Fake().incoming = before;
    serialTick(serial);
    MemoryManager::FreePool();
    SerialEvents().clear();
    Fake().incoming += "ABCDEFGH";
    {
      FailingAllocations failing;
      serialTick(serial);
      serialTick(serial);
    }
    EXPECT_EQ(Joined(SerialEvents()), c.events);
    EXPECT_EQ(AsSerial(serial)->lastErrorCode, ENOMEM);
    EXPECT_EQ(PollingTaskPeriod(), 100);
    Fake().incoming += "IJ";
    serialTick(serial);
    EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), before + "ABCDEFGHIJ");
    EXPECT_TRUE(Fake().incoming.empty());
    EXPECT_NE(PollingTaskPeriod(), 100);
    serialClose(serial);
    RuntimeUnlockObject(serial);
  }
}

TEST_F(SerialDeviceTest, OnlyWatchedLinesOrABreakKeepThePollingTaskRunning) {
  ASSERT_EQ(LiveSocketCount(), 0);
  RuntimeObject* serial = OpenPort();
  EXPECT_NE(PollingTaskPeriod(), 100);
  RuntimeArray* watch = CreateArray(1, kArrayInt32, 0);
  static_cast<int32_t*>(watch->storage)[0] = 4;
  SerialWatchLines(serial, watch);
  EXPECT_EQ(PollingTaskPeriod(), 100);
  static_cast<int32_t*>(watch->storage)[0] = -1;
  SerialWatchLines(serial, watch);
  EXPECT_NE(PollingTaskPeriod(), 100);
  serialSetBreak(serial);
  EXPECT_EQ(PollingTaskPeriod(), 100);
  serialClose(serial);
  EXPECT_NE(PollingTaskPeriod(), 100);
  RuntimeUnlockArray(watch);
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, ABreakGoesOutOnEveryPollWhileItsFlagIsSet) {
  RuntimeObject* serial = OpenPort();
  serialSetBreak(serial);
  serialTick(serial);
  serialTick(serial);
  serialClearBreak(serial);
  serialTick(serial);
  EXPECT_EQ(Fake().breaks, 2);
  RuntimeUnlockObject(serial);
}

TEST_F(SerialDeviceTest, NothingIsPolledWhileTheDebuggerHoldsPollingBack) {
  RuntimeObject* serial = OpenPort();
  SuspendSerialPolling();
  SuspendSerialPolling();
  Fake().incoming = "abc";
  SerialPollAll();
  serialTick(serial);
  ResumeSerialPolling();
  SerialPollAll();
  EXPECT_TRUE(SerialEvents().empty());
  EXPECT_EQ(SerialBytesAvailable(serial, 0), 0);
  ResumeSerialPolling();
  SerialPollAll();
  EXPECT_EQ(Joined(SerialEvents()), "D");
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), "abc");
  RuntimeUnlockObject(serial);
}

// The handler of the newer port lets both ports go: the newer is its own, the
// older is the next one the walk will reach. Neither is freed under the walk
// (the ASan build would see it), and the older one is not polled once gone.
TEST_F(SerialDeviceTest, AHandlerThatLetsPortsGoFreesNothingUnderThePoll) {
  RuntimeObject* older = OpenPort();
  RuntimeObject* newer = NewSerialOn("/dev/fake0");
  Fake().openErrno = 0;
  ASSERT_EQ(serialOpen(newer), 1);
  int32_t liveBefore = DebuggerSerialCount();
  RuntimeObject* toDrop[] = {newer, older};
  OnSerialData() = [&](RuntimeObject* o) {
    if (o != newer) return;
    for (RuntimeObject*& p : toDrop) {
      RuntimeUnlockObject(p);
      p = nullptr;
    }
  };
  Fake().incoming = "x";
  SerialPollAll();
  EXPECT_EQ(Joined(SerialEvents()), "D");
  EXPECT_EQ(DebuggerSerialCount(), liveBefore - 2);
}

TEST_F(SerialDeviceTest, ANewSerialHasItsDefaultsAndIsListedNewestFirst) {
  RuntimeObject* first = ObjectDefinition::NewInstance(RecordingSerialDefinition());
  RuntimeObject* second = ObjectDefinition::NewInstance(RecordingSerialDefinition());
  SerialObject* s = AsSerial(second);
  EXPECT_EQ(s->baud, 13);
  EXPECT_EQ(s->bits, 3);
  EXPECT_EQ(s->stop, 0);
  EXPECT_EQ(s->parity, 0);
  EXPECT_EQ(s->rtsLine, 1);
  EXPECT_EQ(s->dtrLine, 0);
  EXPECT_EQ(LineStateGetter(second, 1), 0);
  EXPECT_EQ(SerialEof(second), 1);
  EXPECT_EQ(GetPosixDescriptor(second, 0), 0);
  RuntimeObject* head = DebuggerSerialLookup(0);
  RuntimeObject* after = DebuggerSerialLookup(1);
  EXPECT_EQ(head, second);
  EXPECT_EQ(after, first);
  EXPECT_EQ(DebuggerSerialLookup(DebuggerSerialCount()), nullptr);
  for (RuntimeObject* o : {head, after, first, second}) RuntimeUnlockObject(o);
}

}  // namespace serial_device_test
