// Enumerating a folder of 10,000 entries through Count and Item, against one pass
// over the directory. Each Item lists the folder anew (so that every change made
// between two calls shows), which makes the enumeration quadratic: the ratio is
// bounded by one listing per entry.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "files/posix/FolderItemImpUnix.h"
#include "runtime/support/ChildProcess.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kEntries = 10000;

// A folder of kEntries empty files, made once and removed at exit.
const std::string& Folder() {
  static std::string* folder = [] {
    char templ[] = "/tmp/vq-listing-XXXXXX";
    auto* path = new std::string(mkdtemp(templ));
    for (int i = 0; i < kEntries; ++i) close(open((*path + "/entry" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    atexit([] {
      int status, error;
      ChildProcess::Run({"rm", "-rf", *folder}, &status, &error);
    });
    return path;
  }();
  return *folder;
}

void BM_EnumerateWithCountAndItem(benchmark::State& state) {
  std::unique_ptr<FolderItemImp> folder(NewItemForPath(string(Folder().c_str())));
  for (auto _ : state) {
    int32_t count = folder->Count();
    for (int32_t i = 0; i < count; ++i) {
      std::unique_ptr<FolderItemImp> item(folder->Item(i, 0));
      benchmark::DoNotOptimize(item.get());
    }
  }
}

void BM_OneDirectoryPass(benchmark::State& state) {
  for (auto _ : state) {
    DIR* dir = opendir(Folder().c_str());
    int entries = 0;
    while (dirent* entry = readdir(dir)) entries += entry->d_name[0] != '.';
    closedir(dir);
    benchmark::DoNotOptimize(entries);
  }
}

}  // namespace

BENCHMARK(BM_EnumerateWithCountAndItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDirectoryPass)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EnumerateWithCountAndItem", "BM_OneDirectoryPass", double(kEntries));
