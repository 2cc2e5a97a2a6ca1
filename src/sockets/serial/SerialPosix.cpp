// Serial ports over termios: the device work of the Serial class.
#include "sockets/serial/SerialPosix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>

#include <cstdio>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/memory/MemoryManager.h"
#include "sockets/serial/SerialClasses.h"
#include "sockets/serial/SerialLayer.h"
#include "sockets/serial/SerialObjects.h"
#include "sockets/core/SocketLayer.h"

namespace {

const char kSource[] = "../Common/SerialPosix";

// A device transmit wait that finds the port taking nothing waits this long
// for it to take bytes again before giving up.
constexpr int kStalledWriteWaitMs = 1000;

bool IsOpen(SerialObject* s) { return s->open && s->device; }

// The data bits a Bits constant programs: Bits5 to Bits8, any other value 8.
int32_t DataBitsOf(int32_t bits) { return bits >= 0 && bits <= 2 ? bits + 5 : 8; }

tcflag_t CharacterSizeOf(int32_t bits) {
  switch (DataBitsOf(bits)) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

// Five data bits go with one or one and a half stop bits, six to eight with
// one or two: any other pairing raises UnsupportedFormatException. Answers
// whether it raised.
bool RefuseIllegalFormat(SerialObject* s) {
  int32_t dataBits = DataBitsOf(s->bits);
  bool illegal = dataBits == 5 ? s->stop == 2 : s->stop == 1;
  if (!illegal) return false;
  char message[128];
  snprintf(message, sizeof message, "Illegal combination of properties.  You cannot have %d bits with %s stop bits.",
           int(dataBits), s->stop == 2 ? "2" : "1.5");
  RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), string(message), 0);
  return true;
}

// The line settings of the object on top of the settings the port had.
void ApplySettings(SerialObject* s, struct termios* t) {
  t->c_cflag |= CREAD | CLOCAL;
  // The saved settings are what Close restores, so HUPCL there decides
  // whether DTR drops when the port closes.
  if (s->leaveDTROnClose) {
    t->c_cflag &= ~tcflag_t(HUPCL);
    s->device->saved.c_cflag &= ~tcflag_t(HUPCL);
  } else {
    t->c_cflag |= HUPCL;
    s->device->saved.c_cflag |= HUPCL;
  }
  t->c_cflag = (t->c_cflag & ~tcflag_t(CSIZE)) | CharacterSizeOf(s->bits);
  if (s->stop == 2) t->c_cflag |= CSTOPB;
  else t->c_cflag &= ~tcflag_t(CSTOPB);
  if (s->parity == 0) {
    t->c_cflag &= ~tcflag_t(PARENB);
  } else {
    t->c_cflag |= PARENB;
    if (s->parity == 1) t->c_cflag |= PARODD;
    else t->c_cflag &= ~tcflag_t(PARODD);
    t->c_iflag |= INPCK;
  }
  // DTR flow control has no termios flag on this platform: the DTR property
  // changes nothing here.
  t->c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHOE);
  t->c_oflag &= ~tcflag_t(OPOST);
  // Bytes arrive as they were sent: no CR and LF translation, no stripping.
  t->c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR | ISTRIP);
  if (s->xon) {
    t->c_iflag |= IXON | IXOFF;
    t->c_cflag &= ~tcflag_t(CRTSCTS);
  } else if (s->cts) {
    t->c_iflag &= ~tcflag_t(IXON | IXOFF);
    t->c_cflag |= CRTSCTS;
  } else {
    t->c_iflag &= ~tcflag_t(IXON | IXOFF);
    t->c_cflag &= ~tcflag_t(CRTSCTS);
  }
  t->c_cc[VMIN] = 0;
  t->c_cc[VTIME] = 0;
  t->c_cc[VSTART] = 0x11;
  t->c_cc[VSTOP] = 0x13;
}

// Sets DTR and RTS as wanted. A device without modem lines (a pseudo-terminal
// answers ENOTTY, some drivers EINVAL) has nothing to set; any other failure
// is reported. Answers false after a reported failure.
bool ApplyModemLines(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  const SerialFunctionTable& f = gSerialFunctions;
  int lines = 0;
  if (f.ioctl(s->descriptor, TIOCMGET, &lines) != 0) {
    int error = GetErrno();
    if (error == ENOTTY || error == EINVAL) return true;
    ReportSerialError(object, error);
    return false;
  }
  lines = s->dtrLine ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
  lines = s->rtsLine ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
  if (f.ioctl(s->descriptor, TIOCMSET, &lines) != 0) {
    ReportSerialError(object, GetErrno());
    return false;
  }
  return true;
}

