// What volume work costs, counted in the stream's reads and writes at two sizes
// ten times apart: listing a folder item by item, walking a tree of folders,
// emptying a folder from its last item, writing lines each followed by a Flush,
// reading at random places of a file, saving a document again and opening a
// file to read a little grow with the work asked, not with the folder's, the
// volume's or the file's size.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/volumes/FolderItemImpVirtual.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VirtualVolumeClass.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/MemoryDisk.h"

namespace volume_costs_test {

using Bytes = std::vector<uint8_t>;

// What a stream was asked for: calls, and bytes read and written.
struct Traffic {
  int64_t calls = 0;
  int64_t read = 0;
  int64_t written = 0;
};

// Memory that counts the reads and writes made of it.
class CountingDisk : public MemoryDisk {
 public:
  CountingDisk(std::shared_ptr<Bytes> bytes, Traffic* traffic) : MemoryDisk(std::move(bytes)), mTraffic(traffic) {}
  bool Read(void* buffer, int32_t count, int32_t* got) override {
    ++mTraffic->calls;
    mTraffic->read += count;
    return MemoryDisk::Read(buffer, count, got);
  }
  bool Write(const void* buffer, int32_t count) override {
    ++mTraffic->calls;
    mTraffic->written += count;
    return MemoryDisk::Write(buffer, count);
  }

