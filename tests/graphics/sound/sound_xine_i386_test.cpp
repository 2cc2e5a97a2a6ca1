// The xine sound back-end on the real library (installed for i386), its audio
// going to ALSA's file plugin over the null device: the tone reaches the
// device, volume writes the amplification level, a file xine cannot open is
// reported, loops restart, and every handle is released once however Play,
// Stop and the end follow each other.
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "files/posix/FolderItemImpUnix.h"
#include "files/TempFolderTest.h"
#include "graphics/media/MediaLibraries.h"
#include "graphics/media/XineLibrary.h"
#include "graphics/sound/SoundImpXine.h"
#include "runtime/loop/BackgroundTask.h"
#include "support/WaveFile.h"

namespace {

// One home for the whole process: the sound library reads its settings once.
const std::string& Home() {
  static const std::string home = [] {
    char pattern[] = "/tmp/vq-xine-home-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/.asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << folder
                                         << "/out.raw\"\n  format \"raw\"\n}\n";
    setenv("HOME", folder.c_str(), 1);
    return folder;
  }();
  return home;
}

class XineSoundTest : public TempFolderTest {
 protected:
  static void SetUpTestSuite() {
    Home();
    SetMediaLibraryLoader(nullptr);
  }
  static void TearDownTestSuite() { (void)system(("rm -rf " + Home()).c_str()); }
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(LoadXine());
  }
  // Turns of the GLib main loop for the given time (the tasks' timeouts run there).
  static void Pump(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE), g_usleep(2000);
  }
  // Turns the loop until the condition holds, for at most the given time; whether it holds.
  template <typename Condition>
  static bool PumpUntil(double seconds, Condition condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition() && std::chrono::steady_clock::now() < end) Pump(0.05);
    return condition();
  }
  std::unique_ptr<SoundImpXine> Loaded(const char* name, double seconds) {
    std::vector<int16_t> tone(size_t(8000 * seconds));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(12000 * std::sin(double(i) * 2 * M_PI * 440 / 8000));
    WriteFile(name, wave::Pcm16(1, 8000, tone));
    auto sound = std::make_unique<SoundImpXine>();
    sound->Load(new FolderItemImpUnix(string(Path(name).c_str())), 0);
    return sound;
  }
  // Waits for the stream to reach its end, then runs the background tasks as
  // their next check would, without waiting the 500 ticks a playing sound's
  // check waits: whether the stream ended.
  static bool EndedAndChecked(XineStream stream) {
    const bool ended = PumpUntil(20, [stream] { return Xine().getStatus(stream) == kXineStatusStop; });
    static uint32_t ticks;
    ticks = BackgroundTaskClock() + 100000;
    SetBackgroundTaskClock([] { return ticks; });
    RunBackgroundTasks(false);
    SetBackgroundTaskClock(nullptr);
    return ended;
  }
  static size_t OutputBytes() { return size_t(std::ifstream(Home() + "/out.raw", std::ios::ate).tellg()); }
  static int LoudestOutputSample() {
    std::ifstream in(Home() + "/out.raw", std::ios::binary);
    int loudest = 0;
    int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), 2)) loudest = std::max(loudest, std::abs(int(s)));
    return loudest;
  }
};

TEST_F(XineSoundTest, TheToneReachesTheDefaultDevice) {
  auto sound = Loaded("tone.wav", 0.5);
  ASSERT_NE(sound->Handles().stream, nullptr);
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(PumpUntil(20, [] { return LoudestOutputSample() > 5000; })) << LoudestOutputSample();
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(XineSoundTest, VolumeWritesTwiceItsLevelAsTheAmplification) {
  auto sound = Loaded("volume.wav", 0.1);
  const XineFunctions& x = Xine();
  struct Case {
    int32_t set, stored, written;
  } cases[] = {{60, 60, 120}, {50, 50, 100}, {150, 100, 200}};
  for (const Case& c : cases) {
    sound->SetVolume(c.set);
    EXPECT_EQ(sound->Volume(), c.stored);
    EXPECT_EQ(x.getParam(sound->Handles().stream, kXineParamAmplification), c.written) << c.set;
  }
}

TEST_F(XineSoundTest, AFileXineCannotOpenIsReportedAndDoesNotPlay) {
  auto sound = std::make_unique<SoundImpXine>();
  sound->Load(new FolderItemImpUnix(string(Path("nothing.wav").c_str())), 0);
  testing::internal::CaptureStdout();
  sound->Play();
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(said.rfind("xine_open returned an error ", 0) == 0) << said;
  EXPECT_NE(said.find(" for " + Path("nothing.wav") + "\n"), std::string::npos) << said;
  EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(XineSoundTest, ALoopStartsAgainAfterItsEnd) {
  auto sound = Loaded("loop.wav", 0.3);
  size_t before = OutputBytes();
  // The stream's plays, counted through the bound function.
  static int (*play)(XineStream, int, int);
  static int plays;
  XineFunctions& x = const_cast<XineFunctions&>(Xine());
  play = x.play;
  plays = 0;
  x.play = [](XineStream stream, int position, int time) { return ++plays, play(stream, position, time); };
  sound->PlayLooping();
  // Played again after its end, however slowly the machine plays it, and
  // the sound still plays.
  const bool again = PumpUntil(20, [] { return plays >= 2; });
  x.play = play;
  ASSERT_TRUE(again) << plays << " plays";
  // More than one pass of 0.3 s at the device's rate reached it.
  EXPECT_GT(OutputBytes() - before, size_t(2 * 0.3 * 8000 * 2));
  EXPECT_TRUE(sound->IsPlaying());
  sound->Stop();
}

TEST_F(XineSoundTest, PlaysAfterStopAndAfterTheEndAndTwiceInARowReuseTheHandles) {
  auto sound = Loaded("again.wav", 0.2);
  XineSoundHandles handles = sound->Handles();
  sound->Play();
  sound->Stop();
  sound->Play();
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  // The end is seen at the next check.
  ASSERT_TRUE(EndedAndChecked(handles.stream));
  EXPECT_FALSE(sound->IsPlaying());
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_EQ(sound->Handles().stream, handles.stream);
  // Destroyed while playing: the task takes the handles and frees itself at the end.
  sound.reset();
  ASSERT_TRUE(EndedAndChecked(handles.stream));
  EXPECT_FALSE(AnyBackgroundTasks());
}

}  // namespace
