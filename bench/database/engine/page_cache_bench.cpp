// The page cache and the journal's cost, each next to a baseline in the same run:
// a transaction appending 10,000 new pages against the same writes without a
// journal (new pages need no before-images); one rewriting 10,000 existing pages
// against plain rewrites (the before-images' cost, reported); and a cached page
// got 10,000,000 times against an unordered_map look-up of its number.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/PassesInTurns.h"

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

// The same bytes written and synced without a journal, as a program that knows
// how many pages it adds writes them: extend the file once to its final
// length, write, sync.
void AppendPagesPlain(int fd, const std::vector<uint8_t>& image) {
  off_t end = off_t(kHeaderSize + kPageSize);
  if (ftruncate(fd, end + off_t(kPages) * off_t(kPageSize)) != 0) abort();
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

// One pass of each side, from a fresh file made outside the time.
double AppendJournaledPass() {
  auto db = FreshDatabase();
  const auto begin = std::chrono::steady_clock::now();
  AppendPages(*db);
  db->Close();
  return vqbench::SecondsSince(begin);
}

double AppendPlainPass() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> made(kPageSize, 0);
    PutU32(made.data(), kDataLeaf);
    return made;
  }();
  const int fd = FreshPlainFile();
  const auto begin = std::chrono::steady_clock::now();
  AppendPagesPlain(fd, image);
  return vqbench::SecondsSince(begin);
}

// The two sides take turns, so that both meet the same load on the shared
// disk: every pass ends in a sync, whose time other programs' writes decide.
// The first pass of each side, which pays once what later ones find ready
// (code met for the first time, translated under the emulator, and the heap
// grown to the cache's 2,048 page images), counts for neither.
vqbench::PassesInTurns gAppends(AppendJournaledPass, AppendPlainPass, 3);

void BM_AppendPagesJournaled(benchmark::State& state) { gAppends.Report(state, vqbench::kSubjectSide); }
BENCHMARK(BM_AppendPagesJournaled)->Apply(vqbench::InTurns<3, vqbench::kNoisyRuns, benchmark::kMillisecond>);

void BM_AppendPagesPlain(benchmark::State& state) { gAppends.Report(state, vqbench::kBaselineSide); }
BENCHMARK(BM_AppendPagesPlain)->Apply(vqbench::InTurns<3, vqbench::kNoisyRuns, benchmark::kMillisecond>);
VQ_BENCH_RATIO("BM_AppendPagesJournaled/iterations:3/repeats:5/manual_time",
               "BM_AppendPagesPlain/iterations:3/repeats:5/manual_time", 1.1);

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
