// The xine movie back-end on the real library (installed for i386) in a real
// window: playback waits until the window is shown and laid out, the finished
// movie's Stop reaches the delegate once, on the main thread, volume scales to
// xine's amplification, later plays replace the stream (one stream and one
// event queue live, none after the player), and a missing HOME loads no
// settings.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "graphics/media/MediaLibraries.h"
#include "graphics/media/XineLibrary.h"
#include "support/WaveFile.h"
#include "windows/GtkDefaults.h"
#include "windows/movies/MovieClasses.h"
#include "windows/movies/RuntimeMedia.h"
#include "windows/movies/XineMediaPlayer.h"
#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

struct MainThreadDelegate : MediaPlayerDelegate {
  void PlayStarted() override {}
  void Stopped() override {
    ++stopped;
    onMainThread = std::this_thread::get_id() == mainThread;
  }
  int stopped = 0;
  bool onMainThread = false;
  std::thread::id mainThread = std::this_thread::get_id();
};

class XineMovieTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ALSA's null device takes the sound.
    if (const char* home = getenv("HOME")) sOldHome = home;
    char pattern[] = "/tmp/vq-xine-movie-XXXXXX";
    sHome = mkdtemp(pattern);
    std::ofstream(sHome + "/.asoundrc") << "pcm.!default {\n  type null\n}\n";
    setenv("HOME", sHome.c_str(), 1);
    // ALSA reads its configuration (the user's file from HOME included) once
    // for the process: an earlier test of the process that opened a movie
    // player had it read without this file. Dropping it makes the next audio
    // output read it again, here.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
      if (auto freeGlobal = reinterpret_cast<int (*)()>(dlsym(alsa, "snd_config_update_free_global"))) freeGlobal();
      dlclose(alsa);
    }
    std::vector<int16_t> tone(8000 / 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(9000 * std::sin(double(i) * 0.3));
    sClip = sHome + "/clip.wav";
    std::ofstream(sClip, std::ios::binary) << wave::Pcm16(1, 8000, tone);
  }
  static void TearDownTestSuite() {
    (void)system(("rm -rf " + sHome).c_str());
    if (sOldHome.empty()) unsetenv("HOME");
    else setenv("HOME", sOldHome.c_str(), 1);
  }
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    ASSERT_TRUE(LoadXine());
    memset(&control, 0, sizeof control);
    control.control.visible = 1;
    control.control.bounds = R(10, 10, 90, 130);
    window = new TestWindow(200, 150);
    pane = new RuntimeMedia(&control, window);
    player = new XineMediaPlayer(&delegate, pane);
  }
  void TearDown() override {
    delete player;
    window->Dispose();
    Pump();
  }
  static inline std::string sHome, sClip, sOldHome;
  MoviePlayerObject control;
  MainThreadDelegate delegate;
  TestWindow* window = nullptr;
  RuntimeMedia* pane = nullptr;
  XineMediaPlayer* player = nullptr;
};

TEST_F(XineMovieTest, PlaybackWaitsForTheWindowAndStopArrivesOnTheMainThread) {
  player->Open(string(sClip.c_str()), true);
  // What the retry task does while the window is hidden: each try finds no
  // window to show the video in and opens nothing.
  for (int retry = 0; retry < 3; ++retry) {
    Pump();
    player->Play();
    EXPECT_FALSE(player->ShowsVideo()) << "try " << retry;
    EXPECT_EQ(player->Stream(), nullptr) << "try " << retry;
  }
  gtk_widget_show(GTK_WIDGET(window->GetGtkWindow()));
  ASSERT_TRUE(PumpUntil([&] { return player->ShowsVideo(); }));
  ASSERT_TRUE(PumpUntil([&] { return delegate.stopped > 0; }));
  EXPECT_EQ(delegate.stopped, 1);
  EXPECT_TRUE(delegate.onMainThread);
}

TEST_F(XineMovieTest, VolumeScalesTo200) {
  gtk_widget_show(GTK_WIDGET(window->GetGtkWindow()));
  Pump();
  player->Open(string(sClip.c_str()), true);
  ASSERT_TRUE(PumpUntil([&] { return player->Stream() != nullptr; }));
  struct Case {
    int32_t set, written, read;
  } cases[] = {{256, 200, 256}, {128, 100, 128}};
  for (const Case& c : cases) {
    player->SetVolume(c.set);
    EXPECT_EQ(Xine().getParam(player->Stream(), kXineParamAmplification), c.written);
    EXPECT_EQ(player->Volume(), c.read);
  }
  player->Stop();
}

// Counts the streams and event queues made and not yet disposed, through the
// bound functions, for as long as it lives.
class LiveXineHandles {
 public:
  LiveXineHandles() : mSaved(Xine()) {
    sSaved = &mSaved;
    sStreams = sQueues = 0;
    XineFunctions& x = const_cast<XineFunctions&>(Xine());
    x.streamNew = [](XineEngine e, XineAudioPort a, XineVideoPort v) {
      XineStream s = sSaved->streamNew(e, a, v);
      if (s) ++sStreams;
      return s;
    };
    x.dispose = [](XineStream s) {
      --sStreams;
      sSaved->dispose(s);
    };
    x.eventNewQueue = [](XineStream s) {
      XineEventQueue q = sSaved->eventNewQueue(s);
      if (q) ++sQueues;
      return q;
    };
    x.eventDisposeQueue = [](XineEventQueue q) {
      --sQueues;
      sSaved->eventDisposeQueue(q);
    };
  }
  ~LiveXineHandles() { const_cast<XineFunctions&>(Xine()) = mSaved; }
  int Streams() const { return sStreams; }
  int Queues() const { return sQueues; }

 private:
  XineFunctions mSaved;
  static inline const XineFunctions* sSaved = nullptr;
  static inline int sStreams = 0, sQueues = 0;
};

TEST_F(XineMovieTest, TenPlaysLeaveOneStreamAndDestroyingThePlayerNone) {
  LiveXineHandles live;
  gtk_widget_show(GTK_WIDGET(window->GetGtkWindow()));
  Pump();
  player->Open(string(sClip.c_str()), true);
  ASSERT_TRUE(PumpUntil([&] { return player->Stream() != nullptr; }));
  for (int i = 0; i < 10; ++i) player->Play();
  EXPECT_EQ(live.Streams(), 1);
  EXPECT_EQ(live.Queues(), 1);
  player->Stop();
  delete player;
  player = nullptr;
  EXPECT_EQ(live.Streams(), 0);
  EXPECT_EQ(live.Queues(), 0);
}

TEST(XineMovieWithoutHome, MakesItsEngineWithoutSettings) {
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  ASSERT_TRUE(LoadXine());
  XineEngine engine = NewXineEngine();
  EXPECT_NE(engine, nullptr);
  if (engine) Xine().exit(engine);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

}  // namespace
