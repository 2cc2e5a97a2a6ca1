// The debugger's number and text fields and the framing of its lines.
#include "sockets/debugger/DebuggerWire.h"

#include <cstring>

#include "runtime/support/ByteReader.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Only upper-case digits belong to the protocol; anything else counts as 0.
uint8_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
  return 0;
}

string BytesAsString(const char* bytes, size_t length, uint32_t encoding) {
  return string(bytes, uint32_t(length), encoding);
}

// A buffer that held a long line gives its memory back once that line is taken.
constexpr size_t kKeptCapacity = 1024 * 1024;

}  // namespace

// Byte 0 is taken as the least significant, so its pair is written last: the little-endian bytes
// 2B 1A 00 00 become "00001A2B". The text is not terminated and has exactly 2n digits; an n
// outside 1 to 8 would overrun the 16-digit buffer and gives an empty string instead.
string HexFromBytes(const void* bytes, int32_t n) {
  if (n < 1 || n > 8) return string();
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  char digits[16];
  for (int32_t i = 0; i < n; i++) {
    digits[2 * n - 1 - 2 * i] = kHexDigits[b[i] & 15];
    digits[2 * n - 2 - 2 * i] = kHexDigits[b[i] >> 4];
  }
  return BytesAsString(digits, size_t(2 * n), kEncodingASCII);
}

// The inverse of HexFromBytes. With n in 1 to 8 every destination byte is written, so an empty
// field stores zero; with any other n the destination keeps what it held.
void BytesFromHexText(const char* text, size_t length, void* destination, int32_t n) {
  if (n < 1 || n > 8) return;
  uint8_t* out = static_cast<uint8_t*>(destination);
  memset(out, 0, size_t(n));
  const size_t width = size_t(2 * n);
  // Right-align the field in 2n digits: zeros on the left of a short one,
  // only the last 2n digits of a long one.
  char digits[16];
  memset(digits, '0', sizeof digits);
  // For n = 4, "123456789" keeps "23456789", while "1F" becomes "0000001F" and puts 1F in byte 0.
  if (length >= width) {
    memcpy(digits, text + (length - width), width);
  } else if (length) {
    memcpy(digits + (width - length), text, length);
  }
  // The first pair is the most significant byte: it lands in the last byte.
  for (int32_t i = 0; i < n; i++)
    out[n - 1 - i] = uint8_t(DigitValue(digits[2 * i]) << 4 | DigitValue(digits[2 * i + 1]));
}

void BytesFromHex(const string& text, void* destination, int32_t n) {
  BytesFromHexText(text.CString(), size_t(text.Length()), destination, n);
}

// The field is eight digits of encoding, a colon, then two digits per byte in memory order, not
// reversed as numbers are: the bytes 41 42 give "4142" after the colon, 13 characters in all. An
// empty string is sent as ASCII with nothing after the colon.
string EncodeDebugString(const string& s) {
  uint32_t encoding = s.IsEmpty() ? uint32_t(kEncodingASCII) : s.Encoding();
  string field = HexFromBytes(&encoding, 4);
  const int32_t length = s.Length();
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.CString());
  string data;
  data.AllocateBuffer(uint32_t(9 + 2 * length));
  char* out = data.MutableChar(0);
  memcpy(out, field.CString(), 8);
  out[8] = ':';
  for (int32_t i = 0; i < length; i++) {
    out[9 + 2 * i] = kHexDigits[bytes[i] >> 4];
    out[10 + 2 * i] = kHexDigits[bytes[i] & 15];
  }
  data.SetEncoding(kEncodingASCII);
  return data;
}

string DecodeDebugText(const char* text, size_t length) {
  const char* end = text + length;
  const char* colon = static_cast<const char*>(memchr(text, ':', length));
  uint32_t encoding = 0;
  BytesFromHexText(text, size_t((colon ? colon : end) - text), &encoding, 4);
  // Without a colon there is no data part, so the text decodes to an empty string whatever its
  // digits say.
  if (!colon) return string();
  const char* data = colon + 1;
  const char* next = static_cast<const char*>(memchr(data, ':', size_t(end - data)));
  // The data stops at a second colon if there is one; what follows it is ignored.
  const char* dataEnd = next ? next : end;
  while (dataEnd > data && (dataEnd[-1] == ' ' || dataEnd[-1] == '\t')) dataEnd--;
  const size_t digits = size_t(dataEnd - data);
  if (digits == 0) return string();
  // An odd last digit counts as the high half of a byte: "414" rounds up to two bytes, 41 and 40.
  const size_t count = (digits + 1) / 2;
  string result;
  result.AllocateBuffer(uint32_t(count));
  char* out = result.MutableChar(0);
  for (size_t i = 0; i < count; i++) {
    uint8_t high = DigitValue(data[2 * i]);
    uint8_t low = 2 * i + 1 < digits ? DigitValue(data[2 * i + 1]) : 0;
    out[i] = char(high << 4 | low);
  }
  result.SetEncoding(encoding);
  return result;
}

