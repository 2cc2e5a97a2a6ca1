// A volume whose program was killed after any one of its writes reached the
// file: the volume opens, every item that no unfinished operation touched is
// where it was with its bytes, and an item that was being moved is in one of
// its two folders. Each write of a random script of operations is a crash
// point: the bytes the file held right after it are reopened as a volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VolumeFormat.h"
#include "support/MemoryDisk.h"
#include "support/VolumeCatalogReads.h"

namespace volume_crash_test {

using Bytes = std::vector<uint8_t>;

// A memory disk that keeps a copy of its bytes after every write, and the
// number of the operation the write belonged to.
class CrashPoints : public MemoryDisk {
 public:
  struct Point {
    int operation;  // the one under way when the write was made
    Bytes bytes;
  };
  CrashPoints(std::shared_ptr<Bytes> bytes, const int* operation, std::vector<Point>* points)
      : MemoryDisk(bytes), mBytes(std::move(bytes)), mOperation(operation), mPoints(points) {}
  bool Write(const void* buffer, int32_t count) override {
    bool ok = MemoryDisk::Write(buffer, count);
    mPoints->push_back({*mOperation, *mBytes});
    return ok;
  }
  bool SetLength(uint64_t length) override {
    bool ok = MemoryDisk::SetLength(length);
    mPoints->push_back({*mOperation, *mBytes});
    return ok;
  }

