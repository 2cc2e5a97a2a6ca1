// The bytes of a virtual-volume file: its tags, fixed offsets and sizes, the block
// header, and the big-endian encodings that the block layer and the catalogue share.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr uint32_t kVolumeMagic = 0x56465376;    // "VFSv"
constexpr int32_t kVolumeVersion = 3;            // the only version written
constexpr uint32_t kBlockStartTag = 0x426C6B53;  // "BlkS"
constexpr uint32_t kBlockEndTag = 0x426C6B45;    // "BlkE"
constexpr uint32_t kBlockMapTag = 0x424D6170;    // "BMap"

constexpr int32_t kBlockHeaderSize = 28;
constexpr int32_t kBlockTrailerSize = 4;
constexpr int32_t kMinBlockLength = kBlockHeaderSize + kBlockTrailerSize;
constexpr int64_t kFirstBlockOffset = 8;
// The block map's first block holds the id counter and the map size: 8 data bytes.
constexpr int32_t kMapFirstBlockLength = 40;
constexpr int64_t kIdCounterOffset = kFirstBlockOffset + kBlockHeaderSize;
// Block offsets are stored as 32-bit values, so a volume ends below 4 GiB.
constexpr int64_t kMaxVolumeLength = int64_t(UINT32_MAX);

constexpr uint32_t kMapFileID = 1;
constexpr uint32_t kRootFileID = 2;

// Whole words through memcpy: one load or store and at most a byte swap, where
// byte by byte the i386 compiler runs out of registers and spills every byte (a
// block appended stores several words, and the block map's image 12 bytes a block).
constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
inline uint32_t HostWord(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline uint32_t LoadBE32(const uint8_t* p) { return kHostIsLittleEndian ? __builtin_bswap32(HostWord(p)) : HostWord(p); }
inline void StoreBE32(uint8_t* p, uint32_t v) {
  if (kHostIsLittleEndian) v = __builtin_bswap32(v);
  memcpy(p, &v, 4);
}
inline uint32_t LoadLE32(const uint8_t* p) { return kHostIsLittleEndian ? HostWord(p) : __builtin_bswap32(HostWord(p)); }
inline void StoreLE32(uint8_t* p, uint32_t v) {
  if (!kHostIsLittleEndian) v = __builtin_bswap32(v);
  memcpy(p, &v, 4);
}
inline uint32_t Load32(const uint8_t* p, bool bigEndian) { return bigEndian ? LoadBE32(p) : LoadLE32(p); }
inline void Store32(uint8_t* p, uint32_t v, bool bigEndian) { bigEndian ? StoreBE32(p, v) : StoreLE32(p, v); }

inline double LoadDouble(const uint8_t* p, bool bigEndian) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; i++) bits |= uint64_t(p[bigEndian ? i : 7 - i]) << (56 - 8 * i);
  double value;
  memcpy(&value, &bits, 8);
  return value;
}
inline void StoreDoubleWords(uint8_t* p, uint32_t high, uint32_t low, bool bigEndian) {
  if (bigEndian) {
    StoreBE32(p, high);
    StoreBE32(p + 4, low);
  } else {
    StoreLE32(p, low);
    StoreLE32(p + 4, high);
  }
}
inline void StoreDoubleBits(uint8_t* p, uint64_t bits, bool bigEndian) {
  StoreDoubleWords(p, uint32_t(bits >> 32), uint32_t(bits), bigEndian);
}
inline void StoreDouble(uint8_t* p, double value, bool bigEndian) {
  uint64_t bits;
  memcpy(&bits, &value, 8);
  StoreDoubleBits(p, bits, bigEndian);
}
// The bits of the double of a 32-bit whole number, made without the floating-point
// unit: every block appended stores its link as a double, and on i386 a 64-bit
// offset converts through the x87 unit, which is slow under an emulator.
// The high and low words of the bits are made apart, in 32-bit steps: the value's
// bits below its top one are the fraction's top bits.
inline void WholeDoubleWords(uint32_t value, uint32_t* high, uint32_t* low) {
  if (value == 0) {
    *high = *low = 0;
    return;
  }
  int top = 31 - __builtin_clz(value);
  uint32_t fraction = value & ~(uint32_t(1) << top);
  // The fraction starts at bit 52 - top of the bits: in the high word from bit
  // 20 - top when top <= 20, else split across both words.
  if (top <= 20) {
    *high = fraction << (20 - top);
    *low = 0;
  } else {
    *high = fraction >> (top - 20);
    *low = fraction << (52 - top);
  }
  *high |= uint32_t(1023 + top) << 20;
}
inline uint64_t WholeDoubleBits(uint32_t value) {
  uint32_t high, low;
  WholeDoubleWords(value, &high, &low);
  return uint64_t(high) << 32 | low;
}

// A double read from the file that must be a whole number in [low, high].
inline bool WholeIn(double value, double low, double high) {
  return std::isfinite(value) && value == std::floor(value) && value >= low && value <= high;
}

// The 28 bytes at the start of every block.
struct BlockHeader {
  uint32_t mTag = 0;
  uint32_t mFileID = 0;
  uint32_t mSequence = 0;
  double mBlockLength = 0;  // the whole block, header and trailer included
  double mNextBlock = 0;    // volume offset of the file's next block; 0 ends the chain

  // Integers are big-endian in every version; the doubles too except in version 1.
  void Encode(uint8_t* out, bool bigDoubles) const {
    StoreBE32(out, mTag);
    StoreBE32(out + 4, mFileID);
    StoreBE32(out + 8, mSequence);
    StoreDouble(out + 12, mBlockLength, bigDoubles);
    StoreDouble(out + 20, mNextBlock, bigDoubles);
  }
  // Rewrites the link of an encoded header.
  static void StoreLink(uint8_t* out, uint32_t nextBlock, bool bigDoubles) {
    uint32_t high, low;
    WholeDoubleWords(nextBlock, &high, &low);
    StoreDoubleWords(out + 20, high, low, bigDoubles);
  }
  // Rewrites the sequence and the link of an encoded header: the headers of the
  // blocks appended in one run differ only there.
  static void Relink(uint8_t* out, uint32_t sequence, uint32_t nextBlock, bool bigDoubles) {
    StoreBE32(out + 8, sequence);
    StoreLink(out, nextBlock, bigDoubles);
  }
  void Decode(const uint8_t* in, bool bigDoubles) {
    mTag = LoadBE32(in);
    mFileID = LoadBE32(in + 4);
    mSequence = LoadBE32(in + 8);
    mBlockLength = LoadDouble(in + 12, bigDoubles);
    mNextBlock = LoadDouble(in + 20, bigDoubles);
  }
};