 private:
  Traffic* mTraffic;
};

struct Volume {
  Volume() {
    object = NewVirtualVolume(VHFSVolume::Create(new CountingDisk(bytes, &traffic), true));
    catalog = VirtualVolumeCatalog(object);
  }
  ~Volume() { RuntimeUnlockObject(object); }
  std::shared_ptr<Bytes> bytes = std::make_shared<Bytes>();
  Traffic traffic;
  int64_t& calls = traffic.calls;
  RuntimeObject* object = nullptr;
  VHFSVolume* catalog = nullptr;
};

// The folder's Count (expected), then each of its items in turn, as a program
// lists a folder.
template <typename Visit>
void ListItems(FolderItemImp& folder, int32_t expected, Visit visit) {
  int32_t count = folder.Count();
  EXPECT_EQ(count, expected);
  for (int32_t i = 0; i < count; i++) {
    std::unique_ptr<FolderItemImp> item(folder.Item(i, 0));
    visit(*item);
  }
}

// Count, then each item's name, length and type, as a program lists a folder.
int64_t ListingCost(int files) {
  Volume volume;
  CatalogEntry root = volume.catalog->Root();
  for (int i = 0; i < files; i++) volume.catalog->CreateItem(root, ("file " + std::to_string(i)).c_str(), 0x54455854);
  FolderItemImpVirtual top(volume.object, root);
  volume.calls = 0;
  ListItems(top, files, [](FolderItemImp& item) {
    item.Name();
    item.Length();
    item.MacType();
  });
  return volume.calls;
}

// A walk of a tree of folders folders in the root, three files in each: every
// folder item by item, and each of its files' names and lengths.
int64_t TreeWalkCost(int folders) {
  Volume volume;
  CatalogEntry root = volume.catalog->Root();
  for (int i = 0; i < folders; i++) {
    CatalogEntry folder = volume.catalog->CreateFolder(root, ("folder " + std::to_string(i)).c_str());
    for (int j = 0; j < 3; j++) volume.catalog->CreateItem(folder, ("file " + std::to_string(j)).c_str(), kAnyType);
  }
  FolderItemImpVirtual top(volume.object, root);
  volume.calls = 0;
  ListItems(top, folders, [](FolderItemImp& folder) {
    ListItems(folder, 3, [](FolderItemImp& item) {
      item.Name();
      item.Length();
    });
  });
  return volume.calls;
}

// lines lines of text, each followed by a Flush of the stream.
int64_t FlushedLinesCost(int lines) {
  Volume volume;
  CatalogEntry item = volume.catalog->CreateItem(volume.catalog->Root(), "log", 0x54455854);
  std::unique_ptr<VFile> file(volume.catalog->OpenFile(item));
  volume.calls = 0;
  for (int i = 0; i < lines; i++) {
    std::string line = "line " + std::to_string(i) + " of the log\n";
    EXPECT_TRUE(file->Write(line.data(), int32_t(line.size())));
    file->Flush();
  }
  EXPECT_TRUE(file->Close());
  return volume.calls;
}

// 200 reads of 16 bytes at random places of a file of size bytes, read once whole first.
int64_t RandomReadsCost(int32_t size) {
  Volume volume;
  CatalogEntry item = volume.catalog->CreateItem(volume.catalog->Root(), "data", 0x54455854);
  std::unique_ptr<VFile> file(volume.catalog->OpenFile(item));
  Bytes data(size_t(size), 7);
  EXPECT_TRUE(file->Write(data.data(), size));
  Bytes back(data.size());
  int32_t got = 0;
  EXPECT_TRUE(file->SetPosition(0));
  EXPECT_TRUE(file->Read(back.data(), size, &got));
  std::mt19937 random(138);
  volume.calls = 0;
  for (int i = 0; i < 200; i++) {
    EXPECT_TRUE(file->SetPosition(random() % uint32_t(size - 16)));
    EXPECT_TRUE(file->Read(back.data(), 16, &got));
    EXPECT_EQ(got, 16);
  }
  return volume.calls;
}

// Every file of a folder deleted as a program empties it, from its last item.
int64_t EmptyingCost(int files) {
  Volume volume;
  CatalogEntry root = volume.catalog->Root();
  for (int i = 0; i < files; i++) volume.catalog->CreateItem(root, ("file " + std::to_string(i)).c_str(), 0x54455854);
  FolderItemImpVirtual top(volume.object, root);
  volume.calls = 0;
  for (int32_t i = top.Count(); i-- > 0;) {
    std::unique_ptr<FolderItemImp> item(top.Item(i, 0));
    EXPECT_TRUE(item && item->Delete()) << i;
  }
  EXPECT_EQ(top.Count(), 0);
  return volume.calls;
}

TEST(VolumeCostsTest, WorkGrowsWithWhatIsAskedNotWithTheFolderOrFile) {
  int64_t list300 = ListingCost(300), list3000 = ListingCost(3000);
  EXPECT_LE(list3000, 11 * list300) << list300 << " stream calls to list 300 files, " << list3000 << " for 3,000";
  int64_t walk30 = TreeWalkCost(30), walk300 = TreeWalkCost(300);
  EXPECT_LE(walk300, 11 * walk30) << walk30 << " stream calls to walk 30 folders, " << walk300 << " for 300";
  int64_t empty200 = EmptyingCost(200), empty2000 = EmptyingCost(2000);
  // Each deletion still walks to the end of the folder's list of ids, one step
  // per block of the list: a few more steps at 2,000 files (13x measured; each
  // deletion listing the folder anew cost 92x).
  EXPECT_LE(empty2000, 15 * empty200) << empty200 << " stream calls to delete 200 files, " << empty2000
                                      << " for 2,000";
  int64_t flush300 = FlushedLinesCost(300), flush3000 = FlushedLinesCost(3000);
  EXPECT_LE(flush3000, 11 * flush300) << flush300 << " stream calls for 300 flushed lines, " << flush3000
                                      << " for 3,000";
  int64_t read100k = RandomReadsCost(100000), read1m = RandomReadsCost(1000000);
  EXPECT_LE(read1m, read100k + 200) << read100k << " stream calls for 200 random reads in 100 KB, " << read1m
                                    << " in 1 MB";
  EXPECT_LE(read1m, 3 * 200);
}

// Bytes written to save a document again as a program does, in a volume of
// files files: delete it, create it anew, write it, close it.
int64_t SaveAgainCost(int files) {
  Volume volume;
  CatalogEntry root = volume.catalog->Root();
  std::string document(500, 'd');
  auto save = [&](const char* name) {
    CatalogEntry item = volume.catalog->CreateItem(root, name, kAnyType);
    std::unique_ptr<VFile> file(volume.catalog->OpenFile(item));
    EXPECT_TRUE(file && file->Write(document.data(), int32_t(document.size())) && file->Close()) << name;
  };
  for (int i = 0; i < files; i++) volume.catalog->CreateItem(root, ("file " + std::to_string(i)).c_str(), kAnyType);
  const std::string name = "file " + std::to_string(files / 2);
  save("first");
  volume.traffic = Traffic();
  EXPECT_TRUE(volume.catalog->DeleteItem(volume.catalog->ChildNamed(root, name.c_str())));
  save(name.c_str());
  return volume.traffic.written;
}

// Bytes read by 100 rounds of open, seek, read 16 bytes and close on a file of
// size bytes, once it was read whole.
int64_t OpenPerReadCost(int32_t size) {
  Volume volume;
  CatalogEntry item = volume.catalog->CreateItem(volume.catalog->Root(), "data", kAnyType);
  Bytes data(size_t(size), 7);
  {
    std::unique_ptr<VFile> file(volume.catalog->OpenFile(item));
    EXPECT_TRUE(file->Write(data.data(), size) && file->SetPosition(0));
    int32_t got = 0;
    EXPECT_TRUE(file->Read(data.data(), size, &got) && file->Close());
  }
  std::mt19937 random(148);
  volume.traffic = Traffic();
  for (int i = 0; i < 100; i++) {
    std::unique_ptr<VFile> file(volume.catalog->OpenFile(item));
    uint8_t bytes[16];
    int32_t got = 0;
    EXPECT_TRUE(file && file->SetPosition(random() % uint32_t(size - 16)) && file->Read(bytes, 16, &got));
    EXPECT_EQ(got, 16);
  }
  return volume.traffic.read;
}

TEST(VolumeCostsTest, SavingAndOpeningCostTheSameInLargerVolumesAndFiles) {
  int64_t save[3] = {SaveAgainCost(100), SaveAgainCost(1000), SaveAgainCost(10000)};
  EXPECT_LE(save[1], save[0] + 64) << save[0] << " bytes written to save at 100 files, " << save[1] << " at 1,000";
  EXPECT_LE(save[2], save[0] + 64) << save[0] << " bytes written to save at 100 files, " << save[2] << " at 10,000";
  int64_t open200k = OpenPerReadCost(200000), open2m = OpenPerReadCost(2000000);
  EXPECT_LE(open2m, open200k + open200k / 10) << open200k << " bytes read by 100 opens and reads in 200 KB, "
                                              << open2m << " in 2 MB";
}

}  // namespace volume_costs_test

