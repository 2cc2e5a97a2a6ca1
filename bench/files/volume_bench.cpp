// Virtual volumes on a real file against standard tools on the same bytes:
// 100 MB written into one file of a volume in 64 KiB chunks against dd writing
// 100 MB to a plain file in 64 KiB blocks; 10,000 small files created in a volume
// and then each opened by id and read, against tar packing 10,000 small files
// into one archive.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "files/streams/DataFile.h"
#include "files/volumes/VFSVolume.h"
#include "files/volumes/VFile.h"
#include "files/volumes/VHFSVolume.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kChunk = 64 << 10;
constexpr int32_t kChunks = 1600;  // 100 MiB
constexpr int32_t kSmallFiles = 10000;
constexpr int32_t kSmallSize = 100;

// A folder of its own for the run, removed at exit.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vq-bench-volume-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    static std::string made = pattern;
    atexit([] {
      if (system(("rm -rf " + made).c_str()) != 0) fprintf(stderr, "could not remove %s\n", made.c_str());
    });
    return made;
  }();
  return folder;
}

UnixDataFile* NewDisk(const std::string& path) {
  auto* disk = new UnixDataFile();
  if (!disk->Create(path.c_str())) abort();
  return disk;
}

void BM_VolumeWrite(benchmark::State& state) {
  std::vector<char> chunk(kChunk, 0);
  std::string path = Folder() + "/big.volume";
  for (auto _ : state) {
    std::unique_ptr<VHFSVolume> catalog(VHFSVolume::Create(NewDisk(path), true));
    CatalogEntry item = catalog->CreateItem(catalog->Root(), "big", 0x3F3F3F3F);
    std::unique_ptr<VFile> file(catalog->OpenFile(item));
    for (int32_t i = 0; i < kChunks; i++) {
      if (!file->Write(chunk.data(), kChunk)) abort();
    }
    file.reset();
    catalog.reset();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kChunk) * kChunks);
}
BENCHMARK(BM_VolumeWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DdWrite(benchmark::State& state) {
  std::string command = "dd if=/dev/zero of=" + Folder() + "/big.plain bs=64k count=" + std::to_string(kChunks) +
                        " status=none";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) abort();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kChunk) * kChunks);
}
BENCHMARK(BM_DdWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_VolumeSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TarSmallFiles(benchmark::State& state) {
  static const std::string files = [] {
    std::string folder = Folder() + "/small";
    if (system(("mkdir -p " + folder).c_str()) != 0) abort();
    std::vector<char> data(kSmallSize, 's');
    for (int32_t i = 0; i < kSmallFiles; i++) {
      FILE* f = fopen((folder + "/" + std::to_string(i)).c_str(), "w");
      if (!f || fwrite(data.data(), 1, data.size(), f) != data.size()) abort();
      fclose(f);
    }
    return folder;
  }();
  std::string command = "tar cf " + Folder() + "/small.tar -C " + files + " .";
  for (auto _ : state) {
    if (system(command.c_str()) != 0) abort();
  }
}
BENCHMARK(BM_TarSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

VQ_BENCH_RATIO("BM_VolumeWrite/iterations:3", "BM_DdWrite/iterations:3", 2.0);
VQ_BENCH_RATIO("BM_VolumeSmallFiles/iterations:3", "BM_TarSmallFiles/iterations:3", 2.0);

}  // namespace
