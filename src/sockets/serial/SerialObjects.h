// The instance layouts of the language's Serial and SerialPort objects, which
// compiled code and the generic accessors read at fixed offsets, and the
// device state an open port owns.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/IntMap.h"
#include "sockets/core/OwedError.h"

class MemoryManager;
class SocketWatch;

// What an open port owns besides its descriptor: the settings it found, which
// Close restores, and its registration with the main context.
struct SerialDeviceState {
  struct termios saved;
  SocketWatch* watch;
  // The device reported a hang-up: its descriptor no longer wakes the loop,
  // which would otherwise wake again and again.
  uint8_t hungUp;
  // The port keeps the polling task running: it has work that no readiness of
  // its descriptor announces (watched lines, a break on every poll, a hang-up).
  uint8_t holdsPollingTask;
  // The descriptor came from the system's open, so the main context can watch
  // it (a replaced function table's descriptor is no kernel's).
  uint8_t systemDescriptor;
  // The receive buffer could not grow: the bytes wait with the device, which
  // the polls read again, and its readiness does not wake the loop meanwhile.
  uint8_t readStalled;
  // The query of the bytes waiting failed: the device went away under the
  // open port (an adapter pulled out). Told once, until the query works again.
  uint8_t lost;
};

struct SerialObject {
  RuntimeObject header;
  int16_t bits;
  int16_t stop;
  int16_t parity;
  int16_t port;
  int32_t baud;
  uint8_t dtrLine;  // wanted state of the DTR line
  uint8_t rtsLine;  // wanted state of the RTS line
  uint8_t dtr;      // flow control by DTR (not supported on this platform)
  uint8_t cts;
  uint8_t xon;
  uint8_t open;
  uint8_t leaveDTROnClose;
  RuntimeObject* serialPort;
  int32_t lastErrorCode;
  IntMap<uint8_t>* lineMemory;
  uint32_t watchedLines;
  int32_t descriptor;
  SerialDeviceState* device;  // while open
  uint8_t dataArrived;
  MemoryManager* sendBuffer;
  MemoryManager* receiveBuffer;
  SerialObject* next;  // the list of live objects
  uint8_t breakFlag;
  // An error raised while the Error handler runs (an Open from the handler
  // that fails at once), told at a later turn of the loop, which keeps
  // polling while one is owed.
  OwedError owedError;
  // How many of the object's handlers run (one told inside another counts
  // twice): a turn of the loop inside one moves the object's bytes and keeps
  // its events for after the last returns.
  uint8_t delivering;
};

struct SerialPortObject {
  RuntimeObject header;
  stringStorage* name;
  stringStorage* inputDriverName;
  stringStorage* outputDriverName;
  int32_t ratedSpeed;
  int32_t maximumSpeed;
};

constexpr int32_t kSerialInstanceSize = 88;
constexpr int32_t kSerialPortInstanceSize = 44;

#if defined(__i386__)
static_assert(offsetof(SerialObject, bits) == 24 && offsetof(SerialObject, port) == 30 &&
                  offsetof(SerialObject, baud) == 32 && offsetof(SerialObject, dtrLine) == 36 &&
                  offsetof(SerialObject, leaveDTROnClose) == 42 && offsetof(SerialObject, serialPort) == 44 &&
                  offsetof(SerialObject, lastErrorCode) == 48 && offsetof(SerialObject, descriptor) == 60 &&
                  offsetof(SerialObject, dataArrived) == 68 && offsetof(SerialObject, next) == 80 &&
                  offsetof(SerialObject, breakFlag) == 84 && offsetof(SerialObject, owedError) == 85 &&
                  offsetof(SerialObject, delivering) == 87 && sizeof(SerialObject) == kSerialInstanceSize,
              "Serial fields in their order from 24; 88 bytes");
static_assert(offsetof(SerialPortObject, name) == 24 && offsetof(SerialPortObject, maximumSpeed) == 40 &&
                  sizeof(SerialPortObject) == kSerialPortInstanceSize,
              "SerialPort fields from 24; 44 bytes");
#endif

inline SerialObject* AsSerial(RuntimeObject* o) { return reinterpret_cast<SerialObject*>(o); }
inline SerialPortObject* AsSerialPort(RuntimeObject* o) { return reinterpret_cast<SerialPortObject*>(o); }

// Sets LastErrorCode from the errno value and fires the object's Error event.
void ReportSerialError(RuntimeObject* object, int32_t error);
// Fires Error with LastErrorCode as it is.
void FireSerialError(RuntimeObject* object);
// Forgets an error owed to a later turn: a close or a new open makes it stale
// (told then, it would reach a port that opened fine).
void DropOwedSerialError(RuntimeObject* object);
