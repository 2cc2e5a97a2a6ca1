// The typed reads of the byte streams over hostile bytes: the first byte picks
// the swap and scramble flags, then each following byte picks the next typed
// read (variable-length integer, 16- and 32-bit values, doubles, Pascal strings)
// from the same stream. Every value read is written to a growable stream with the
// same flags and must read back unchanged there; nothing may read past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/FileHandle.h"
#include "runtime/memory/FilePtr.h"
#include "runtime/strings/StringStorage.h"

namespace {

bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

void Configure(RandomAccessMechanism& stream, uint8_t flags) {
  if (flags & 1) stream.EnableByteSwap();
  stream.mSwapDoubles = (flags & 2) != 0;
}

// Reads a value with a typed read; when that succeeds, writes it to a growable
// stream with the same flags and aborts unless it reads back bit for bit.
template <typename T>
void ReadAndCheck(RandomAccessMechanism& stream, uint8_t flags, bool (RandomAccessMechanism::*read)(T*),
                  bool (RandomAccessMechanism::*write)(T)) {
  T value{};
  if (!(stream.*read)(&value)) return;
  FileHandle copy;
  Configure(copy, flags);
  if (!(copy.*write)(value)) abort();
  copy.SetPosition(0);
  T back{};
  if (!(copy.*read)(&back) || memcmp(&back, &value, sizeof(T)) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetRuntimeErrorAlertHook(AbortOnAlert);
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  uint8_t flags = data[0];
  FilePtr stream;
  stream.SetData(data + 1, int32_t(size - 1));
  Configure(stream, flags);
  if (flags & 4) stream.SetScramble(true);

  uint8_t code = 0;
  while (stream.ReadByte(&code)) {
    int64_t before = stream.Position();
    switch (code % 6) {
      case 0:
        ReadAndCheck<int32_t>(stream, flags, &RandomAccessMechanism::ReadVarInt, &RandomAccessMechanism::WriteVarInt);
        if (stream.Position() - before > 5) abort();
        break;
      case 1:
        ReadAndCheck<int16_t>(stream, flags, &RandomAccessMechanism::ReadShort, &RandomAccessMechanism::WriteShort);
        break;
      case 2:
        ReadAndCheck<int32_t>(stream, flags, &RandomAccessMechanism::ReadLong, &RandomAccessMechanism::WriteLong);
        break;
      case 3:
        ReadAndCheck<double>(stream, flags, &RandomAccessMechanism::ReadDouble, &RandomAccessMechanism::WriteDouble);
        break;
      case 4: {
        string text;
        if (stream.ReadPString(&text)) {
          FileHandle copy;
          string back;
          if (!copy.WritePString(text) || !copy.SetPosition(0) || !copy.ReadPString(&back) ||
              back.Length() != text.Length() || memcmp(back.CString(), text.CString(), size_t(text.Length())) != 0) {
            abort();
          }
        }
        break;
      }
      default: {
        uint8_t skip = 0;
        if (stream.ReadByte(&skip)) stream.SetPosition(uint64_t(stream.Position()) + (skip & 7));
        break;
      }
    }
  }
  return 0;
}
