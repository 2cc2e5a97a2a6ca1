// A byte stream over a vector the test keeps, for the virtual-volume tests: the
// bytes outlive the stream, and writes can be made to fail once a budget of
// written bytes is spent (a full disk: the bytes that fit are stored, then ENOSPC).
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/support/RandomAccessMechanism.h"

class MemoryDisk : public RandomAccessMechanism {
 public:
  using Bytes = std::vector<uint8_t>;
  explicit MemoryDisk(std::shared_ptr<Bytes> bytes, int64_t budget = -1) : mBytes(std::move(bytes)), mBudget(budget) {}

  bool Read(void* buffer, int32_t count, int32_t* got) override {
    int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(count, int64_t(mBytes->size()) - mPosition)));
    if (n > 0) memcpy(buffer, mBytes->data() + mPosition, size_t(n));
    mPosition += n;
    if (got) *got = n;
    return n == count;
  }
  bool Write(const void* buffer, int32_t count) override {
    int32_t n = count;
    if (mBudget >= 0) n = int32_t(std::min<int64_t>(count, mBudget));
    if (mPosition + n > int64_t(mBytes->size())) mBytes->resize(size_t(mPosition + n));
    if (n > 0) memcpy(mBytes->data() + mPosition, buffer, size_t(n));
    mPosition += n;
    if (mBudget >= 0) mBudget -= n;
    if (n < count) {
      mLastError = ENOSPC;
      return false;
    }
    return true;
  }
  bool Close() override { return true; }
  bool AtEOF() override { return mPosition >= int64_t(mBytes->size()); }
  bool SetPosition(uint64_t position) override {
    mPosition = int64_t(position);
    return true;
  }
  int64_t Length() override { return int64_t(mBytes->size()); }
  bool SetLength(uint64_t length) override {
    mBytes->resize(size_t(length));
    return true;
  }
  int64_t Position() override { return mPosition; }

 private:
  std::shared_ptr<Bytes> mBytes;
  int64_t mPosition = 0;
  int64_t mBudget;
};
