// The abstract random-access byte stream under the language's streams: files,
// memory blocks, growable and fixed buffers and the bytes of a string. Members
// report failure through a false result and keep the operating system's error
// number in mLastError (a success never resets it). On top of the raw operations
// the base offers typed reads and writes with optional byte swapping, and the
// running-XOR scrambling that the memory-backed members apply to their bytes.
// The order of the virtual operations is the order of the slots other code calls.
#pragma once

#include <cstdint>

class string;

// The key scrambling starts from each time it is switched on. Only this project's
// streams read scrambled bytes, so it is simply one named constant of ours.
constexpr uint8_t kScrambleInitialKey = 0xA5;

class RandomAccessMechanism {
 public:
  RandomAccessMechanism() = default;
  virtual ~RandomAccessMechanism() = default;
  RandomAccessMechanism(const RandomAccessMechanism&) = delete;
  RandomAccessMechanism& operator=(const RandomAccessMechanism&) = delete;

  // Reads up to count bytes at the position; got (may be nil) receives how many.
  virtual bool Read(void* buffer, int32_t count, int32_t* got) = 0;
  virtual bool Write(const void* buffer, int32_t count) = 0;
  // Flushes and closes; the object stays allocated until it is deleted.
  virtual bool Close() = 0;
  virtual bool AtEOF() = 0;
  virtual bool SetPosition(uint64_t position) = 0;
  virtual int64_t Length() = 0;
  virtual bool SetLength(uint64_t length) = 0;
  virtual int64_t Position() = 0;
  virtual void Flush() {}
  virtual void EnableByteSwap() { mSwapBytes = 1; }
  virtual void DisableByteSwap() { mSwapBytes = 0; }
  // A platform handle of a kind (2 a FILE*, 3 a file descriptor); -1 for none.
  virtual intptr_t NativeHandle(int32_t kind) { return -1; }

  // Typed writes: each answers the result of its (last) Write. 16- and 32-bit
  // values are reversed when mSwapBytes is set, doubles only when mSwapDoubles is
  // set too.
  bool WriteByte(uint8_t value);
  bool WriteShort(int16_t value);
  bool WriteLong(int32_t value);
  bool WriteDouble(double value);
  // One length byte (at most 255), then that many bytes of s.
  bool WritePString(const string& s);
  // s followed by one line feed, in one Write.
  bool WriteLine(const string& s);
  // The signed variable-length integer: 1 to 5 bytes, low bits first.
  bool WriteVarInt(int32_t value);

  // Typed reads: true only when Read succeeded and delivered every byte. The value
  // is reversed before the count is checked, so a short read leaves the partial
  // value reversed.
  bool ReadByte(uint8_t* value);
  bool ReadShort(int16_t* value);
  bool ReadLong(int32_t* value);
  bool ReadDouble(double* value);
  // out becomes the empty string, then a string of the length byte's count.
  bool ReadPString(string* out);
  // False when a byte cannot be read, or when the bytes do not encode a 32-bit
  // magnitude (a fifth byte with the continuation bit or bits beyond 32); never
  // reads more than five bytes.
  bool ReadVarInt(int32_t* value);

  // Switches scrambling and answers the previous state. Switching on from off
  // restarts the key at kScrambleInitialKey; on again keeps the running key.
  bool SetScramble(bool on);

  int32_t mLastError = 0;
  uint8_t mScrambling = 0;
  uint32_t mScrambleKey = 0;
  uint32_t mSwapBytes = 0;
  uint8_t mSwapDoubles = 0;

 protected:
  // The running XOR over bytes just written (in place, before they are stored
  // away) and over bytes just read (in the caller's buffer); nothing while off.
  void ScrambleWritten(uint8_t* bytes, int32_t count);
  void UnscrambleRead(uint8_t* bytes, int32_t count);
};
