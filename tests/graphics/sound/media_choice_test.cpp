// The choice of back-end on the machine as it is, and with libraries hidden
// through the loader seam: the messages on standard output (each once), the
// order GStreamer, xine, /dev/dsp, and the silence of a back-end without its library.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "graphics/media/GStreamerLibrary.h"
#include "graphics/media/MediaLibraries.h"
#include "graphics/media/XineLibrary.h"
#include "graphics/sound/SoundImpUnix.h"
#include "graphics/sound/SoundImpXine.h"
#include "runtime/support/UnixHelper.h"

namespace {

std::set<std::string> gHidden;

void* HidingLoader(const string& name) {
  return gHidden.count(name.CString()) ? nullptr : UnixHelper::LoadLibrary(name);
}

class MediaChoiceTest : public ::testing::Test {
 protected:
  void Hide(std::set<std::string> names) {
    gHidden = std::move(names);
    SetMediaLibraryLoader(HidingLoader);
  }
  void TearDown() override {
    gHidden.clear();
    SetMediaLibraryLoader(nullptr);
  }
};

TEST_F(MediaChoiceTest, TheMachineAsItIs) {
  SetMediaLibraryLoader(nullptr);
  // GStreamer 0.10 is not part of Debian 12; a GStreamer 1.0 found by the
  // library's name lacks the functions of 0.10.
  bool newerGStreamer = UnixHelper::LoadLibrary(string("libgstreamer")) != nullptr;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadGStreamer());
  EXPECT_FALSE(LoadGStreamer());
  std::unique_ptr<SoundImp> sound(NewSoundImp());
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, newerGStreamer ? "Incompatible version of libgstreamer\n" : "Cannot find libgstreamer\n");
#if defined(__i386__)
  // The product's xine-lib is installed for i386 only.
  EXPECT_TRUE(LoadXine());
  EXPECT_NE(dynamic_cast<SoundImpXine*>(sound.get()), nullptr);
#else
  EXPECT_EQ(dynamic_cast<SoundImpXine*>(sound.get()) != nullptr, LoadXine());
#endif
}

TEST_F(MediaChoiceTest, WithoutGStreamerAndXineSoundsGoToTheDevice) {
  Hide({"libgstreamer", "libgstinterfaces", "libxine"});
  testing::internal::CaptureStdout();
  std::unique_ptr<SoundImp> first(NewSoundImp());
  std::unique_ptr<SoundImp> second(NewSoundImp());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot find libgstreamer\n");
  EXPECT_NE(dynamic_cast<SoundImpUnix*>(first.get()), nullptr);
  EXPECT_NE(dynamic_cast<SoundImpUnix*>(second.get()), nullptr);
}

TEST_F(MediaChoiceTest, OneGStreamerLibraryWithoutTheOtherIsIncompatible) {
  // Any library that opens stands for the core one: it lacks GStreamer's functions.
  static void* (*const kOpensOnlyTheCore)(const string&) = [](const string& name) -> void* {
    return std::string(name.CString()) == "libgstreamer" ? UnixHelper::LoadLibrary(string("libc.so.6")) : nullptr;
  };
  SetMediaLibraryLoader(kOpensOnlyTheCore);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadGStreamer());
  EXPECT_FALSE(LoadXine());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Incompatible version of libgstreamer\n");
}

TEST_F(MediaChoiceTest, AXineBackEndWithoutXineSaysSoAndStaysSilent) {
  Hide({"libxine"});
  testing::internal::CaptureStdout();
  SoundImpXine sound;
  sound.Play();
  sound.PlayLooping();
  sound.SetVolume(60);
  sound.Stop();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot find libxine\n");
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(sound.Volume(), 60);
}

}  // namespace
