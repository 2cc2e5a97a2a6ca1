// What the serial tests share: a fake device behind the serial function table
// (paths, termios settings, modem lines, bytes both ways), a guard that puts
// the real table back, and Serial subclasses whose handlers record events.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdarg>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../runtime/objects/definition_builder.h"
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/objects/GenericAccessors.h"
#include "sockets/serial/SerialClasses.h"
#include "sockets/serial/SerialLayer.h"
#include "sockets/serial/SerialObjects.h"
#include "sockets/serial/SerialPosix.h"

namespace serial_test_support {

// One fake serial device; every table entry the guard installs reads and
// writes this record.
struct FakeSerialDevice {
  std::set<std::string> paths;  // device paths that exist
  bool ttsFolder = false;       // "/dev/tts" exists as a folder
  int openErrno = 0;            // open fails with this
  int descriptor = -1;          // a real descriptor (of /dev/null), so the main context may hold it
  std::string openedPath;
  struct termios settings = {};  // what the device holds
  int setattrCalls = 0;
  bool noModemLines = false;  // TIOCMGET fails with ENOTTY
  int modem = 0;              // TIOCM bits
  int modemSetCalls = 0;
  int writeErrno = 0;          // write fails with this
  int waitingErrno = 0;        // the query of the bytes waiting fails with this
  size_t writeLimit = 1 << 20;  // bytes one write takes
  std::string written;
  std::string incoming;
  int breaks = 0;
  int exclusive = 0;
};

inline FakeSerialDevice& Fake() {
  static FakeSerialDevice device;
  return device;
}

inline int FakeOpen(const char* path, int, ...) {
  FakeSerialDevice& f = Fake();
  if (f.openErrno) {
    errno = f.openErrno;
    return -1;
  }
  f.openedPath = path;
  f.descriptor = ::open("/dev/null", O_RDONLY);
  return f.descriptor;
}
inline int FakeClose(int fd) {
  if (fd == Fake().descriptor) Fake().descriptor = -1;
  return ::close(fd);
}
inline ssize_t FakeRead(int, void* buffer, size_t count) {
  std::string& in = Fake().incoming;
  size_t n = count < in.size() ? count : in.size();
  if (n == 0) {
    errno = EAGAIN;
    return -1;
  }
  in.copy(static_cast<char*>(buffer), n);
  in.erase(0, n);
  return ssize_t(n);
}
inline ssize_t FakeWrite(int, const void* bytes, size_t count) {
  FakeSerialDevice& f = Fake();
  if (f.writeErrno) {
    errno = f.writeErrno;
    return -1;
  }
  size_t n = count < f.writeLimit ? count : f.writeLimit;
  f.written.append(static_cast<const char*>(bytes), n);
  return ssize_t(n);
}
inline int FakeGetAttr(int, struct termios* t) {
  *t = Fake().settings;
  return 0;
}
inline int FakeSetAttr(int, int, const struct termios* t) {
  Fake().settings = *t;
  ++Fake().setattrCalls;
  return 0;
}
inline int FakeDrain(int) { return 0; }
inline int FakeBreak(int, int) {
  ++Fake().breaks;
  return 0;
}
inline int FakeFcntl(int, int, ...) { return 0; }
inline int FakeIoctl(int, unsigned long request, ...) {
  FakeSerialDevice& f = Fake();
  va_list args;
  va_start(args, request);
  int* value = request == TIOCEXCL || request == TIOCNXCL ? nullptr : va_arg(args, int*);
  va_end(args);
  switch (request) {
    case TIOCEXCL:
      ++f.exclusive;
      return 0;
    case TIOCNXCL:
      --f.exclusive;
      return 0;
    case FIONREAD:
      if (f.waitingErrno) {
        errno = f.waitingErrno;
        return -1;
      }
      *value = int(f.incoming.size());
      return 0;
    case TIOCMGET:
    case TIOCMSET:
      if (f.noModemLines) {
        errno = ENOTTY;
        return -1;
      }
      if (request == TIOCMGET) {
        *value = f.modem;
      } else {
        f.modem = *value;
        ++f.modemSetCalls;
      }
      return 0;
    default:
      errno = EINVAL;
      return -1;
  }
}
inline int FakeStat(const char* path, struct stat* st) {
  FakeSerialDevice& f = Fake();
  *st = {};
  if (f.ttsFolder && std::string(path) == "/dev/tts") {
    st->st_mode = S_IFDIR | 0755;
    return 0;
  }
  if (f.paths.count(path)) {
    st->st_mode = S_IFCHR | 0660;
    return 0;
  }
  errno = ENOENT;
  return -1;
}
inline int FakePoll(struct pollfd* fds, nfds_t, int) {
  fds[0].revents = POLLOUT;
  return 1;
}

// Puts the fake device behind the serial table (fresh each time) and the
// real table back when the test ends.
class FakeSerialLayer {
 public:
  FakeSerialLayer() {
    SerialLayerAvailable();
    mSaved = gSerialFunctions;
    Fake() = FakeSerialDevice();
    Fake().settings.c_cflag = CS8 | B9600;
    Fake().settings.c_iflag = ICRNL | IXON;
    Fake().settings.c_lflag = ISIG | ICANON | ECHO | ECHOE;
    Fake().settings.c_oflag = OPOST;
    cfsetispeed(&Fake().settings, B9600);
    cfsetospeed(&Fake().settings, B9600);
    SerialFunctionTable& t = gSerialFunctions;
    t.open = FakeOpen;
    t.close = FakeClose;
    t.read = FakeRead;
    t.write = FakeWrite;
    t.tcgetattr = FakeGetAttr;
    t.tcsetattr = FakeSetAttr;
    t.tcdrain = FakeDrain;
    t.tcsendbreak = FakeBreak;
    t.fcntl = FakeFcntl;
    t.ioctl = FakeIoctl;
    t.stat = FakeStat;
    t.poll = FakePoll;
    ForgetSerialPortPrefix();
  }
  ~FakeSerialLayer() {
    gSerialFunctions = mSaved;
    ForgetSerialPortPrefix();
  }
  FakeSerialLayer(const FakeSerialLayer&) = delete;
  FakeSerialLayer& operator=(const FakeSerialLayer&) = delete;

