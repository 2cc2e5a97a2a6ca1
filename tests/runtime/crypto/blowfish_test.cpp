// Blowfish: the published ECB test vectors for 8-byte keys, through the cipher
// core and through the _Blowfish class on big-endian memory blocks; the key
// rules, the block size rule and round trips.
#include <gtest/gtest.h>

#include <string>

#include "runtime/crypto/BlowfishClass.h"
#include "runtime/memory/MemoryBlock.h"
#include "support/AlertCapture.h"
#include "support/RaiseCapture.h"

namespace {

// Runs the cipher at two levels: the bare key schedule and pair functions on a stack context, and
// the runtime object that takes its key as text and works on memory blocks in place. The object
// tests hold their object in a Cipher, which keys it on construction, since a key must be set
// before any data goes through. The byte helpers turn 64-bit table values into key text and block
// contents and back. Blocks are not owned by a wrapper, so a test that makes one also unlocks it.
struct Vector {
  uint64_t key, plain, cipher;
};

// Published vectors for 8-byte keys (key, plaintext, ciphertext, big-endian).
const Vector kVectors[] = {
    {0x0000000000000000, 0x0000000000000000, 0x4EF997456198DD78},
    {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
    {0x3000000000000000, 0x1000000000000001, 0x7D856F9A613063F2},
    {0x1111111111111111, 0x1111111111111111, 0x2466DD878B963C9D},
    {0x0123456789ABCDEF, 0x1111111111111111, 0x61F9C3802281B096},
    {0x1111111111111111, 0x0123456789ABCDEF, 0x7D0CC630AFDA1EC7},
    {0xFEDCBA9876543210, 0x0123456789ABCDEF, 0x0ACEAB0FC6A0A28D},
    {0x7CA110454A1A6E57, 0x01A1D6D039776742, 0x59C68245EB05282B},
    {0x0131D9619DC1376E, 0x5CD54CA83DEF57DA, 0xB1B8CC0B250F09A0},
    {0x07A1133E4A0B2686, 0x0248D43806F67172, 0x1730E5778BEA1DA4},
    {0x3849674C2602319E, 0x51454B582DDF440A, 0xA25E7856CF2651EB},
    {0x04B915BA43FEB5B6, 0x42FD443059577FA2, 0x353882B109CE8F1A},
};

// The highest byte goes first, so 0x0123456789ABCDEF gives 01 23 ... EF. The result is 8 bytes
// long even when some are zero, because appending a char never ends a std::string.
std::string KeyBytes(uint64_t key) {
  std::string bytes;
  for (int i = 7; i >= 0; --i) bytes += char(key >> (8 * i));
  return bytes;
}

// Shifts from 56 down to 0, so the layout in memory does not depend on the host's byte order.
void PutBigEndian(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (56 - 8 * i));
}

uint64_t GetBigEndian(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// Owns the reference that NewInstance returns. Keep it as a local and do not copy it: a copy would
// share the pointer and unlock it a second time.
struct Cipher {
  explicit Cipher(const std::string& key) : object(ObjectDefinition::NewInstance(GetBlowfishDefinition())) {
    // The length is passed explicitly so that a zero byte inside the key reaches
    // BlowfishInitialize, where the cut at that byte is what is being tested.
    string text(key.data(), uint32_t(key.size()), kEncodingUnknown);
    BlowfishInitialize(object, text.Storage());
  }
  ~Cipher() { RuntimeUnlockObject(object); }
  RuntimeObject* object;
};

// The caller must unlock the block. The flag decides how the block's bytes are read as 32-bit
// halves.
MemoryBlockObject* NewBlock(int32_t size, bool littleEndian) {
  MemoryBlockObject* b = memory_block::NewOwnedBlock(size);
  b->littleEndian = littleEndian;
  return b;
}

TEST(Blowfish, CoreGivesThePublishedVectors) {
  for (const Vector& v : kVectors) {
    BlowfishContext context;
    std::string key = KeyBytes(v.key);
    BlowfishSetKey(&context, reinterpret_cast<const uint8_t*>(key.data()), key.size());
    // The high 32 bits are the left half: 0x0123456789ABCDEF splits into 0x01234567 and
    // 0x89ABCDEF. Both calls below work in place, so deciphering starts from the enciphered pair.
    uint32_t left = uint32_t(v.plain >> 32), right = uint32_t(v.plain);
    BlowfishEncipherPair(&context, &left, &right);
    EXPECT_EQ(uint64_t(left) << 32 | right, v.cipher) << std::hex << "key " << v.key;
    BlowfishDecipherPair(&context, &left, &right);
    EXPECT_EQ(uint64_t(left) << 32 | right, v.plain);
  }
}

// The class takes the key's C text: vectors whose keys hold no zero byte, and
// the all-zero key, which is a text starting with a zero byte.
TEST(Blowfish, BigEndianBlocksGiveThePublishedVectors) {
  for (const Vector& v : kVectors) {
    std::string key = KeyBytes(v.key);
    bool zeroInside = key.find('\0') != std::string::npos;
    // 0x3000000000000000 is the vector skipped here: cut at its first zero byte it would be the
    // one-byte key 0x30, a different key from the published one.
    if (zeroInside && v.key != 0) continue;
    Cipher cipher(key);
    MemoryBlockObject* block = NewBlock(16, false);
    PutBigEndian(block->data, v.plain);
    // The same plaintext twice must give the same ciphertext twice; a mode that chained blocks
    // would make the second differ.
    PutBigEndian(block->data + 8, v.plain);
    BlowfishEncipherByBlock(cipher.object, &block->header);
    EXPECT_EQ(GetBigEndian(block->data), v.cipher) << std::hex << "key " << v.key;
    EXPECT_EQ(GetBigEndian(block->data + 8), v.cipher) << "each block on its own";
    BlowfishDecipherByBlock(cipher.object, &block->header);
    EXPECT_EQ(GetBigEndian(block->data), v.plain);
    RuntimeUnlockObject(&block->header);
  }
}

TEST(Blowfish, LittleEndianBlocksTakeEachHalfByteReversed) {
  Cipher cipher(KeyBytes(0x0123456789ABCDEF));
  MemoryBlockObject* big = NewBlock(8, false);
  MemoryBlockObject* little = NewBlock(8, true);
  const uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  memcpy(big->data, plain, 8);
  memcpy(little->data, plain, 8);
  BlowfishEncipherByBlock(cipher.object, &big->header);
  BlowfishEncipherByBlock(cipher.object, &little->header);
  // Equal bytes encipher differently because the cipher sees other numbers: the big-endian block
  // yields the halves 0x01020304 and 0x05060708.
  EXPECT_NE(memcmp(big->data, little->data, 8), 0);
  int32_t left = 0x04030201, right = 0x08070605;  // the halves as a little-endian block reads them
  BlowfishEncipher(cipher.object, &left, &right);
  // memoryGetLong follows the block's own byte order, so its result compares directly with the
  // halves enciphered as plain integers.
  EXPECT_EQ(memoryGetLong(&little->header, 0), left);
  EXPECT_EQ(memoryGetLong(&little->header, 4), right);
  RuntimeUnlockObject(&big->header);
  RuntimeUnlockObject(&little->header);
}

TEST(Blowfish, KeysAreCutAtAZeroByteAndMatterUpTo72Bytes) {
  std::string long80(80, 'k');
  // The varied letters make a lost byte visible. Byte 71 is 'T', while the 71-byte key has already
  // wrapped round to 'A' there, so those two keys differ. Bytes 72 to 79 are not reached, as the
  // key fills 18 subkeys of 4 bytes.
  for (int i = 0; i < 80; ++i) long80[i] = char('A' + i % 26);
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {long80, long80.substr(0, 72), true},
      {long80.substr(0, 72), long80.substr(0, 71), false},
      {std::string("abc\0def", 7), "abc", true},
      {"abc", "abcabc", true},  // a short key repeats
      {"abc", "abd", false},
  };
  for (const auto& c : cases) {
    Cipher a(c.a), b(c.b);
    // Both ciphers start from the same pair, so equal ciphertexts stand for equal key schedules.
    int32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
    BlowfishEncipher(a.object, &l1, &r1);
    BlowfishEncipher(b.object, &l2, &r2);
    EXPECT_EQ(l1 == l2 && r1 == r2, c.same) << c.a.size() << " against " << c.b.size();
  }
}

TEST(Blowfish, PairsAndBlocksRoundTrip) {
  Cipher cipher("a secret key");
  int32_t left = -123456, right = 987654;
  BlowfishEncipher(cipher.object, &left, &right);
  // Without this check a cipher that did nothing would pass the round trip.
  EXPECT_FALSE(left == -123456 && right == 987654);
  BlowfishDecipher(cipher.object, &left, &right);
  EXPECT_EQ(left, -123456);
  EXPECT_EQ(right, 987654);

  MemoryBlockObject* block = NewBlock(16, true);
  for (int i = 0; i < 16; ++i) block->data[i] = uint8_t(i * 7);
  BlowfishEncipherByBlock(cipher.object, &block->header);
  BlowfishDecipherByBlock(cipher.object, &block->header);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block->data[i], uint8_t(i * 7));
  RuntimeUnlockObject(&block->header);
}

