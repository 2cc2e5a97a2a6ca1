// A byte stream over memory for the stream tests whose reads deliver at most a
// set number of bytes and can stall (deliver nothing before the end, as a
// failing device does).
#pragma once

#include <string>

#include "runtime/memory/FilePtr.h"

class ScriptedStream : public FilePtr {
 public:
  // chunk: the most one read delivers; stallAt: reads deliver nothing from that
  // offset on (until stallAt is moved); -1 never stalls.
  explicit ScriptedStream(std::string bytes, int32_t chunk = 1 << 30, int32_t stallAt = -1)
      : mBytes(std::move(bytes)), mChunk(chunk), mStallAt(stallAt) {
    SetData(mBytes.data(), int32_t(mBytes.size()));
  }

  bool Read(void* buffer, int32_t count, int32_t* got) override {
    ++mReads;
    if (mStallAt >= 0) {
      if (mPosition >= mStallAt) {
        if (got) *got = 0;
        mLastError = 5;  // EIO
        return false;
      }
      if (count > mStallAt - mPosition) count = mStallAt - mPosition;
    }
    return FilePtr::Read(buffer, count < mChunk ? count : mChunk, got);
  }

  void SetStallAt(int32_t offset) { mStallAt = offset; }
  int32_t reads() const { return mReads; }

 private:
  std::string mBytes;
  int32_t mChunk;
  int32_t mStallAt;
  int32_t mReads = 0;
};
