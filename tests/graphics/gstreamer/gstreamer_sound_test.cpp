// The GStreamer sound back-end through the stand-in library: its choice, the
// file URI, the stored volume on every new pipeline, the end of a sound,
// loops, a destroyed back-end's playing sound, and the bounded state waits.
#include <gtest/gtest.h>

#include <memory>

#include "files/posix/FolderItemImpUnix.h"
#include "graphics/media/GStreamerLibrary.h"
#include "graphics/sound/SoundImpGStreamer.h"
#include "support/StandInGStreamer.h"

namespace {

namespace gst = standin_gst;

class GStreamerSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadGStreamer());
    gst::Stall(false);
  }
  static std::unique_ptr<SoundImp> Loaded(const char* path, int32_t offset = 0) {
    std::unique_ptr<SoundImp> sound(NewSoundImp());
    sound->Load(new FolderItemImpUnix(string(path)), offset);
    return sound;
  }
};

TEST_F(GStreamerSoundTest, IsChosenFirstAndPlaysTheWholeFileByItsEscapedURI) {
  std::unique_ptr<SoundImp> sound = Loaded("/tmp/a b#1%.wav", 1234);
  ASSERT_NE(dynamic_cast<SoundImpGStreamer*>(sound.get()), nullptr);
  EXPECT_EQ(sound->Volume(), 100);
  EXPECT_EQ(sound->Pan(), 0);
  gst::ClearLog();
  sound->Play();
  std::string log = gst::Log();
  // Space, # and % become %20, %23 and %25, while the slashes stay as they are.
  EXPECT_EQ(gst::Count(log, "uri file:///tmp/a%20b%231%25.wav"), 1) << log;
  EXPECT_EQ(log.find("seek"), std::string::npos) << "an offset does not apply here";
  EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(GStreamerSoundTest, EveryNewPipelinePlaysAtTheStoredVolume) {
  std::unique_ptr<SoundImp> sound = Loaded("/tmp/tone.wav");
  sound->SetVolume(50);
  sound->Play();
  sound->Stop();
  gst::ClearLog();
  sound->Play();
  std::string log = gst::Log();
  // The first Play and the Stop come before the log is cleared, so this entry belongs to a second
  // pipeline. The volume is searched for from here on, because it has to be set on that pipeline
  // after it is made; 50 of 100 is logged as 0.5000.
  size_t made = log.find("make playbin play");
  ASSERT_NE(made, std::string::npos) << log;
  EXPECT_NE(log.find("volume 0.5000", made), std::string::npos) << log;
  EXPECT_EQ(sound->Volume(), 50);
}

TEST_F(GStreamerSoundTest, ANonLoopingSoundStopsAtItsEndAndALoopingOneStartsAgain) {
  std::unique_ptr<SoundImp> once = Loaded("/tmp/once.wav");
  once->Play();
  gst::EndOfStream(gst::LastPipeline());
  EXPECT_FALSE(once->IsPlaying());
  std::unique_ptr<SoundImp> loop = Loaded("/tmp/loop.wav");
  loop->PlayLooping();
  gst::EndOfStream(gst::LastPipeline());
  EXPECT_TRUE(loop->IsPlaying());
  // IsPlaying waits for a pending change, within a bound.
  EXPECT_EQ(gst::Log().find("get_state forever"), std::string::npos);
}

TEST_F(GStreamerSoundTest, ADestroyedPlayingSoundFinishesAndFreesWhatItUsed) {
  // The count is compared with this starting value and not with zero, as other tests may leave
  // pipelines alive.
  int before = gst::LiveElements();
  std::unique_ptr<SoundImp> sound = Loaded("/tmp/left.wav");
  sound->Play();
  // The pipeline has to be fetched while the sound exists. It outlives the sound, and the end of
  // its stream is what releases it.
  void* pipeline = gst::LastPipeline();
  sound.reset();
  EXPECT_EQ(gst::State(pipeline), kGstStatePlaying);
  gst::EndOfStream(pipeline);
  EXPECT_EQ(gst::LiveElements(), before);
}

TEST_F(GStreamerSoundTest, ADestroyedLoopingSoundKeepsPlaying) {
  std::unique_ptr<SoundImp> sound = Loaded("/tmp/looping.wav");
  sound->PlayLooping();
  void* pipeline = gst::LastPipeline();
  sound.reset();
  gst::EndOfStream(pipeline);
  // A second end shows that the restart works repeatedly without the sound object, not just once.
  gst::EndOfStream(pipeline);
  EXPECT_EQ(gst::State(pipeline), kGstStatePlaying);
}

TEST_F(GStreamerSoundTest, VolumeIsClampedAndPanStored) {
  std::unique_ptr<SoundImp> sound = Loaded("/tmp/v.wav");
  sound->SetVolume(150);
  EXPECT_EQ(sound->Volume(), 100);
  sound->SetVolume(-5);
  EXPECT_EQ(sound->Volume(), 0);
  // Volume is limited to 0 to 100, while pan may be negative and stops at -100.
  sound->SetPan(-300);
  EXPECT_EQ(sound->Pan(), -100);
}

}  // namespace
