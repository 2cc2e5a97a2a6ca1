// Text and binary streams over hostile bytes. The first byte picks how many
// bytes each read of the byte stream delivers, the second the mode (bit 0:
// lines in UTF-16 units) and the seed of the operations; the rest is the
// stream. Lines read to the end must match a plain reference split, and every
// line, run of bytes and counted string must be the stream's bytes at the
// position reported before the call; nothing may read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/streams/BinaryStream.h"
#include "files/streams/TextStreams.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/FilePtr.h"
#include "runtime/encodings/TextEncodingObject.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

// Reads deliver at most chunk bytes, as a slow device does.
class ChunkedStream : public FilePtr {
 public:
  ChunkedStream(const std::string& bytes, int32_t chunk) : mChunk(chunk) {
    SetData(bytes.data(), int32_t(bytes.size()));
  }
  bool Read(void* buffer, int32_t count, int32_t* got) override {
    return FilePtr::Read(buffer, count < mChunk ? count : mChunk, got);
  }

 private:
  int32_t mChunk;
};

std::string Take(stringStorage* s) {
  std::string bytes(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return bytes;
}

uint32_t UnitAt(const std::string& b, size_t i, bool utf16) {
  return utf16 ? uint32_t(uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8)) : uint8_t(b[i]);
}

// Lines ended by CR, LF or CR LF, in bytes or in 16-bit units.
std::vector<std::string> ReferenceLines(const std::string& b, bool utf16) {
  const size_t unit = utf16 ? 2 : 1;
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < b.size()) {
    size_t start = i;
    while (i + unit <= b.size() && UnitAt(b, i, utf16) != '\r' && UnitAt(b, i, utf16) != '\n') i += unit;
    if (i + unit > b.size()) {
      lines.push_back(b.substr(start));
      break;
    }
    lines.push_back(b.substr(start, i - start));
    bool cr = UnitAt(b, i, utf16) == '\r';
    i += unit;
    if (cr && i + unit <= b.size() && UnitAt(b, i, utf16) == '\n') i += unit;
  }
  return lines;
}

void Expect(bool condition) {
  if (!condition) abort();
}

// The bytes at a position must be what a call returned.
void ExpectAt(const std::string& bytes, uint64_t position, const std::string& got) {
  Expect(position <= bytes.size() && bytes.compare(size_t(position), got.size(), got) == 0);
}

void CheckLines(const std::string& bytes, int32_t chunk, bool utf16) {
  RuntimeObject* encoding = utf16 ? GetTextEncodingObject(kEncodingUTF16) : nullptr;
  RuntimeObject* in = NewTextInputStream(new ChunkedStream(bytes, chunk));
  std::vector<std::string> lines;
  while (!TextInputStreamEOF(in) && lines.size() <= bytes.size()) {
    uint64_t before = TextInputStreamGetPosition(in, 0);
    lines.push_back(Take(TextInputStreamReadLine(in, encoding)));
    ExpectAt(bytes, before, lines.back());
  }
  Expect(lines == ReferenceLines(bytes, utf16));
  RuntimeUnlockObject(in);
  RuntimeUnlockObject(encoding);
}

void MixTextReads(const std::string& bytes, int32_t chunk, std::minstd_rand& pick) {
  RuntimeObject* in = NewTextInputStream(new ChunkedStream(bytes, chunk));
  for (int step = 0; step < 64; ++step) {
    uint64_t before = TextInputStreamGetPosition(in, 0);
    switch (pick() % 4) {
      case 0:
        ExpectAt(bytes, before, Take(TextInputStreamReadLine(in, nullptr)));
        break;
      case 1:
        ExpectAt(bytes, before, Take(TextInputStreamRead(in, int32_t(pick() % 3000) - 10, nullptr)));
        break;
      case 2:
        Expect(Take(TextInputStreamReadAll(in, nullptr)) == bytes.substr(size_t(before)));
        break;
      default:
        TextInputStreamSetPosition(in, 0, pick() % (bytes.size() + 1));
        break;
    }
  }
  RuntimeUnlockObject(in);
}

void MixBinaryReads(const std::string& bytes, std::minstd_rand& pick) {
  RuntimeObject* in = ObjectDefinition::NewInstance(GetBinaryStreamDefinition());
  string text(bytes.data(), uint32_t(bytes.size()), kEncodingUnknown);
  BinaryStringStringCtor(in, text.Storage());
  for (int step = 0; step < 64; ++step) {
    uint64_t before = BinaryStreamGetPosition(in, 0);
    switch (pick() % 5) {
      case 0:
        ExpectAt(bytes, before, Take(BinaryStreamRead(in, int32_t(pick() % 300) - 10, nullptr)));
        break;
      case 1: {
        std::string counted = Take(BinaryStreamReadPString(in, nullptr));
        if (!counted.empty()) ExpectAt(bytes, before + 1, counted);
        break;
      }
      case 2:
        BinaryStreamReadInt64(in);
        break;
      case 3:
        BinaryStreamReadFloat(in);
        break;
      default:
        BinaryStreamSetPosition(in, 0, pick() % (bytes.size() + 2));
        break;
    }
    Expect(BinaryStreamGetPosition(in, 0) <= bytes.size());
  }
  RuntimeUnlockObject(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetRuntimeErrorAlertHook(AbortOnAlert);
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  int32_t chunk = data[0] == 0 ? 1 << 20 : data[0];
  bool utf16 = (data[1] & 1) != 0;
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  CheckLines(bytes, chunk, utf16);
  std::minstd_rand pick(data[1] + 1u);
  MixTextReads(bytes, chunk, pick);
  MixBinaryReads(bytes, pick);
  return 0;
}
