// The block layer of virtual volumes over a memory stream: the bytes of a new
// volume, numbered files and their chains, reuse of freed blocks, seeking, the
// block map's rebuild, and the volumes that do not open.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VolumeFormat.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"
#include "support/VolumePeer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Drives VFSVolume over a byte vector that stays in place when a volume closes, so a test can
// damage the bytes, reopen them, or hand them to peer::Reader, which walks the blocks
// independently of the volume. The tests share one layout: 8 bytes of volume header, then blocks
// made of a 28-byte header, the payload and a 4-byte end marker, so a 1024-byte block carries 992
// bytes. File 1 is the block map itself, and the first file created gets id 2. A volume is closed
// before its bytes are opened again.
class VolumeBlocksTest : public ::testing::Test {
 protected:
  std::unique_ptr<VFSVolume> Create() { return std::unique_ptr<VFSVolume>(VFSVolume::Create(Disk(), true)); }
  std::unique_ptr<VFSVolume> Open() { return std::make_unique<VFSVolume>(Disk(), true); }
  // Each call wraps the same vector in a new stream, so opening a second volume after closing the
  // first acts like reopening one disk file. The pointer goes straight to the volume; the fixture
  // keeps none.
  MemoryDisk* Disk() { return new MemoryDisk(mBytes); }

  std::shared_ptr<Bytes> mBytes = std::make_shared<Bytes>();
};

TEST_F(VolumeBlocksTest, NewVolumeIsTheFortyEightBytes) {
  auto volume = Create();
  ASSERT_TRUE(volume->IsValid());
  // After the tag and version 3 comes one block of 40 bytes: its tag, id 1, sequence 0, the length
  // as the big-endian double 40.0 (0x40, 0x44, then zeros), eight zero bytes for the link, the id
  // counter 2, a zero size word and the end marker.
  const Bytes expected = {0x56, 0x46, 0x53, 0x76, 0, 0, 0, 3,    0x42, 0x6C, 0x6B, 0x53, 0, 0, 0, 1,
                          0,    0,    0,    0,    0x40, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0,    0,    0,    0,    0,    0,    0,    2,    0,    0,    0,    0,    0x42, 0x6C, 0x6B, 0x45};
  EXPECT_EQ(*mBytes, expected);
  volume.reset();
  EXPECT_EQ(*mBytes, expected) << "closing an unchanged volume writes nothing";
}

TEST(VolumeFormatTest, WholeNumbersEncodeAsTheirDoubles) {
  // Both sides of 2^20 and 2^21, where the fraction starts to spill into the low word.
  const uint32_t values[] = {0,        1,        2,        3,          31,         32,         992,
                             1023,     1024,     0xFFFFF,  0x100000,   0x100001,   0x1FFFFF,   0x200000,
                             0x200001, 123456789, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  // The compiler's own conversion gives the expected bytes, exact for each 32-bit value. The high
  // word of a double has 20 fraction bits: 0x1FFFFF still fits them, while 0x200001 needs 21 and
  // puts its lowest bit in the low word.
  for (uint32_t value : values) {
    for (bool bigEndian : {true, false}) {
      uint8_t made[8], converted[8];
      StoreDoubleBits(made, WholeDoubleBits(value), bigEndian);
      StoreDouble(converted, double(value), bigEndian);
      EXPECT_EQ(memcmp(made, converted, 8), 0) << value << (bigEndian ? " big-endian" : " little-endian");
      EXPECT_EQ(LoadDouble(made, bigEndian), double(value));
    }
  }
}

TEST_F(VolumeBlocksTest, FilesGrowByAppendedBlocksInSequence) {
  auto volume = Create();
  EXPECT_EQ(volume->CreateFile(), 2u);
  EXPECT_EQ(mBytes->size(), 48u + 1024);
  EXPECT_EQ(volume->CreateFile(), 3u);
  EXPECT_EQ(mBytes->size(), 48u + 2048);

  Bytes data(2000);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7);
  int16_t index = volume->OpenFile(2);
  ASSERT_GE(index, 0);
  // The file already has one block from CreateFile, and 2000 bytes need three (2 * 992 = 1984, 16
  // left over), so two more are appended behind the other file's block.
  ASSERT_TRUE(volume->WriteFile(index, data.data(), 2000));
  volume->CloseFile(index);
  volume.reset();

  peer::Reader reader(*mBytes);
  ASSERT_TRUE(reader.ok);
  auto chain = reader.Chain(2);
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->size(), 3u);
  for (uint32_t i = 0; i < 3; i++) {
    EXPECT_EQ((*chain)[i].sequence, i);
    EXPECT_EQ((*chain)[i].length, 1024u);
  }
  EXPECT_EQ((*chain)[0].offset, 48u) << "the first file's block follows the map's";
  // The block layer gives back the payload of whole blocks, 2976 bytes here, of which the last 976
  // were not written by the test.
  Bytes stored = *reader.File(2);
  ASSERT_EQ(stored.size(), 3u * 992);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), stored.begin()));
  EXPECT_EQ(stored[2000], 0) << "new blocks are zero-filled";
}

