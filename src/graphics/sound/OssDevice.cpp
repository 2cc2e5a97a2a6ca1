// The OSS device and mixer calls.
#include "graphics/sound/OssDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Opens the sample device once, shares it between its users and counts them, and reads and sets
// the mixer's master levels. Device calls go through gCalls, which starts as the system's. OpenDsp
// adds a user and CloseDsp removes one, closing the device with the last; the mixer is opened and
// closed again for each read or write.
int SystemOpen(const char* path, int flags) { return open(path, flags); }
// open and ioctl take variable arguments, so these wrappers give them the table's fixed
// signatures.
int SystemControl(int descriptor, unsigned long request, int* argument) { return ioctl(descriptor, request, argument); }
ssize_t SystemWrite(int descriptor, const void* bytes, size_t count) { return write(descriptor, bytes, count); }
int SystemClose(int descriptor) { return close(descriptor); }

const OssCalls kSystemCalls = {SystemOpen, SystemControl, SystemWrite, SystemClose};
const OssCalls* gCalls = &kSystemCalls;

DspDevice gDevice = {-1, 0, 0};
int gUsers = 0;

bool Control(int descriptor, unsigned long request, int value) {
  int argument = value;
  return gCalls->control(descriptor, request, &argument) >= 0;
}

int OpenMixer() { return gCalls->open("/dev/mixer", O_RDWR); }

}  // namespace

const OssCalls* SetOssCalls(const OssCalls* calls) {
  const OssCalls* previous = gCalls;
  gCalls = calls ? calls : &kSystemCalls;
  return previous;
}

// While the device is open the arguments are ignored: a user asking for 1 channel at 22050 gets
// the first user's 2 at 44100, so go by the returned record. A failed open counts no user and must
// not be paired with CloseDsp.
DspDevice OpenDsp(int channels, int rate) {
  if (gDevice.descriptor >= 0) {
    ++gUsers;
    return gDevice;
  }
  int descriptor = gCalls->open("/dev/dsp", O_WRONLY | O_NONBLOCK);
  if (descriptor < 0) descriptor = gCalls->open("/dev/sound/dsp", O_WRONLY | O_NONBLOCK);
  if (descriptor < 0) return DspDevice{-1, 0, 0};
  if (!Control(descriptor, kOssStereo, 0) || !Control(descriptor, kOssReset, 0) ||
      !Control(descriptor, kOssSampleFormat, kOssFormatS16LE) || !Control(descriptor, kOssChannels, channels) ||
      !Control(descriptor, kOssRate, rate) || !Control(descriptor, kOssSync, 0)) {
    gCalls->close(descriptor);
    return DspDevice{-1, 0, 0};
  }
  gDevice = DspDevice{descriptor, channels, rate};
  gUsers = 1;
  return gDevice;
}

void CloseDsp() {
  if (gUsers <= 0 || --gUsers > 0) return;
  gCalls->close(gDevice.descriptor);
  gDevice = DspDevice{-1, 0, 0};
}

ssize_t WriteDsp(int descriptor, const void* bytes, size_t count) {
  ssize_t written = gCalls->write(descriptor, bytes, count);
  if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return written;
}

int ReadMasterLevel() {
  int mixer = OpenMixer();
  if (mixer < 0) return -1;
  int value = 0;
  // Left is the low byte and right the next: 0x3250 holds 80 and 50, so the level is 80.
  int level = gCalls->control(mixer, kOssMixerReadVolume, &value) >= 0 ? std::max(value & 0xFF, (value >> 8) & 0xFF)
                                                                        : -1;
  gCalls->close(mixer);
  return level;
}

bool WriteMasterLevels(int left, int right) {
  int mixer = OpenMixer();
  if (mixer < 0) return false;
  Control(mixer, kOssMixerWriteVolume, left + right * 256);
  gCalls->close(mixer);
  return true;
}

// Only the side away from the pan is lowered: volume 80 gives 60 and 80 at pan 25, and 80 and 40
// at pan -50.
void BalanceLevels(int volume, int pan, int* left, int* right) {
  pan = std::clamp(pan, -100, 100);
  if (pan >= 0) {
    *left = volume * (100 - pan) / 100;
    *right = volume;
  } else {
    *left = volume;
    *right = (pan + 100) * volume / 100;
  }
}

// The clamped pan is answered even without a mixer, so the caller can still store it.
int32_t WriteMixerBalance(int volume, int32_t pan) {
  pan = std::clamp(pan, -100, 100);
  int left = 0, right = 0;
  BalanceLevels(volume, pan, &left, &right);
  WriteMasterLevels(left, right);
  return pan;
}
