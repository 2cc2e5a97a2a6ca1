// Damaged volume files: each opens as invalid or with a rebuilt map, and the
// script of walks, reads, writes and deletions ends on it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"
#include "support/VolumePeer.h"
#include "support/VolumeScript.h"

namespace {

using Bytes = std::vector<uint8_t>;

// root: a (a file of 2000 bytes), f/g/b (folders f and g, b a file of 10 bytes).
Bytes BaseVolume() {
  auto bytes = std::make_shared<Bytes>();
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
  CatalogEntry root = catalog->Root();
  CatalogEntry a = catalog->CreateItem(root, "a", kAnyType);
  CatalogEntry f = catalog->CreateFolder(root, "f");
  CatalogEntry g = catalog->CreateFolder(f, "g");
  CatalogEntry b = catalog->CreateItem(g, "b", kAnyType);
  EXPECT_EQ(std::vector<uint32_t>({a.id, f.id, g.id, b.id}), std::vector<uint32_t>({3, 4, 5, 6}));
  for (auto [entry, size] : {std::pair{a, 2000}, std::pair{b, 10}}) {
    std::unique_ptr<VFile> file(catalog->OpenFile(entry));
    Bytes data(size_t(size), 0x61);
    EXPECT_TRUE(file->Write(data.data(), size));
  }
  catalog.reset();
  return *bytes;
}

struct Damage {
  const char* what;
  std::function<void(Bytes&, const peer::Reader&)> apply;
};

size_t Block(const peer::Reader& r, uint32_t id, size_t index) { return r.Chain(id)->at(index).offset; }
// The volume offset of a position inside an item's record (in its first block).
size_t RecordAt(const peer::Reader& r, uint32_t id, size_t position) { return Block(r, id, 0) + 28 + position; }

void SetLength(Bytes& b, size_t block, double length) { peer::PutDouble(b, block + 12, length, true); }
void SetNext(Bytes& b, size_t block, double next) { peer::PutDouble(b, block + 20, next, true); }

const Damage kDamages[] = {
    {"block length 0", [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 3, 0), 0); }},
    {"block length 31", [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 3, 1), 31); }},
    {"block length NaN",
     [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 3, 0), std::numeric_limits<double>::quiet_NaN()); }},
    {"block length negative", [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 4, 0), -1024); }},
    {"block length 1e20", [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 3, 1), 1e20); }},
    {"block length fractional", [](Bytes& b, const peer::Reader& r) { SetLength(b, Block(r, 6, 0), 1000.5); }},
    {"next into the middle of a block",
     [](Bytes& b, const peer::Reader& r) { SetNext(b, Block(r, 3, 0), double(Block(r, 3, 1) + 100)); }},
    {"next beyond the file", [](Bytes& b, const peer::Reader& r) { SetNext(b, Block(r, 3, 0), 1e9); }},
    {"next into another file", [](Bytes& b, const peer::Reader& r) { SetNext(b, Block(r, 3, 0), double(Block(r, 6, 0))); }},
    {"next cycle", [](Bytes& b, const peer::Reader& r) { SetNext(b, Block(r, 3, 1), double(Block(r, 3, 0))); }},
    {"map size beyond the file", [](Bytes& b, const peer::Reader&) { peer::Put32(b, 40, 0x7FFFFFF0, true); }},
    {"map count not matching its size",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, Block(r, 1, 1) + 28 + 4, 1000, true); }},
    {"map records beyond the file",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, Block(r, 1, 1) + 28 + 8, 0xFFFFFF00, true); }},
    {"map naming wrong ids",
     [](Bytes& b, const peer::Reader& r) {
       for (size_t at = Block(r, 1, 1) + 28 + 8; at < Block(r, 1, 1) + 28 + 8 + 12 * 6; at += 12) {
         peer::Put32(b, at + 4, 3, true);
       }
     }},
    {"id counter at an id in use", [](Bytes& b, const peer::Reader&) { peer::Put32(b, 36, 3, true); }},
    {"id counter at 0", [](Bytes& b, const peer::Reader&) { peer::Put32(b, 36, 0, true); }},
    {"parent ids forming a cycle",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 4, 12), 5, true); }},
    {"a parent that is the item itself",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 5, 12), 5, true); }},
    {"a folder that lists itself",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 4, 260), 4, true); }},
    {"a folder that lists the root",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 5, 260), 2, true); }},
    {"child ids naming no file",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 2, 264), 999, true); }},
    {"child id naming the map", [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 2, 260), 1, true); }},
    {"child count beyond the length",
     [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 2, 256), 0x40000000, true); }},
    {"folder length NaN",
     [](Bytes& b, const peer::Reader& r) {
       peer::PutDouble(b, RecordAt(r, 2, 0), std::numeric_limits<double>::quiet_NaN(), true);
     }},
    {"file length beyond its blocks", [](Bytes& b, const peer::Reader& r) { peer::PutDouble(b, RecordAt(r, 3, 0), 1e9, true); }},
    {"file length negative", [](Bytes& b, const peer::Reader& r) { peer::PutDouble(b, RecordAt(r, 6, 0), -5, true); }},
    {"root record typed as a file", [](Bytes& b, const peer::Reader& r) { peer::Put32(b, RecordAt(r, 2, 8), 0x3F3F3F3F, true); }},
};

// Opens the bytes and runs the script; answers whether the volume opened.
bool OpenAndRun(const Bytes& damaged) {
  auto bytes = std::make_shared<Bytes>(damaged);
  RuntimeObject* volume = NewVirtualVolume(new VHFSVolume(new MemoryDisk(bytes), true));
  volume_script::RunItems(volume);
  VHFSVolume* catalog = VirtualVolumeCatalog(volume);
  volume_script::Run(*catalog);
  bool valid = catalog->IsValid();
  RuntimeUnlockObject(volume);
  return valid;
}

