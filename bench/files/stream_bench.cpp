// The language's streams against the standard library on the same files:
// ReadLine over 100 MB of 80-byte lines against std::getline (a string kept
// per line on both sides, the two taking turns), ReadLong of 10
// million big-endian values against fread and a byte swap per value, and the
// values' 40 MB read a read-ahead's worth at a time with EOF asked before each
// read against fread and feof.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "files/streams/BinaryStream.h"
#include "files/streams/DataFile.h"
#include "files/streams/TextStreams.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int64_t kLineBytes = 80;
constexpr int64_t kLines = (100 << 20) / kLineBytes;
constexpr int64_t kValues = 10000000;

// A file made once by fill, read once so that both sides find it cached, and
// removed at exit.
std::string MadeFile(const char* pattern, void (*fill)(FILE*)) {
  std::string path = std::string("/tmp/") + pattern + "-XXXXXX";
  int fd = mkstemp(&path[0]);
  FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file) abort();
  fill(file);
  fclose(file);
  static std::string made[2];
  static int count = 0;
  made[count++] = path;
  atexit([] {
    for (const std::string& p : made)
      if (!p.empty()) unlink(p.c_str());
  });
  std::ifstream warm(path, std::ios::binary);
  char chunk[1 << 16];
  while (warm.read(chunk, sizeof chunk)) {
  }
  return path;
}

const std::string& LinesFile() {
  static const std::string path = MadeFile("vq-bench-lines", [](FILE* f) {
    std::string line(kLineBytes - 1, 'l');
    line += '\n';
    for (int64_t i = 0; i < kLines; ++i) fwrite(line.data(), 1, line.size(), f);
  });
  return path;
}

const std::string& ValuesFile() {
  static const std::string path = MadeFile("vq-bench-values", [](FILE* f) {
    for (int64_t i = 0; i < kValues; ++i) {
      uint32_t bigEndian = __builtin_bswap32(uint32_t(i));
      fwrite(&bigEndian, 4, 1, f);
    }
  });
  return path;
}

// A pass reads every line of the file. The stream hands each line out as a
// string of its own, which the reader then lets go; the standard library's
// side keeps each line in a string of its own too, which std::getline into one
// reused string would spare it.
double TextInputStreamReadLinePass() {
  const auto start = std::chrono::steady_clock::now();
  DataFile* file = NewUnixDataFile();
  if (!file->Open(LinesFile().c_str(), kDataFileReadOnly)) {
    delete file;
    return -1;
  }
  RuntimeObject* in = NewTextInputStream(file);
  int64_t lines = 0, bytes = 0;
  while (!TextInputStreamEOF(in)) {
    stringStorage* line = TextInputStreamReadLine(in, nullptr);
    bytes += stringStorage::Length(line);
    stringStorage::RemoveReference(line);
    ++lines;
  }
  RuntimeUnlockObject(in);
  const double seconds = vqbench::SecondsSince(start);
  return lines == kLines && bytes == kLines * (kLineBytes - 1) ? seconds : -1;
}

double StdGetlinePass() {
  const auto start = std::chrono::steady_clock::now();
  std::ifstream in(LinesFile(), std::ios::binary);
  std::string read;
  int64_t lines = 0, bytes = 0;
  while (std::getline(in, read)) {
    const std::string line(read);
    benchmark::DoNotOptimize(line.data());
    bytes += int64_t(line.size());
    ++lines;
  }
  const double seconds = vqbench::SecondsSince(start);
  return lines == kLines && bytes == kLines * (kLineBytes - 1) ? seconds : -1;
}

// The two readers take turns, a pass each per round, so that both meet the
// same load on a shared machine; the ratio is of their medians.
constexpr int kLinePasses = 3;
vqbench::PassesInTurns gLineReads(TextInputStreamReadLinePass, StdGetlinePass, kLinePasses,
                                  "the lines read back wrong");