 private:
  SerialFunctionTable mSaved;
};

// The events of the recording Serial class, as short texts: "D", "E<code>",
// "L<line>,<line>...".
inline std::vector<std::string>& SerialEvents() {
  static std::vector<std::string> events;
  return events;
}
// Runs inside DataAvailable, when set.
inline std::function<void(RuntimeObject*)>& OnSerialData() {
  static std::function<void(RuntimeObject*)> run;
  return run;
}

inline void RecordData(RuntimeObject* o) {
  SerialEvents().push_back("D");
  if (OnSerialData()) OnSerialData()(o);
}
// Runs inside Error, when set.
inline std::function<void(RuntimeObject*)>& OnSerialError() {
  static std::function<void(RuntimeObject*)> run;
  return run;
}
inline void RecordError(RuntimeObject* o) {
  SerialEvents().push_back("E" + std::to_string(AsSerial(o)->lastErrorCode));
  if (OnSerialError()) OnSerialError()(o);
}
inline void RecordLines(RuntimeObject*, RuntimeArray* lines) {
  std::string text = "L";
  int32_t upper = RuntimeUBound(lines);
  for (int32_t i = 0; i <= upper; ++i)
    text += (i ? "," : "") + std::to_string(static_cast<int32_t*>(lines->storage)[i]);
  SerialEvents().push_back(text);
}

inline ObjectDefinition* RecordingSerialDefinition() {
  static ObjectDefinition* d = [] {
    ObjectDefinition* definition = test_definitions::NewDefinition("SerialTestRecordingPort", GetSerialDefinition());
    definition->objectSize = GetSerialDefinition()->objectSize;
    test_definitions::AddHandler(definition, "DataAvailable", reinterpret_cast<void*>(&RecordData));
    test_definitions::AddHandler(definition, "Error", reinterpret_cast<void*>(&RecordError));
    test_definitions::AddHandler(definition, "LineStateChanged", reinterpret_cast<void*>(&RecordLines));
    return definition;
  }();
  return d;
}

// A new recording Serial that opens the path (through a SerialPort).
inline RuntimeObject* NewSerialOn(const std::string& path) {
  RuntimeObject* serial = ObjectDefinition::NewInstance(RecordingSerialDefinition());
  string text(path.c_str());
  RuntimeObject* port = getSerialPortByPath(nullptr, text.Storage());
  objSetter(serial, int32_t(offsetof(SerialObject, serialPort)), port);
  RuntimeUnlockObject(port);
  return serial;
}

inline std::string Bytes(stringStorage* s) {
  std::string text(stringStorage::CString(s) ? stringStorage::CString(s) : "", size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return text;
}

inline std::string Joined(const std::vector<std::string>& events) {
  std::string all;
  for (const std::string& e : events) all += (all.empty() ? "" : " ") + e;
  return all;
}

}  // namespace serial_test_support
