// The GStreamer movie back-end through the stand-in library: positions kept
// and sought, volume scaling, whole-second durations, the end of the movie and
// a pipeline whose state change never completes.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/media/GStreamerLibrary.h"
#include "support/StandInGStreamer.h"
#include "windows/movies/GStreamerMediaPlayer.h"

namespace {

namespace gst = standin_gst;

// Counts the calls instead of setting flags, so that an event fired twice shows up.
struct CountingDelegate : MediaPlayerDelegate {
  void PlayStarted() override { ++started; }
  void Stopped() override { ++stopped; }
  int started = 0, stopped = 0;
};

class GStreamerMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadGStreamer());
    gst::Stall(false);
    gst::SetTimes(-1, -1);
    player = std::make_unique<GStreamerMediaPlayer>(&delegate, nullptr);
    ASSERT_TRUE(player->Open(string("/tmp/movie.avi"), false));
    gst::ClearLog();
  }
  // Runs before the members are destroyed, so the player is not torn down while state changes are
  // stalled.
  void TearDown() override { gst::Stall(false); }
  // Declared before the player, which is given its address: members are destroyed in reverse
  // order, so the delegate outlives it.
  CountingDelegate delegate;
  std::unique_ptr<GStreamerMediaPlayer> player;
};

// On a paused movie the fraction is dropped: 12.7 becomes 12 seconds, sought as 12000000000
// nanoseconds.
TEST_F(GStreamerMovieTest, APositionOnAPausedMovieSeeksToTheWholeSecondAtOnce) {
  player->Play();
  player->Stop();
  gst::ClearLog();
  player->SetPosition(12.7);
  EXPECT_EQ(gst::Count(gst::Log(), "seek 12000000000"), 1) << gst::Log();
}

// Unlike on a paused movie, the kept position retains its fraction, and the seek waits for Play.
TEST_F(GStreamerMovieTest, APositionBeforePlayingIsKeptForThePlay) {
  player->SetPosition(12.7);
  EXPECT_EQ(gst::Log().find("seek"), std::string::npos);
  player->Play();
  EXPECT_EQ(gst::Count(gst::Log(), "seek 12700000000"), 1) << gst::Log();
}

// Requests are clamped to 0 to 256 and divided by 256 for the library: 300 is written as 1.0 and
// 128 as 0.5.
TEST_F(GStreamerMovieTest, VolumeRunsFrom0To256) {
  struct Case {
    int32_t set;
    const char* written;
    int32_t read;
  } cases[] = {{300, "volume 1.0000", 256}, {-5, "volume 0.0000", 0}, {128, "volume 0.5000", 128}};
  for (const Case& c : cases) {
    gst::ClearLog();
    player->SetVolume(c.set);
    EXPECT_EQ(gst::Count(gst::Log(), c.written), 1) << c.set;
    EXPECT_EQ(player->Volume(), c.read) << c.set;
  }
}

// Times arrive in nanoseconds and are cut, not rounded: 90.9 seconds reads as 90. An unknown
// duration, -1, reads as 0.
TEST_F(GStreamerMovieTest, DurationAndPositionAreWholeSeconds) {
  gst::SetTimes(90900000000ll, 1500000000ll);
  EXPECT_EQ(player->Duration(), 90.0);
  EXPECT_EQ(player->Position(), 1.0);
  gst::SetTimes(-1, -1);
  EXPECT_EQ(player->Duration(), 0.0);
}

// Stop is called at 30 seconds, yet after the end of the stream the next Play must not seek back
// there. The explicit Stop and the end together give a single Stopped call.
TEST_F(GStreamerMovieTest, TheEndFiresStopOnceAndTheNextPlayStartsAtTheBeginning) {
  player->Play();
  gst::SetTimes(-1, 30000000000ll);
  player->Stop();
  player->Play();
  gst::EndOfStream(gst::LastPipeline());
  EXPECT_EQ(delegate.stopped, 1);
  gst::ClearLog();
  player->Play();
  EXPECT_EQ(gst::Log().find("seek"), std::string::npos) << gst::Log();
}

TEST_F(GStreamerMovieTest, StopReturnsWithinItsBoundWhenTheChangeNeverCompletes) {
  player->Play();
  gst::Stall(true);
  // What Stop waits for the change is what it asks the library to wait,
  // however slowly the machine runs.
  const uint64_t before = gst::WaitedNanoseconds();
  player->Stop();
  // The bound is two seconds of requested waiting, counted from just before Stop.
  EXPECT_LT(gst::WaitedNanoseconds() - before, 2000000000u);
  EXPECT_EQ(gst::Log().find("get_state forever"), std::string::npos);
}

TEST_F(GStreamerMovieTest, CloseFreesThePipelineAndItsSinks) {
  int before = gst::LiveElements();
  player->Close();
  EXPECT_EQ(gst::LiveElements(), before - 3);
  // Calls after Close must still be accepted, and the duration then reads as 0.
  player->Play();
  player->SetPosition(3);
  EXPECT_EQ(player->Duration(), 0.0);
}

}  // namespace
