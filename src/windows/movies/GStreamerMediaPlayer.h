// The GStreamer movie back-end: a "playbin" with an ALSA audio sink and an X
// image sink that paints the pane's drawing area.
#pragma once

#include "graphics/media/GStreamerLibrary.h"
#include "windows/movies/MediaPlayer.h"

// Drives one playbin pipeline at a time on behalf of a movie pane, with the library calling back
// through two static handlers that receive the object as their data. A null mPipeline is the inert
// state, before a successful build and after Close.
class GStreamerMediaPlayer : public MediaPlayer {
 public:
  GStreamerMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane);
  ~GStreamerMediaPlayer() override;
  double Duration() override;
  double Position() override;
  int32_t Volume() override;
  // False lets the pane paint its placeholder, over which the X sink shows the video.
  bool Draw(Graphics*) override { return false; }
  bool Open(const string& path, bool play) override;
  void Stop() override;
  void Play() override;
  void SetController(int32_t) override {}
  void SetPosition(double seconds) override;
  void SetVolume(int32_t volume) override;
  void Close() override;

 private:
  void BuildPipeline();
  void SetVideoWindow();
  void Seek(int64_t nanoseconds);
  static int32_t OnSyncMessage(GstBusRef bus, GstMessageHead* message, void* player);
  static void OnBusMessage(void* bus, GstMessageHead* message, GStreamerMediaPlayer* player);

  GstElementRef mAudioSink = nullptr;
  GstElementRef mVideoSink = nullptr;
  GstElementRef mPipeline = nullptr;
  // Neither pointer is owned; the delegate has to outlive this object.
  MediaPlayerDelegate* mDelegate;
  RuntimeMedia* mPane;
  // In nanoseconds; 0 means there is no place to seek to.
  int64_t mKeptPosition = 0;
};
