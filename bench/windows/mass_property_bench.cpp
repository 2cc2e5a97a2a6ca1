// A mass-property block of 1,000 entries over a RectControl's own properties
// (positions, Visible, Enabled, locks, the page), against calling the same
// setters 1,000 times directly with the same values, as compiled code would
// one assignment at a time. The block adds only its reading (the same block
// again is checked against the bytes it was read from and replayed): within 1.2x.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/BenchRatio.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/MassPropertyBlock.h"

namespace {

constexpr int kEntries = 1000;

struct Entry {
  uint16_t index;
  int32_t value;
  char letter;
};

RuntimeClass* RectControlClass() {
  static RuntimeClass* cls = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  return cls;
}

// Left, Top, Width, Height, Visible, Enabled, LockLeft, LockTop, LockRight,
// LockBottom and TabPanelIndex, in turn.
std::vector<Entry> Entries() {
  static const uint16_t kIndexes[] = {19, 20, 21, 22, 18, 23, 26, 27, 28, 29, 2};
  std::vector<Entry> entries;
  RuntimeClass* cls = RectControlClass();
  for (int k = 0; k < kEntries; ++k) {
    uint16_t index = kIndexes[k % (sizeof kIndexes / sizeof kIndexes[0])];
    char letter = MassPropertyLetter(cls->properties[index].name);
    entries.push_back({index, letter == 'b' ? k & 1 : k % 300, letter});
  }
  return entries;
}

std::vector<uint8_t> Block(const std::vector<Entry>& entries) {
  std::vector<uint8_t> block;
  for (const Entry& e : entries) {
    block.push_back(uint8_t(e.index >> 8));
    block.push_back(uint8_t(e.index));
    if (e.letter == 'b') {
      block.push_back(uint8_t(e.value));
      continue;
    }
    for (int shift = 24; shift >= 0; shift -= 8) block.push_back(uint8_t(uint32_t(e.value) >> shift));
  }
  return block;
}

void BM_MassPropertyBlock(benchmark::State& state) {
  RuntimeObject* control = RuntimeNewObject(RectControlClass());
  std::vector<uint8_t> block = Block(Entries());
  for (auto _ : state) ApplyMassPropertyBlock(control, block.data(), block.size());
  RuntimeUnlockObject(control);
}
BENCHMARK(BM_MassPropertyBlock)->Unit(benchmark::kMicrosecond)->Repetitions(vqbench::kNoisyRuns);

void BM_DirectSetterCalls(benchmark::State& state) {
  RuntimeObject* control = RuntimeNewObject(RectControlClass());
  RuntimeClass* cls = RectControlClass();
  std::vector<Entry> entries = Entries();
  for (auto _ : state)
    for (const Entry& e : entries) {
      const RuntimeProperty& p = cls->properties[e.index];
      reinterpret_cast<void (*)(RuntimeObject*, int32_t, int32_t)>(p.setter)(control, p.parameter, e.value);
    }
  RuntimeUnlockObject(control);
}
BENCHMARK(BM_DirectSetterCalls)->Unit(benchmark::kMicrosecond)->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_MassPropertyBlock/repeats:5", "BM_DirectSetterCalls/repeats:5", 1.2);

}  // namespace
