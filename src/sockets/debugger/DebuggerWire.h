// The debugger's wire format: lines of kind, space, payload and carriage
// return, numbers as fixed-width upper-case hexadecimal and texts as an
// encoding code, a colon and hexadecimal bytes. Plain functions over bytes, so
// the connection, the commands and the fuzz target share one reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/strings/StringStorage.h"

class ByteReader;

// The number field of the n bytes (1 to 8) at bytes, read as a little-endian value.
string HexFromBytes(const void* bytes, int32_t n);
// Stores a number field into n bytes (1 to 8) in machine order. A field of
// another length is zero-padded on the left or keeps its last 2n digits. A
// character other than 0-9 and A-F counts as 0: the destination is zeroed
// first, so nothing of what it held before is left in it.
void BytesFromHex(const string& text, void* destination, int32_t n);
// The same over raw bytes: the fuzz target and the dispatcher's fields use it.
void BytesFromHexText(const char* text, size_t length, void* destination, int32_t n);

// The encoded text field of a string and back.
string EncodeDebugString(const string& s);
string DecodeDebugString(const string& text);
string DecodeDebugText(const char* text, size_t length);

// One line: kind, one space, payload, carriage return, both parts in UTF-8.
string FormatDebuggerLine(const string& kind, const string& payload);

// Takes the next whole line from the reader: the bytes up to the first carriage
// return, split at the first space. Without a carriage return the reader is
// left where it was and the result is false: the partial line waits for more.
bool TakeDebuggerLine(ByteReader& reader, string& kind, string& payload);

// The bytes of a stream not yet taken as lines. Arriving bytes are appended
// and only they are searched for the carriage return, so a line that comes in
// many small pieces costs its length once, not once per piece.
class DebuggerLineBuffer {
 public:
  // The bytes every buffer's searches for a carriage return have read, for the
  // tests that hold a line's cost to its length whatever the machine's load.
  static inline uint64_t sBytesSearched = 0;

  // The longest line taken, its carriage return not counted: a string store
  // ("SS", two digits a byte) of 8 MiB with room for its kind and fields.
  static constexpr size_t kMaxLineLength = 16u * 1024 * 1024 + 64;

  enum Result { kLine, kWaiting, kTooLong };

  void Append(const void* bytes, size_t count);
  // The next whole line, split as TakeDebuggerLine splits it; kWaiting while
  // its carriage return has not come, kTooLong once the line is past the
  // maximum (the stream cannot be followed further).
  Result TakeLine(string& kind, string& payload);
  size_t Buffered() const { return mBytes.size() - mStart; }
  void Clear();

 private:
  std::vector<char> mBytes;
  size_t mStart = 0;    // where the next line begins
  size_t mScanned = 0;  // bytes from mStart on known to hold no carriage return
};