TEST_F(VolumeBlocksTest, RunsOfBlocksLinkAcrossPowersOfTwoInBothDoubleOrders) {
  // Blocks of 80 bytes from offset 48 meet 128, 2048, 32768 and 524288 exactly;
  // blocks of 45 and 1024 bytes step over them up to 2^19 and 2^21.
  // Each file gets one large write (runs of many blocks) and then small ones
  // that continue its last block.
  const struct {
    int64_t length;
    // Enough to carry the chain past the last boundary named above: 400000 bytes in blocks of 80
    // end beyond offset 666000, well over 524288.
    size_t bytes;
  } cases[] = {{80, 400000}, {45, 160000}, {1024, 3u << 20}};
  Create().reset();
  const Bytes version3 = *mBytes;
  Bytes version1 = version3;
  version1[7] = 1;
  // Version 1 stores its doubles little-endian. Only the length at offset 20 has to be rewritten,
  // because the block's link is zero, which has the same bytes in both orders.
  peer::PutDouble(version1, 20, 40.0, false);
  for (const auto& [version, start] : {std::pair{3, version3}, std::pair{1, version1}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", blocks of " << c.length);
      *mBytes = start;
      Bytes data(c.bytes);
      // The i / 251 term shifts the pattern along the way, so it does not simply repeat every 256
      // bytes and blocks linked in the wrong order are likely to show as differing data.
      for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 13 + i / 251);
      {
        auto volume = Open();
        ASSERT_TRUE(volume->IsValid());
        volume->SetBlockSizes(c.length, c.length, c.length);
        ASSERT_EQ(volume->CreateFile(), 2u);
        int16_t index = volume->OpenFile(2);
        ASSERT_GE(index, 0);
        // Three writes of 777 bytes are held back. The large write then ends inside a block
        // (397669 bytes leave 37 in a payload of 48), so the next one has to fill that block
        // before the chain grows.
        size_t large = c.bytes - 3 * 777;
        ASSERT_TRUE(volume->WriteFile(index, data.data(), int32_t(large)));
        for (size_t at = large; at < c.bytes; at += 777) ASSERT_TRUE(volume->WriteFile(index, &data[at], 777));
        volume->CloseFile(index);
      }
      peer::Reader reader(*mBytes);
      ASSERT_TRUE(reader.ok);
      ASSERT_EQ(reader.version(), version);
      auto chain = reader.Chain(2);
      ASSERT_TRUE(chain) << "every link names the block after it";
      size_t room = size_t(c.length) - 32;
      // Rounded up: 160000 bytes in payloads of 13 give 12308 blocks. The block that CreateFile
      // made counts as the first of them.
      ASSERT_EQ(chain->size(), (c.bytes + room - 1) / room);
      for (uint32_t i = 0; i < chain->size(); i++) {
        EXPECT_EQ((*chain)[i].sequence, i);
        ASSERT_EQ((*chain)[i].length, size_t(c.length));
      }
      auto file = reader.File(2);
      ASSERT_TRUE(file);
      // Drops the unused end of the last block: 8334 blocks of 48 bytes hold 400032, which is 32
      // more than were written.
      file->resize(c.bytes);
      EXPECT_TRUE(*file == data);
    }
  }
}

