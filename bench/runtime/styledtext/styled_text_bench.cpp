// The run store and the paragraph table at scale: 10,000 random style changes
// on a 100,000-character text against the same changes on an array of one
// attribute record per character; the time of one change while styling a text
// from left to right and from right to left, and of a change followed by a
// read, each on a short and a long text; and walking every paragraph
// of a 1 MB text (count, then each Paragraph(i)) against splitting it once with
// std::string::find.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/styledtext/StyledTextBaseImp.h"
#include "runtime/styledtext/StyledTextObjects.h"
#include "support/BenchRatio.h"

namespace {

constexpr int32_t kTextLength = 100000;
constexpr int kChanges = 10000;

struct Change {
  int32_t start, length;
  int kind;  // 0 bold, 1 italic, 2 size, 3 colour
  int32_t value;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = [] {
    std::mt19937 random(99);
    std::vector<Change> out;
    for (int i = 0; i < kChanges; ++i) {
      int32_t start = int32_t(random() % kTextLength);
      out.push_back({start, int32_t(1 + random() % 40), int(random() % 4), int32_t(random() % 3)});
    }
    return out;
  }();
  return changes;
}

RuntimeObject* PlainRun(const std::string& text) {
  RuntimeObject* run = NewStyleRun();
  stringStorage* s = stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingUTF8);
  StyleRunVQConstructor(run, s);
  stringStorage::RemoveReference(s);
  return run;
}

void BM_RunStoreStyleChanges(benchmark::State& state) {
  RuntimeObject* run = PlainRun(std::string(kTextLength, 'x'));
  for (auto _ : state) {
    StyledTextBaseImp store;
    store.AppendRun(run);
    for (const Change& c : Changes()) {
      switch (c.kind) {
        case 0: store.SetStyleBold(c.start, c.length, uint8_t(c.value & 1)); break;
        case 1: store.SetStyleItalic(c.start, c.length, uint8_t(c.value & 1)); break;
        case 2: store.SetStyleSize(c.start, c.length, c.value * 2); break;
        default: store.SetStyleColor(c.start, c.length, uint32_t(c.value) * 0x10101u); break;
      }
    }
    benchmark::DoNotOptimize(store.GetRunCount());
  }
  RuntimeUnlockObject(run);
}
BENCHMARK(BM_RunStoreStyleChanges)->Unit(benchmark::kMillisecond);

struct CharacterAttributes {
  bool bold, italic;
  int32_t size;
  uint32_t color;
};

void BM_CharacterArrayStyleChanges(benchmark::State& state) {
  // One array for every turn, cleared at its start: a new one each turn would
  // time the allocator's choice between fresh pages and reused ones.
  std::vector<CharacterAttributes> chars;
  for (auto _ : state) {
    chars.assign(kTextLength, CharacterAttributes{false, false, 0, 0});
    for (const Change& c : Changes()) {
      int32_t end = std::min(c.start + c.length, kTextLength);
      for (int32_t i = c.start; i < end; ++i) {
        switch (c.kind) {
          case 0: chars[size_t(i)].bold = c.value & 1; break;
          case 1: chars[size_t(i)].italic = c.value & 1; break;
          case 2: chars[size_t(i)].size = c.value * 2; break;
          default: chars[size_t(i)].color = uint32_t(c.value) * 0x10101u; break;
        }
      }
    }
    benchmark::DoNotOptimize(chars.data());
  }
}
BENCHMARK(BM_CharacterArrayStyleChanges)->Unit(benchmark::kMillisecond);
// A change finds its runs by binary search, then a split walks the run's
// characters up to the range's end, moves the records of one block (at most
// 256) and renumbers the later blocks; the array touches only the characters of
// the range. Never linear in the text per change.
VQ_BENCH_RATIO("BM_RunStoreStyleChanges", "BM_CharacterArrayStyleChanges", 40.0);

// Runs the steps on a store holding a plain text of the benchmark's length,
// styled first by prepare, and reports the time of one step (steps answers
// how many it took). A few whole runs each: reported per step, which would
// otherwise make the library run thousands of them.
template <typename Prepare, typename Steps>
void TimePerStep(benchmark::State& state, Prepare prepare, Steps steps) {
  const int32_t length = int32_t(state.range(0));
  RuntimeObject* run = PlainRun(std::string(size_t(length), 'x'));
  for (auto _ : state) {
    StyledTextBaseImp store;
    store.AppendRun(run);
    prepare(store, length);
    store.GetRunCount();
    auto begin = std::chrono::steady_clock::now();
    const int count = steps(store, length);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    benchmark::DoNotOptimize(store.GetRunCount());
    state.SetIterationTime(spent.count() / double(count));
  }
  RuntimeUnlockObject(run);
}

void Plain(StyledTextBaseImp&, int32_t) {}

