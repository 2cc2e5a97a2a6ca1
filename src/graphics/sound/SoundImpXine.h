// The xine sound back-end: the loaded file played through an audio-only xine
// stream, watched by a task that restarts a looping sound or closes a finished
// one. The xine handles belong to the back-end while it lives, so that a Play
// after a Stop or after the end uses them again; a back-end destroyed during
// playback hands them to its task, which releases them when it ends.
#pragma once

#include <cstdint>

#include "graphics/media/XineLibrary.h"
#include "graphics/sound/SoundImp.h"
#include "runtime/loop/BackgroundTask.h"

struct XineSoundHandles {
  XineAudioPort port = nullptr;
  XineEventQueue queue = nullptr;
  XineStream stream = nullptr;
  XineEngine engine = nullptr;
  // Each handle released once; all cleared.
  void Release();
};

class XineSoundBackgroundTask : public BackgroundTask {
 public:
  // The handles stay the back-end's until TakeHandles.
  XineSoundBackgroundTask(XineSoundHandles* handles, bool looping);
  ~XineSoundBackgroundTask() override;
  void Run() override;
  bool IsPlaying() const { return mPlaying; }
  // The back-end goes: the task keeps the handles and frees itself at the end.
  void TakeHandles(const XineSoundHandles& handles);

 private:
  bool mLooping;
  bool mPlaying = true;
  bool mFinishThenFree = false;
  XineSoundHandles* mHandles;
  XineSoundHandles mOwned;
};

class SoundImpXine : public SoundImp {
 public:
  SoundImpXine();
  ~SoundImpXine() override;
  SoundImp* Clone() override;
  void Play() override { PlayFile(false); }
  void PlayLooping() override { PlayFile(true); }
  bool IsPlaying() override { return mTask && mTask->IsPlaying(); }
  void Stop() override;
  void SetVolume(int32_t volume) override;
  void SetPan(int32_t pan) override;
  int32_t Volume() override { return mVolume; }
  int32_t Pan() override { return mPan; }
  void Load(FolderItemImp* item, int32_t offset) override;
  // The back-end's own handles (all nil without xine or once handed to a task).
  const XineSoundHandles& Handles() const { return mHandles; }

 private:
  void PlayFile(bool looping);
  XineSoundHandles mHandles;
  XineSoundBackgroundTask* mTask = nullptr;
  FolderItemImp* mItem = nullptr;
  int32_t mPan = 0;
  int32_t mVolume = 100;
};