 private:
  std::shared_ptr<Bytes> mBytes;
  const int* mOperation;
  std::vector<Point>* mPoints;
};

using volume_catalog::Find;
using volume_catalog::Text;

std::string ReadAll(VHFSVolume& catalog, const CatalogEntry& item) {
  if (!item.IsFile()) return "<none>";
  std::string bytes;
  return volume_catalog::ReadWhole(catalog, item, &bytes) ? bytes : "<unopened>";
}

// Where a file is: its folder (0 the root, else folder "d<n>") and its bytes.
struct Placed {
  int folder;
  std::string bytes;
};

enum Op { kCreate, kAppend, kMove, kDelete, kFlush };

struct Step {
  Op op;
  std::string name;
  int from = 0, to = 0;       // folders of a move
  std::string before, after;  // bytes before and after
};

TEST(VolumeCrashTest, EveryItemNoUnfinishedOperationTouchedSurvivesAKillAfterAnyWrite) {
  constexpr int kFolders = 3;
  for (unsigned seed = 1; seed <= 3; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto bytes = std::make_shared<Bytes>();
    int operation = -1;
    std::vector<CrashPoints::Point> points;
    auto* disk = new CrashPoints(bytes, &operation, &points);
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(disk, true));
    ASSERT_TRUE(catalog);
    CatalogEntry folders[kFolders + 1];
    folders[0] = catalog->Root();
    for (int f = 1; f <= kFolders; f++) {
      folders[f] = catalog->CreateFolder(folders[0], ("d" + std::to_string(f)).c_str());
    }
    ASSERT_TRUE(catalog->Flush());
    std::map<std::string, Placed> files;
    std::vector<Step> steps;
    int made = 0;
    for (operation = 0; operation < 30; operation++) {
      Step step;
      int pick = int(random() % 10);
      // Three in ten creations, two appends, three moves, one deletion, one flush.
      static const Op kPicks[10] = {kCreate, kCreate, kCreate, kAppend, kAppend, kMove, kMove, kMove, kDelete, kFlush};
      step.op = files.empty() ? kCreate : kPicks[pick];
      if (step.op != kCreate && step.op != kFlush) {
        auto at = files.begin();
        std::advance(at, long(random() % files.size()));
        step.name = at->first;
        step.from = at->second.folder;
        step.before = at->second.bytes;
      }
      switch (step.op) {
        case kCreate: {
          step.name = "f" + std::to_string(made++);
          step.to = int(random() % (kFolders + 1));
          step.after = step.name + std::string(random() % 3000, char('a' + made % 26));
          CatalogEntry item = catalog->CreateItem(folders[step.to], step.name.c_str(), kAnyType);
          std::unique_ptr<VFile> file(catalog->OpenFile(item));
          ASSERT_TRUE(file);
          ASSERT_TRUE(file->Write(step.after.data(), int32_t(step.after.size())));
          ASSERT_TRUE(file->Close());
          files[step.name] = {step.to, step.after};
          break;
        }
        case kAppend: {
          step.to = step.from;
          step.after = step.before + std::string(random() % 2000, 'z');
          std::unique_ptr<VFile> file(catalog->OpenFile(Find(*catalog, folders[step.from], step.name)));
          ASSERT_TRUE(file);
          ASSERT_TRUE(file->SetPosition(step.before.size()));
          ASSERT_TRUE(
              file->Write(step.after.data() + step.before.size(), int32_t(step.after.size() - step.before.size())));
          ASSERT_TRUE(file->Close());
          files[step.name].bytes = step.after;
          break;
        }
        case kMove: {
          step.to = (step.from + 1 + int(random() % kFolders)) % (kFolders + 1);
          step.after = step.before;
          ASSERT_TRUE(catalog->MoveItem(Find(*catalog, folders[step.from], step.name), folders[step.to]));
          files[step.name].folder = step.to;
          break;
        }
        case kDelete:
          ASSERT_TRUE(catalog->DeleteItem(Find(*catalog, folders[step.from], step.name)));
          files.erase(step.name);
          break;
        case kFlush:
          ASSERT_TRUE(catalog->Flush());
          break;
      }
      steps.push_back(step);
    }
    operation = int(steps.size());
    catalog.reset();

    // Each crash point: the files the operations before it left, as they left
    // them, save the one the operation under way touched.
    size_t checked = 0;
    for (size_t p = 0; p < points.size(); p++) {
      const CrashPoints::Point& point = points[p];
      if (point.operation < 0 || point.operation >= int(steps.size())) continue;
      std::map<std::string, Placed> before;
      for (int k = 0; k < point.operation; k++) {
        const Step& s = steps[size_t(k)];
        if (s.op == kDelete) {
          before.erase(s.name);
        } else if (s.op != kFlush) {
          before[s.name] = {s.to, s.after};
        }
      }
      const Step& under = steps[size_t(point.operation)];
      SCOPED_TRACE("write " + std::to_string(p) + " of operation " + std::to_string(point.operation) + " (" +
                   std::to_string(int(under.op)) + " " + under.name + ")");
      auto copy = std::make_shared<Bytes>(point.bytes);
      // Some of the reopenings, which rebuild the map and save it, are crash
      // points in their turn: each of their writes too.
      const int kNone = -1;
      std::vector<CrashPoints::Point> rebuilding;
      for (int session = 0; session < 2; session++) {
        VHFSVolume reopened(session == 0 && p % 16 == 0 ? new CrashPoints(copy, &kNone, &rebuilding)
                                                       : new MemoryDisk(copy),
                            true);
        ASSERT_TRUE(reopened.IsValid());
        CatalogEntry at[kFolders + 1];
        at[0] = reopened.Root();
        for (int f = 1; f <= kFolders; f++) at[f] = Find(reopened, at[0], "d" + std::to_string(f));
        // No folder lists an item twice.
        for (const CatalogEntry& folder : at) {
          std::vector<CatalogEntry> children;
          ASSERT_TRUE(reopened.ListFolder(folder, &children));
          std::vector<uint32_t> ids;
          for (const CatalogEntry& child : children) ids.push_back(child.id);
          std::sort(ids.begin(), ids.end());
          EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end()) == ids.end())
              << Text(folder.name) << " lists an item twice";
        }
        for (const auto& [name, placed] : before) {
          if (name == under.name) {
            if (under.op != kMove) continue;
            // Moved or not, the file is in one of the two folders, whole.
            CatalogEntry from = Find(reopened, at[under.from], name);
            CatalogEntry to = Find(reopened, at[under.to], name);
            EXPECT_NE(from.IsEmpty(), to.IsEmpty()) << name << " in both or neither folder";
            EXPECT_EQ(ReadAll(reopened, from.IsEmpty() ? to : from), placed.bytes) << name;
            // The move done again, and back and forth: the file is listed once.
            const std::string& moved = name;
            for (int target : {under.to, under.from, under.to}) {
              CatalogEntry item = Find(reopened, at[target == under.to ? under.from : under.to], name);
              if (!item.IsEmpty()) {
                EXPECT_TRUE(reopened.MoveItem(item, at[target])) << name;
              }
              std::vector<CatalogEntry> children;
              ASSERT_TRUE(reopened.ListFolder(at[target], &children));
              EXPECT_EQ(std::count_if(children.begin(), children.end(),
                                      [&](const CatalogEntry& child) { return Text(child.name) == moved; }),
                        1)
                  << name << " listed twice";
            }
            continue;
          }
          EXPECT_EQ(ReadAll(reopened, Find(reopened, at[placed.folder], name)), placed.bytes) << name;
        }
        checked++;
        // The reopened volume takes a new file, and the next session finds
        // everything again.
        if (session == 0) {
          EXPECT_FALSE(reopened.CreateItem(at[0], "after", kAnyType).IsEmpty());
        }
        if (::testing::Test::HasFailure()) return;
      }
      for (const CrashPoints::Point& again : rebuilding) {
        VHFSVolume reopened(new MemoryDisk(std::make_shared<Bytes>(again.bytes)), true);
        ASSERT_TRUE(reopened.IsValid());
        CatalogEntry at[kFolders + 1];
        at[0] = reopened.Root();
        for (int f = 1; f <= kFolders; f++) at[f] = Find(reopened, at[0], "d" + std::to_string(f));
        for (const auto& [name, placed] : before) {
          if (name != under.name) {
            EXPECT_EQ(ReadAll(reopened, Find(reopened, at[placed.folder], name)), placed.bytes)
                << name << ", rebuilding";
          }
        }
        checked++;
        if (::testing::Test::HasFailure()) return;
      }
    }
    EXPECT_GT(checked, 100u) << checked;
  }
}

}  // namespace volume_crash_test