string DecodeDebugString(const string& text) { return DecodeDebugText(text.CString(), size_t(text.Length())); }

// Nothing is escaped, so the kind must hold no space and neither part a carriage return, or the
// reader splits the line elsewhere. The space is written even for an empty payload: "RUN" becomes
// "RUN " and the carriage return, 5 bytes.
string FormatDebuggerLine(const string& kind, const string& payload) {
  string k = kind.GetUTF8String();
  string p = payload.GetUTF8String();
  string line;
  line.AllocateBuffer(uint32_t(k.Length() + p.Length() + 2));
  char* out = line.MutableChar(0);
  if (k.Length()) memcpy(out, k.CString(), size_t(k.Length()));
  out[k.Length()] = ' ';
  if (p.Length()) memcpy(out + k.Length() + 1, p.CString(), size_t(p.Length()));
  out[k.Length() + 1 + p.Length()] = '\r';
  line.SetEncoding(kEncodingUTF8);
  return line;
}

bool TakeDebuggerLine(ByteReader& reader, string& kind, string& payload) {
  const uint8_t* start = reader.Data() + reader.Position();
  const size_t available = reader.Remaining();
  const void* cr = available ? memchr(start, '\r', available) : nullptr;
  // An incomplete line leaves the reader's position and both outputs as they were, so the call can
  // be repeated once more bytes are there.
  if (!cr) return false;
  const size_t lineLength = size_t(static_cast<const uint8_t*>(cr) - start);
  const uint8_t* line = nullptr;
  if (!reader.ReadSpan(lineLength + 1, line)) return false;
  const char* text = reinterpret_cast<const char*>(line);
  // Only the first space separates, so the payload may contain spaces of its own.
  const char* space = static_cast<const char*>(memchr(text, ' ', lineLength));
  if (space) {
    kind = BytesAsString(text, size_t(space - text), kEncodingUTF8);
    payload = BytesAsString(space + 1, lineLength - size_t(space - text) - 1, kEncodingUTF8);
  } else {
    kind = BytesAsString(text, lineLength, kEncodingUTF8);
    payload = string();
  }
  return true;
}

// Growing the vector may move its bytes, which is why the buffer keeps its place as offsets and
// not as pointers.
void DebuggerLineBuffer::Append(const void* bytes, size_t count) {
  const char* from = static_cast<const char*>(bytes);
  mBytes.insert(mBytes.end(), from, from + count);
}

DebuggerLineBuffer::Result DebuggerLineBuffer::TakeLine(string& kind, string& payload) {
  const char* start = mBytes.data() + mStart;
  const size_t available = mBytes.size() - mStart;
  const void* cr = nullptr;
  // mScanned counts from mStart the bytes already known to hold no carriage return. If 3 bytes
  // were searched and the return then arrives at offset 6, only 4 more are looked at.
  if (available > mScanned) {
    cr = memchr(start + mScanned, '\r', available - mScanned);
    sBytesSearched += (cr ? size_t(static_cast<const char*>(cr) - start) + 1 : available) - mScanned;
  }
  if (!cr) {
    mScanned = available;
    return available > kMaxLineLength ? kTooLong : kWaiting;
  }
  const size_t length = size_t(static_cast<const char*>(cr) - start);
  // The line is not consumed here, so further calls keep answering kTooLong until Clear is called.
  if (length > kMaxLineLength) return kTooLong;
  ByteReader line(start, length + 1);
  // The span ends with the carriage return just found, so the result needs no check.
  TakeDebuggerLine(line, kind, payload);
  mStart += length + 1;
  mScanned = 0;
  // The taken lines' bytes go once they are most of the buffer, so that each
  // byte is moved at most about once.
  if (mStart == mBytes.size()) {
    // clear() keeps the vector's capacity; swapping with an empty one frees it.
    if (mBytes.capacity() > kKeptCapacity) std::vector<char>().swap(mBytes);
    else mBytes.clear();
    mStart = 0;
  } else if (mStart >= mBytes.size() / 2) {
    // With 60 of 100 bytes taken, the 40 left move to the front; with 30 taken, nothing moves yet.
    mBytes.erase(mBytes.begin(), mBytes.begin() + ptrdiff_t(mStart));
    mStart = 0;
  }
  return kLine;
}

// Drops unread bytes along with the memory; both offsets must go back to zero because they index
// into it.
void DebuggerLineBuffer::Clear() {
  std::vector<char>().swap(mBytes);
  mStart = 0;
  mScanned = 0;
}
