// The serial function table, the error codes, the speeds and the device paths.
#include "sockets/serial/SerialLayer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "sockets/core/SocketLayer.h"

// Holds the table of system calls that serial code goes through, and turns port numbers, baud
// values and errno values into what the system or the application expects. The first availability
// check fills the table, and the path helpers make that check before they call stat through it.
// The bind result and the path prefix are each worked out once and then kept.
SerialFunctionTable gSerialFunctions = {};

namespace {

int gAvailable = -1;  // -1: not bound yet
int gPrefix = -1;     // -1: not decided; 0: "/dev/ttyS"; 1: "/dev/tts/"

// Overwrites every entry, so a replacement put in before the first SerialLayerAvailable call is
// lost; one put in afterwards stays.
bool Bind() {
  const SocketFunctionTable& sockets = BoundSocketFunctions();
  SerialFunctionTable& f = gSerialFunctions;
  f.open = ::open;
  f.close = ::close;
  f.read = ::read;
  f.write = ::write;
  f.tcgetattr = ::tcgetattr;
  f.tcsetattr = ::tcsetattr;
  f.tcdrain = ::tcdrain;
  f.tcsendbreak = ::tcsendbreak;
  f.cfgetispeed = ::cfgetispeed;
  f.cfsetispeed = ::cfsetispeed;
  f.cfsetospeed = ::cfsetospeed;
  // Copies the pointers as they stand now; a later change to the socket table does not reach this
  // one.
  f.fcntl = sockets.fcntl;
  f.ioctl = sockets.ioctl;
  f.stat = ::stat;
  f.poll = ::poll;
  return f.open && f.close && f.read && f.write && f.tcgetattr && f.tcsetattr && f.tcdrain && f.tcsendbreak &&
         f.cfgetispeed && f.cfsetispeed && f.cfsetospeed && f.fcntl && f.ioctl && f.stat && f.poll;
}

struct RateSpeed {
  int32_t rate;
  speed_t speed;
};

// Every rate the system has a speed constant for.
const RateSpeed kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
#endif
};

// The Baud constants 0 to 15; those without a speed of their own program B57600.
const speed_t kBaudConstants[] = {B300,   B600,  B1200,  B1800,  B2400,  B57600, B4800,   B57600,
                                  B9600,  B57600, B19200, B57600, B38400, B57600, B115200, B230400};

bool PathExists(const char* path, bool folder) {
  struct stat st;
  if (gSerialFunctions.stat(path, &st) != 0) return false;
  return !folder || S_ISDIR(st.st_mode);
}

}  // namespace

bool SerialLayerAvailable() {
  if (gAvailable < 0) gAvailable = Bind() ? 1 : 0;
  return gAvailable == 1;
}

// Other values pass through unchanged, so 0 stays 0 and ENOENT arrives as the plain errno number.
int32_t MapSerialErrno(int32_t error) {
  switch (error) {
    case EPERM:
    case EACCES:
    case EBUSY:
      return kSerialAccessDenied;
    case EIO:
      return kSerialPortNotFound;
    case EINVAL:
      return kSerialInvalidOptions;
    default:
      return error;
  }
}

bool SerialSpeedOfBaud(int32_t baud, speed_t* speed) {
  // Negative values and 16 to 49 also give B57600; 14 picks B115200 from the table.
  if (baud < 50) {
    *speed = baud >= 0 && baud < 16 ? kBaudConstants[baud] : B57600;
    return true;
  }
  // Only an exact match counts: 9600 gives B9600, while 9601 returns false and leaves *speed
  // unwritten.
  for (const RateSpeed& r : kRates) {
    if (r.rate == baud) {
      *speed = r.speed;
      return true;
    }
  }
  return false;
}

string SerialPortPath(int32_t number) {
  if (gPrefix < 0) gPrefix = SerialLayerAvailable() && PathExists("/dev/tts", true) ? 1 : 0;
  // Both prefixes have 9 characters and an int32_t at most 11, so 21 bytes with the terminator
  // always fit.
  char path[32];
  snprintf(path, sizeof path, "%s%d", gPrefix == 1 ? "/dev/tts/" : "/dev/ttyS", int(number));
  return string(path);
}

void ForgetSerialPortPrefix() { gPrefix = -1; }

// Stops at the first gap: with ports 0, 1 and 3 present the answer is 2.
int32_t CountSerialPorts() {
  if (!SerialLayerAvailable()) return 0;
  int32_t count = 0;
  while (PathExists(SerialPortPath(count).CString(), false)) ++count;
  return count;
}
