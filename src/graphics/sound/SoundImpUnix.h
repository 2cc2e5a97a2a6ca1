// The last-resort sound back-end: the file decoded by libsndfile from its byte
// offset and written as 16-bit samples to the OSS device by a task that runs
// every tick; volume and pan act on the master mixer channel.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/media/SndfileLibrary.h"
#include "graphics/sound/SoundImp.h"
#include "runtime/loop/BackgroundTask.h"

#include <cstdio>

class SoundBackgroundTask : public BackgroundTask {
 public:
  SoundBackgroundTask(FolderItemImp* item, int32_t offset, bool looping);
  ~SoundBackgroundTask() override;
  void Run() override;
  bool IsPlaying() const { return mPlaying; }
  void FinishThenFree() { mFinishThenFree = true; }

  // Samples per run, before conversion to the device's settings.
  static constexpr int kRunSamples = 4096;

 private:
  void Close();
  // Reads one run of samples in the file's settings; 0 at the end.
  int ReadRun();
  // Converts the run to the device's channels and rate into mPending.
  void Convert(int count);

  int mDevice = -1;
  bool mFinishThenFree = false;
  FILE* mFile = nullptr;
  bool mPlaying = false;
  bool mLooping;
  SndfileHandle mSound = nullptr;
  int32_t mSubtype = 0;
  int mChannels = 0, mRate = 0, mDeviceChannels = 0, mDeviceRate = 0;
  double mScale = 1.0;
  double mPhase = 0;  // the next source frame of the rate conversion
  std::vector<int16_t> mRun;
  std::vector<float> mFloats;
  std::vector<int16_t> mPending;
  size_t mPendingStart = 0;
};

class SoundImpUnix : public SoundImp {
 public:
  SoundImpUnix();
  ~SoundImpUnix() override;
  SoundImp* Clone() override;
  void Play() override { Start(false); }
  void PlayLooping() override { Start(true); }
  bool IsPlaying() override { return mTask && mTask->IsPlaying(); }
  void Stop() override;
  void SetVolume(int32_t volume) override;
  void SetPan(int32_t pan) override;
  int32_t Volume() override { return mVolume; }
  int32_t Pan() override { return mPan; }
  void Load(FolderItemImp* item, int32_t offset) override;

 private:
  void Start(bool looping);
  FolderItemImp* mItem = nullptr;
  int32_t mOffset = 0;
  int32_t mPan = 0;
  int32_t mVolume = 100;
  SoundBackgroundTask* mTask = nullptr;
};
