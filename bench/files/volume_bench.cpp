// Virtual volumes on a real file against the plain file system doing the same
// work in the same process: 100 MB written into one file of a volume in 64 KiB
// chunks against the bytes the volume writes for them, at the same offsets,
// written to a plain file with pwrite, one call a chunk (and, for information,
// against the chunks alone written to a plain file with write); 10,000
// small files created in a volume and then each opened by id and read, against
// the same 10,000 files created in a folder and then each opened and read.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "files/volumes/VolumeFormat.h"
#include "files/volumes/Catalog.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int32_t kChunk = 64 << 10;
constexpr int32_t kChunks = 1600;  // 100 MiB
constexpr int32_t kSmallFiles = 10000;
constexpr int32_t kSmallSize = 100;
// Enough turns for a figure that holds from run to run on a busy machine.
constexpr int kBigIterations = 10;
constexpr int kSmallIterations = 20;

// A folder of its own for the run, removed at exit.
const std::string& Folder() {
  return vqbench::ScratchFolder("volume");
}

UnixDataFile* NewDisk(const std::string& path) {
  auto* disk = new UnixDataFile();
  if (!disk->Create(path.c_str())) abort();
  return disk;
}

// The byte ranges of a volume's writes: each call goes to the blocks its bytes
// fall in, from the start of the block that the last call left part full (written
// whole again, with its link to the new blocks) to the end of the new last block.
// Blocks of a volume begin at no page boundary, so these writes are unaligned
// where the plain side's 64 KiB writes are aligned; the page cache alone makes
// them dearer: the first write into a page makes its cache entry as large as the
// write's length and the page's alignment allow, so the plain side's writes each
// make one entry of 64 KiB and a volume's make several smaller ones at every
// boundary between two calls, which the system then fills, writes out and frees
// one by one. The same bytes written in aligned 64 KiB pieces cost what the plain
// side's writes cost; a volume cannot write them so, since each call's bytes
// reach the file before it returns.
struct VolumeRange {
  int64_t offset;
  int64_t count;
};

std::vector<VolumeRange> VolumeWriteRanges() {
  // Where the file's first block lies in a new volume, as the volume side makes it.
  std::string path = Folder() + "/ranges.volume";
  int64_t first = -1;
  {
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(NewDisk(path), true));
    CatalogEntry item = catalog->CreateItem(catalog->Root(), "big", 0x3F3F3F3F);
    if (catalog->Volume()->Map().Find(item.id, &first, 0, 0) < 0) abort();
  }
  unlink(path.c_str());
  constexpr int64_t kBlock = 1024;
  constexpr int64_t kRoom = kBlock - kMinBlockLength;
  std::vector<VolumeRange> ranges;
  // The file's data begins after its record, in its first block.
  int64_t data = kRecordSize;
  for (int32_t i = 0; i < kChunks; i++) {
    int64_t firstBlock = data / kRoom;
    int64_t lastBlock = (data + kChunk - 1) / kRoom;
    ranges.push_back({first + firstBlock * kBlock, (lastBlock - firstBlock + 1) * kBlock});
    data += kChunk;
  }
  return ranges;
}

// One pass of each side: the seconds it took, negative when a write failed.
double VolumeWritePass() {
  static const std::vector<char> chunk(kChunk, 0);
  static const std::string path = Folder() + "/big.volume";
  const auto begin = std::chrono::steady_clock::now();
  std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(NewDisk(path), true));
  CatalogEntry item = catalog->CreateItem(catalog->Root(), "big", 0x3F3F3F3F);
  std::unique_ptr<VFile> file(catalog->OpenFile(item));
  if (!file) return -1;
  for (int32_t i = 0; i < kChunks; i++) {
    if (!file->Write(chunk.data(), kChunk)) return -1;
  }
  if (!file->Close()) return -1;
  file.reset();
  catalog.reset();
  return vqbench::SecondsSince(begin);
}

double PlainWriteAtVolumeRangesPass() {
  static const std::vector<VolumeRange> ranges = VolumeWriteRanges();
  static const std::vector<char> bytes(2 * kChunk, 0);
  static const std::string path = Folder() + "/big.ranges";
  const auto begin = std::chrono::steady_clock::now();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  for (const VolumeRange& range : ranges) {
    if (pwrite(fd, bytes.data(), size_t(range.count), off_t(range.offset)) != range.count) {
      close(fd);
      return -1;
    }
  }
  if (close(fd) != 0) return -1;
  return vqbench::SecondsSince(begin);
}

