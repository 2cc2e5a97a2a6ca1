// An error a Serial's Open meets inside its own Error handler is owed to a
// later turn; a Close or a new Open of that same port makes it stale and drops
// it, while what the handler does to another port leaves it owed. A handler
// hunting for its device (closing, trying one name that is missing, then the
// one that is there) ends with the port open, no further error, and every
// byte the device sends. Real pseudo-terminals stand for the devices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "SerialTestSupport.h"
#include "runtime/loop/MainLoop.h"
#include "sockets/core/SocketCore.h"

namespace serial_owed_error_test {

using namespace serial_test_support;

// A pseudo-terminal: the test holds the master, a port opens the slave.
struct Terminal {
  int master = -1;
  std::string slave;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = ptsname(master);
  }
  ~Terminal() {
    if (master >= 0) close(master);
  }
};

void PointAt(RuntimeObject* serial, const std::string& path) {
  string text(path.c_str());
  RuntimeObject* port = getSerialPortByPath(nullptr, text.Storage());
  objSetter(serial, int32_t(offsetof(SerialObject, serialPort)), port);
  RuntimeUnlockObject(port);
}

// What the Error handler does, once, after it opened the port on a missing
// device (which fails at once, so that error is owed).
struct HandlerCase {
  const char* name;
  // serial: the port whose handler runs; other: a second port; there: the
  // path of a device that exists.
  std::function<void(RuntimeObject* serial, RuntimeObject* other, const std::string& there)> after;
  bool owedErrorStays;  // the owed error is still told (the act was on the other port)
  bool endsOpen;
};

class SerialOwedErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialEvents().clear();
    OnSerialData() = nullptr;
    OnSerialError() = nullptr;
  }
  void TearDown() override { OnSerialError() = nullptr; }
};

TEST_F(SerialOwedErrorTest, ACloseOrOpenOfTheSamePortDropsTheErrorItsHandlerOwes) {
  const HandlerCase cases[] = {
      {"Close", [](RuntimeObject* s, RuntimeObject*, const std::string&) { serialClose(s); }, false, false},
      {"Open of the device",
       [](RuntimeObject* s, RuntimeObject*, const std::string& there) {
         PointAt(s, there);
         serialOpen(s);
       },
       false, true},
      {"Close, then Open of the device (a hunt for it)",
       [](RuntimeObject* s, RuntimeObject*, const std::string& there) {
         serialClose(s);
         PointAt(s, there);
         serialOpen(s);
       },
       false, true},
      {"Close of another port", [](RuntimeObject*, RuntimeObject* o, const std::string&) { serialClose(o); }, true,
       false},
      {"Open of another port",
       [](RuntimeObject*, RuntimeObject* o, const std::string& there) {
         PointAt(o, there);
         serialOpen(o);
       },
       true, false},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal device;
    ASSERT_FALSE(device.slave.empty());
    const std::string missing = "/nonexistent/serial-owed-error";
    RuntimeObject* serial = NewSerialOn(missing);
    RuntimeObject* other = NewSerialOn(missing);
    int errors = 0;
    OnSerialError() = [&](RuntimeObject* s) {
      if (s != serial || errors++ > 0) return;
      EXPECT_EQ(serialOpen(s), 0);
      ASSERT_TRUE(AsSerial(s)->owedError.Owed()) << "the failed open inside the handler owes its error";
      c.after(s, other, device.slave);
    };
    EXPECT_EQ(serialOpen(serial), 0);
    EXPECT_EQ(errors, 1);
    // Every turn polls the ports: an owed error is told at the first one.
    for (int turn = 0; turn < 5; ++turn) DoOneEvent(false);
    EXPECT_EQ(errors, c.owedErrorStays ? 2 : 1);
    EXPECT_EQ(AsSerial(serial)->open, c.endsOpen ? 1 : 0);
    if (c.endsOpen) {
      EXPECT_EQ(AsSerial(serial)->lastErrorCode, 0);
      // What the device sends after the hunt arrives whole.
      std::string sent;
      for (int i = 0; i < 320; ++i) sent += char('a' + i % 26);
      ASSERT_EQ(write(device.master, sent.data(), sent.size()), ssize_t(sent.size()));
      for (int turn = 0; turn < 1000 && SerialBytesAvailable(serial, 0) < int32_t(sent.size()); ++turn) {
        struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
        poll(&p, 1, 20);
        DoOneEvent(false);
      }
      EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), sent);
      EXPECT_EQ(errors, 1);
      EXPECT_EQ(AsSerial(serial)->open, 1);
    }
    OnSerialError() = nullptr;
    serialClose(serial);
    serialClose(other);
    RuntimeUnlockObject(serial);
    RuntimeUnlockObject(other);
  }
}

