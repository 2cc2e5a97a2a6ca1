// TextInputStream: reads through a 1024-byte read-ahead, splits lines at CR, LF
// and CR LF (in 16-bit units for UTF-16 text, 32-bit ones for UTF-32) and labels what it returns with
// the encoding asked for or the stream's own.
#include <cstring>
#include <string>

#include "files/streams/StreamObject.h"
#include "files/streams/TextStreams.h"
#include "runtime/encodings/TextEncodingObject.h"

namespace {

const char kSource[] = "../Universal/FileIO/TextInputStream";

TextInputStreamObject* AsInput(RuntimeObject* o) { return reinterpret_cast<TextInputStreamObject*>(o); }

// The stream of an entry point; nil, reported, for a nil object.
TextInputStreamObject* Stream(RuntimeObject* o) {
  if (!o) stream_object::ReportMissing(kSource, "obj");
  return AsInput(o);
}

uint32_t ChosenEncoding(const TextInputStreamObject* s, RuntimeObject* encoding) {
  return GetEncodingFromTEObject(encoding ? encoding : s->encoding);
}

// The bytes of one code unit of the encoding: 2 in UTF-16, 4 in UTF-32, else 1.
int32_t UnitSize(uint32_t encoding) {
  if (encoding == kEncodingUTF32) return 4;
  return encoding == kEncodingUTF16 ? 2 : 1;
}

// The code unit at a byte offset, in the host's (little-endian) order.
uint32_t UnitAt(const uint8_t* b, int32_t at, int32_t unit) {
  uint32_t value = 0;
  for (int32_t i = unit; i-- > 0;) value = value << 8 | b[at + i];
  return value;
}

// Whether a byte of the word is below 0x0E: CR and LF are, and so are a few
// other control bytes (tabs among them), which the caller tells apart.
inline uint32_t MayHoldLineEnd(uint32_t word) {
  constexpr uint32_t kOnes = 0x01010101u, kHighs = 0x80808080u;
  return (word - kOnes * 0x0E) & ~word & kHighs;
}

// The first CR or LF among the bytes of [from, fill); -1 when there is none. One
// pass finds both ends, eight bytes a step, with a test that passes over text
// in fewer operations than telling CR and LF apart in every byte (two library
// searches, LF and then CR before it, would read every byte of a line twice).
int32_t FindByteLineEnd(const uint8_t* b, int32_t from, int32_t fill) {
  for (int32_t i = from;;) {
    for (; i + 8 <= fill; i += 8) {
      uint32_t words[2];
      memcpy(words, b + i, sizeof words);
      if (MayHoldLineEnd(words[0]) | MayHoldLineEnd(words[1])) break;
    }
    int32_t stop = i + 8 <= fill ? i + 8 : fill;
    for (; i < stop; ++i)
      if (b[i] == '\r' || b[i] == '\n') return i;
    if (i >= fill) return -1;
  }
}

// The first CR or LF among the whole units of [from, fill); -1 when there is none.
int32_t FindLineEnd(const uint8_t* b, int32_t from, int32_t fill, int32_t unit) {
  if (unit == 1) return FindByteLineEnd(b, from, fill);
  for (int32_t i = from; i + unit <= fill; i += unit) {
    uint32_t value = UnitAt(b, i, unit);
    if (value == '\r' || value == '\n') return i;
  }
  return -1;
}

// A new record of the line: the head kept from earlier blocks, then count bytes.
stringStorage* Line(const std::string& head, const uint8_t* bytes, int32_t count, uint32_t encoding) {
  if (head.empty()) return stringStorage::FromBytes(bytes, uint32_t(count), encoding);
  stringStorage* line = stringStorage::FromBytes(nullptr, uint32_t(head.size() + size_t(count)), encoding);
  if (line) {
    memcpy(line->Text(), head.data(), head.size());
    memcpy(line->Text() + head.size(), bytes, size_t(count));
  }
  return line;
}

// Moves the unread bytes to the front of the buffer and reads more after them
// (a line shorter than the buffer thus stays in one piece); answers how many arrived.
int32_t ReadMore(TextInputStreamObject* s) {
  int32_t kept = s->fill - s->index;
  if (s->index > 0 && kept > 0) memmove(s->buffer, s->buffer + s->index, size_t(kept));
  s->index = 0;
  s->fill = kept;
  int32_t room = kTextInputBufferSize - kept;
  int32_t got = 0;
  s->mechanism->Read(s->buffer + kept, room, &got);
  got = got < 0 ? 0 : got > room ? room : got;
  s->fill += got;
  return got;
}

// The next line as a new record (nil for an empty line).
stringStorage* ReadLine(TextInputStreamObject* s, uint32_t encoding) {
  if (!s->mechanism) return nullptr;
  const int32_t unit = UnitSize(encoding);
  std::string head;      // the start of a line longer than the buffer
  int32_t searched = 0;  // bytes after the index known to hold no line end
  for (;;) {
    int32_t end = FindLineEnd(s->buffer, s->index + searched, s->fill, unit);
    if (end >= 0) {
      stringStorage* line = Line(head, s->buffer + s->index, end - s->index, encoding);
      bool cr = UnitAt(s->buffer, end, unit) == '\r';
      s->index = end + unit;
      if (cr) {
        // The LF of a CR LF may wait in the next block.
        while (s->index + unit > s->fill && ReadMore(s) > 0) {
        }
        if (s->index + unit <= s->fill && UnitAt(s->buffer, s->index, unit) == '\n') s->index += unit;
      }
      return line;
    }
    if (s->fill - s->index == kTextInputBufferSize) {
      head.append(reinterpret_cast<const char*>(s->buffer), size_t(kTextInputBufferSize));
      s->index = s->fill;
    }
    searched = s->fill - s->index;
    searched -= searched % unit;
    if (ReadMore(s) == 0) {
      // The end of the stream, or a read that delivered nothing: the line ends here.
      stringStorage* line = Line(head, s->buffer + s->index, s->fill - s->index, encoding);
      s->index = s->fill;
      return line;
    }
  }
}

}  // namespace

