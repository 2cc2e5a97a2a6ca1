// A recording OSS device in place of the system's calls: /dev/dsp takes the
// samples written (at most a set number of bytes per write, as a non-blocking
// device does), /dev/mixer answers a master level and keeps what is written.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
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
  std::vector<int16_t> samples;
  std::vector<int> mixerWrites;
  std::vector<std::pair<unsigned long, int>> settings;  // the device's requests
  int writes = 0;
  int opens = 0;
  int closes = 0;

 private:
  static constexpr int kDsp = 901, kMixer = 902;
  static int Open(const char* path, int) {
    RecordingOss* r = sCurrent;
    if (!strcmp(path, "/dev/dsp") && r->hasDsp) return ++r->opens, kDsp;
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
    size_t taken = std::min(count, r->bytesPerWrite) & ~size_t(1);
    if (taken == 0) {
      errno = EAGAIN;
      return -1;
    }
    const int16_t* s = static_cast<const int16_t*>(bytes);
    r->samples.insert(r->samples.end(), s, s + taken / 2);
    return ssize_t(taken);
  }
  static int Close(int descriptor) {
    if (descriptor == kDsp) ++sCurrent->closes;
    return 0;
  }
  static inline RecordingOss* sCurrent = nullptr;
  static inline const OssCalls kCalls = {Open, Control, Write, Close};
  const OssCalls* mPrevious;
};