// What the device sends arrives whole at an open port.
void ExpectBytesArrive(RuntimeObject* serial, int master) {
  std::string sent;
  for (int i = 0; i < 320; ++i) sent += char('a' + i % 26);
  ASSERT_EQ(write(master, sent.data(), sent.size()), ssize_t(sent.size()));
  for (int turn = 0; turn < 1000 && SerialBytesAvailable(serial, 0) < int32_t(sent.size()); ++turn) {
    struct pollfd p = {AsSerial(serial)->descriptor, POLLIN, 0};
    poll(&p, 1, 20);
    DoOneEvent(false);
  }
  EXPECT_EQ(Bytes(serialReadAll(serial, nullptr)), sent);
}

// A handler hunting for its device (a USB adapter back under another name)
// closes the port and tries three names in turn, the last of which appears
// only after a few hunts: each hunt that finds nothing owes one error, told
// at the next turn, which starts the next hunt; the hunt that finds the device
// ends with the port open, no error after, and every byte the device sends.
TEST_F(SerialOwedErrorTest, AHandlerHuntingAcrossThreeNamesFindsItsDeviceAndKeepsItsBytes) {
  Terminal device;
  ASSERT_FALSE(device.slave.empty());
  const std::string stem = "/tmp/vq-serial-hunt-" + std::to_string(getpid());
  const std::string names[] = {stem + "-a", stem + "-b", stem + "-c"};
  for (const std::string& name : names) unlink(name.c_str());
  constexpr int kHuntsBeforeTheDevice = 3;
  RuntimeObject* serial = NewSerialOn(names[0]);
  int errors = 0, huntsInside = 0;
  bool hunting = false;
  OnSerialError() = [&](RuntimeObject* s) {
    if (hunting) ++huntsInside;
    if (++errors == kHuntsBeforeTheDevice) ASSERT_EQ(symlink(device.slave.c_str(), names[2].c_str()), 0);
    hunting = true;
    serialClose(s);
    for (const std::string& name : names) {
      PointAt(s, name);
      if (serialOpen(s)) break;
    }
    hunting = false;
  };
  EXPECT_EQ(serialOpen(serial), 0);
  for (int turn = 0; turn < 20 && !AsSerial(serial)->open; ++turn) {
    const int before = errors;
    SerialPollAll();
    EXPECT_LE(errors - before, 1) << "one owed error told per turn";
  }
  EXPECT_EQ(errors, kHuntsBeforeTheDevice);
  EXPECT_EQ(huntsInside, 0) << "an error told inside the hunt that owes it";
  ASSERT_EQ(AsSerial(serial)->open, 1);
  for (int turn = 0; turn < 5; ++turn) SerialPollAll();
  EXPECT_EQ(errors, kHuntsBeforeTheDevice);
  EXPECT_EQ(AsSerial(serial)->lastErrorCode, 0);
  ExpectBytesArrive(serial, device.master);
  EXPECT_EQ(errors, kHuntsBeforeTheDevice);
  OnSerialError() = nullptr;
  serialClose(serial);
  RuntimeUnlockObject(serial);
  unlink(names[2].c_str());
}

