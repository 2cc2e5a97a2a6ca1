// The random-access byte stream over a memory block on which a binary stream
// opened on a block runs: reads stop at the stream's length, writes grow an
// owned block geometrically, and closing trims the block to what was written.
#pragma once

#include "runtime/memory/MemoryBlock.h"
#include "runtime/support/RandomAccessMechanism.h"

class MemoryBlockMechanism : public RandomAccessMechanism {
 public:
  MemoryBlockMechanism() = default;
  ~MemoryBlockMechanism() override;

  bool Read(void* buffer, int32_t count, int32_t* got) override;
  bool Write(const void* buffer, int32_t count) override;
  bool Close() override;
  bool AtEOF() override;
  bool SetPosition(uint64_t position) override;
  int64_t Length() override;
  bool SetLength(uint64_t length) override;
  int64_t Position() override;
  void Flush() override;

  // Closes, then keeps the block with one reference, at position 0 with the
  // block's size as length. A nil block raises NilObjectException.
  void SetMemoryBlock(RuntimeObject* block);

 private:
  MemoryBlockObject* mBlock = nullptr;
  int32_t mPosition = 0;
  int32_t mLength = 0;
};
