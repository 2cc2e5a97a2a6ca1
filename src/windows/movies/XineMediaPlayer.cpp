// The xine movie back-end.
#include "windows/movies/XineMediaPlayer.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/movies/RuntimeMedia.h"

// Plays a movie through libxine in a pane's GTK drawing area. Open only stores the path; Play
// opens the video output once the pane can show it, and until then a timed task keeps calling
// Play. The first play creates the display connection, video port and stream, while later plays
// keep the port and replace the stream. The end of a movie travels from xine's event thread
// through an atomic flag to a main-thread task, which tells the delegate.
void XineMediaBackgroundTask::Run() { mPlayer->Play(); }

void XineMediaListenerTask::Run() {
  // Reading and clearing the flag in one atomic step means several finishes between two polls give
  // a single Stopped call.
  if (!mFinished.exchange(0)) return;
  gdk_threads_enter();
  if (mDelegate) mDelegate->Stopped();
  gdk_threads_leave();
}

XineMediaPlayer::XineMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane)
    : mDelegate(delegate), mPane(pane) {
  if (!LoadXine()) {
    printf("Cannot find libxine\n");
    fflush(stdout);
    return;
  }
  mLoaded = true;
  mEngine = NewXineEngine();
  if (mEngine) mAudioPort = Xine().openAudioDriver(mEngine, "auto", nullptr);
}

XineMediaPlayer::~XineMediaPlayer() {
  delete mRetryTask;
  delete mListenerTask;
  // The teardown runs from user to used: the queue goes before its stream, the stream before the
  // ports it plays through, and the ports before their engine.
  if (mLoaded) {
    const XineFunctions& x = Xine();
    if (mStream) x.close(mStream);
    if (mQueue) x.eventDisposeQueue(mQueue);
    if (mStream) x.dispose(mStream);
    if (mEngine) {
      if (mAudioPort) x.closeAudioDriver(mEngine, mAudioPort);
      if (mVideoPort) x.closeVideoDriver(mEngine, mVideoPort);
      x.exit(mEngine);
    }
  }
  // The video driver was given this connection through mVisual, so it closes only after the
  // driver.
  if (mDisplay) XCloseDisplay(mDisplay);
}

bool XineMediaPlayer::Open(const string& path, bool play) {
  mPath = string(path).GetUTF8String().CString();
  if (play) Play();
  return true;
}

bool XineMediaPlayer::CanShowVideo() {
  GtkWidget* area = mPane ? mPane->GetWidget() : nullptr;
  if (!area || !area->window) return false;
  GtkWidget* top = gtk_widget_get_toplevel(area);
  if (!top || !GTK_WIDGET_VISIBLE(top)) return false;
  // GTK 2 starts a widget's allocation at (-1, -1), so this pair means the area has not been laid
  // out yet.
  return !(area->allocation.x == -1 && area->allocation.y == -1);
}

bool XineMediaPlayer::OpenVideo() {
  GtkWidget* area = mPane->GetWidget();
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay) return false;
  XLockDisplay(mDisplay);
  mVisual.display = mDisplay;
  mVisual.screen = DefaultScreen(mDisplay);
  // X window ids are valid across the whole server, so xine can draw into GTK's window over its
  // own connection.
  mVisual.drawable = gdk_x11_drawable_get_xid(area->window);
  mVisual.userData = area;
  mVisual.destSize = DestSize;
  mVisual.frameOutput = FrameOutput;
  XUnlockDisplay(mDisplay);
  const XineFunctions& x = Xine();
  mVideoPort = x.openVideoDriver(mEngine, "auto", kXineVisualX11, &mVisual);
  if (!mVideoPort) {
    ReportFailedAssertion("XineMediaPlayer", __LINE__, "nil != mVideoPort", "No video port");
    return false;
  }
  mStream = x.streamNew(mEngine, mAudioPort, mVideoPort);
  if (!mStream) ReportFailedAssertion("XineMediaPlayer", __LINE__, "nil != mStream", "Bad stream");
  return mStream != nullptr;
}

void XineMediaPlayer::Play() {
  if (!mLoaded || !mEngine) return;
  const XineFunctions& x = Xine();
  // The listener thread receives this task as its argument, so it must exist before the queue
  // does; one task serves every play.
  if (!mListenerTask) mListenerTask = new XineMediaListenerTask(mDelegate);
  if (!mVideoPort) {
    if (!CanShowVideo()) {
      if (!mRetryTask) mRetryTask = new XineMediaBackgroundTask(this);
      return;
    }
    // A task may go while it runs: Play is often called from the retry's own run.
    delete mRetryTask;
    mRetryTask = nullptr;
    if (!OpenVideo()) return;
  } else {
    if (!mStream) return;
    // Each later play gets a stream of its own; the old one goes entirely.
    x.close(mStream);
    if (mQueue) x.eventDisposeQueue(mQueue);
    mQueue = nullptr;
    x.dispose(mStream);
    mStream = x.streamNew(mEngine, mAudioPort, mVideoPort);
    if (!mStream) {
      ReportFailedAssertion("XineMediaPlayer", __LINE__, "nil != mStream", "Bad stream");
      return;
    }
  }
  // The queue and its listener are in place before playback starts, so the finish of even a very
  // short movie is caught.
  mQueue = x.eventNewQueue(mStream);
  if (mQueue) x.eventCreateListenerThread(mQueue, OnXineEvent, mListenerTask);
  x.open(mStream, mPath.c_str());
  x.play(mStream, 0, 0);
}

void XineMediaPlayer::OnXineEvent(void* listener, const XineEvent* event) {
  // This runs on xine's thread, so it touches nothing but the task's atomic flag.
  if (event && event->type == kXineEventFinished) static_cast<XineMediaListenerTask*>(listener)->SetFinished();
}

void XineMediaPlayer::Stop() {
  if (mStream) Xine().stop(mStream);
}

void XineMediaPlayer::Close() {
  // The stream is closed but not disposed: mStream stays set, and the next Play replaces it.
  if (mStream) Xine().close(mStream);
}

int32_t XineMediaPlayer::Volume() {
  // Maps xine's 0 to 200 amplification to 0 to 256: 100 gives 100 * 256 / 200 = 128, and SetVolume
  // turns 128 back into 100.
  return mStream ? int32_t(Xine().getParam(mStream, kXineParamAmplification) * 256 / 200) : 0;
}

void XineMediaPlayer::SetVolume(int32_t volume) {
  if (mStream) Xine().setParam(mStream, kXineParamAmplification, volume * 200 / 256);
}

void XineMediaPlayer::DestSize(void* widget, int, int, double, int* width, int* height, double* aspect) {
  GtkWidget* area = static_cast<GtkWidget*>(widget);
  *width = area->allocation.width;
  *height = area->allocation.height;
  *aspect = 1.0;
}

void XineMediaPlayer::FrameOutput(void* widget, int, int, double, int* x, int* y, int* width, int* height,
                                  double* aspect, int* windowX, int* windowY) {
  GtkWidget* area = static_cast<GtkWidget*>(widget);
  *x = 0;
  *y = 0;
  *width = area->allocation.width;
  *height = area->allocation.height;
  *aspect = 1.0;
  *windowX = area->allocation.x;
  *windowY = area->allocation.y;
}
