// The /dev/dsp sound back-end against a recording device: the samples written,
// offsets, loops, float scaling, differing rates, a device that takes part of a
// write, the mixer levels, a destroyed back-end's playing sound, and a timer of
// the main loop that keeps its period while a sound plays on a device that
// plays in real time.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "files/posix/FolderItemImpUnix.h"
#include "files/TempFolderTest.h"
#include "graphics/media/SndfileLibrary.h"
#include "graphics/sound/SoundImpUnix.h"
#include "runtime/loop/BackgroundTask.h"
#include "support/RecordingOss.h"
#include "support/WaveFile.h"

namespace {

uint32_t gTick = 0;
uint32_t Tick() { return gTick; }

class SoundUnixTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetBackgroundTaskClock(Tick);
    ASSERT_TRUE(LoadSndfile()) << "libsndfile is part of the machine's set-up";
  }
  void TearDown() override {
    SetBackgroundTaskClock(nullptr);
    TempFolderTest::TearDown();
  }
  // Runs the due tasks once per tick.
  static void Turn(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      gTick += 1;
      RunBackgroundTasks(false);
    }
  }
  std::unique_ptr<SoundImpUnix> Loaded(const char* name, const std::string& bytes, int32_t offset = 0) {
    WriteFile(name, bytes);
    auto sound = std::make_unique<SoundImpUnix>();
    sound->Load(new FolderItemImpUnix(string(Path(name).c_str())), offset);
    return sound;
  }
  static void PlayToEnd(SoundImpUnix* sound) {
    for (int i = 0; i < 1000 && sound->IsPlaying(); ++i) Turn();
  }
  RecordingOss oss;
};

TEST_F(SoundUnixTest, WritesTheFileFromItsOffsetAndSetsTheDeviceUp) {
  std::vector<int16_t> ramp = wave::Ramp(10000);
  // A sound inside a larger file, as a resource inside the executable.
  auto sound = Loaded("image", std::string(100, 'x') + wave::Pcm16(1, 8000, ramp) + "trailer", 100);
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  PlayToEnd(sound.get());
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(oss.samples, ramp);
  std::vector<std::pair<unsigned long, int>> setup = {
      {kOssStereo, 0}, {kOssReset, 0}, {kOssSampleFormat, 16}, {kOssChannels, 1}, {kOssRate, 8000}, {kOssSync, 0}};
  EXPECT_EQ(oss.settings, setup);
  EXPECT_EQ(oss.closes, 1);
}

TEST_F(SoundUnixTest, NothingPlaysWithoutAFileADecodableFileOrADevice) {
  SoundImpUnix empty;
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());
  auto garbage = Loaded("garbage", "not a sound at all");
  garbage->Play();
  EXPECT_FALSE(garbage->IsPlaying());
  oss.hasDsp = false;
  auto silent = Loaded("tone", wave::Pcm16(1, 8000, wave::Ramp(100)));
  silent->Play();
  EXPECT_FALSE(silent->IsPlaying());
  Turn(5);
  EXPECT_TRUE(oss.samples.empty());
}

TEST_F(SoundUnixTest, ALoopRestartsFromTheFirstSampleAfterOneEmptyRun) {
  std::vector<int16_t> ramp = wave::Ramp(5000);
  auto sound = Loaded("loop", wave::Pcm16(1, 8000, ramp));
  sound->PlayLooping();
  Turn(2);  // 4096 and 904 samples
  ASSERT_EQ(oss.samples.size(), ramp.size());
  Turn(1);  // the end: back to the start
  Turn(1);
  ASSERT_EQ(oss.samples.size(), ramp.size() + 4096);
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.begin() + 4096, oss.samples.begin() + ramp.size()));
  EXPECT_TRUE(sound->IsPlaying());
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SoundUnixTest, FloatSamplesAreScaledBy32700OverTheFilesMaximum) {
  std::vector<float> values = {0.5f, -0.25f, 0.1f, 0.0f, -0.5f};
  auto sound = Loaded("float", wave::Float32(1, 8000, values));
  sound->Play();
  PlayToEnd(sound.get());
  std::vector<int16_t> expected;
  for (float v : values) expected.push_back(int16_t(std::trunc(32700.0 / 0.5 * double(v))));
  EXPECT_EQ(oss.samples, expected);
}

TEST_F(SoundUnixTest, ASoundOfAnotherRateOrChannelCountPlaysAtItsOwnSpeed) {
  auto first = Loaded("first", wave::Pcm16(2, 8000, wave::Ramp(20000)));
  auto second = Loaded("second", wave::Pcm16(1, 4000, {20001, 20002, 20003}));
  first->Play();
  second->Play();
  PlayToEnd(first.get());
  PlayToEnd(second.get());
  // The device stays at the first sound's two channels at 8000 Hz: each of the
  // second sound's frames becomes two frames of two channels.
  std::vector<int16_t> seconds;
  for (int16_t s : oss.samples)
    if (s > 20000) seconds.push_back(s);
  std::vector<int16_t> expected = {20001, 20001, 20001, 20001, 20002, 20002, 20002, 20002, 20003, 20003, 20003, 20003};
  EXPECT_EQ(seconds, expected);
  EXPECT_EQ(oss.opens, 1);
}

