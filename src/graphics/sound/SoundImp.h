// The back-end of a Sound object: plays one loaded file once or in a loop, with
// a volume (0 … 100) and a pan (-100 … 100). NewSoundImp chooses the first
// back-end whose library loads: GStreamer, then xine, then the /dev/dsp back-end.
#pragma once

#include <cstdint>

class FolderItemImp;

class SoundImp {
 public:
  virtual ~SoundImp() = default;
  virtual SoundImp* Clone() = 0;
  virtual void Play() = 0;
  virtual void PlayLooping() = 0;
  virtual bool IsPlaying() = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(int32_t volume) {}
  virtual void SetPan(int32_t pan) {}
  virtual int32_t Volume() { return 100; }
  virtual int32_t Pan() { return 0; }
  // The item becomes the back-end's (the previous one is deleted); only the
  // /dev/dsp back-end plays from the byte offset.
  virtual void Load(FolderItemImp* item, int32_t offset) = 0;
};

SoundImp* NewSoundImp();