TEST(VolumeDamageTest, DamagedVolumesFailCleanly) {
  const Bytes base = BaseVolume();
  const peer::Reader reader(base);
  ASSERT_TRUE(reader.ok);
  AlertCapture alerts;  // counts that do not fit their folder are reported
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    Bytes damaged = base;
    damage.apply(damaged, reader);
    ASSERT_NE(damaged, base);
    OpenAndRun(damaged);
  }
}

TEST(VolumeDamageTest, DamagedChildrenAreLeftOutAndTheirSiblingsListed) {
  const Bytes base = BaseVolume();
  const peer::Reader reader(base);
  AlertCapture alerts;
  struct Case {
    size_t damage;
    uint32_t folder;
    std::vector<uint32_t> listed;  // the sound children that stay listed
  };
  const Case cases[] = {
      {16, 2, {3}},  // f names g as its parent
      {18, 4, {}},   // f lists itself
      {19, 5, {}},   // g lists the root
      {20, 2, {3}},  // the root's second id names no item
      {21, 2, {4}},  // the root's first id names the map
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kDamages[c.damage].what);
    auto bytes = std::make_shared<Bytes>(base);
    kDamages[c.damage].apply(*bytes, reader);
    VHFSVolume catalog(new MemoryDisk(bytes), true);
    ASSERT_TRUE(catalog.IsValid());
    CatalogEntry folder{c.folder, string(), kFolderType};
    std::vector<CatalogEntry> children;
    ASSERT_TRUE(catalog.ListFolder(folder, &children));
    std::vector<uint32_t> ids;
    for (const CatalogEntry& child : children) ids.push_back(child.id);
    EXPECT_EQ(ids, c.listed);
  }
  // With f's parent g, moving anything into g or f is refused: their walk up never
  // reaches the root.
  auto bytes = std::make_shared<Bytes>(base);
  kDamages[16].apply(*bytes, reader);
  VHFSVolume catalog(new MemoryDisk(bytes), true);
  CatalogEntry a{3, string(), kAnyType};
  CatalogEntry g{5, string(), kFolderType};
  EXPECT_FALSE(catalog.MoveItem(a, g));
}

TEST(VolumeDamageTest, CutFilesOpenInvalidOrRebuilt) {
  const Bytes base = BaseVolume();
  const peer::Reader reader(base);
  AlertCapture alerts;
  std::vector<size_t> cuts = {0, 4, 7, 8, 20, 47};
  for (const auto& [offset, block] : reader.blocks()) {
    for (size_t at : {offset, offset + 14, offset + block.length - 1}) cuts.push_back(at);
  }
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    bool opened = OpenAndRun(Bytes(base.begin(), base.begin() + long(cut)));
    EXPECT_EQ(opened, cut >= 48);
  }
}

// A file whose only block reaches the end of the stream through the block that
// was appended last: a write that outgrows it must extend its own chain, not the
// appended block's.
TEST(VolumeDamageTest, AWriteIntoOverlappingBlocksExtendsTheWritersChain) {
  auto bytes = std::make_shared<Bytes>();
  {
    std::unique_ptr<VFSVolume> volume(VFSVolume::Create(new MemoryDisk(bytes), true));
    ASSERT_EQ(volume->CreateFile(), 2u);
  }
  // File 2's block at 48 is stretched to the end of the block the next session appends.
  const size_t sessionStart = bytes->size();
  const double stretched = double(sessionStart + 1024 - 48);
  peer::PutDouble(*bytes, 48 + 12, stretched, true);
  VFSVolume volume(new MemoryDisk(bytes), true);
  ASSERT_TRUE(volume.IsValid());
  ASSERT_EQ(volume.CreateFile(), 3u);
  int16_t index = volume.OpenFile(2);
  ASSERT_GE(index, 0);
  const int64_t at = int64_t(stretched) - 32 - 968;
  Bytes data(2000);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 3 + 7);
  ASSERT_TRUE(volume.SeekFile(index, at));
  ASSERT_TRUE(volume.WriteFile(index, data.data(), int32_t(data.size())));
  ASSERT_TRUE(volume.SeekFile(index, at));
  Bytes back(data.size());
  int32_t count = int32_t(back.size());
  EXPECT_TRUE(volume.ReadFile(index, &count, back.data()));
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(back, data);
  volume.CloseFile(index);
}

// A map size word far beyond anything the volume could hold, in a sparse file of
// 3.1 GB: damage, so the map is rebuilt; nothing is allocated for it.
TEST(VolumeDamageTest, AHugeMapSizeWordIsRebuiltNotAllocated) {
  char pattern[] = "/tmp/vq-volume-map-XXXXXX";
  int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  Bytes base = BaseVolume();
  peer::Put32(base, 40, 3000000008u, true);
  ASSERT_EQ(write(fd, base.data(), base.size()), ssize_t(base.size()));
  ASSERT_EQ(ftruncate(fd, off_t(3100000000LL)), 0);
  close(fd);
  {
    auto* disk = static_cast<UnixDataFile*>(NewUnixDataFile());
    ASSERT_TRUE(disk->Open(pattern, kDataFileReadWrite));
    VHFSVolume catalog(disk, true);
    ASSERT_TRUE(catalog.IsValid());
    std::vector<CatalogEntry> children;
    ASSERT_TRUE(catalog.ListFolder(catalog.Root(), &children));
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].id, 3u);
    EXPECT_EQ(children[1].id, 4u);
    AlertCapture alerts;
    volume_script::Run(catalog);
  }
  unlink(pattern);
}

}  // namespace
