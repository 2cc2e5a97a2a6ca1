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

// Writes a value through the typed write, reads it back with the typed read and
// aborts when the two differ.
template <typename T>
void CheckRoundTrip(uint8_t flags, T value, bool (RandomAccessMechanism::*write)(T),
                    bool (RandomAccessMechanism::*read)(T*)) {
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
      case 0: {
        int32_t v = 0;
        if (stream.ReadVarInt(&v)) {
          CheckRoundTrip<int32_t>(flags, v, &RandomAccessMechanism::WriteVarInt,
                                  &RandomAccessMechanism::ReadVarInt);
        }
        if (stream.Position() - before > 5) abort();
        break;
      }
      case 1: {
        int16_t v = 0;
        if (stream.ReadShort(&v)) {
          CheckRoundTrip<int16_t>(flags, v, &RandomAccessMechanism::WriteShort,
                                  &RandomAccessMechanism::ReadShort);
        }
        break;
      }
      case 2: {
        int32_t v = 0;
        if (stream.ReadLong(&v)) {
          CheckRoundTrip<int32_t>(flags, v, &RandomAccessMechanism::WriteLong,
                                  &RandomAccessMechanism::ReadLong);
        }
        break;
      }
      case 3: {
        double v = 0;
        if (stream.ReadDouble(&v)) {
          CheckRoundTrip<double>(flags, v, &RandomAccessMechanism::WriteDouble,
                                 &RandomAccessMechanism::ReadDouble);
        }
        break;
      }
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