// The volume and the plain file writing the volume's ranges take turns, so that
// both meet the same load on the shared disk: every pass ends with the system
// writing its 100 MiB out, and the next pass over the same file waits for that.
vqbench::PassesInTurns gBigWrites(VolumeWritePass, PlainWriteAtVolumeRangesPass, kBigIterations, "a write failed");

void BM_VolumeWrite(benchmark::State& state) {
  gBigWrites.Report(state, vqbench::kSubjectSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kChunk) * kChunks);
}
BENCHMARK(BM_VolumeWrite)->Apply(vqbench::InTurns<kBigIterations, vqbench::kNoisyRuns, benchmark::kMillisecond>);

// The same 100 MiB written with pwrite at the byte ranges a volume writes.
void BM_PlainWriteAtVolumeRanges(benchmark::State& state) {
  gBigWrites.Report(state, vqbench::kBaselineSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kChunk) * kChunks);
}
BENCHMARK(BM_PlainWriteAtVolumeRanges)
    ->Apply(vqbench::InTurns<kBigIterations, vqbench::kNoisyRuns, benchmark::kMillisecond>);

// The caller's 100 MiB alone, in aligned 64 KiB writes: what the volume's
// layout costs the page cache shows against this.
void BM_PlainWrite(benchmark::State& state) {
  std::vector<char> chunk(kChunk, 0);
  std::string path = Folder() + "/big.plain";
  for (auto _ : state) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) abort();
    for (int32_t i = 0; i < kChunks; i++) {
      if (write(fd, chunk.data(), kChunk) != kChunk) abort();
    }
    if (close(fd) != 0) abort();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kChunk) * kChunks);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(kBigIterations)->Repetitions(vqbench::kNoisyRuns);

void BM_VolumeSmallFiles(benchmark::State& state) {
  std::vector<char> data(kSmallSize, 's');
  std::string path = Folder() + "/small.volume";
  for (auto _ : state) {
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(NewDisk(path), true));
    VFSVolume* volume = catalog->Volume();
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < kSmallFiles; i++) {
      uint32_t id = volume->CreateFile();
      int16_t index = volume->OpenFile(id);
      if (id == 0 || index < 0 || !volume->WriteFile(index, data.data(), kSmallSize)) abort();
      volume->CloseFile(index);
      ids.push_back(id);
    }
    for (uint32_t id : ids) {
      int16_t index = volume->OpenFile(id);
      int32_t count = kSmallSize;
      if (index < 0 || !volume->ReadFile(index, &count, data.data())) abort();
      volume->CloseFile(index);
    }
  }
}
BENCHMARK(BM_VolumeSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(kSmallIterations);

void BM_PlainSmallFiles(benchmark::State& state) {
  std::vector<char> data(kSmallSize, 's');
  std::string folder = Folder() + "/small";
  std::vector<std::string> names;
  for (int32_t i = 0; i < kSmallFiles; i++) names.push_back(folder + "/" + std::to_string(i));
  for (auto _ : state) {
    if (mkdir(folder.c_str(), 0755) != 0) abort();
    for (const std::string& name : names) {
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0 || write(fd, data.data(), kSmallSize) != kSmallSize || close(fd) != 0) abort();
    }
    for (const std::string& name : names) {
      int fd = open(name.c_str(), O_RDONLY);
      if (fd < 0 || read(fd, data.data(), kSmallSize) != kSmallSize || close(fd) != 0) abort();
    }
    // The volume side starts each turn from a new volume file: this side from an empty folder.
    state.PauseTiming();
    for (const std::string& name : names)
      if (unlink(name.c_str()) != 0) abort();
    if (rmdir(folder.c_str()) != 0) abort();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(kSmallIterations);

// The volume against a plain file doing the same writes: the same bytes at the
// same offsets, one call for each chunk the caller writes.
VQ_BENCH_RATIO("BM_VolumeWrite/iterations:10/repeats:5/manual_time",
               "BM_PlainWriteAtVolumeRanges/iterations:10/repeats:5/manual_time", 2.0);
// What the unaligned ranges alone cost the page cache, and the volume against
// the caller's bytes written plainly.
VQ_BENCH_RATIO_REPORTED("BM_PlainWriteAtVolumeRanges/iterations:10/repeats:5/manual_time",
                        "BM_PlainWrite/iterations:10/repeats:5");
VQ_BENCH_RATIO_REPORTED("BM_VolumeWrite/iterations:10/repeats:5/manual_time", "BM_PlainWrite/iterations:10/repeats:5");
VQ_BENCH_RATIO("BM_VolumeSmallFiles/iterations:20", "BM_PlainSmallFiles/iterations:20", 2.0);

}  // namespace
