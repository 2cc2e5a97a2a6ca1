// Uppercasing 10 MB of mixed UTF-8 text next to a loop over the C library's
// towupper with the same decoding and encoding, and converting 10 MB of Latin 1
// to UTF-8 next to one bare iconv call.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "runtime/strings/StringStorage.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/text/TextEntryPoints.h"
#include "support/BenchRatio.h"

namespace {

// Times StringUCase and ConvertTextUnix on texts of about 10 MB, each next to a baseline that does
// the same job with C library calls. The two texts follow fixed patterns and are built on first
// use, so both sides of a pair read the same bytes. Making and releasing the result is part of
// every timed turn on both sides.
constexpr size_t kTextSize = 10 << 20;

// Words of Latin, Greek, Cyrillic and CJK text with spaces and punctuation.
const std::string& MixedUTF8() {
  static const std::string text = [] {
    // Some literals are split because a hex escape takes in every hex digit after it: written
    // together, \x9F and the letter e would be read as one escape.
    const char* const words[] = {"hello ", "stra\xC3\x9F" "e ", "\xC3\xA9t\xC3\xA9, ", "\xCE\xB1\xCE\xB2\xCE\xB3 ",
                                 "\xD0\xB4\xD0\xB0 ", "\xE4\xB8\xAD\xE6\x96\x87 ", "World! ", "\xC5\x81\xC3\xB3" "d\xC5\xBA "};
    std::string t;
    // Whole words are added, so no character is cut at the end; the text passes kTextSize by seven
    // bytes at most.
    for (size_t i = 0; t.size() < kTextSize; ++i) t += words[i % (sizeof words / sizeof words[0])];
    return t;
  }();
  return text;
}

const std::string& Latin1Text() {
  static const std::string text = [] {
    std::string t(kTextSize, '\0');
    // Every seventh byte lies in 0xE0 to 0xFE and takes two bytes in UTF-8, the rest are ASCII
    // letters, so the converted text is about a seventh longer.
    for (size_t i = 0; i < t.size(); ++i) t[i] = char(i % 7 == 0 ? 0xE0 + i % 31 : 'a' + i % 26);
    return t;
  }();
  return text;
}

void BM_UppercaseUTF8(benchmark::State& state) {
  const string text(MixedUTF8().data(), uint32_t(MixedUTF8().size()), kEncodingUTF8);
  for (auto _ : state) {
    stringStorage* upper = StringUCase(text.Storage());
    benchmark::DoNotOptimize(upper);
    stringStorage::RemoveReference(upper);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}
BENCHMARK(BM_UppercaseUTF8)->Unit(benchmark::kMillisecond);

// The same walk over the text, decoding and encoding with the runtime's UTF-8
// primitives, with the C library's towupper in a UTF-8 locale as the mapping.
void BM_TowupperLoop(benchmark::State& state) {
  const char* previous = setlocale(LC_CTYPE, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that the pointer
  // refers to.
  const std::string saved = previous ? previous : "C";
  setlocale(LC_CTYPE, "C.UTF-8");
  const std::string& text = MixedUTF8();
  for (auto _ : state) {
    char* out = static_cast<char*>(malloc(text.size() + 5));
    size_t written = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      // The decoder moves p past the character it read; the loop has no other step forward.
      uint32_t c = UTF8DecodeStep(&p, end);
      c = uint32_t(towupper(wint_t(c)));
      if (c < 0x80) {
        out[written++] = char(c);
      } else {
        written += size_t(UTF8Encode(c, out + written));
      }
    }
    // Building the runtime string is timed as well, since StringUCase also hands back a
    // stringStorage.
    stringStorage* result = stringStorage::FromBytes(out, uint32_t(written), kEncodingUTF8);
    free(out);
    benchmark::DoNotOptimize(result);
    stringStorage::RemoveReference(result);
  }
  // The locale belongs to the whole process, so it is put back for the benchmarks that run
  // afterwards.
  setlocale(LC_CTYPE, saved.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TowupperLoop)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_UppercaseUTF8", "BM_TowupperLoop", 1.0);

void BM_ConvertLatin1ToUTF8(benchmark::State& state) {
  const string text(Latin1Text().data(), uint32_t(Latin1Text().size()), 0x0201);
  for (auto _ : state) {
    stringStorage* converted = ConvertTextUnix(text.Storage(), 0x0201, kEncodingUTF8);
    benchmark::DoNotOptimize(converted);
    stringStorage::RemoveReference(converted);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.Length());
}
BENCHMARK(BM_ConvertLatin1ToUTF8)->Unit(benchmark::kMillisecond);

void BM_BareIconv(benchmark::State& state) {
  // iconv takes a pointer to non-const input, hence a copy of the shared text, made outside the
  // timing.
  std::string in = Latin1Text();
  for (auto _ : state) {
    iconv_t cd = iconv_open("UTF8", "ISO_8859-1");
    // Four bytes for each input byte is the most UTF-8 needs for a character, so a single iconv
    // call has room for the whole text.
    char* out = static_cast<char*>(malloc(4 * in.size() + 4));
    // iconv moves the cursors and lowers the counts as it converts, so all four are set afresh in
    // every turn.
    char* inCursor = &in[0];
    size_t inLeft = in.size();
    char* outCursor = out;
    size_t outLeft = 4 * in.size() + 4;
    iconv(cd, &inCursor, &inLeft, &outCursor, &outLeft);
    iconv_close(cd);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_BareIconv)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_ConvertLatin1ToUTF8", "BM_BareIconv", 1.2);

}  // namespace