TEST_F(VolumeBlocksTest, DeletingFreesBlocksForReuseButNotWhileOpen) {
  auto volume = Create();
  uint32_t id = volume->CreateFile();
  uint32_t other = volume->CreateFile();
  int16_t index = volume->OpenFile(id);
  Bytes data(2000, 0x5A);
  ASSERT_TRUE(volume->WriteFile(index, data.data(), 2000));

  // The copy shows that the refusal comes before any change to the stream, so an open file keeps
  // its blocks and its place in the map.
  Bytes before = *mBytes;
  EXPECT_FALSE(volume->DeleteFile(id));
  EXPECT_EQ(*mBytes, before);
  volume->CloseFile(index);

  ASSERT_TRUE(volume->DeleteFile(id));
  EXPECT_LT(volume->OpenFile(id), 0);
  // Measured while the volume is still open, because closing it saves the map, and the map may
  // need another block for that.
  size_t length = mBytes->size();
  uint32_t reused = volume->CreateFile();
  // Only the blocks are reused. The id counter goes on, so a deleted id is not handed out again
  // here.
  EXPECT_EQ(reused, other + 1);
  EXPECT_EQ(mBytes->size(), length) << "a freed block is reused before the volume grows";
  volume.reset();
  peer::Reader reader(*mBytes);
  ASSERT_TRUE(reader.ok);
  EXPECT_EQ(reader.Chain(reused)->front().offset, 48u) << "the first free block of the map";
}

// A freed block is reused when its length lies between the smallest and the
// largest reusable length (256 and 16384 by default), both included; otherwise
// the next file gets an appended block.
TEST_F(VolumeBlocksTest, FreedBlocksAreReusedByLengthBothBoundsIncluded) {
  const struct {
    int64_t length;
    bool reused;
  } cases[] = {{256, true}, {16384, true}, {255, false}, {16385, false}, {1024, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    mBytes = std::make_shared<Bytes>();
    auto volume = Create();
    // The middle argument is the length of the blocks made from now on, so the file to be freed
    // gets one block of exactly c.length. It goes back to 1024 after the deletion with the same
    // bounds, which leaves the freed block's own length to decide.
    volume->SetBlockSizes(256, c.length, 16384);
    uint32_t freed = volume->CreateFile();
    // This file keeps the freed block away from the volume's end, so reusing it and appending a
    // new one give different offsets and sizes.
    volume->CreateFile();
    ASSERT_TRUE(volume->DeleteFile(freed));
    volume->SetBlockSizes(256, 1024, 16384);
    size_t length = mBytes->size();
    uint32_t next = volume->CreateFile();
    ASSERT_NE(next, 0u);
    EXPECT_EQ(mBytes->size(), c.reused ? length : length + 1024);
    volume.reset();
    peer::Reader reader(*mBytes);
    ASSERT_TRUE(reader.ok);
    EXPECT_EQ(reader.Chain(next)->front().offset == 48u, c.reused) << "the freed block follows the map's";
  }
}

TEST_F(VolumeBlocksTest, SeekingStopsAtTheEndOfTheLastBlock) {
  auto volume = Create();
  uint32_t id = volume->CreateFile();
  int16_t index = volume->OpenFile(id);
  Bytes data(1500);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i);
  ASSERT_TRUE(volume->WriteFile(index, data.data(), 1500));
  // 1500 bytes take two blocks, so the limit is 2 * 992 = 1984, the end of the payload and not of
  // the bytes written. The limit itself is a valid position.
  const int64_t end = 2 * 992;
  EXPECT_TRUE(volume->SeekFile(index, end));
  EXPECT_FALSE(volume->SeekFile(index, end + 1));
  EXPECT_FALSE(volume->SeekFile(index, -1));
  struct Case {
    int64_t position;
    uint8_t expected;
  };
  // The order makes the position go back from the second block to the first, then cross the border
  // from 991, the last byte of the first block, to 992. Each byte holds the low 8 bits of its
  // position: 1400 gives 120.
  for (Case c : {Case{1400, uint8_t(1400)}, Case{10, 10}, Case{991, uint8_t(991)}, Case{992, uint8_t(992)}, Case{0, 0}}) {
    ASSERT_TRUE(volume->SeekFile(index, c.position)) << c.position;
    uint8_t byte = 0;
    // Goes in as the bytes wanted and comes back as the bytes delivered, so it is set anew for
    // each read.
    int32_t count = 1;
    ASSERT_TRUE(volume->ReadFile(index, &count, &byte));
    EXPECT_EQ(byte, c.expected) << c.position;
  }
  // Reading across the chain's end delivers what there is and fails.
  ASSERT_TRUE(volume->SeekFile(index, end - 4));
  uint8_t tail[16];
  int32_t count = 16;
  EXPECT_FALSE(volume->ReadFile(index, &count, tail));
  EXPECT_EQ(count, 4);
  volume->CloseFile(index);
}

