// Blowfish against an independent implementation (OpenSSL's): keys of every
// length up to 72 bytes and beyond, through a big-endian memory block.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <random>

#include "runtime/crypto/BlowfishClass.h"
#include "runtime/memory/MemoryBlock.h"

namespace {

TEST(BlowfishAgainstOpenSSL, KeysOfEveryLengthThroughABigEndianBlock) {
  std::mt19937 random(72);
  for (int length = 1; length <= 80; ++length) {
    std::string key;
    for (int i = 0; i < length; ++i) key += char(1 + random() % 255);  // no zero byte: the key is the C text
    RuntimeObject* cipher = ObjectDefinition::NewInstance(GetBlowfishDefinition());
    string text(key.data(), uint32_t(key.size()), kEncodingUnknown);
    BlowfishInitialize(cipher, text.Storage());
    BF_KEY reference;
    BF_set_key(&reference, length, reinterpret_cast<const unsigned char*>(key.data()));

    MemoryBlockObject* block = memory_block::NewOwnedBlock(64);
    block->littleEndian = 0;
    uint8_t plain[64], expected[64];
    for (uint8_t& b : plain) b = uint8_t(random());
    memcpy(block->data, plain, 64);
    for (int o = 0; o < 64; o += 8) BF_ecb_encrypt(plain + o, expected + o, &reference, BF_ENCRYPT);
    BlowfishEncipherByBlock(cipher, &block->header);
    EXPECT_EQ(memcmp(block->data, expected, 64), 0) << "key length " << length;
    BlowfishDecipherByBlock(cipher, &block->header);
    EXPECT_EQ(memcmp(block->data, plain, 64), 0) << "key length " << length;
    RuntimeUnlockObject(&block->header);
    RuntimeUnlockObject(cipher);
  }
}

}  // namespace
