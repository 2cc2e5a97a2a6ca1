// The serial ports' binding to the C library: one record of function pointers
// through which every serial device is found, opened, programmed and read,
// bound once. Tests replace entries with a fake device (termios and the modem
// lines) the same way the socket tests replace socket calls. Also the error
// codes, the table of speeds and the device paths.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct SerialFunctionTable {
  int (*open)(const char*, int, ...);
  int (*close)(int);
  ssize_t (*read)(int, void*, size_t);
  ssize_t (*write)(int, const void*, size_t);
  int (*tcgetattr)(int, struct termios*);
  int (*tcsetattr)(int, int, const struct termios*);
  int (*tcdrain)(int);
  int (*tcsendbreak)(int, int);
  speed_t (*cfgetispeed)(const struct termios*);
  int (*cfsetispeed)(struct termios*, speed_t);
  int (*cfsetospeed)(struct termios*, speed_t);
  // Taken from the socket layer's table when the table is bound.
  int (*fcntl)(int, int, ...);
  int (*ioctl)(int, unsigned long, ...);
  // Whether a device path or the "/dev/tts" folder exists.
  int (*stat)(const char*, struct stat*);
  // Waiting for a device that takes no more bytes (transmit wait).
  int (*poll)(struct pollfd*, nfds_t, int);
};

extern SerialFunctionTable gSerialFunctions;

// Binds the table the first time; answers whether every entry is present
// (computed once and kept).
bool SerialLayerAvailable();

// The error codes of the Serial class.
enum : int32_t {
  kSerialNoError = 0,
  kSerialAccessDenied = 100,
  kSerialPortNotFound = 101,
  kSerialInvalidOptions = 102,
  kSerialBreak = 103,    // never set by this run time
  kSerialFraming = 104,  // never set by this run time
};

// The code the application reads for an errno value.
int32_t MapSerialErrno(int32_t error);

// The termios speed of a Baud value: constants below 50 by the Serial class's
// table (those without a speed of their own give B57600), rates of 50 and more
// by their termios constant. False for a rate that has none.
bool SerialSpeedOfBaud(int32_t baud, speed_t* speed);

// The path of port n: "/dev/tts/" and n when the folder "/dev/tts" exists
// (decided at the first path and kept), else "/dev/ttyS" and n.
string SerialPortPath(int32_t number);
// Forgets the decided prefix; for tests that change the folder tree.
void ForgetSerialPortPrefix();
// The number of ports: n counts up from 0 while the path of port n exists.
int32_t CountSerialPorts();
