// The keyed hash (KeyedHash.h): HalfSipHash-1-3 under a key drawn at random
// once per process. Keys that share a hash under the plain hash (h x 31 + c)
// spread under this one, and which keys collide here cannot be told without
// the process's key.
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

#include "runtime/support/KeyedHash.h"
#include "runtime/support/StringMap.h"

namespace {

struct HashKeyWords {
  uint32_t k0, k1;
};

HashKeyWords DrawHashKey() {
  HashKeyWords key{0, 0};
  if (getrandom(&key, sizeof key, GRND_NONBLOCK) == ssize_t(sizeof key)) return key;
  // Without the kernel's randomness (too early at boot): what differs from
  // one process to the next.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  key.k0 = uint32_t(now.tv_nsec) ^ uint32_t(getpid()) << 16;
  key.k1 = uint32_t(now.tv_sec) * 2654435761u ^ uint32_t(uintptr_t(&key));
  return key;
}

inline uint32_t Rotate(uint32_t x, int bits) { return x << bits | x >> (32 - bits); }

struct HalfSipState {
  uint32_t v0, v1, v2, v3;
  void Round() {
    v0 += v1, v1 = Rotate(v1, 5), v1 ^= v0, v0 = Rotate(v0, 16);
    v2 += v3, v3 = Rotate(v3, 8), v3 ^= v2;
    v0 += v3, v3 = Rotate(v3, 7), v3 ^= v0;
    v2 += v1, v1 = Rotate(v1, 13), v1 ^= v2, v2 = Rotate(v2, 16);
  }
  void Absorb(uint32_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

const HashKeyWords& Secret() {
  static const HashKeyWords secret = DrawHashKey();
  return secret;
}

uint32_t Finish(HalfSipState& s) {
  s.v2 ^= 0xFF;
  s.Round(), s.Round(), s.Round();
  return s.v1 ^ s.v3;
}

HalfSipState Start() {
  const HashKeyWords& key = Secret();
  return HalfSipState{key.k0, key.k1, 0x6c796765u ^ key.k0, 0x74656462u ^ key.k1};
}

template <typename Fold>
uint32_t HashBytes(const unsigned char* p, uint32_t n, Fold fold) {
  HalfSipState s = Start();
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4)
    s.Absorb(fold(p[i]) | fold(p[i + 1]) << 8 | fold(p[i + 2]) << 16 | fold(p[i + 3]) << 24);
  uint32_t last = n << 24;
  for (uint32_t shift = 0; i < n; ++i, shift += 8) last |= fold(p[i]) << shift;
  s.Absorb(last);
  return Finish(s);
}

}  // namespace

uint32_t KeyedHashCaseBlindAscii(const unsigned char* bytes, uint32_t length) {
  return HashBytes(bytes, length, [](unsigned char c) { return c >= 'a' && c <= 'z' ? uint32_t(c) - 0x20 : uint32_t(c); });
}

uint32_t KeyedHashOfBytes(const unsigned char* bytes, uint32_t length) {
  return HashBytes(bytes, length, [](unsigned char c) { return uint32_t(c); });
}

uint32_t KeyedHashOfWords(uint32_t first, uint32_t second) {
  HalfSipState s = Start();
  s.Absorb(first);
  s.Absorb(second);
  s.Absorb(8u << 24);
  return Finish(s);
}

namespace string_map_detail {

uint32_t HashFoldedKeyKeyed(const string& key) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(key.CString());
  uint32_t n = uint32_t(key.Length() > 0 ? key.Length() : 0);
  // Every byte folds as the plain hash folds it, so that equal keys hash alike.
  const signed char* folded = CurrentKeyFold().hashed;
  return HashBytes(p, n, [folded](unsigned char c) { return uint32_t(static_cast<unsigned char>(folded[c])); });
}

}  // namespace string_map_detail
