// Recovery acts only on what it read. A long damaged stretch of a volume cuts
// off and truncates nothing stored beyond it; a write of new blocks cut short
// loses only itself: block images inside its bytes are never taken for blocks,
// the file it was writing grows again, and new files keep coming.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VolumeFormat.h"
#include "support/MemoryDisk.h"
#include "support/VolumeCatalogReads.h"
#include "support/VolumePeer.h"

namespace volume_recovery_test {

using Bytes = std::vector<uint8_t>;
using volume_catalog::Find;

std::string Pattern(const std::string& name, size_t size) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; i++) bytes += name + ":" + std::to_string(i) + ";";
  bytes.resize(size);
  return bytes;
}

std::string ReadAll(VHFSVolume& catalog, const std::string& name) {
  CatalogEntry item = Find(catalog, catalog.Root(), name);
  std::string bytes;
  if (!item.IsFile()) return "<none>";
  return volume_catalog::ReadWhole(catalog, item, &bytes) ? bytes : "<unopened>";
}

bool WriteFile(VHFSVolume& catalog, const std::string& name, const std::string& bytes) {
  CatalogEntry item = Find(catalog, catalog.Root(), name);
  if (item.IsEmpty()) item = catalog.CreateItem(catalog.Root(), name.c_str(), kAnyType);
  std::unique_ptr<VFile> file(catalog.OpenFile(item));
  return file && file->SetPosition(uint64_t(file->Length())) &&
         file->Write(bytes.data(), int32_t(bytes.size())) && file->Close();
}

// Where a file's blocks start and end in the volume, read from the block headers.
struct Span {
  size_t first = 0;
  size_t end = 0;
};
Span BlocksOf(const Bytes& bytes, uint32_t id) {
  Span span;
  for (size_t at = 8; at + 32 <= bytes.size();) {
    size_t length = size_t(peer::GetDouble(bytes, at + 12, true));
    if (peer::Get32(bytes, at + 4, true) == id) {
      if (span.end == 0) span.first = at;
      span.end = at + length;
    }
    at += length;
  }
  return span;
}

// root: "before", then "big" (which the damage hits), then "after1" and
// "after2", each stored whole beyond the damage.
struct Damaged {
  size_t damage;       // bytes
  bool betweenFiles;   // the stretch covers the blocks of "big"; else all but their last ones
  bool mapDamaged;     // the map's image too, so that opening rebuilds it
};

TEST(VolumeRecoveryTest, ALongDamagedStretchCutsOffNothingStoredBeyondIt) {
  const size_t kMiB = size_t(1) << 20;
  const Damaged kCases[] = {
      {1 * kMiB, false, false}, {40 * kMiB, false, false}, {5 * kMiB, true, false},
      {3 * kMiB, true, true},   {5 * kMiB, false, true},
  };
  for (const Damaged& c : kCases) {
    SCOPED_TRACE(std::to_string(c.damage >> 20) + " MiB" + (c.betweenFiles ? " between files" : " inside a file") +
                 (c.mapDamaged ? ", map damaged" : ""));
    auto bytes = std::make_shared<Bytes>();
    bytes->reserve(c.damage + kMiB);
    const std::string before = Pattern("before", 3000), after1 = Pattern("after1", 5000),
                      after2 = Pattern("after2", 700);
    {
      std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
      ASSERT_TRUE(WriteFile(*catalog, "before", before));
      ASSERT_TRUE(WriteFile(*catalog, "big", std::string(c.damage + 3 * 992, 'b')));
      ASSERT_TRUE(WriteFile(*catalog, "after1", after1));
      ASSERT_TRUE(WriteFile(*catalog, "after2", after2));
    }
    // Ids: before 3, big 4, after1 5, after2 6.
    Span big = BlocksOf(*bytes, 4);
    // From the first block of "big" on, so that looking it up finds the map
    // stale and has it made anew from the blocks.
    size_t start = big.first;
    size_t end = c.betweenFiles ? big.end : start + c.damage;
    uint8_t* stretch = bytes->data();
    for (size_t at = start; at < end; at++) stretch[at] = uint8_t(at * 7 + 1);
    if (c.mapDamaged) peer::Put32(*bytes, 40, 0x7FFFFFF0, true);
    for (int session = 0; session < 2; session++) {
      SCOPED_TRACE("session " + std::to_string(session));
      VHFSVolume catalog(new MemoryDisk(bytes), true);
      ASSERT_TRUE(catalog.IsValid());
      if (session == 0) {
        // A deletion, lookups, appends and a new file, then the volume closes.
        EXPECT_TRUE(catalog.DeleteItem(Find(catalog, catalog.Root(), "before")));
        EXPECT_FALSE(Find(catalog, catalog.Root(), "after1").IsEmpty());
        EXPECT_TRUE(WriteFile(catalog, "after1", "+more"));
        EXPECT_TRUE(WriteFile(catalog, "new", Pattern("new", 2500)));
        EXPECT_FALSE(Find(catalog, catalog.Root(), "after2").IsEmpty());
      }
      EXPECT_EQ(ReadAll(catalog, "after1"), after1 + "+more");
      EXPECT_EQ(ReadAll(catalog, "after2"), after2);
      EXPECT_EQ(ReadAll(catalog, "new"), Pattern("new", 2500));
      EXPECT_TRUE(Find(catalog, catalog.Root(), "before").IsEmpty());
    }
    EXPECT_GE(bytes->size(), end) << "the volume was cut inside or before the damage";
  }
}