TEST_F(VolumeBlocksTest, DamagedMapIsRebuiltSavedAndKept) {
  {
    auto volume = Create();
    for (int i = 0; i < 3; i++) {
      uint32_t id = volume->CreateFile();
      int16_t index = volume->OpenFile(id);
      // 1200 bytes fill two blocks, so three files make six records. The byte read later at 1199
      // lies in the second block, which the rebuilt map has to find.
      Bytes data(1200, uint8_t(i + 1));
      ASSERT_TRUE(volume->WriteFile(index, data.data(), 1200));
      volume->CloseFile(index);
    }
  }
  peer::Reader written(*mBytes);
  auto records = written.MapRecords();
  ASSERT_TRUE(records);
  EXPECT_EQ(records->size(), 6u + 1) << "the map's own second block is listed too";
  // The image starts after the id counter and the size word, in the map's second block.
  (*mBytes)[written.Chain(1)->at(1).offset + 28] ^= 0xFF;
  {
    // The files' own blocks are intact, so opening can build the map again from the blocks once it
    // finds the image damaged.
    auto volume = Open();
    ASSERT_TRUE(volume->IsValid());
    for (uint32_t id = 2; id <= 4; id++) {
      int16_t index = volume->OpenFile(id);
      ASSERT_GE(index, 0);
      ASSERT_TRUE(volume->SeekFile(index, 1199));
      uint8_t byte = 0;
      int32_t count = 1;
      ASSERT_TRUE(volume->ReadFile(index, &count, &byte));
      EXPECT_EQ(byte, id - 1);
      volume->CloseFile(index);
    }
  }
  peer::Reader reader(*mBytes);
  auto rebuilt = reader.MapRecords();
  ASSERT_TRUE(rebuilt) << "the rebuilt map was saved";
  for (const auto& r : *rebuilt) {
    // A record is offset, id and sequence. The block found at that offset carries its own id and
    // sequence, and the rebuilt record has to agree with both.
    const peer::Block& block = reader.blocks().at(r[0]);
    EXPECT_EQ(r[1], block.id);
    EXPECT_EQ(r[2], block.sequence) << "each block's own sequence";
  }
  Bytes saved = *mBytes;
  Open().reset();
  EXPECT_EQ(*mBytes, saved) << "the saved map is read back as it is";
}

// The map is saved by rewriting only what changed since the last save: after
// every kind of change, saved, the map's file holds exactly the map's records, in
// their order, and a reopened volume continues from the image it read.
TEST_F(VolumeBlocksTest, EverySavedMapHoldsTheRecordsInOrder) {
  // Gives the same offset, id and sequence triples as the reader's MapRecords, so the map in
  // memory and the saved image compare directly, order included.
  auto records = [](const BlockMap& map) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i < map.Count(); i++) out.push_back({map.At(i).offset, map.At(i).id, map.At(i).sequence});
    return out;
  };
  auto write = [](VFSVolume& volume, uint32_t id, size_t bytes, uint8_t value) {
    int16_t index = volume.OpenFile(id);
    Bytes data(bytes, value);
    bool ok = index >= 0 && volume.SeekFile(index, 0) && volume.WriteFile(index, data.data(), int32_t(bytes));
    volume.CloseFile(index);
    return ok;
  };
  std::unique_ptr<VFSVolume> volume = Create();
  uint32_t first = 0, second = 0, third = 0;
  // The steps run in order on one volume and build on each other through the ids and the blocks
  // freed earlier. The lambdas capture volume by reference, so a step that reopens it hands the
  // new object to the steps after it.
  struct Step {
    const char* what;
    std::function<bool()> change;
  };
  const std::vector<Step> steps = {
      {"files appended", [&] {
         first = volume->CreateFile(), second = volume->CreateFile(), third = volume->CreateFile();
         // At 992 bytes a block the files take 6, 4 and 5 blocks. Freeing the second leaves four
         // free blocks, and the 2500 bytes written later need three.
         return write(*volume, first, 5000, 1) && write(*volume, second, 3000, 2) && write(*volume, third, 4000, 3);
       }},
      {"a file in the middle freed", [&] { return volume->DeleteFile(second); }},
      {"its blocks reused", [&] { return write(*volume, volume->CreateFile(), 2500, 4); }},
      {"enough blocks for the map's file to grow by many, and its records to take several writes",
       [&] { return write(*volume, first, 9000000, 5); }},
      {"the map rebuilt", [&] { return volume->RebuildBlockMap(); }},
      {"the first file freed after the rebuild", [&] { return volume->DeleteFile(first); }},
      {"reopened, then a file appended", [&] {
         // Closing has to come first: a plain assignment would open the new volume while the old
         // one was still alive, and only then close the old one.
         volume.reset();
         volume = Open();
         return volume->IsValid() && write(*volume, volume->CreateFile(), 3000, 6);
       }},
      {"reopened, then the first records changed", [&] {
         volume.reset();
         volume = Open();
         return volume->IsValid() && volume->DeleteFile(third);
       }},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(step.change()) << step.what;
    // Saves the map while the volume stays open, so the next step goes on with the same object and
    // its record of what has changed since.
    ASSERT_TRUE(volume->Flush()) << step.what;
    auto saved = peer::Reader(*mBytes).MapRecords();
    ASSERT_TRUE(saved) << step.what;
    EXPECT_EQ(*saved, records(volume->Map())) << step.what;
  }
  auto before = records(volume->Map());
  volume.reset();
  volume = Open();
  EXPECT_EQ(records(volume->Map()), before);
}

