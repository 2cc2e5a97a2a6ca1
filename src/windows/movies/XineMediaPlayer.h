// The xine movie back-end: the movie played through libxine, its video shown in
// the pane's drawing area by xine's X11 video output on a display connection of
// the player's own. xine's listener thread only raises a flag that a task on
// the main thread polls.
#pragma once

#include <atomic>
#include <string>

#include "graphics/media/XineLibrary.h"
#include "runtime/loop/BackgroundTask.h"
#include "windows/movies/MediaPlayer.h"

typedef struct _XDisplay Display;
class XineMediaPlayer;

// Calls the player's Play every 50 ticks until the pane can show video.
class XineMediaBackgroundTask : public BackgroundTask {
 public:
  explicit XineMediaBackgroundTask(XineMediaPlayer* player) : BackgroundTask(50), mPlayer(player) {}
  void Run() override;

 private:
  XineMediaPlayer* mPlayer;
};

// Tells the delegate of a finished movie, on the main thread, every 60 ticks.
class XineMediaListenerTask : public BackgroundTask {
 public:
  explicit XineMediaListenerTask(MediaPlayerDelegate* delegate) : BackgroundTask(60), mDelegate(delegate) {}
  void Run() override;
  // xine's listener thread sets it; only the main thread clears it.
  void SetFinished() { mFinished.store(1); }

 private:
  MediaPlayerDelegate* mDelegate;
  std::atomic<int32_t> mFinished{0};
};

class XineMediaPlayer : public MediaPlayer {
 public:
  XineMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane);
  ~XineMediaPlayer() override;
  int32_t Volume() override;
  bool Draw(Graphics*) override { return false; }
  bool Open(const string& path, bool play) override;
  void Stop() override;
  void Play() override;
  void SetController(int32_t) override {}
  void SetVolume(int32_t volume) override;
  void Close() override;
  // Whether the video output is open (from the first play the pane could show).
  bool ShowsVideo() const { return mVideoPort != nullptr; }
  XineStream Stream() const { return mStream; }

 private:
  bool CanShowVideo();
  bool OpenVideo();
  static void OnXineEvent(void* listener, const XineEvent* event);
  static void DestSize(void* widget, int videoWidth, int videoHeight, double videoAspect, int* width, int* height,
                       double* aspect);
  static void FrameOutput(void* widget, int videoWidth, int videoHeight, double videoAspect, int* x, int* y, int* width,
                          int* height, double* aspect, int* windowX, int* windowY);

  bool mLoaded = false;
  XineEngine mEngine = nullptr;
  XineAudioPort mAudioPort = nullptr;
  XineVideoPort mVideoPort = nullptr;
  XineStream mStream = nullptr;
  XineEventQueue mQueue = nullptr;
  XineMediaBackgroundTask* mRetryTask = nullptr;
  XineMediaListenerTask* mListenerTask = nullptr;
  MediaPlayerDelegate* mDelegate;
  RuntimeMedia* mPane;
  std::string mPath;
  XineX11Visual mVisual = {};
  Display* mDisplay = nullptr;
};