// A memory disk that keeps every write it was asked for: where, and the bytes.
class RecordingDisk : public MemoryDisk {
 public:
  struct Made {
    int64_t offset;
    Bytes bytes;
  };
  RecordingDisk(std::shared_ptr<Bytes> bytes, std::vector<Made>* writes) : MemoryDisk(bytes), mWrites(writes) {}
  bool Write(const void* buffer, int32_t count) override {
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    mWrites->push_back({Position(), Bytes(in, in + count)});
    return MemoryDisk::Write(buffer, count);
  }

 private:
  std::vector<Made>* mWrites;
};

// A block image as a file of another volume holds it: a 64-byte block of the
// given id, whole with its end tag.
std::string BlockImage(uint32_t id) {
  Bytes image(64, 0x5A);
  BlockHeader header;
  header.mTag = kBlockStartTag;
  header.mFileID = id;
  header.mBlockLength = 64;
  header.Encode(image.data(), true);
  StoreBE32(image.data() + 60, kBlockEndTag);
  return std::string(image.begin(), image.end());
}

// A file being written when the program died: its last write, a run of new
// blocks whose data holds block images of ids the volume will hand out soon,
// reached the file only up to a cut.
TEST(VolumeRecoveryTest, AWriteCutShortLosesOnlyItself) {
  // The data of the cut write: images of ids 6 to 11 among plain bytes, one in
  // each new block's data.
  std::string images;
  for (uint32_t id = 6; id < 12; id++) images += Pattern("data", 500) + BlockImage(id) + Pattern("data", 428);
  const std::string head = Pattern("head", 5000), tail = Pattern("tail", 2000);
  // Where the cut falls, in bytes of the cut write after the kept block's end.
  for (size_t cut : {size_t(0), size_t(3), size_t(30), size_t(1024), size_t(1024 + 530), size_t(2048 + 600),
                     size_t(4096 + 560), size_t(5 * 1024 + 10)}) {
    SCOPED_TRACE("cut " + std::to_string(cut));
    auto bytes = std::make_shared<Bytes>();
    std::vector<RecordingDisk::Made> writes;
    Bytes kept;
    size_t during = 0;
    {
      std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new RecordingDisk(bytes, &writes), true));
      ASSERT_TRUE(WriteFile(*catalog, "whole", Pattern("whole", 2000)));
      CatalogEntry item = catalog->CreateItem(catalog->Root(), "log", kAnyType);  // id 4
      std::unique_ptr<VFile> file(catalog->OpenFile(item));
      ASSERT_TRUE(file->Write(head.data(), int32_t(head.size())));
      kept = *bytes;
      writes.clear();
      ASSERT_TRUE(file->Write(images.data(), int32_t(images.size())));
      // What the program wrote before it died; its stream's Close never came.
      during = writes.size();
    }
    writes.resize(during);
    // The write of the new blocks, reaching the file up to the cut: the
    // largest write the second Write made (the first of its writes).
    const RecordingDisk::Made* run = nullptr;
    for (const auto& w : writes) {
      if (!run || w.bytes.size() > run->bytes.size()) run = &w;
    }
    ASSERT_TRUE(run && size_t(run->offset) < kept.size());
    size_t reach = kept.size() + cut;
    ASSERT_LT(reach, size_t(run->offset) + run->bytes.size());
    Bytes crashed = kept;
    crashed.resize(std::max(crashed.size(), reach));
    std::copy(run->bytes.begin(), run->bytes.begin() + long(reach - size_t(run->offset)),
              crashed.begin() + run->offset);
    auto disk = std::make_shared<Bytes>(crashed);
    for (int session = 0; session < 2; session++) {
      SCOPED_TRACE("session " + std::to_string(session));
      VHFSVolume catalog(new MemoryDisk(disk), true);
      ASSERT_TRUE(catalog.IsValid());
      EXPECT_EQ(ReadAll(catalog, "whole"), Pattern("whole", 2000));
      // The write before the cut one added blocks: its length was stored.
      std::string log = ReadAll(catalog, "log");
      if (session == 0) {
        EXPECT_EQ(log, head);
        // The cut file grows again, by blocks, and new files keep coming past
        // the ids of the images.
        EXPECT_TRUE(WriteFile(catalog, "log", tail)) << "append to the cut file";
        for (int i = 0; i < 10; i++) {
          EXPECT_TRUE(WriteFile(catalog, "n" + std::to_string(i), Pattern("n", 100 + size_t(i)))) << i;
        }
      } else {
        EXPECT_EQ(log, head + tail);
        for (int i = 0; i < 10; i++) EXPECT_EQ(ReadAll(catalog, "n" + std::to_string(i)), Pattern("n", 100 + size_t(i)));
      }
    }
    EXPECT_TRUE(peer::Reader(*disk).Tree()) << "the independent reader reads the volume";
  }
}

