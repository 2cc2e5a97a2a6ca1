// The error a socket or serial port owes its program, one record per object,
// and the one rule by which every kind of socket and port tells it.
#pragma once

#include <cstdint>

// An error waits here until the object's Error handler can hear it. One met
// while that handler runs (it connects, listens, binds or opens again, and
// that fails at once) is not told from inside it, where the handler would
// start again and fail again, deeper with each failure: the ordinary poll
// tells it once the handler has returned, and nothing wakes the loop for it
// before. Every start, close and reset of the object drops what it owes:
// told after, the error would reach an object that closed or started fine.
// Two bytes, so that an object of fixed layout (a Serial) holds it as well.
class OwedError {
 public:
  // Answers whether nothing was owed before.
  bool Owe() {
    const bool fresh = mOwed == 0;
    mOwed = 1;
    return fresh;
  }
  // Answers whether something was owed.
  bool Drop() {
    const bool was = mOwed != 0;
    mOwed = 0;
    return was;
  }
  bool Owed() const { return mOwed != 0; }
  bool Hearing() const { return mHearing != 0; }
  // The poll may tell it now: the handler is not running.
  bool Deliverable() const { return mOwed != 0 && mHearing == 0; }
  // The handler is being told: nothing is owed until it returns. Only a
  // deliverable error is told, so hearings never nest.
  void BeginHearing() {
    mOwed = 0;
    mHearing = 1;
  }
  void EndHearing() { mHearing = 0; }

 private:
  uint8_t mOwed = 0;
  uint8_t mHearing = 0;
};
