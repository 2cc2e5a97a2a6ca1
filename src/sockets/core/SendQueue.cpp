// The queue of unsent stream bytes: held string records and copied runs.
#include "sockets/core/SendQueue.h"

// Append adds at the back, PeekContiguous shows the sender one stretch at a time, and Consume
// takes off what was sent, so a sender repeats the last two until nothing is left. mAmount stays
// the sum of the unsent bytes of the pieces, and mCopied holds just the bytes of the pieces
// without a record, in the same order.
SendQueue::~SendQueue() { Clear(); }

bool SendQueue::Append(const string& data) {
  uint32_t count = uint32_t(data.Length());
  if (count == 0) return true;
  if (count >= kHeldWriteSize) {
    mPieces.push_back({data.ExtractStringStorage(), 0, count});
  } else {
    if (!mCopied.Append(data.CString(), count)) return false;
    if (!mPieces.empty() && !mPieces.back().record) mPieces.back().length += count;
    else mPieces.push_back({nullptr, 0, count});
  }
  mAmount += count;
  return true;
}

const uint8_t* SendQueue::PeekContiguous(uint32_t* amount) {
  if (mPieces.empty()) {
    *amount = 0;
    return nullptr;
  }
  const Piece& front = mPieces.front();
  if (front.record) {
    *amount = front.length - front.offset;
    return reinterpret_cast<const uint8_t*>(front.record->Text()) + front.offset;
  }
  // mCopied may also hold runs queued behind a later record. With 100 bytes copied, 5000 held and
  // 50 copied, it has 150, and the limit of front.length keeps the last 50 from overtaking the
  // record.
  uint32_t together = 0;
  const uint8_t* bytes = mCopied.PeekContiguous(&together);
  *amount = together < front.length ? together : front.length;
  return bytes;
}

void SendQueue::Consume(uint32_t count) {
  while (count > 0 && !mPieces.empty()) {
    Piece& front = mPieces.front();
    uint32_t unsent = front.length - front.offset;
    uint32_t n = count < unsent ? count : unsent;
    if (front.record) {
      front.offset += n;
    } else {
      mCopied.Consume(n);
      front.length -= n;
    }
    count -= n;
    mAmount -= n;
    // A held piece moves its offset up and a copied one shrinks its length towards offset 0, so
    // one test finds both used up.
    if (front.offset == front.length) {
      stringStorage::RemoveReference(front.record);
      mPieces.pop_front();
    }
  }
}

void SendQueue::Clear() {
  for (const Piece& piece : mPieces) stringStorage::RemoveReference(piece.record);
  mPieces.clear();
  mCopied.Clear();
  mAmount = 0;
}
