// Sounds from 'WAVE' resources of the image on the /dev/dsp back-end (the other
// back-ends' libraries hidden) and a recording device: played from a temporary
// copy, or, when no temporary file can be made, from the executable at the
// resource's byte offset; a missing resource gives nil.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "files/TempFolderTest.h"
#include "graphics/media/MediaLibraries.h"
#include "graphics/sound/SoundClass.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/image/ResourceManager.h"
#include "runtime/image/TemporaryResourceFiles.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/support/UnixHelper.h"
#include "support/RecordingOss.h"
#include "support/WaveFile.h"

namespace {

uint32_t gTick = 0;
uint32_t Tick() { return gTick; }

void* WithoutGStreamerAndXine(const string& name) {
  static const std::set<std::string> hidden = {"libgstreamer", "libgstinterfaces", "libxine"};
  return hidden.count(name.CString()) ? nullptr : UnixHelper::LoadLibrary(name);
}

class SoundResourceTest : public TempFolderTest {
 protected:
  static constexpr int16_t kId = 29128;
  static constexpr int32_t kOffset = 100;
  void SetUp() override {
    TempFolderTest::SetUp();
    SetMediaLibraryLoader(WithoutGStreamerAndXine);
    SetBackgroundTaskClock(Tick);
    InstallSoundHooks();
    // An executable with the sound inside it, as the image's loader indexes it.
    WriteFile("host", std::string(kOffset, 'x') + Wave() + "the rest of the image");
    executable = Path("host");
    arguments[0] = executable.data();
    savedArguments = gRuntimeGlobals.argumentVector;
    gRuntimeGlobals.argumentVector = arguments;
  }
  // The resource's bytes, registered once: the resource manager keeps them where they are.
  static const std::string& Wave() {
    static const std::string bytes = wave::Pcm16(1, 8000, wave::Ramp(6000));
    static const bool added =
        TheResourceManager().AddResource(FourCharCode("WAVE"), kId, bytes.data(), int32_t(bytes.size()), kOffset) >= 0;
    (void)added;
    return bytes;
  }
  void TearDown() override {
    gRuntimeGlobals.argumentVector = savedArguments;
    SetTemporaryResourceFolder("/tmp");
    SetBackgroundTaskClock(nullptr);
    SetMediaLibraryLoader(nullptr);
    TempFolderTest::TearDown();
  }
  // Plays the resource's sound to its end; the samples the device got.
  std::vector<int16_t> PlayResource() {
    RuntimeObject* sound = RuntimeGetSoundFromResourceManager(kId);
    EXPECT_NE(sound, nullptr);
    if (!sound) return {};
    soundPlay(sound);
    EXPECT_TRUE(soundIsPlaying(sound));
    for (int i = 0; i < 100 && soundIsPlaying(sound); ++i) {
      ++gTick;
      RunBackgroundTasks(false);
    }
    EXPECT_FALSE(soundIsPlaying(sound));
    RuntimeUnlockObject(sound);
    return oss.samples;
  }
  const std::vector<int16_t> ramp = wave::Ramp(6000);
  std::string executable;
  char* arguments[2] = {nullptr, nullptr};
  char** savedArguments = nullptr;
  RecordingOss oss;
};

TEST_F(SoundResourceTest, PlaysFromATemporaryCopy) {
  SetTemporaryResourceFolder(mFolder);
  EXPECT_EQ(PlayResource(), ramp);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(mFolder)) files += entry.path() != executable;
  EXPECT_EQ(files, 1) << "the copy";
}

TEST_F(SoundResourceTest, WithoutATemporaryFilePlaysFromTheExecutableAtTheResourcesOffset) {
  SetTemporaryResourceFolder(Path("missing-folder"));
  EXPECT_EQ(PlayResource(), ramp);
}

TEST_F(SoundResourceTest, AMissingResourceGivesNil) { EXPECT_EQ(RuntimeGetSoundFromResourceManager(kId + 1), nullptr); }

}  // namespace
