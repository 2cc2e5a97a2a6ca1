// The bytes a stream socket has still to send, in the order they were written.
// A large write is held by a reference to its string record instead of being
// copied: string records are never changed while shared, and a sender that
// keeps megabytes queued would otherwise copy every byte once more before the
// kernel copies it. Small writes are copied together into one buffer, so that
// a run of them still leaves in one send.
#pragma once

#include <cstdint>
#include <deque>

#include "runtime/memory/MemoryManager.h"
#include "runtime/strings/StringStorage.h"

class SendQueue {
 public:
  SendQueue() = default;
  ~SendQueue();
  SendQueue(const SendQueue&) = delete;
  SendQueue& operator=(const SendQueue&) = delete;

  // False when a copy could not be allocated: nothing is queued then.
  bool Append(const string& data);
  // The bytes at the front that lie together, and their count; nil and 0 when empty.
  const uint8_t* PeekContiguous(uint32_t* amount);
  // Drops up to count bytes from the front.
  void Consume(uint32_t count);
  void Clear();
  uint32_t Amount() const { return mAmount; }

  // Writes of at least this many bytes are held rather than copied.
  static constexpr uint32_t kHeldWriteSize = 4096;

 private:
  // Held: the record and the offset of its first unsent byte. Copied (no
  // record): the next length bytes of mCopied.
  struct Piece {
    stringStorage* record;
    uint32_t offset;
    uint32_t length;
  };
  std::deque<Piece> mPieces;
  MemoryManager mCopied;
  uint32_t mAmount = 0;
};