// Files stored whole between two damaged stretches, a few blocks long, are
// blocks, not images inside data: they are kept whether or not the saved map
// still tells where they are, and new files go elsewhere.
TEST(VolumeRecoveryTest, FilesBetweenTwoDamagedStretchesAreKept) {
  for (bool mapDamaged : {false, true}) {
    SCOPED_TRACE(mapDamaged ? "map damaged" : "map intact");
    auto bytes = std::make_shared<Bytes>();
    const std::string between = Pattern("between", 5000), last = Pattern("last", 700);
    {
      std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
      ASSERT_TRUE(WriteFile(*catalog, "big", std::string(100000, 'b')));  // id 3
      ASSERT_TRUE(WriteFile(*catalog, "between", between));
      ASSERT_TRUE(WriteFile(*catalog, "mid", std::string(100000, 'm')));  // id 5
      ASSERT_TRUE(WriteFile(*catalog, "last", last));
    }
    const Span spans[] = {BlocksOf(*bytes, 3), BlocksOf(*bytes, 5)};
    for (Span span : spans) {
      ASSERT_GT(span.end, span.first);
      for (size_t at = span.first; at < span.end; at++) (*bytes)[at] = uint8_t(at * 7 + 1);
    }
    if (mapDamaged) peer::Put32(*bytes, 40, 0x7FFFFFF0, true);
    for (int session = 0; session < 2; session++) {
      SCOPED_TRACE("session " + std::to_string(session));
      VHFSVolume catalog(new MemoryDisk(bytes), true);
      ASSERT_TRUE(catalog.IsValid());
      if (session == 0) EXPECT_TRUE(WriteFile(catalog, "new", Pattern("new", 2500)));
      EXPECT_EQ(ReadAll(catalog, "between"), between);
      EXPECT_EQ(ReadAll(catalog, "last"), last);
      EXPECT_EQ(ReadAll(catalog, "new"), Pattern("new", 2500));
    }
  }
}

}  // namespace volume_recovery_test