// A text and one ten times longer. The long runs are the more often
// interrupted on a busy machine: the median of five runs counts.
void TenTimesLonger(benchmark::internal::Benchmark* b) {
  b->Arg(50000)->Arg(500000)->Iterations(3)->Repetitions(vqbench::kNoisyRuns)->UseManualTime()->Unit(
      benchmark::kMicrosecond);
}
#define VQ_PER_STEP_FLAT(name, target)                                                          \
  VQ_BENCH_RATIO(name "/500000/iterations:3/repeats:5/manual_time",                          \
                 name "/50000/iterations:3/repeats:5/manual_time", target)

// Styling a text from left to right, 5 characters in every 10, as an editor
// applying styles in reading order does: each change splits the run of the
// rest of the text. The time of one change must not grow with the text.
int StyleLeftToRight(StyledTextBaseImp& store, int32_t length) {
  for (int32_t at = 0; at < length; at += 10) store.SetStyleBold(at, 5, 1);
  return length / 10;
}
void BM_RunStoreLeftToRight(benchmark::State& state) { TimePerStep(state, Plain, StyleLeftToRight); }
BENCHMARK(BM_RunStoreLeftToRight)->Apply(TenTimesLonger);
VQ_PER_STEP_FLAT("BM_RunStoreLeftToRight", 1.5);

// The same against the reading order, as an editor styling a text from its end
// does: each change splits the run of the text before it, near that run's end.
int StyleRightToLeft(StyledTextBaseImp& store, int32_t length) {
  for (int32_t at = length - 10; at >= 0; at -= 10) store.SetStyleBold(at, 5, 1);
  return length / 10;
}
void BM_RunStoreRightToLeft(benchmark::State& state) { TimePerStep(state, Plain, StyleRightToLeft); }
BENCHMARK(BM_RunStoreRightToLeft)->Apply(TenTimesLonger);
VQ_PER_STEP_FLAT("BM_RunStoreRightToLeft", 2.0);

// A style change anywhere followed by a read, on a text already styled in
// runs of five characters: the read normalises what the change touched, never
// the whole run list.
int ChangeThenRead(StyledTextBaseImp& store, int32_t length) {
  constexpr int kSteps = 5000;
  std::mt19937 random(7);
  for (int i = 0; i < kSteps; ++i) {
    const int32_t at = int32_t(random() % uint32_t(length - 8));
    store.SetStyleItalic(at, 1 + int32_t(random() % 8), uint8_t(random() % 2));
    benchmark::DoNotOptimize(store.GetStyleItalic(at, 1, nullptr));
  }
  return kSteps;
}
void BM_RunStoreChangeThenRead(benchmark::State& state) {
  TimePerStep(state, [](StyledTextBaseImp& store, int32_t length) { StyleLeftToRight(store, length); },
              ChangeThenRead);
}
BENCHMARK(BM_RunStoreChangeThenRead)->Apply(TenTimesLonger);
VQ_PER_STEP_FLAT("BM_RunStoreChangeThenRead", 2.0);

// About 1 MB in paragraphs of 20 to 100 characters, with all three line ends.
const std::string& MegabyteText() {
  static const std::string text = [] {
    std::mt19937 random(5);
    const char* ends[] = {"\r", "\n", "\r\n"};
    std::string t;
    while (t.size() < 1000000) {
      t.append(size_t(20 + random() % 80), char('a' + random() % 26));
      t += ends[random() % 3];
    }
    return t;
  }();
  return text;
}

void BM_WalkParagraphs(benchmark::State& state) {
  RuntimeObject* styled = ObjectDefinition::NewInstance(GetStyledTextDefinition());
  stringStorage* text =
      stringStorage::FromBytes(MegabyteText().data(), uint32_t(MegabyteText().size()), kEncodingUTF8);
  int64_t paragraphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StyledTextSetter(styled, text);  // a new text: the table is built again
    state.ResumeTiming();
    int32_t count = StyledTextParagraphCountGetter(styled);
    for (int32_t i = 0; i < count; ++i) RuntimeUnlockObject(StyledTextParagraphGetter(styled, i));
    paragraphs += count;
  }
  state.counters["paragraphs"] = double(paragraphs) / double(state.iterations());
  stringStorage::RemoveReference(text);
  RuntimeUnlockObject(styled);
}
BENCHMARK(BM_WalkParagraphs)->Unit(benchmark::kMillisecond);

void BM_SplitWithFind(benchmark::State& state) {
  const std::string& text = MegabyteText();
  for (auto _ : state) {
    std::vector<std::string> pieces;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find_first_of("\r\n", from);
      if (end == std::string::npos) end = text.size();
      pieces.push_back(text.substr(from, end - from));
      from = text.find_first_not_of("\r\n", end);
      if (from == std::string::npos) break;
    }
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(BM_SplitWithFind)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_WalkParagraphs", "BM_SplitWithFind", 2.0);

}  // namespace
