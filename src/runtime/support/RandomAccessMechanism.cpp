// The typed reads and writes, the variable-length integer and scrambling of the
// byte-stream base.
#include "runtime/support/RandomAccessMechanism.h"

#include <algorithm>
#include <cstring>

#include "runtime/strings/StringStorage.h"

namespace {

// Five bytes carry 6 + 4 x 7 = 34 bits, enough for a 32-bit magnitude; four would carry only 27.
constexpr int kMaxVarIntBytes = 5;
constexpr uint8_t kVarIntMore = 0x80;
// Marks the sign in the first byte only; in later bytes the same bit is data.
constexpr uint8_t kVarIntNegative = 0x40;

// Works on a byte copy, so one template serves integers and doubles alike.
template <typename T>
T Reversed(T value) {
  uint8_t bytes[sizeof(T)];
  memcpy(bytes, &value, sizeof(T));
  std::reverse(bytes, bytes + sizeof(T));
  memcpy(&value, bytes, sizeof(T));
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fixed-width values: one rule per width for reading and writing, so a value
// written with a stream's flags reads back unchanged with the same flags.

namespace {

// Reading and writing both ask this function, which keeps them symmetric. Single bytes are never
// swapped, and 8-byte values need both flags.
template <typename T>
bool SwapsWidth(const RandomAccessMechanism& stream) {
  if (sizeof(T) == 1) return false;
  if (sizeof(T) == 8) return stream.mSwapBytes && stream.mSwapDoubles;
  return stream.mSwapBytes != 0;
}

template <typename T>
bool WriteValue(RandomAccessMechanism& stream, T value) {
  // value is this function's own copy, so the caller's variable keeps its byte order.
  if (SwapsWidth<T>(stream)) value = Reversed(value);
  return stream.Write(&value, int32_t(sizeof(T)));
}

template <typename T>
bool ReadValue(RandomAccessMechanism& stream, T* value) {
  // Starts at 0 and is compared with the width at the end, so a Read that succeeds but comes up
  // short still answers false.
  int32_t got = 0;
  if (!stream.Read(value, int32_t(sizeof(T)), &got)) return false;
  if (SwapsWidth<T>(stream)) *value = Reversed(*value);
  return got == int32_t(sizeof(T));
}

}  // namespace

bool RandomAccessMechanism::WriteByte(uint8_t value) { return WriteValue(*this, value); }
bool RandomAccessMechanism::WriteShort(int16_t value) { return WriteValue(*this, value); }
bool RandomAccessMechanism::WriteLong(int32_t value) { return WriteValue(*this, value); }
bool RandomAccessMechanism::WriteDouble(double value) { return WriteValue(*this, value); }
bool RandomAccessMechanism::ReadByte(uint8_t* value) { return ReadValue(*this, value); }
bool RandomAccessMechanism::ReadShort(int16_t* value) { return ReadValue(*this, value); }
bool RandomAccessMechanism::ReadLong(int32_t* value) { return ReadValue(*this, value); }
bool RandomAccessMechanism::ReadDouble(double* value) { return ReadValue(*this, value); }

// ---------------------------------------------------------------------------
// Strings

bool RandomAccessMechanism::WritePString(const string& s) {
  // The length must fit one byte: of a 300-byte string, the count 255 and the first 255 bytes are
  // written.
  uint8_t length = uint8_t(std::min(s.Length(), 255));
  Write(&length, 1);
  return Write(s.CString(), length);
}

bool RandomAccessMechanism::WriteLine(const string& s) {
  string line = s + '\n';
  return Write(line.CString(), line.Length());
}

bool RandomAccessMechanism::ReadPString(string* out) {
  *out = string();
  uint8_t length = 0;
  if (!ReadByte(&length)) return false;
  // A zero count still goes through Read, into a byte of scratch.
  uint8_t scratch = 0;
  string text;
  // The bytes are read straight into the string's own buffer, which therefore must have its full
  // length before MutableChar is taken.
  if (length > 0) text.AllocateBuffer(length);
  bool ok = Read(length > 0 ? static_cast<void*>(text.MutableChar(0)) : &scratch, length, nullptr);
  *out = text;
  return ok;
}

// ---------------------------------------------------------------------------
// Variable-length integers: six bits and the sign in the first byte, then seven
// bits a byte, bit 7 marking that another byte follows.

bool RandomAccessMechanism::WriteVarInt(int32_t value) {
  uint8_t sign = 0;
  uint32_t magnitude = uint32_t(value);
  // INT32_MIN has no positive counterpart in 32 bits, so it is not negated. It travels as the
  // magnitude 0x80000000 without the sign bit, and ReadVarInt maps that magnitude back.
  if (value < 0 && value != INT32_MIN) {
    sign = kVarIntNegative;
    magnitude = uint32_t(-value);
  }
  uint8_t bytes[kMaxVarIntBytes];
  int count = 0;
  // 300 is 4 x 64 + 44: the first byte takes 44 (0x2C) and 4 remains, giving AC 04 once the
  // continuation bit is set. -300 gives EC 04, and 0 is the single byte 00.
  bytes[count++] = uint8_t((magnitude & 0x3F) | sign);
  magnitude >>= 6;
  while (magnitude != 0) {
    // The previous byte gets its continuation bit only now, when another byte is known to follow.
    bytes[count - 1] |= kVarIntMore;
    bytes[count++] = uint8_t(magnitude & 0x7F);
    magnitude >>= 7;
  }
  return Write(bytes, count);
}

bool RandomAccessMechanism::ReadVarInt(int32_t* value) {
  uint8_t byte = 0;
  if (!ReadByte(&byte)) return false;
  bool negative = (byte & kVarIntNegative) != 0;
  // Held in 64 bits because a fifth byte, shifted by 27, can reach bit 33; the range test after
  // the loop needs to see those bits.
  uint64_t magnitude = byte & 0x3F;
  int shift = 6;
  for (int read = 1; byte & kVarIntMore; ++read) {
    // A sixth byte would hold bits beyond any 32-bit magnitude.
    if (read == kMaxVarIntBytes) return false;
    if (!ReadByte(&byte)) return false;
    // For AC 04 this adds 4 << 6 = 256 to the 44 of the first byte, giving 300.
    magnitude |= uint64_t(byte & 0x7F) << shift;
    shift += 7;
  }
  if (magnitude > 0xFFFFFFFFu) return false;
  // This magnitude is INT32_MIN whether or not the sign bit is set, the counterpart of the special
  // case in WriteVarInt.
  if (magnitude == 0x80000000u) {
    *value = INT32_MIN;
  } else {
    int32_t result = int32_t(uint32_t(magnitude));
    *value = negative ? int32_t(0u - uint32_t(result)) : result;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Scrambling: one running key shared by reads and writes.

bool RandomAccessMechanism::SetScramble(bool on) {
  bool previous = mScrambling != 0;
  // Turning scrambling off and on again restarts the key, so a reader has to switch at the same
  // points in the data as the writer did.
  if (on && !previous) mScrambleKey = kScrambleInitialKey;
  mScrambling = on ? 1 : 0;
  return previous;
}

// Each byte is XORed with the key, then the key takes in the plain byte. From key A5, the bytes 01
// 02 become A4 A6, and the key ends as A6.
void RandomAccessMechanism::ScrambleWritten(uint8_t* bytes, int32_t count) {
  if (!mScrambling) return;
  uint8_t key = uint8_t(mScrambleKey);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t plain = bytes[i];
    bytes[i] = uint8_t(plain ^ key);
    key = uint8_t(key ^ plain);
  }
  // Keeping the key between calls makes the result independent of how the data is split: ten bytes
  // in one call or in two come out the same.
  mScrambleKey = key;
}

// Mirrors ScrambleWritten: the key advances by the recovered plain byte, not the stored one. From
// key A5, A4 A6 turns back into 01 02.
void RandomAccessMechanism::UnscrambleRead(uint8_t* bytes, int32_t count) {
  if (!mScrambling) return;
  uint8_t key = uint8_t(mScrambleKey);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t plain = uint8_t(bytes[i] ^ key);
    bytes[i] = plain;
    key = uint8_t(key ^ plain);
  }
  mScrambleKey = key;
}