RuntimeObject* NewTextInputStream(RandomAccessMechanism* mechanism) {
  return stream_object::NewOver<TextInputStreamObject>(GetTextInputStreamDefinition(), mechanism);
}

extern "C" {

void TextInputStreamInitializer(RuntimeObject* o) {
  TextInputStreamObject* s = AsInput(o);
  s->closedError = 0;
  s->encoding = GetTextEncodingObject(kEncodingUTF8);
}

void TextInputStreamDestructor(RuntimeObject* o) {
  TextInputStreamObject* s = AsInput(o);
  stream_object::Close(s);
  RuntimeUnlockObject(s->encoding);
  s->encoding = nullptr;
}

stringStorage* TextInputStreamRead(RuntimeObject* o, int32_t count, RuntimeObject* encoding) {
  TextInputStreamObject* s = Stream(o);
  if (!s || !s->mechanism || count <= 0) return nullptr;
  uint32_t label = ChosenEncoding(s, encoding);
  int32_t available = s->fill - s->index;
  if (count <= available) {
    string bytes(reinterpret_cast<const char*>(s->buffer + s->index), uint32_t(count), label);
    s->index += count;
    return bytes.ExtractStringStorage();
  }
  string bytes = stream_object::ReadGrowing(s->mechanism, s->buffer + s->index, available, count, label);
  s->index = s->fill = 0;
  return bytes.ExtractStringStorage();
}

stringStorage* TextInputStreamReadLine(RuntimeObject* o, RuntimeObject* encoding) {
  TextInputStreamObject* s = Stream(o);
  if (!s) return nullptr;
  return ReadLine(s, ChosenEncoding(s, encoding));
}

stringStorage* TextInputStreamReadAll(RuntimeObject* o, RuntimeObject* encoding) {
  TextInputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return nullptr;
  int64_t left = s->mechanism->Length() - int64_t(TextInputStreamGetPosition(o, 0));
  if (left > INT32_MAX) left = INT32_MAX;
  return TextInputStreamRead(o, int32_t(left), encoding);
}

int32_t TextInputStreamEOF(RuntimeObject* o) {
  TextInputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return 0;
  return s->index >= s->fill && s->mechanism->AtEOF();
}

int32_t TextInputStreamLastErrorGetter(RuntimeObject* o, int32_t) {
  TextInputStreamObject* s = Stream(o);
  return s ? stream_object::LastError(s) : 0;
}

uint64_t TextInputStreamGetPosition(RuntimeObject* o, int32_t) {
  TextInputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return 0;
  int64_t position = s->mechanism->Position() - s->fill + s->index;
  return position < 0 ? 0 : uint64_t(position);
}

void TextInputStreamSetPosition(RuntimeObject* o, int32_t, uint64_t position) {
  TextInputStreamObject* s = Stream(o);
  if (!s || !s->mechanism) return;
  s->mechanism->SetPosition(position);
  s->index = s->fill = 0;
  ReadMore(s);
}

void TextInputStreamClose(RuntimeObject* o) {
  TextInputStreamObject* s = Stream(o);
  if (!s) return;
  stream_object::Close(s);
  s->index = s->fill = 0;
}

void TextInputStreamHandleCtor(RuntimeObject* o, int32_t handle, int32_t kind) {
  TextInputStreamObject* s = Stream(o);
  if (!s) return;
  if (stream_object::AttachTo(s, handle, kind)) s->index = s->fill = 0;
}

int32_t TextInputStreamHandleGetter(RuntimeObject* o, int32_t kind) {
  TextInputStreamObject* s = Stream(o);
  return s ? stream_object::Handle(s, kind) : 0;
}

}  // extern "C"