TEST(Blowfish, BlocksOfAWrongSizeRaiseAndStayUntouched) {
  Cipher cipher("key");
  // 12 bytes hold one whole cipher block and half of another. The mark in byte 0 lies in the whole
  // one, so it would change if the size were checked only on reaching the remainder.
  MemoryBlockObject* block = NewBlock(12, false);
  block->data[0] = 0x5A;
  const struct {
    void (*cipher)(RuntimeObject*, RuntimeObject*);
    const char* message;
  } cases[] = {
      {BlowfishEncipherByBlock, "The data being encrypted must be in multiples of 8 bytes"},
      {BlowfishDecipherByBlock, "The data being decrypted must be in multiples of 8 bytes"},
  };
  for (const auto& c : cases) {
    RaiseCapture raises;
    c.cipher(cipher.object, &block->header);
    ASSERT_EQ(raises.count(), 1u);
    EXPECT_EQ(raises.raised()[0].className, "UnsupportedFormatException");
    EXPECT_EQ(raises.raised()[0].message, c.message);
    EXPECT_EQ(block->data[0], 0x5A);
  }
  // Zero is a multiple of 8, so an empty block passes the size rule, and a nil block is passed
  // over without a raise.
  RaiseCapture raises;
  MemoryBlockObject* empty = NewBlock(0, false);
  BlowfishEncipherByBlock(cipher.object, &empty->header);
  BlowfishEncipherByBlock(cipher.object, nullptr);
  EXPECT_EQ(raises.count(), 0u);
  RuntimeUnlockObject(&empty->header);
  RuntimeUnlockObject(&block->header);
}

TEST(Blowfish, AnEmptyKeyIsReportedAndChangesNothing) {
  Cipher cipher("key");
  int32_t l1 = 1, r1 = 2;
  // The ciphertext under the first key is kept for comparison: the same pair must encipher to the
  // same values after the rejected key.
  BlowfishEncipher(cipher.object, &l1, &r1);
  AlertCapture alerts;
  BlowfishInitialize(cipher.object, nullptr);
  ASSERT_EQ(alerts.conditions(), std::vector<std::string>{"initStr"});
  EXPECT_EQ(alerts.reports()[0].line, 322);
  EXPECT_EQ(alerts.reports()[0].message, "Cannot initialize blowfish with an empty string");
  int32_t l2 = 1, r2 = 2;
  BlowfishEncipher(cipher.object, &l2, &r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
}

}  // namespace
