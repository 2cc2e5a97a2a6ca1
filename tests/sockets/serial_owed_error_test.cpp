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

#include "SerialTestSupport.h"
#include "runtime/loop/MainLoop.h"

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

}  // namespace serial_owed_error_test
