// The catalogue of localized text: 1,000,000 look-ups among 10,000 keys against
// a standard map with the same case-folding hash, and the load of a 2 MB
// catalogue against a 1 MB one (the load grows with the file, no faster).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/BenchRatio.h"
#include "system/LocalizedCatalogue.h"

namespace {

// Two pairs of benchmarks draw on one generated set of keys. BuildCatalogue lays out in memory the
// bytes that LocalizedCatalogue loads, and Probes gives the same keys in upper case, so that
// finding one depends on case folding. The look-up pair fills its tables before the timed loop;
// the load pair prepares only the bytes there and times a new catalogue in every iteration.
constexpr int64_t kLookups = 1000000;
constexpr int kKeys = 10000;

std::string KeyText(int i) { return "Menu item number " + std::to_string(i); }

// A little-endian catalogue of count entries whose translations pad it to about size bytes.
std::vector<uint8_t> BuildCatalogue(int count, size_t size) {
  std::vector<std::string> keys, values;
  // count must not be zero. For 10,000 entries, 1 << 20 bytes give 104 each and so 64 x's, 2 << 20
  // give 209 and so 169; at 40 or less the test keeps the unsigned subtraction from wrapping.
  size_t padding = size / size_t(count);
  for (int i = 0; i < count; ++i) {
    keys.push_back(KeyText(i));
    values.push_back("Übersetzung " + std::to_string(i) + std::string(padding > 40 ? padding - 40 : 0, 'x'));
  }
  // Each table takes 8 bytes an entry, a length and an offset: with 10,000 entries the values'
  // table starts at 80028 and the text at 160028.
  uint32_t n = uint32_t(count), keyTable = 28, valueTable = keyTable + 8 * n;
  std::vector<uint8_t> out(valueTable + 8 * n);
  // Indexes out afresh at each call, since the appends below may move its storage.
  auto put = [&out](size_t at, uint32_t v) { memcpy(&out[at], &v, 4); };
  put(0, 0x950412DE), put(8, n), put(12, keyTable), put(16, valueTable);
  for (uint32_t i = 0; i < n; ++i) {
    for (int side = 0; side < 2; ++side) {
      const std::string& text = side == 0 ? keys[i] : values[i];
      put((side == 0 ? keyTable : valueTable) + 8 * i, uint32_t(text.size()));
      // The offset is the present end of out, so it must be written before the text is appended.
      put((side == 0 ? keyTable : valueTable) + 8 * i + 4, uint32_t(out.size()));
      out.insert(out.end(), text.begin(), text.end());
      out.push_back(0);
    }
  }
  return out;
}

// The probes in a mixed case, as callers spell names differently from the catalogue.
std::vector<string> Probes() {
  std::vector<string> probes;
  for (int i = 0; i < kKeys; ++i) {
    std::string text = KeyText(i);
    for (char& c : text) c = char(toupper(static_cast<unsigned char>(c)));
    probes.push_back(string(text.data(), uint32_t(text.size()), kEncodingUTF8));
  }
  return probes;
}

void BM_CatalogueLookup(benchmark::State& state) {
  std::vector<uint8_t> bytes = BuildCatalogue(kKeys, 1 << 20);
  LocalizedCatalogue catalogue;
  catalogue.Load(bytes.data(), bytes.size());
  std::vector<string> probes = Probes();
  size_t i = 0;
  string found;
  for (auto _ : state) {
    benchmark::DoNotOptimize(catalogue.Find(probes[i], found));
    if (++i == probes.size()) i = 0;
  }
}

struct FoldedHash {
  size_t operator()(const std::string& s) const {
    uint32_t h = 0;
    // Folds as FoldedEqual does: keys equal but for case must hash alike, or the map would miss
    // them.
    for (unsigned char c : s) h = h * 31 + uint32_t(toupper(c));
    return h;
  }
};
struct FoldedEqual {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) == 0; }
};

void BM_StandardMapLookup(benchmark::State& state) {
  std::unordered_map<std::string, std::string, FoldedHash, FoldedEqual> map;
  for (int i = 0; i < kKeys; ++i) map[KeyText(i)] = "Übersetzung " + std::to_string(i);
  std::vector<std::string> probes;
  for (const string& p : Probes()) probes.emplace_back(p.CString(), size_t(p.Length()));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(probes[i]));
    if (++i == probes.size()) i = 0;
  }
}

// Both sizes hold kKeys entries, so only the length of the translations differs.
void LoadOfSize(benchmark::State& state, size_t size) {
  std::vector<uint8_t> bytes = BuildCatalogue(kKeys, size);
  for (auto _ : state) {
    LocalizedCatalogue catalogue;
    catalogue.Load(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(catalogue.EntryCount());
  }
}
void BM_LoadTwoMegabytes(benchmark::State& state) { LoadOfSize(state, 2 << 20); }
void BM_LoadOneMegabyte(benchmark::State& state) { LoadOfSize(state, 1 << 20); }

}  // namespace

BENCHMARK(BM_CatalogueLookup)->Iterations(kLookups);
BENCHMARK(BM_StandardMapLookup)->Iterations(kLookups);
BENCHMARK(BM_LoadTwoMegabytes)->Iterations(20);
BENCHMARK(BM_LoadOneMegabyte)->Iterations(20);
// The names carry the iteration counts and must change with them.
VQ_BENCH_RATIO("BM_CatalogueLookup/iterations:1000000", "BM_StandardMapLookup/iterations:1000000", 1.5);
VQ_BENCH_RATIO("BM_LoadTwoMegabytes/iterations:20", "BM_LoadOneMegabyte/iterations:20", 2.2);
