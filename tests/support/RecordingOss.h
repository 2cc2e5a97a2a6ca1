// A recording OSS device in place of the system's calls: /dev/dsp takes the
// samples written (at most a set number of bytes per write, as a non-blocking
// device does), /dev/mixer answers a master level and keeps what is written.
// A paced device plays at a set byte rate from a buffer of its own, as the
// real one does: a write takes what fits, and, unless the device was opened
// non-blocking, first waits until all of it fits.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "graphics/sound/OssDevice.h"

class RecordingOss {
 public:
  RecordingOss() {
    sCurrent = this;
    mPrevious = SetOssCalls(&kCalls);
  }
  ~RecordingOss() {
    SetOssCalls(mPrevious);
    sCurrent = nullptr;
  }

  bool hasDsp = true;
  bool hasMixer = true;
  int masterLevel = 100 | 100 << 8;  // what the mixer reads
  size_t bytesPerWrite = ~size_t(0);
  double bytesPerSecond = 0;  // 0: not paced, every write fits
  size_t bufferBytes = 16384;
  int openFlags = 0;          // of the last opening of /dev/dsp
  std::vector<int16_t> samples;
  std::vector<int> mixerWrites;
  std::vector<std::pair<unsigned long, int>> settings;  // the device's requests
  int writes = 0;
  int opens = 0;
  int closes = 0;

 private:
  static constexpr int kDsp = 901, kMixer = 902;
  static int Open(const char* path, int flags) {
    RecordingOss* r = sCurrent;
    if (!strcmp(path, "/dev/dsp") && r->hasDsp) {
      r->openFlags = flags;
      r->mFill = 0;
      r->mDrained = std::chrono::steady_clock::now();
      return ++r->opens, kDsp;
    }
    if (!strcmp(path, "/dev/mixer") && r->hasMixer) return kMixer;
    errno = ENOENT;
    return -1;
  }
  static int Control(int descriptor, unsigned long request, int* argument) {
    RecordingOss* r = sCurrent;
    if (descriptor == kMixer && request == kOssMixerReadVolume) *argument = r->masterLevel;
    else if (descriptor == kMixer && request == kOssMixerWriteVolume) r->mixerWrites.push_back(*argument);
    else if (descriptor == kDsp) r->settings.emplace_back(request, *argument);
    return 0;
  }
  static ssize_t Write(int descriptor, const void* bytes, size_t count) {
    RecordingOss* r = sCurrent;
    if (descriptor != kDsp) return -1;
    ++r->writes;
    size_t taken = std::min(count, r->bytesPerWrite);
    if (r->bytesPerSecond > 0) {
      size_t room = r->Room();
      if (!(r->openFlags & O_NONBLOCK) && room < std::min(taken, r->bufferBytes)) {
        std::this_thread::sleep_for(std::chrono::duration<double>(double(taken - room) / r->bytesPerSecond));
        room = r->Room();
      }
      taken = std::min(taken, room);
      r->mFill += taken & ~size_t(1);
    }
    taken &= ~size_t(1);
    if (taken == 0) {
      errno = EAGAIN;
      return -1;
    }
    const int16_t* s = static_cast<const int16_t*>(bytes);
    r->samples.insert(r->samples.end(), s, s + taken / 2);
    return ssize_t(taken);
  }
  // The free part of the buffer once what has played since the last look is gone.
  size_t Room() {
    auto now = std::chrono::steady_clock::now();
    double played = std::chrono::duration<double>(now - mDrained).count() * bytesPerSecond;
    mDrained = now;
    mFill = size_t(std::max(0.0, double(mFill) - played));
    return bufferBytes > mFill ? bufferBytes - mFill : 0;
  }
  static int Close(int descriptor) {
    if (descriptor == kDsp) ++sCurrent->closes;
    return 0;
  }
  static inline RecordingOss* sCurrent = nullptr;
  static inline const OssCalls kCalls = {Open, Control, Write, Close};
  const OssCalls* mPrevious;
  size_t mFill = 0;
  std::chrono::steady_clock::time_point mDrained;
};