TEST_F(VolumeBlocksTest, ForeignOrBrokenStartsGiveInvalidVolumes) {
  Create().reset();
  const Bytes good = *mBytes;
  struct Case {
    const char* what;
    size_t at;
    Bytes bytes;
  };
  // Each case overwrites one field of a good volume. 35 bytes is one too few for a first block: 28
  // of header, 4 for the id counter and 4 for the end marker make 36.
  const Case cases[] = {
      {"magic", 0, {'V', 'F', 'S', 'w'}},
      {"version 4", 4, {0, 0, 0, 4}},
      {"first block of 35 bytes", 20, {0x40, 0x41, 0x80, 0, 0, 0, 0, 0}},
      {"first block of another file", 12, {0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    *mBytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), mBytes->begin() + long(c.at));
    auto volume = Open();
    EXPECT_FALSE(volume->IsValid()) << c.what;
    // An invalid volume can still be called and answers with the failure values, id 0 and a
    // negative index.
    EXPECT_EQ(volume->CreateFile(), 0u) << c.what;
    EXPECT_LT(volume->OpenFile(1), 0) << c.what;
  }
  *mBytes = Bytes(good.begin(), good.begin() + 30);
  EXPECT_FALSE(Open()->IsValid()) << "cut inside the first block";
  // Starts only here, so the list compared below holds the alert for the null stream and nothing
  // from the opens above.
  AlertCapture alerts;
  EXPECT_EQ(VFSVolume::Create(nullptr, true), nullptr);
  EXPECT_EQ(alerts.conditions(), std::vector<std::string>{"diskFile"});
}

TEST_F(VolumeBlocksTest, EveryStartTheFormatAllowsOpensAndTakesFiles) {
  Create().reset();
  const Bytes good = *mBytes;
  Bytes version0 = good;
  version0[7] = 0;
  // A first block of 36 bytes holds the id counter only: the map's size word and
  // image go to blocks its chain gains.
  Bytes shortFirst(good.begin(), good.begin() + 40);
  peer::PutDouble(shortFirst, 20, 36.0, true);
  // The copy stops at offset 40, right after the id counter, so the end marker lands where a
  // 36-byte block starting at 8 ends, and the volume is 44 bytes long.
  shortFirst.insert(shortFirst.end(), {0x42, 0x6C, 0x6B, 0x45});
  Bytes data(2000);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 5 + 1);
  for (const auto& [what, start] : {std::pair{"version 0", version0}, std::pair{"first block of 36 bytes", shortFirst}}) {
    SCOPED_TRACE(what);
    *mBytes = start;
    {
      auto volume = Open();
      ASSERT_TRUE(volume->IsValid());
      ASSERT_EQ(volume->CreateFile(), 2u);
      int16_t index = volume->OpenFile(2);
      ASSERT_GE(index, 0);
      ASSERT_TRUE(volume->WriteFile(index, data.data(), int32_t(data.size())));
      volume->CloseFile(index);
    }
    auto reopened = Open();
    ASSERT_TRUE(reopened->IsValid());
    int16_t index = reopened->OpenFile(2);
    ASSERT_GE(index, 0);
    Bytes back(data.size());
    int32_t count = int32_t(back.size());
    ASSERT_TRUE(reopened->ReadFile(index, &count, back.data()));
    EXPECT_EQ(back, data);
    reopened->CloseFile(index);
    // Id 3 shows that the counter was saved by the first session and read back by this one.
    EXPECT_EQ(reopened->CreateFile(), 3u);
  }
}

}  // namespace
