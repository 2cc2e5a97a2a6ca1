// The /dev/dsp sound back-end on a recording device: main-loop turns with a
// sound playing against the same loop without one (the longest turn and the
// processor's share are reported as counters), and the bytes a 10-minute float
// file costs to play against one plain read of it.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <memory>

#include "files/posix/FolderItemImpUnix.h"
#include "graphics/sound/SoundImpUnix.h"
#include "support/BenchRatio.h"
#include "support/RecordingOss.h"
#include "support/WaveFile.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string WriteFile(const char* name, const std::string& bytes) {
  std::string path = std::string("/tmp/vq-sound-bench-") + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

double ProcessorSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The bytes this process has read so far.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// 60 turns of the main loop with a 10 ms timer, with or without a looping
// 44.1 kHz stereo sound; reports the longest turn and the processor's share.
void RunLoop(benchmark::State& state, bool withSound) {
  RecordingOss oss;
  std::vector<int16_t> samples(44100 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * std::sin(double(i) * 0.03));
  std::string path = WriteFile("loop.wav", wave::Pcm16(2, 44100, samples));
  SoundImpUnix sound;
  sound.Load(new FolderItemImpUnix(string(path.c_str())), 0);
  if (withSound) sound.PlayLooping();
  guint timer = g_timeout_add(10, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  double longest = 0, processor = 0, wall = 0;
  for (auto _ : state) {
    double cpuStart = ProcessorSeconds();
    Clock::time_point start = Clock::now();
    for (int turn = 0; turn < 60; ++turn) {
      Clock::time_point t = Clock::now();
      g_main_context_iteration(nullptr, TRUE);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    processor += ProcessorSeconds() - cpuStart;
  }
  g_source_remove(timer);
  sound.Stop();
  unlink(path.c_str());
  state.counters["longest_turn_ms"] = longest;
  state.counters["processor_share"] = wall > 0 ? processor / wall : 0;
}

void BM_LoopTurnsWithSound(benchmark::State& state) { RunLoop(state, true); }
void BM_LoopTurnsWithoutSound(benchmark::State& state) { RunLoop(state, false); }
BENCHMARK(BM_LoopTurnsWithSound)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoopTurnsWithoutSound)->Unit(benchmark::kMillisecond)->Iterations(5);
VQ_BENCH_RATIO("BM_LoopTurnsWithSound/iterations:5", "BM_LoopTurnsWithoutSound/iterations:5", 1.2);

// Ten minutes of 8 kHz mono float samples.
const std::string& LongFloatFile() {
  static const std::string path = [] {
    std::vector<float> samples(size_t(8000) * 600);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(0.5 * std::sin(double(i) * 0.01));
    static std::string made = WriteFile("long.wav", wave::Float32(1, 8000, samples));
    // 19 MB: gone with the run, not left in the temporary folder.
    atexit([] { unlink(made.c_str()); });
    return made;
  }();
  return path;
}

void BM_PlayTenMinutesOfFloats(benchmark::State& state) {
  RecordingOss oss;
  const std::string& path = LongFloatFile();
  long long size = 0, read = 0;
  for (auto _ : state) {
    SoundImpUnix sound;
    sound.Load(new FolderItemImpUnix(string(path.c_str())), 0);
    long long before = BytesRead();
    sound.Play();
    // Every pass is a tick later, so that the task runs each time.
    static uint32_t tick = 0;
    SetBackgroundTaskClock([] { return tick; });
    while (sound.IsPlaying()) {
      ++tick;
      RunBackgroundTasks(false);
      oss.samples.clear();
    }
    SetBackgroundTaskClock(nullptr);
    read = BytesRead() - before;
    size = (long long)(std::ifstream(path, std::ios::binary | std::ios::ate).tellg());
  }
  state.counters["bytes_read_per_file_size"] = size ? double(read) / double(size) : 0;
}

void BM_ReadTenMinutesOfFloatsOnce(benchmark::State& state) {
  const std::string& path = LongFloatFile();
  std::vector<char> buffer(16384);
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "rb");
    while (fread(buffer.data(), 1, buffer.size(), f) > 0) {
    }
    fclose(f);
  }
}
BENCHMARK(BM_PlayTenMinutesOfFloats)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadTenMinutesOfFloatsOnce)->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_PlayTenMinutesOfFloats/iterations:1", "BM_ReadTenMinutesOfFloatsOnce", 400);

}  // namespace
