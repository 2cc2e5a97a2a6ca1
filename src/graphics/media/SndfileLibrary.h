// The libsndfile binding of the /dev/dsp sound back-end: "libsndfile" opened
// by name, six functions or nothing.
#pragma once

#include <cstdint>

using SndfileHandle = void*;

// The library's information record.
struct SndfileInfo {
  int64_t frames;
  int32_t sampleRate;
  int32_t channels;
  int32_t format;
  int32_t sections;
  int32_t seekable;
};

enum : int32_t {
  kSndfileRead = 0x10,
  kSndfileSubtypeFloat = 6,
  kSndfileSubtypeDouble = 7,
  kSndfileCalcSignalMax = 0x1040
};

struct SndfileFunctions {
  SndfileHandle (*openFd)(int fd, int mode, SndfileInfo* info, int closeDescriptor);
  int (*close)(SndfileHandle file);
  int (*command)(SndfileHandle file, int command, void* data, int size);
  int64_t (*seek)(SndfileHandle file, int64_t frames, int whence);
  int64_t (*readFloat)(SndfileHandle file, float* samples, int64_t count);
  int64_t (*readShort)(SndfileHandle file, int16_t* samples, int64_t count);
};

// True when the library was found with all six functions; the first call decides.
bool LoadSndfile();
const SndfileFunctions& Sndfile();