namespace volume_costs_test {

// A volume file that goes on after its blocks with bytes that are no block (a
// file grown by other means, damage): opening it rebuilds the map, and looks
// for blocks after the stretch no further than one cut write could reach, so
// the reads are the same for a stretch ten times longer.
TEST(VolumeCostsTest, OpeningAVolumeWithALongStretchAfterItsBlocksReadsNoMoreOfIt) {
  Traffic calls[2];
  const size_t stretches[2] = {size_t(4) << 20, size_t(40) << 20};
  for (int size = 0; size < 2; size++) {
    auto bytes = std::make_shared<Bytes>();
    {
      std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes), true));
      CatalogEntry item = catalog->CreateItem(catalog->Root(), "kept", kAnyType);
      std::unique_ptr<VFile> file(catalog->OpenFile(item));
      ASSERT_TRUE(file->Write("kept", 4) && file->Close());
    }
    bytes->resize(bytes->size() + stretches[size], 0);
    VHFSVolume catalog(new CountingDisk(bytes, &calls[size]), true);
    ASSERT_TRUE(catalog.IsValid());
    std::vector<CatalogEntry> children;
    ASSERT_TRUE(catalog.ListFolder(catalog.Root(), &children));
    ASSERT_EQ(children.size(), 1u);
  }
  EXPECT_EQ(calls[1].calls, calls[0].calls);
}

}  // namespace volume_costs_test
