// The Blowfish rounds and key schedule over the standard initial tables.
#include "runtime/crypto/BlowfishCipher.h"

#include <cstring>

namespace {

#include "runtime/crypto/BlowfishTables.inc"

// Enciphers and deciphers 64-bit blocks as two 32-bit halves, mixing each half into the other
// through F, which looks up one S-box entry per byte of its input. BlowfishSetKey must fill the
// context first, and it uses the cipher itself to do so; after that the cipher functions only read
// the context. Blocks pass through CipherBlocks, which loads, optionally byte-swaps, ciphers and
// stores them in place.
inline uint32_t F(const BlowfishContext* c, uint32_t x) {
  return ((c->S[0][x >> 24] + c->S[1][(x >> 16) & 0xFF]) ^ c->S[2][(x >> 8) & 0xFF]) + c->S[3][x & 0xFF];
}

// The sixteen rounds, unrolled: a loop over them costs a branch and an index
// per round pair, and the block loops below inline them whole.
__attribute__((always_inline)) inline void Encipher(const BlowfishContext* c, uint32_t& left, uint32_t& right) {
  uint32_t l = left, r = right;
#pragma GCC unroll 8
  // Each pass does two rounds, with the halves trading roles instead of being swapped. P[0] to
  // P[15] are used here, leaving P[16] and P[17] for the end.
  for (int i = 0; i < 16; i += 2) {
    l ^= c->P[i];
    r ^= F(c, l);
    r ^= c->P[i + 1];
    l ^= F(c, r);
  }
  // The halves cross over on the way out, which is what lets Decipher start from P[17] and undo
  // the rounds in turn.
  left = r ^ c->P[17];
  right = l ^ c->P[16];
}

__attribute__((always_inline)) inline void Decipher(const BlowfishContext* c, uint32_t& left, uint32_t& right) {
  uint32_t l = left, r = right;
#pragma GCC unroll 8
  // The same rounds with the P words in reverse: i runs 17, 15, ... 3, using P[17] down to P[2],
  // and P[1] and P[0] finish below.
  for (int i = 17; i > 1; i -= 2) {
    l ^= c->P[i];
    r ^= F(c, l);
    r ^= c->P[i - 1];
    l ^= F(c, r);
  }
  left = r ^ c->P[0];
  right = l ^ c->P[1];
}

// The byte order is decided once for the whole run of blocks.
template <bool kSwapped, bool kEncipher>
void CipherBlocks(const BlowfishContext* c, uint8_t* p, size_t count) {
  for (uint8_t* end = p + count * 8; p != end; p += 8) {
    uint32_t words[2];
    // Copying through words allows a block at any alignment.
    memcpy(words, p, 8);
    if (kSwapped) {
      words[0] = __builtin_bswap32(words[0]);
      words[1] = __builtin_bswap32(words[1]);
    }
    if (kEncipher) Encipher(c, words[0], words[1]);
    else Decipher(c, words[0], words[1]);
    if (kSwapped) {
      words[0] = __builtin_bswap32(words[0]);
      words[1] = __builtin_bswap32(words[1]);
    }
    memcpy(p, words, 8);
  }
}

}  // namespace

void BlowfishEncipherPair(const BlowfishContext* c, uint32_t* left, uint32_t* right) { Encipher(c, *left, *right); }

void BlowfishDecipherPair(const BlowfishContext* c, uint32_t* left, uint32_t* right) { Decipher(c, *left, *right); }

void BlowfishEncipherBlocks(const BlowfishContext* c, uint8_t* blocks, size_t count, bool swapped) {
  if (swapped) CipherBlocks<true, true>(c, blocks, count);
  else CipherBlocks<false, true>(c, blocks, count);
}

void BlowfishDecipherBlocks(const BlowfishContext* c, uint8_t* blocks, size_t count, bool swapped) {
  if (swapped) CipherBlocks<true, false>(c, blocks, count);
  else CipherBlocks<false, false>(c, blocks, count);
}

void BlowfishSetKey(BlowfishContext* c, const uint8_t* key, size_t length) {
  // The S-boxes must be in place before the first encipherment below, which reads them.
  memcpy(c->S, kInitialS, sizeof c->S);
  size_t k = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t word = 0;
    for (int j = 0; j < 4; ++j) {
      word = word << 8 | key[k];
      // The key wraps at its end: with 3 bytes a, b, c the first word is a b c a and the second b
      // c a b. The 18 words take 72 bytes in all.
      k = k + 1 == length ? 0 : k + 1;
    }
    c->P[i] = kInitialP[i] ^ word;
  }
  // The pair is never reset: each result is the next input, through the P-array and then the
  // S-boxes. Each step also uses the entries already replaced, so the order of the 9 + 512
  // encipherments determines the schedule.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    BlowfishEncipherPair(c, &l, &r);
    c->P[i] = l;
    c->P[i + 1] = r;
  }
  for (int box = 0; box < 4; ++box) {
    for (int i = 0; i < 256; i += 2) {
      BlowfishEncipherPair(c, &l, &r);
      c->S[box][i] = l;
      c->S[box][i + 1] = r;
    }
  }
}
