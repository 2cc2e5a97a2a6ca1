// The Blowfish block cipher: 64-bit blocks, 16 rounds, a key of up to 72 bytes
// expanded into four S-boxes and an 18-word P-array.
#pragma once

#include <cstddef>
#include <cstdint>

struct BlowfishContext {
  uint32_t S[4][256];
  uint32_t P[18];
};

// Expands the key into the context (a key longer than 72 bytes is used up to
// there; a shorter one repeats). length must be above 0.
void BlowfishSetKey(BlowfishContext* context, const uint8_t* key, size_t length);
void BlowfishEncipherPair(const BlowfishContext* context, uint32_t* left, uint32_t* right);
void BlowfishDecipherPair(const BlowfishContext* context, uint32_t* left, uint32_t* right);
// Enciphers or deciphers count 8-byte blocks in place: each two 32-bit words,
// the left first, in the host's byte order, or in the other one when swapped.
void BlowfishEncipherBlocks(const BlowfishContext* context, uint8_t* blocks, size_t count, bool swapped);
void BlowfishDecipherBlocks(const BlowfishContext* context, uint8_t* blocks, size_t count, bool swapped);
