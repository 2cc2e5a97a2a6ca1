// Reading the image's version record.
#include "runtime/image/VersionResource.h"

#include "runtime/image/ResourceManager.h"
#include "runtime/support/ByteReader.h"

// The record is parsed into locals and copied to out only once every field has been read, which
// keeps a truncated record from leaving it half filled. The parsed result is cached on the first
// success; a missing or malformed record is not remembered, so each later call looks again.
bool ParseVersionRecord(const void* data, size_t size, VersionRecord* out) {
  ByteReader r(data, size);
  uint32_t w[6];
  for (uint32_t& word : w)
    if (!r.ReadU32(word)) return false;
  string strings[3];
  for (string& s : strings) {
    uint8_t length;
    const uint8_t* bytes;
    // The length is a single byte, so a string holds at most 255 bytes; 0 gives an empty one.
    if (!r.ReadU8(length) || !r.ReadSpan(length, bytes)) return false;
    s = string(reinterpret_cast<const char*>(bytes), length, kEncodingUTF8);
  }
  // Entry i names the stored word for property i: numbers[3] takes w[4] and numbers[4] takes w[3].
  const int order[6] = {0, 1, 2, 4, 3, 5};
  for (int i = 0; i < 6; ++i) out->numbers[i] = int32_t(w[order[i]]);
  for (int i = 0; i < 3; ++i) out->strings[i] = strings[i];
  return true;
}

const VersionRecord* GetVersionResource() {
  static VersionRecord* cached = nullptr;
  if (cached) return cached;
  ResourceEntry e = TheResourceManager().FindResource(FourCharCode("VERS"), 0);
  if (!e.data || e.size <= 0) return nullptr;
  VersionRecord parsed;
  if (!ParseVersionRecord(e.data, size_t(e.size), &parsed)) return nullptr;
  cached = new VersionRecord(parsed);  // kept for the life of the process
  return cached;
}
