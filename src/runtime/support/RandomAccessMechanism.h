// The abstract random-access byte stream under the language's binary streams:
// files, memory blocks and whatever else a stream can run on. The order of the
// virtual operations is the order of the slots other code calls.
#pragma once

#include <cstdint>

class RandomAccessMechanism {
 public:
  RandomAccessMechanism() = default;
  virtual ~RandomAccessMechanism() = default;
  RandomAccessMechanism(const RandomAccessMechanism&) = delete;
  RandomAccessMechanism& operator=(const RandomAccessMechanism&) = delete;

  // True when bytes were read; got is how many.
  virtual bool Read(void* buffer, int32_t count, int32_t* got) = 0;
  virtual bool Write(const void* buffer, int32_t count) = 0;
  // Flushes and closes; the object stays allocated until it is deleted.
  virtual bool Close() = 0;
  virtual bool AtEOF() = 0;
  virtual bool SetPosition(int64_t position) = 0;
  virtual int64_t Length() = 0;
  virtual bool SetLength(int64_t length) = 0;
  virtual int64_t Position() = 0;
  virtual void Flush() = 0;
  virtual void EnableByteSwap() { mSwapBytes = true; }
  virtual void DisableByteSwap() { mSwapBytes = false; }
  // A platform handle of a kind; -1 (none) in the base.
  virtual intptr_t NativeHandle(int32_t kind) { return -1; }

  int32_t mLastError = 0;
  bool mScrambled = false;
  bool mSwapBytes = false;
  bool mSwapOnRead = false;
};
