// The string map against std::unordered_map with a case-folding hash and
// equality: inserting 100,000 mixed-case names, and looking them up spelled in
// another case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/support/StringMap.h"
#include "support/BenchRatio.h"

namespace {

// Times filling and querying a StringMap next to a std::unordered_map that ignores ASCII case.
// Names holds two spellings of every key, each both as std::string and as runtime string, and is
// built once before the timed loops, so neither map is charged for converting keys. The insert
// benchmarks make and destroy a map in every turn, while the lookup benchmarks fill one map
// beforehand and time the searches alone.
constexpr int kKeyCount = 100000;

// Folds to upper case, so 'a' (0x61) becomes 0x41; bytes from 0x80 up pass unchanged.
unsigned char FoldASCII(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

struct FoldedHash {
  // Names that FoldedEqual calls equal must hash alike, so both fold through FoldASCII. "Ab" and
  // "aB" both give 65 * 31 + 66 = 2081; longer names wrap modulo 2^32.
  size_t operator()(const std::string& s) const {
    uint32_t h = 0;
    for (unsigned char c : s) h = h * 31 + FoldASCII(c);
    return h;
  }
};

struct FoldedEqual {
  bool operator()(const std::string& a, const std::string& b) const {
    // Besides being a quick way out, the size test keeps b[i] within range in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (FoldASCII(static_cast<unsigned char>(a[i])) != FoldASCII(static_cast<unsigned char>(b[i]))) return false;
    return true;
  }
};

using FoldedMap = std::unordered_map<std::string, uint32_t, FoldedHash, FoldedEqual>;

// The names to insert, and the same names in another mix of cases.
struct Names {
  std::vector<std::string> inserted, looked;
  std::vector<string> insertedKeys, lookedKeys;

  Names() {
    // The fixed seed gives the same spellings in every run. Digits draw nothing from the
    // generator, because the letter test comes first.
    std::mt19937 rng(99);
    auto spell = [&](std::string s) {
      for (char& c : s)
        if (c >= 'a' && c <= 'z' && (rng() & 1)) c = char(c - 0x20);
      return s;
    };
    for (int i = 0; i < kKeyCount; ++i) {
      std::string name = "control" + std::to_string(i) + "name";
      inserted.push_back(spell(name));
      looked.push_back(spell(name));
      insertedKeys.emplace_back(inserted.back().c_str());  // runtime names are ASCII literals
      lookedKeys.emplace_back(looked.back().c_str());
    }
  }
};

const Names& TheNames() {
  static const Names names;
  return names;
}

void BM_StringMapInsert(benchmark::State& state) {
  const Names& names = TheNames();
  for (auto _ : state) {
    StringMap<uint32_t> map;
    for (uint32_t i = 0; i < kKeyCount; ++i) map.AddEntry(names.insertedKeys[i], i);
    benchmark::DoNotOptimize(map.EntryCount());
  }
}

void BM_UnorderedMapInsert(benchmark::State& state) {
  const Names& names = TheNames();
  for (auto _ : state) {
    FoldedMap map;
    // The names differ by their number even when folded, so no call overwrites an earlier entry.
    for (uint32_t i = 0; i < kKeyCount; ++i) map.insert_or_assign(names.inserted[i], i);
    benchmark::DoNotOptimize(map.size());
  }
}

void BM_StringMapLookup(benchmark::State& state) {
  const Names& names = TheNames();
  StringMap<uint32_t> map;
  for (uint32_t i = 0; i < kKeyCount; ++i) map.AddEntry(names.insertedKeys[i], i);
  for (auto _ : state) {
    uint32_t sum = 0, value = 0;
    for (const string& key : names.lookedKeys)
      if (map.GetEntry(key, value)) sum += value;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_UnorderedMapLookup(benchmark::State& state) {
  const Names& names = TheNames();
  FoldedMap map;
  for (uint32_t i = 0; i < kKeyCount; ++i) map.insert_or_assign(names.inserted[i], i);
  for (auto _ : state) {
    // The values 0 to 99,999 add up to 4,999,950,000, which wraps to 704,982,704 in 32 bits. The
    // sum merely gives the finds a result that is used.
    uint32_t sum = 0;
    for (const std::string& key : names.looked) {
      auto found = map.find(key);
      if (found != map.end()) sum += found->second;
    }
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_StringMapInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringMapLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_StringMapInsert", "BM_UnorderedMapInsert", 1.5);
VQ_BENCH_RATIO("BM_StringMapLookup", "BM_UnorderedMapLookup", 1.5);
