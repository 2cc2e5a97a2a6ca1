// The OSS device and mixer of the /dev/dsp sound back-end and of the mixer
// balance: every system call on "/dev/dsp" and "/dev/mixer" goes through this
// file's table of calls, which tests replace by a recording device.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct OssCalls {
  int (*open)(const char* path, int flags);
  int (*control)(int descriptor, unsigned long request, int* argument);
  ssize_t (*write)(int descriptor, const void* bytes, size_t count);
  int (*close)(int descriptor);
};
// Installs the calls (nil: the system's) and answers the previous ones.
const OssCalls* SetOssCalls(const OssCalls* calls);

enum : unsigned long {
  kOssStereo = 0xC0045003,
  kOssReset = 0x5000,
  kOssSampleFormat = 0xC0045005,
  kOssChannels = 0xC0045006,
  kOssRate = 0xC0045002,
  kOssSync = 0x5001,
  kOssMixerReadVolume = 0x80044D00,
  kOssMixerWriteVolume = 0xC0044D00,
};
constexpr int kOssFormatS16LE = 16;

// The shared sample device: opened and set up (16-bit samples, channels,
// rate) by its first user, counted per user; -1 when it cannot be opened or
// set up. The device is non-blocking: a write takes what fits.
struct DspDevice {
  int descriptor;
  int channels;
  int rate;
};
DspDevice OpenDsp(int channels, int rate);
void CloseDsp();
// The bytes written, 0 when none fit, -1 on another failure.
ssize_t WriteDsp(int descriptor, const void* bytes, size_t count);

// The master level of the mixer, the higher of its two channels (0 … 100);
// -1 without a mixer.
int ReadMasterLevel();
// Writes left and right (0 … 100 each) to the master channel; false without a mixer.
bool WriteMasterLevels(int left, int right);
// The left and right master levels of a pan (clamped to -100 … 100) at a volume.
void BalanceLevels(int volume, int pan, int* left, int* right);
// Pan clamped, then the balance written at the volume; answers the stored pan.
int32_t WriteMixerBalance(int volume, int32_t pan);