// What an Error handler does around an Open of its port that fails at once:
// the error that Open owes is never told inside the handler (not even by the
// passes of a loop the handler turns), is told once after it, and an error
// told at once before that takes it along instead of the port hearing both.
TEST_F(SerialOwedErrorTest, AnOwedErrorIsToldOnceAfterItsHandlerWhateverTheHandlerDoes) {
  const std::string missing = "/nonexistent/serial-owed-error";
  struct Shape {
    const char* name;
    std::function<void(RuntimeObject* serial, RuntimeObject* other)> act;
    bool reportsAfter;  // an error is reported at once after the handler, before any turn
    int toldAfter;      // to the port after its handler returned, the reported one included
    int otherErrors;
  };
  const Shape shapes[] = {
      {"an Open that fails, then passes of the loop", [](RuntimeObject* s, RuntimeObject*) {
         serialOpen(s);
         for (int pass = 0; pass < 5; ++pass) SerialPollAll();
       }, false, 1, 0},
      {"Close, then an Open that fails", [](RuntimeObject* s, RuntimeObject*) {
         serialClose(s);
         serialOpen(s);
       }, false, 1, 0},
      // The other's error is told at once, inside this handler; its own
      // handler then opens it again, which fails and is owed in turn.
      {"an Open that fails, then one of another port that fails", [](RuntimeObject* s, RuntimeObject* other) {
         serialOpen(s);
         serialOpen(other);
       }, false, 1, 2},
      {"an Open that fails, then an error at once after the handler", [](RuntimeObject* s, RuntimeObject*) {
         serialOpen(s);
       }, true, 1, 0},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    RuntimeObject* serial = NewSerialOn(missing);
    RuntimeObject* other = NewSerialOn(missing);
    int errors = 0, otherErrors = 0, toldInside = 0;
    bool inHandler = false;
    OnSerialError() = [&](RuntimeObject* s) {
      if (s == other) {
        if (++otherErrors == 1) serialOpen(other);
        return;
      }
      if (inHandler) ++toldInside;
      if (++errors > 1) return;
      inHandler = true;
      shape.act(s, other);
      inHandler = false;
    };
    EXPECT_EQ(serialOpen(serial), 0);
    EXPECT_EQ(errors, 1);
    if (shape.reportsAfter) ReportSerialError(serial, EIO);
    for (int pass = 0; pass < 5; ++pass) SerialPollAll();
    EXPECT_EQ(toldInside, 0) << "an error told inside the handler that owes it";
    EXPECT_EQ(errors, 1 + shape.toldAfter);
    EXPECT_EQ(otherErrors, shape.otherErrors);
    OnSerialError() = nullptr;
    serialClose(serial);
    serialClose(other);
    RuntimeUnlockObject(serial);
    RuntimeUnlockObject(other);
  }
}

// A handler that lets its port go after an Open that failed: the owed error
// goes with the port, and the polling task it kept running is let go too.
TEST_F(SerialOwedErrorTest, APortLetGoInsideItsHandlerTakesItsOwedErrorAlong) {
  RuntimeObject* serial = NewSerialOn("/nonexistent/serial-owed-error");
  int errors = 0;
  OnSerialError() = [&](RuntimeObject* s) {
    if (++errors > 1) return;
    serialOpen(s);
    EXPECT_EQ(PollingTaskPeriod(), 100) << "an owed error keeps the polling task running";
    RuntimeUnlockObject(s);
  };
  EXPECT_EQ(serialOpen(serial), 0);
  for (int pass = 0; pass < 5; ++pass) SerialPollAll();
  EXPECT_EQ(errors, 1);
  if (LiveSocketCount() == 0) EXPECT_NE(PollingTaskPeriod(), 100) << "the polling task kept for a port gone";
  OnSerialError() = nullptr;
}

}  // namespace serial_owed_error_test