TEST_F(SoundUnixTest, ADeviceThatTakesPartOfAWriteLosesNothing) {
  std::vector<int16_t> ramp = wave::Ramp(9000);
  oss.bytesPerWrite = 1000;
  auto sound = Loaded("slow", wave::Pcm16(1, 8000, ramp));
  sound->Play();
  Turn(1);
  EXPECT_EQ(oss.samples.size(), 500u);
  PlayToEnd(sound.get());
  EXPECT_EQ(oss.samples, ramp);
}

TEST_F(SoundUnixTest, VolumeAndPanActOnTheMasterLevelsFrom0To100) {
  struct Case {
    int master;
    int volume;
  } reads[] = {{100 | 100 << 8, 100}, {20 | 50 << 8, 50}, {0, 0}};
  for (const Case& c : reads) {
    oss.masterLevel = c.master;
    EXPECT_EQ(SoundImpUnix().Volume(), c.volume) << c.master;
  }
  oss.masterLevel = 100 | 100 << 8;
  SoundImpUnix sound;
  sound.SetVolume(50);
  sound.SetVolume(100);
  sound.SetPan(50);
  sound.SetPan(-50);
  sound.SetPan(-300);
  EXPECT_EQ(oss.mixerWrites, (std::vector<int>{50 | 50 << 8, 100 | 100 << 8, 50 | 100 << 8, 100 | 50 << 8, 100 | 0 << 8}));
  EXPECT_EQ(sound.Pan(), -100);
  oss.hasMixer = false;
  EXPECT_EQ(SoundImpUnix().Volume(), 100);
}

TEST_F(SoundUnixTest, ADestroyedBackEndsSoundPlaysToItsEndAndFreesItself) {
  std::vector<int16_t> ramp = wave::Ramp(9000);
  auto sound = Loaded("left", wave::Pcm16(1, 8000, ramp));
  sound->Play();
  Turn(1);
  sound.reset();
  for (int i = 0; i < 10 && AnyBackgroundTasks(); ++i) Turn();
  EXPECT_FALSE(AnyBackgroundTasks());
  EXPECT_EQ(oss.samples, ramp);
  EXPECT_EQ(oss.closes, 1);
}

TEST_F(SoundUnixTest, CloneKeepsTheFileOffsetVolumeAndPanButNotThePlaying) {
  std::vector<int16_t> ramp = wave::Ramp(100);
  auto sound = Loaded("clone", std::string(10, 'x') + wave::Pcm16(1, 8000, ramp), 10);
  sound->SetVolume(70);
  sound->SetPan(20);
  sound->PlayLooping();
  std::unique_ptr<SoundImp> copy(sound->Clone());
  EXPECT_FALSE(copy->IsPlaying());
  EXPECT_EQ(copy->Volume(), 70);
  EXPECT_EQ(copy->Pan(), 20);
  sound->Stop();
  oss.samples.clear();
  copy->Play();
  for (int i = 0; i < 10 && copy->IsPlaying(); ++i) Turn();
  EXPECT_EQ(oss.samples, ramp);
}

// Turns the main loop for the time with a 10 ms timer; the number of times it
// fired and the longest gap between two firings (milliseconds).
struct TimerRun {
  int fired = 0;
  double longestGap = 0;
};
TimerRun RunTimer(double seconds) {
  using Clock = std::chrono::steady_clock;
  struct State {
    TimerRun run;
    Clock::time_point last = Clock::now();
  } state;
  guint timer = g_timeout_add(10, [](gpointer data) -> gboolean {
    State* s = static_cast<State*>(data);
    Clock::time_point now = Clock::now();
    s->run.longestGap = std::max(s->run.longestGap, std::chrono::duration<double, std::milli>(now - s->last).count());
    s->last = now;
    ++s->run.fired;
    return TRUE;
  }, &state);
  Clock::time_point end = Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
  while (Clock::now() < end) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(timer);
  return state.run;
}

TEST_F(SoundUnixTest, ATenMillisecondTimerKeepsItsPeriodWhileASoundPlays) {
  SetBackgroundTaskClock(nullptr);  // the sound's task runs from its own timeout, in real time
  oss.bytesPerSecond = 44100 * 2 * 2;
  std::vector<int16_t> samples(44100 * 2 / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(8000 * std::sin(double(i) * 0.03));
  auto sound = Loaded("loop.wav", wave::Pcm16(2, 44100, samples));
  // The timer fires about as often as without the sound and never waits much
  // longer than without it. A busy machine may stall one measurement; a sound
  // that blocks the loop stalls every one.
  TimerRun quiet, playing;
  bool kept = false;
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    quiet = RunTimer(1.0);
    oss.samples.clear();
    sound->PlayLooping();
    playing = RunTimer(1.0);
    EXPECT_TRUE(sound->IsPlaying());
    sound->Stop();
    EXPECT_GT(oss.samples.size(), size_t(44100 * 2 / 4)) << "a quarter of the second played";
    kept = playing.fired >= quiet.fired * 8 / 10 && playing.longestGap < std::max(3 * quiet.longestGap, 60.0);
  }
  EXPECT_TRUE(kept) << "fired " << playing.fired << " times against " << quiet.fired << ", longest gap "
                    << playing.longestGap << " ms against " << quiet.longestGap << " ms";
}

}  // namespace
