// The GStreamer sound back-end: the loaded file played by a "playbin" with an
// ALSA audio sink; each play makes a playback record that watches the bus for
// the end of the stream and restarts or stops the pipeline.
#pragma once

#include <cstdint>

#include "graphics/media/GStreamerLibrary.h"
#include "graphics/sound/SoundImp.h"

class GStreamerSoundPlayback {
 public:
  GStreamerSoundPlayback(GstElementRef pipeline, bool looping);
  ~GStreamerSoundPlayback();
  // Waits at most a bounded time for a pending state change.
  bool IsPlaying() const;
  void FinishThenFree() { mFinishThenFree = true; }

 private:
  static void OnEndOfStream(void* bus, void* message, GStreamerSoundPlayback* playback);
  void Teardown();

  bool mLooping;
  bool mFinishThenFree = false;
  GstElementRef mPipeline;
  GstBusRef mBus = nullptr;
  unsigned long mHandler = 0;
};

class SoundImpGStreamer : public SoundImp {
 public:
  SoundImpGStreamer();
  ~SoundImpGStreamer() override;
  SoundImp* Clone() override;
  void Play() override { PlayFile(false); }
  void PlayLooping() override { PlayFile(true); }
  bool IsPlaying() override { return mPlayback && mPlayback->IsPlaying(); }
  void Stop() override;
  void SetVolume(int32_t volume) override;
  void SetPan(int32_t pan) override;
  int32_t Volume() override { return mVolume; }
  int32_t Pan() override { return mPan; }
  void Load(FolderItemImp* item, int32_t offset) override;

 private:
  void BuildPipeline();
  void PlayFile(bool looping);

  GStreamerSoundPlayback* mPlayback = nullptr;
  FolderItemImp* mFile = nullptr;
  int32_t mPan = 0;
  int32_t mVolume = 100;
  GstElementRef mAudioSink = nullptr;
  GstElementRef mPipeline = nullptr;
};