void BM_TextInputStreamReadLine(benchmark::State& state) {
  LinesFile();
  gLineReads.Report(state, vqbench::kSubjectSide);
  state.SetBytesProcessed(state.iterations() * kLines * kLineBytes);
}
BENCHMARK(BM_TextInputStreamReadLine)
    ->Apply(vqbench::InTurns<kLinePasses, vqbench::kNoisyRuns, benchmark::kMillisecond>);

void BM_StdGetline(benchmark::State& state) {
  LinesFile();
  gLineReads.Report(state, vqbench::kBaselineSide);
  state.SetBytesProcessed(state.iterations() * kLines * kLineBytes);
}
BENCHMARK(BM_StdGetline)->Apply(vqbench::InTurns<kLinePasses, vqbench::kNoisyRuns, benchmark::kMillisecond>);

// Reads of a whole read-ahead leave it empty: every EOF asks the file.
constexpr int32_t kPieceBytes = kTextInputBufferSize;

void BM_TextInputStreamReadEOF(benchmark::State& state) {
  ValuesFile();
  for (auto _ : state) {
    DataFile* file = NewUnixDataFile();
    if (!file->Open(ValuesFile().c_str(), kDataFileReadOnly)) abort();
    RuntimeObject* in = NewTextInputStream(file);
    int64_t bytes = 0;
    while (!TextInputStreamEOF(in)) {
      stringStorage* piece = TextInputStreamRead(in, kPieceBytes, nullptr);
      bytes += stringStorage::Length(piece);
      stringStorage::RemoveReference(piece);
    }
    RuntimeUnlockObject(in);
    if (bytes != 4 * kValues) abort();
  }
  state.SetBytesProcessed(state.iterations() * 4 * kValues);
}
BENCHMARK(BM_TextInputStreamReadEOF)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreadFeof(benchmark::State& state) {
  ValuesFile();
  for (auto _ : state) {
    FILE* in = fopen(ValuesFile().c_str(), "r");
    if (!in) abort();
    int64_t bytes = 0;
    char buffer[kPieceBytes];
    while (!feof(in)) {
      // A string of its own for each piece, as the stream's Read makes.
      std::string piece(buffer, fread(buffer, 1, sizeof buffer, in));
      bytes += int64_t(piece.size());
    }
    fclose(in);
    if (bytes != 4 * kValues) abort();
  }
  state.SetBytesProcessed(state.iterations() * 4 * kValues);
}
BENCHMARK(BM_FreadFeof)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BinaryStreamReadLong(benchmark::State& state) {
  ValuesFile();
  for (auto _ : state) {
    DataFile* file = NewUnixDataFile();
    if (!file->Open(ValuesFile().c_str(), kDataFileReadOnly)) abort();
    RuntimeObject* in = NewBinaryStream(file);
    int64_t sum = 0;
    for (int64_t i = 0; i < kValues; ++i) sum += BinaryStreamReadLong(in);
    RuntimeUnlockObject(in);
    if (sum != kValues * (kValues - 1) / 2) abort();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_BinaryStreamReadLong)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreadByteSwap(benchmark::State& state) {
  ValuesFile();
  for (auto _ : state) {
    FILE* in = fopen(ValuesFile().c_str(), "r");
    if (!in) abort();
    int64_t sum = 0;
    for (int64_t i = 0; i < kValues; ++i) {
      uint32_t value = 0;
      if (fread(&value, 4, 1, in) != 1) abort();
      sum += int32_t(__builtin_bswap32(value));
    }
    fclose(in);
    if (sum != kValues * (kValues - 1) / 2) abort();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FreadByteSwap)->Unit(benchmark::kMillisecond)->Iterations(3);

VQ_BENCH_RATIO("BM_TextInputStreamReadLine/iterations:3/repeats:5/manual_time",
               "BM_StdGetline/iterations:3/repeats:5/manual_time", 1.5);
VQ_BENCH_RATIO("BM_BinaryStreamReadLong/iterations:3", "BM_FreadByteSwap/iterations:3", 2.0);
VQ_BENCH_RATIO_REPORTED("BM_TextInputStreamReadEOF/iterations:3", "BM_FreadFeof/iterations:3");

}  // namespace
