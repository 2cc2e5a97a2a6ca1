// Searching and replacing in 10 MB of text: InStrB against memmem, InStr (case-
// blind) against the C library's strcasestr, ReplaceAll and ReplaceAllB with
// many matches against a std::string::find loop that builds the same result,
// and ReplaceAll over growing texts with a fitted complexity (linear).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "runtime/strings/RuntimeStringFoundation.h"
#include "runtime/text/SearchReplace.h"
#include "support/BenchRatio.h"

namespace {

// Times searches that must pass over nearly the whole text before they match, and replacements
// with many matches spread through it. Prose makes the text from a fixed seed, so the runtime
// functions and their baselines work on the same bytes. ReplaceEveryMatch is the common body of
// the two runtime replace benchmarks and takes the function under test as a template argument;
// FindLoopReplace is the baseline for both.
constexpr size_t kTextSize = 10 << 20;

// Words of lower-case prose; the needle is only at the very end.
std::string Prose(size_t size) {
  static const char* const kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy",
                                       "dog", "and", "then", "runs", "away", "from", "home"};
  std::mt19937 random(1);
  std::string text;
  // The last word and its space overshoot size by at most five bytes, so the 16 spare ones keep
  // the string from being reallocated.
  text.reserve(size + 16);
  while (text.size() < size) {
    // 14 is the number of entries in kWords and must follow any change to that list.
    text += kWords[random() % 14];
    text += ' ';
  }
  // Cuts the text to the exact size, possibly in the middle of a word.
  text.resize(size);
  return text;
}

const char kNeedle[] = "zebra crossing";

const std::string& Haystack() {
  // sizeof counts the closing zero, 15 in all, so the prose has 10,485,745 bytes and the needle's
  // 14 characters bring the text to 10,485,759.
  static const std::string text = Prose(kTextSize - sizeof kNeedle) + kNeedle;
  return text;
}

void BM_InStrB(benchmark::State& state) {
  string text(Haystack().data(), uint32_t(Haystack().size()), kEncodingASCII);
  string needle(kNeedle);
  for (auto _ : state) benchmark::DoNotOptimize(StringInStrB(1, text.Storage(), needle.Storage()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_InStrB)->Unit(benchmark::kMillisecond);

void BM_Memmem(benchmark::State& state) {
  const std::string& text = Haystack();
  // strlen leaves out the needle's closing zero, which memmem would otherwise look for as part of
  // the match.
  for (auto _ : state) benchmark::DoNotOptimize(memmem(text.data(), text.size(), kNeedle, strlen(kNeedle)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_Memmem)->Unit(benchmark::kMillisecond);

void BM_InStr(benchmark::State& state) {
  string text(Haystack().data(), uint32_t(Haystack().size()), kEncodingUTF8);
  // Spelled in other case than the text, so a search comparing exact bytes would not find it.
  // BM_StrCaseStr uses the same spelling.
  string needle("ZEBRA Crossing");
  for (auto _ : state) benchmark::DoNotOptimize(StringInStr(1, text.Storage(), needle.Storage()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_InStr)->Unit(benchmark::kMillisecond);

void BM_StrCaseStr(benchmark::State& state) {
  const std::string& text = Haystack();
  for (auto _ : state) benchmark::DoNotOptimize(strcasestr(text.c_str(), "ZEBRA Crossing"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_StrCaseStr)->Unit(benchmark::kMillisecond);

// The baseline of replacing every match: find them left to right, append the
// pieces to a result sized once.
std::string FindLoopReplace(const std::string& text, const std::string& find, const std::string& replacement) {
  size_t count = 0;
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + find.size())) ++count;
  std::string out;
  // An upper bound, as the bytes of the replaced matches are not taken off, so the appends below
  // never reallocate.
  out.reserve(text.size() + count * replacement.size());
  size_t done = 0;
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, done)) {
    out.append(text, done, at - done);
    out += replacement;
    done = at + find.size();
  }
  // Copies what follows the last match, or the whole text when there was none, since done is then
  // still 0.
  out.append(text, done, std::string::npos);
  return out;
}

// Replacing every "the" in prose: about one match in twenty bytes.
template <stringStorage* (*Replace)(stringStorage*, stringStorage*, stringStorage*)>
void ReplaceEveryMatch(benchmark::State& state) {
  const std::string prose = Prose(size_t(state.range(0)));
  string text(prose.data(), uint32_t(prose.size()), kEncodingUTF8);
  // "the" also matches inside "then". The replacement is one byte longer, so the result grows with
  // every match.
  string find("the"), replacement("THE!");
  for (auto _ : state) {
    stringStorage* out = Replace(text.Storage(), find.Storage(), replacement.Storage());
    benchmark::DoNotOptimize(out);
    RuntimeUnlockString(out);
  }
  // Gives the library the text size to set against the time when it fits the linear curve.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ReplaceAll(benchmark::State& state) { ReplaceEveryMatch<StringReplaceAll>(state); }
BENCHMARK(BM_ReplaceAll)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
// Registered again at 10 MB, apart from the fitted sizes of 1, 2, 4 and 8 MB; the ratio below
// refers to this run by its argument, 10485760.
BENCHMARK(BM_ReplaceAll)->Arg(kTextSize)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllB(benchmark::State& state) { ReplaceEveryMatch<StringReplaceAllB>(state); }
BENCHMARK(BM_ReplaceAllB)->Arg(kTextSize)->Unit(benchmark::kMillisecond);

void BM_FindLoopReplace(benchmark::State& state) {
  const std::string text = Prose(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindLoopReplace(text, "the", "THE!"));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FindLoopReplace)->Arg(kTextSize)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_InStrB", "BM_Memmem", 1.5);
VQ_BENCH_RATIO("BM_InStr", "BM_StrCaseStr", 1.5);
VQ_BENCH_RATIO("BM_ReplaceAll/10485760", "BM_FindLoopReplace/10485760", 1.5);
VQ_BENCH_RATIO("BM_ReplaceAllB/10485760", "BM_FindLoopReplace/10485760", 1.5);

}  // namespace
