// The movie back-end of a MoviePlayer's pane, and the receiver of what it
// reports. Volume runs from 0 to 256; times are in seconds.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

class Graphics;
class RuntimeMedia;

class MediaPlayerDelegate {
 public:
  virtual ~MediaPlayerDelegate() = default;
  virtual void PlayStarted() = 0;
  virtual void Stopped() = 0;
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  virtual double Duration() { return 0; }
  virtual double Position() { return 0; }
  virtual int32_t Volume() { return 0; }
  // True when the back-end drew the frame itself.
  virtual bool Draw(Graphics* g) = 0;
  virtual bool Open(const string& path, bool play) = 0;
  virtual void Stop() = 0;
  virtual void Play() = 0;
  virtual void SetController(int32_t kind) = 0;
  virtual void SetPosition(double seconds) {}
  virtual void SetVolume(int32_t volume) {}
  virtual void Close() = 0;
};

// The first back-end whose library loads: GStreamer, else xine (which stays
// inert when xine is missing too).
MediaPlayer* NewMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane);
// Makes every later pane's back-end instead of the choice above (nil: the
// choice again); answers the previous maker. Tests put a recording one here.
using MediaPlayerMaker = MediaPlayer* (*)(MediaPlayerDelegate* delegate, RuntimeMedia* pane);
MediaPlayerMaker SetMediaPlayerMaker(MediaPlayerMaker maker);
