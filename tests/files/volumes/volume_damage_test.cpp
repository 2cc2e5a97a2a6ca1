// Damaged volume files: each opens as invalid or with a rebuilt map, and the
// script of walks, reads, writes and deletions ends on it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

TEST(VolumeDamageTest, ParentCyclesAndSelfListingFoldersAreRefused) {
  const Bytes base = BaseVolume();
  const peer::Reader reader(base);
  AlertCapture alerts;
  struct Case {
    size_t damage;
    uint32_t folder;  // the folder whose listing fails
  };
  for (Case c : {Case{16, 2}, Case{18, 4}, Case{19, 5}, Case{20, 2}, Case{21, 2}}) {
    SCOPED_TRACE(kDamages[c.damage].what);
    auto bytes = std::make_shared<Bytes>(base);
    kDamages[c.damage].apply(*bytes, reader);
    VHFSVolume catalog(new MemoryDisk(bytes), true);
    ASSERT_TRUE(catalog.IsValid());
    CatalogEntry folder{c.folder, string(), kFolderType};
    std::vector<CatalogEntry> children;
    EXPECT_FALSE(catalog.ListFolder(folder, &children));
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

}  // namespace