// Out of line: its settings copy may be kept in aligned stack slots, and an
// entry point must not realign its frame.
__attribute__((noinline)) void ResetDevice(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!IsOpen(s)) return;
  if (RefuseIllegalFormat(s)) return;
  speed_t speed = B57600;
  // A rate without a speed constant is refused before anything is applied:
  // the speed setters would refuse it and leave the old speed in place.
  if (!SerialSpeedOfBaud(s->baud, &speed)) {
    s->lastErrorCode = kSerialInvalidOptions;
    FireSerialError(object);
    return;
  }
  const SerialFunctionTable& f = gSerialFunctions;
  struct termios t = s->device->saved;
  ApplySettings(s, &t);
  if (f.cfsetispeed(&t, speed) != 0 || f.cfsetospeed(&t, speed) != 0 ||
      f.tcsetattr(s->descriptor, TCSANOW, &t) != 0) {
    ReportSerialError(object, GetErrno());
    return;
  }
  // Baud keeps the value the application set; the device now runs at it.
  ApplyModemLines(object);
}

// Opens the port with exclusive use and applies the object's settings.
__attribute__((noinline)) int32_t OpenDevice(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!SerialLayerAvailable()) return 0;
  if (s->open) return 1;
  // A new attempt: an error an earlier one owes is no longer news.
  DropOwedSerialError(object);
  s->lastErrorCode = 0;
  const SerialFunctionTable& f = gSerialFunctions;
  int descriptor = -1;
  {
    // Released before Reset, which may raise past this frame.
    string path = s->serialPort ? string(AsSerialPort(s->serialPort)->inputDriverName) : SerialPortPath(s->port);
    descriptor = f.open(path.IsEmpty() ? "" : path.CString(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  if (descriptor < 0) {
    ReportSerialError(object, GetErrno());
    return 0;
  }
  f.ioctl(descriptor, TIOCEXCL);
  f.fcntl(descriptor, F_SETFL, O_NONBLOCK);
  SerialDeviceState* device = new SerialDeviceState();
  // A path that is no terminal has no settings to program: it does not open.
  if (f.tcgetattr(descriptor, &device->saved) != 0) {
    int error = GetErrno();
    delete device;
    f.ioctl(descriptor, TIOCNXCL);
    f.close(descriptor);
    ReportSerialError(object, error);
    return 0;
  }
  s->descriptor = descriptor;
  s->device = device;
  s->open = 1;
  SerialDeviceOpened(object);
  ResetDevice(object);
  return s->open ? 1 : 0;
}

}  // namespace

void SerialCloseDevice(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (!IsOpen(s)) return;
  SerialDeviceClosing(object);
  const SerialFunctionTable& f = gSerialFunctions;
  f.tcsetattr(s->descriptor, TCSANOW, &s->device->saved);
  delete s->device;
  s->device = nullptr;
  f.ioctl(s->descriptor, TIOCNXCL);
  f.close(s->descriptor);
  s->descriptor = -1;
  s->open = 0;
}

uint32_t SerialReadWaiting(RuntimeObject* object, MemoryManager* into) {
  SerialObject* s = AsSerial(object);
  if (!IsOpen(s) || !into) return 0;
  const SerialFunctionTable& f = gSerialFunctions;
  int waiting = 0;
  if (f.ioctl(s->descriptor, FIONREAD, &waiting) != 0) {
    // Told as the device's loss; the handler may close the port.
    if (!s->device->lost) {
      s->device->lost = 1;
      ReportSerialError(object, GetErrno());
    }
    return 0;
  }
  s->device->lost = 0;
  if (waiting <= 0) return 0;
  // Bytes are read straight into room the buffer has made for them, so a
  // buffer that cannot grow leaves the rest with the device for a later poll.
  uint32_t total = 0;
  while (total < uint32_t(waiting)) {
    uint32_t want = uint32_t(waiting) - total, room = 0;
    uint8_t* space = into->TailRoom(want, &room);
    if (!space) {
      // Reported once, when reading stops; the port is read again on every poll.
      if (!s->device->readStalled) {
        s->device->readStalled = 1;
        ReportSerialError(object, ENOMEM);
      }
      return total;
    }
    ssize_t got = f.read(s->descriptor, space, want < room ? want : room);
    into->Commit(got > 0 ? uint32_t(got) : 0);
    if (got > 0) {
      s->device->readStalled = 0;
      total += uint32_t(got);
      continue;
    }
    if (got < 0 && GetErrno() != EAGAIN) ReportSerialError(object, GetErrno());
    break;
  }
  return total;
}

int32_t SerialWriteBytes(RuntimeObject* object, const uint8_t* bytes, uint32_t count) {
  SerialObject* s = AsSerial(object);
  if (!IsOpen(s) || count == 0) return 0;
  ssize_t written = gSerialFunctions.write(s->descriptor, bytes, count);
  if (written >= 0) return int32_t(written);
  if (GetErrno() == EAGAIN) return 0;
  ReportSerialError(object, GetErrno());
  return -1;
}

void SerialSendBreakIfSet(RuntimeObject* object) {
  SerialObject* s = AsSerial(object);
  if (IsOpen(s) && s->breakFlag) gSerialFunctions.tcsendbreak(s->descriptor, 0);
}

bool SerialReadModemLines(RuntimeObject* object, int32_t* lines) {
  SerialObject* s = AsSerial(object);
  int bits = 0;
  if (!IsOpen(s) || gSerialFunctions.ioctl(s->descriptor, TIOCMGET, &bits) != 0) return false;
  *lines = bits;
  return true;
}

int32_t SerialModemBitOfLine(int32_t line) {
  switch (line) {
    case 1:
      return TIOCM_DTR;
    case 2:
      return TIOCM_RTS;
    case 4:
      return TIOCM_CTS;
    case 8:
      return TIOCM_CAR;
    case 16:
      return TIOCM_RNG;
    case 32:
      return TIOCM_DSR;
    default:
      return 0;
  }
}

extern "C" {

int32_t getSerialPortCount() { return CountSerialPorts(); }

RuntimeObject* getSerialPort(RuntimeObject*, int32_t index) {
  if (!SerialLayerAvailable()) return nullptr;
  if (index < 0 || index >= CountSerialPorts()) {
    RaiseOutOfBoundsException();
    return nullptr;
  }
  return NewSerialPortObject(SerialPortPath(index));
}

RuntimeObject* getSerialPortByPath(RuntimeObject*, stringStorage* path) {
  if (stringStorage::Length(path) <= 0) return nullptr;
  return NewSerialPortObject(string(path));
}

int32_t serialOpen(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  return OpenDevice(object);
}

void serialReset(RuntimeObject* object) {
  if (object) ResetDevice(object);
}

void serialLeaveDTROnClose(RuntimeObject* object) {
  if (!object) return;
  AsSerial(object)->leaveDTROnClose = 1;
  ResetDevice(object);
}

// Writes the send buffer out and waits for the device to have sent it. A
// device that takes nothing is given time to take more before the wait ends,
// so that the bytes go out rather than wait in the buffer.
void serialXmitWait(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  SerialObject* s = AsSerial(object);
  RuntimeLockObject(object);
  const SerialFunctionTable& f = gSerialFunctions;
  while (IsOpen(s)) {
    bool progress = false, failed = false;
    while (s->sendBuffer->Amount() != 0) {
      uint32_t length = 0;
      const uint8_t* head = s->sendBuffer->PeekContiguous(&length);
      int32_t written = SerialWriteBytes(object, head, length);
      if (written < 0) failed = true;
      if (written <= 0) break;
      s->sendBuffer->Consume(uint32_t(written));
      progress = true;
    }
    if (failed || !IsOpen(s)) break;
    if (f.tcdrain(s->descriptor) != 0) {
      ReportSerialError(object, GetErrno());
      break;
    }
    if (s->sendBuffer->Amount() == 0) break;
    if (!progress) {
      struct pollfd ready = {s->descriptor, POLLOUT, 0};
      if (f.poll(&ready, 1, kStalledWriteWaitMs) <= 0 || !(ready.revents & POLLOUT)) break;
    }
  }
  UpdateSerialWatch(object);
  RuntimeUnlockObject(object);
}

void serialSetBreak(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  AsSerial(object)->breakFlag = 1;
  UpdateSerialWatch(object);
}

void serialClearBreak(RuntimeObject* object) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return;
  }
  AsSerial(object)->breakFlag = 0;
  UpdateSerialWatch(object);
}

int32_t LineStateGetter(RuntimeObject* object, int32_t line) {
  if (!object) {
    ReportFailedAssertion(kSource, __LINE__, "ctl");
    return 0;
  }
  int32_t lines = 0;
  if (!SerialReadModemLines(object, &lines)) return 0;
  return (lines & SerialModemBitOfLine(line)) != 0 ? 1 : 0;
}

}  // extern "C"
