// The page cache and the journal's cost, each next to a baseline in the same run:
// a transaction appending 10,000 new pages against the same writes without a
// journal (new pages need no before-images); one rewriting 10,000 existing pages
// against plain rewrites (the before-images' cost, reported); and a cached page
// got 10,000,000 times against an unordered_map look-up of its number.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"

namespace {

using namespace vqdb;

constexpr uint32_t kPages = 10000;

std::string BenchPath() {
  return vqbench::ScratchFolder("db") + "/b.db";
}

std::unique_ptr<vqdbFile> FreshDatabase() {
  vqdbError error;
  auto db = vqdbFile::Create(BenchPath(), error);
  if (!db || !db->Commit()) abort();
  return db;
}

void AppendPages(vqdbFile& db) {
  for (uint32_t i = 0; i < kPages; ++i) {
    vqdbRecordTracking* page = db.NewPage(kDataLeaf, 1);
    if (!page) abort();
    db.ReleasePage(page);
  }
  if (!db.Commit()) abort();
}

// The first pass of a program pays once what later ones find ready: the code
// met for the first time (translated under the emulator) and the heap grown to
// the cache's 2,048 page images, touched for the first time, which later
// databases get back. Each side of the pair makes one pass before it is timed.
void BM_AppendPagesJournaled(benchmark::State& state) {
  {
    auto db = FreshDatabase();
    AppendPages(*db);
    db->Close();
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto db = FreshDatabase();
    state.ResumeTiming();
    AppendPages(*db);
    db->Close();
  }
}
BENCHMARK(BM_AppendPagesJournaled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same bytes written and synced without a journal: extend, write, sync.
void AppendPagesPlain(int fd, const std::vector<uint8_t>& image) {
  off_t end = off_t(kHeaderSize + kPageSize);
  for (uint32_t i = 0; i < kPages; ++i)
    if (ftruncate(fd, end + off_t(i + 1) * off_t(kPageSize)) != 0) abort();
  for (uint32_t i = 0; i < kPages; ++i)
    if (pwrite(fd, image.data(), kPageSize, end + off_t(i) * off_t(kPageSize)) != off_t(kPageSize)) abort();
  uint8_t flag[4] = {};
  if (pwrite(fd, flag, 4, kHeaderFlag) != 4 || fsync(fd) != 0) abort();
  close(fd);
}

int FreshPlainFile() {
  FreshDatabase()->Close();
  int fd = open(BenchPath().c_str(), O_RDWR);
  if (fd < 0) abort();
  return fd;
}

void BM_AppendPagesPlain(benchmark::State& state) {
  std::vector<uint8_t> image(kPageSize, 0);
  PutU32(image.data(), kDataLeaf);
  AppendPagesPlain(FreshPlainFile(), image);
  for (auto _ : state) {
    state.PauseTiming();
    int fd = FreshPlainFile();
    state.ResumeTiming();
    AppendPagesPlain(fd, image);
  }
}
BENCHMARK(BM_AppendPagesPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
VQ_BENCH_RATIO("BM_AppendPagesJournaled/iterations:3/real_time", "BM_AppendPagesPlain/iterations:3/real_time", 1.1);

void BM_RewritePagesJournaled(benchmark::State& state) {
  auto db = FreshDatabase();
  AppendPages(*db);
  for (auto _ : state) {
    for (uint32_t n = 1; n <= kPages; ++n) {
      vqdbRecordTracking* page = db->GetPage(n);
      if (!page || !db->MarkDirty(page)) abort();
      db->ReleasePage(page);
    }
    if (!db->Commit()) abort();
  }
  db->Close();
}
BENCHMARK(BM_RewritePagesJournaled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RewritePagesPlain(benchmark::State& state) {
  auto db = FreshDatabase();
  AppendPages(*db);
  db->Close();
  std::vector<uint8_t> image(kPageSize);
  int fd = open(BenchPath().c_str(), O_RDWR);
  for (auto _ : state) {
    for (uint32_t n = 1; n <= kPages; ++n) {
      off_t at = off_t(kHeaderSize) + off_t(n) * off_t(kPageSize);
      if (pread(fd, image.data(), kPageSize, at) != off_t(kPageSize)) abort();
      image[kPageGeneration] ^= 1;
      if (pwrite(fd, image.data(), kPageSize, at) != off_t(kPageSize)) abort();
    }
    if (fsync(fd) != 0) abort();
  }
  close(fd);
}
BENCHMARK(BM_RewritePagesPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Every page goes to the journal first: about twice the writes and more syncs.
VQ_BENCH_RATIO("BM_RewritePagesJournaled/iterations:3/real_time", "BM_RewritePagesPlain/iterations:3/real_time", 3.0);

constexpr int kLookups = 10000000;
constexpr uint32_t kCachedPages = 64;

void BM_CachedGetPage(benchmark::State& state) {
  auto db = FreshDatabase();
  for (uint32_t i = 1; i < kCachedPages; ++i) db->ReleasePage(db->NewPage(kDataLeaf, 1));
  if (!db->Commit()) abort();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      vqdbRecordTracking* page = db->GetPage(uint32_t(i) & (kCachedPages - 1));
      sum += page->Image()[0];
      db->ReleasePage(page);
    }
    benchmark::DoNotOptimize(sum);
  }
  db->Close();
}
BENCHMARK(BM_CachedGetPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> images(kCachedPages, std::vector<uint8_t>(kPageSize));
  std::unordered_map<uint32_t, uint8_t*> map;
  for (uint32_t i = 0; i < kCachedPages; ++i) map[i] = images[i].data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int i = 0; i < kLookups; ++i) sum += map.find(uint32_t(i) & (kCachedPages - 1))->second[0];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond)->Iterations(3);
VQ_BENCH_RATIO("BM_CachedGetPage/iterations:3", "BM_UnorderedMapLookup/iterations:3", 2.0);

}  // namespace
