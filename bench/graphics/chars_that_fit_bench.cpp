// CharsThatFit on a 100,000-character line cut at half its width, against a
// linear scan that adds the width of each character in turn, both over the same
// measuring context (fixed widths per character, cost linear in the text as a
// real font's is). Both report how many texts they measured: about 30 against
// 50,000; the time stays below the scan's even though each of those 30 measures
// a long prefix, and a real font's fixed cost per measurement widens the gap.
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/context/Graphics.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kLength = 100000;

class FixedWidthGraphics : public Graphics {
 public:
  FixedWidthGraphics() : Graphics(nullptr) {
    for (int c = 0; c < 256; ++c) mWidths[c] = 4 + c % 7;
  }
  double StringWidth(const string& text, bool) override {
    ++measurements;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text.CString());
    int64_t w = 0;
    for (int32_t i = 0, n = text.Length(); i < n; ++i) w += mWidths[b[i]];
    return double(w);
  }
  int64_t measurements = 0;

 private:
  int mWidths[256];
};

const string& Line() {
  static const string line = [] {
    std::string s;
    for (int i = 0; i < kLength; ++i) s += char('a' + (i * 7919) % 26);
    return string(s.data(), uint32_t(s.size()), kEncodingASCII);
  }();
  return line;
}

int HalfWidth(FixedWidthGraphics& g) {
  int width = int(g.StringWidth(Line(), false) / 2);
  g.measurements = 0;
  return width;
}

void BM_CharsThatFit(benchmark::State& state) {
  FixedWidthGraphics g;
  int width = HalfWidth(g);
  for (auto _ : state) benchmark::DoNotOptimize(g.CharsThatFit(Line(), width));
  state.counters["measurements"] = double(g.measurements) / double(state.iterations());
}
BENCHMARK(BM_CharsThatFit)->Unit(benchmark::kMillisecond);

void BM_LinearPrefixScan(benchmark::State& state) {
  FixedWidthGraphics g;
  int width = HalfWidth(g);
  const char* bytes = Line().CString();
  for (auto _ : state) {
    double sum = 0;
    int n = 0;
    for (; n < kLength; ++n) {
      sum += g.StringWidth(string(bytes + n, 1, kEncodingASCII), false);
      if (sum >= width) break;
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["measurements"] = double(g.measurements) / double(state.iterations());
}
BENCHMARK(BM_LinearPrefixScan)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_CharsThatFit", "BM_LinearPrefixScan", 1.0);

}  // namespace
