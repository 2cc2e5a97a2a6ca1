// A volume over a stream that fails every write after N bytes, for every N across
// creating the volume and a file, writing, flushing and closing: each call that
// fails says so (a stream's with an error code), and on reopening the volume is
// valid and holds what was flushed before the first failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/AlertCapture.h"
#include "support/MemoryDisk.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; i++) b[i] = uint8_t(seed + i * 31);
  return b;
}

// How far the scenario got before the first failure.
enum Stage { kNothing, kCreated, kFirstFlushed, kAllFlushed };

Stage RunScenario(const std::shared_ptr<Bytes>& bytes, int64_t budget) {
  const Bytes first = Pattern(1500, 1);
  const Bytes second = Pattern(3000, 2);
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(new MemoryDisk(bytes, budget), true));
  if (!catalog) return kNothing;
  CatalogEntry item = catalog->CreateItem(catalog->Root(), "data", kAnyType);
  if (item.IsEmpty()) return kCreated;
  std::unique_ptr<VFile> file(catalog->OpenFile(item));
  EXPECT_TRUE(file) << "opening writes nothing";
  Stage stage = kCreated;
  bool failed = false;
  auto step = [&](bool ok) {
    if (!ok) {
      EXPECT_NE(file->mLastError, 0);
    }
    failed = failed || !ok;
    return ok;
  };
  if (step(file->Write(first.data(), int32_t(first.size())))) {
    file->Flush();
    if (step(file->mLastError == 0)) stage = kFirstFlushed;
  }
  if (!failed && step(file->Write(second.data(), int32_t(second.size())))) {
    file->Flush();
    if (step(file->mLastError == 0) && step(file->Close())) stage = kAllFlushed;
  }
  file.reset();
  if (stage == kAllFlushed) {
    EXPECT_TRUE(catalog->Flush());
  }
  return stage;
}

TEST(VolumeDiskFullTest, EveryFailureIsReportedAndFlushedDataSurvives) {
  auto whole = std::make_shared<Bytes>();
  ASSERT_EQ(RunScenario(whole, -1), kAllFlushed);
  const int64_t total = int64_t(whole->size()) + 2048;
  AlertCapture alerts;
  int stages[4] = {};
  for (int64_t budget = 0; budget <= total; budget++) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    auto bytes = std::make_shared<Bytes>();
    Stage stage = RunScenario(bytes, budget);
    stages[stage]++;
    VHFSVolume reopened(new MemoryDisk(bytes), true);
    if (stage == kNothing) continue;
    ASSERT_TRUE(reopened.IsValid());
    std::vector<CatalogEntry> children;
    ASSERT_TRUE(reopened.ListFolder(reopened.Root(), &children));
    if (stage < kFirstFlushed) continue;
    ASSERT_EQ(children.size(), 1u);
    std::unique_ptr<VFile> file(reopened.OpenFile(children[0]));
    ASSERT_TRUE(file);
    Bytes expected = Pattern(1500, 1);
    if (stage == kAllFlushed) {
      Bytes second = Pattern(3000, 2);
      expected.insert(expected.end(), second.begin(), second.end());
    }
    ASSERT_GE(size_t(file->Length()), expected.size());
    Bytes back(expected.size());
    int32_t got = 0;
    ASSERT_TRUE(file->Read(back.data(), int32_t(back.size()), &got));
    EXPECT_EQ(back, expected);
  }
  for (int s = kNothing; s <= kAllFlushed; s++) EXPECT_GT(stages[s], 0) << "stage " << s;
}

// A stream whose writes succeed but whose flush fails, as a buffered file on a
// full disk does.
class FlushFailingDisk : public MemoryDisk {
 public:
  using MemoryDisk::MemoryDisk;
  void Flush() override {
    if (failing) mLastError = ENOSPC;
  }
  bool failing = false;
};

TEST(VolumeDiskFullTest, AFailedStreamFlushReachesTheCaller) {
  auto bytes = std::make_shared<Bytes>();
  auto* disk = new FlushFailingDisk(bytes);
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(disk, true));
  ASSERT_TRUE(catalog);
  CatalogEntry item = catalog->CreateItem(catalog->Root(), "data", kAnyType);
  ASSERT_FALSE(item.IsEmpty());
  std::unique_ptr<VFile> file(catalog->OpenFile(item));
  ASSERT_TRUE(file);
  ASSERT_TRUE(catalog->Flush());
  disk->failing = true;
  EXPECT_FALSE(catalog->Flush());
  EXPECT_EQ(catalog->Volume()->DiskError(), ENOSPC);
  const Bytes data = Pattern(100, 3);
  EXPECT_FALSE(file->Write(data.data(), int32_t(data.size()))) << "the bytes did not reach the file";
  EXPECT_EQ(file->mLastError, ENOSPC);
  file->mLastError = 0;
  file->Flush();
  EXPECT_EQ(file->mLastError, ENOSPC);
  disk->failing = false;
  file->mLastError = 0;
  EXPECT_TRUE(file->Write(data.data(), int32_t(data.size())));
  file->Flush();
  EXPECT_EQ(file->mLastError, 0);
}

}  // namespace
