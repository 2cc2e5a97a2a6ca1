// The GStreamer movie back-end.
#include "windows/movies/GStreamerMediaPlayer.h"

#include <gdk/gdkx.h>
#include <glib-object.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "runtime/app/RuntimeErrorAlert.h"
#include "windows/movies/RuntimeMedia.h"

namespace {

// Plays movies through a GStreamer playbin that is built anew for each opened movie. Open closes
// the old pipeline, builds the next and gives it the file's URI; Play, Stop and SetPosition then
// move it between states. mKeptPosition carries a place in nanoseconds across those states: Stop
// records it, Play seeks to it unless it resumes from paused, and the end of the stream or Close
// clears it. Messages come in by two routes, a sync handler that supplies the X window and a
// signal watch that reports the end of the movie.
constexpr uint64_t kSeekSettle = 100000000ull;

}  // namespace

GStreamerMediaPlayer::GStreamerMediaPlayer(MediaPlayerDelegate* delegate, RuntimeMedia* pane)
    : mDelegate(delegate), mPane(pane) {
  // Without the library mPipeline stays null, and the public methods test for that before they use
  // it.
  if (!LoadGStreamer()) return;
  GStreamer().init(nullptr, nullptr);
  BuildPipeline();
}

GStreamerMediaPlayer::~GStreamerMediaPlayer() {
  if (mPipeline) Close();
}

void GStreamerMediaPlayer::BuildPipeline() {
  if (!LoadGStreamer()) return;
  const GStreamerFunctions& g = GStreamer();
  mPipeline = g.elementFactoryMake("playbin", "play");
  if (!mPipeline) return;
  GstBusRef bus = g.elementGetBus(mPipeline);
  if (!bus) {
    ReportFailedAssertion("GStreamerMediaPlayer", __LINE__, "bus");
    return;
  }
  g.busEnableSyncMessageEmission(bus);
  g.busAddSignalWatch(bus);
  // The sync handler runs on the thread that posts the message, so the sink has its window id
  // before it goes on. The "message" signal below comes later, from the main loop.
  g.busSetSyncHandler(bus, OnSyncMessage, this);
  g_signal_connect(bus, "message", G_CALLBACK(OnBusMessage), this);
  mAudioSink = MakeAudioSink();
  if (!mAudioSink) ReportFailedAssertion("GStreamerMediaPlayer", __LINE__, "mAudioSink");
  mVideoSink = MakeVideoSink();
  if (!mVideoSink) ReportFailedAssertion("GStreamerMediaPlayer", __LINE__, "mVideoSink");
  // Both sinks are handed over or neither; with one missing the playbin keeps its own choice.
  if (mAudioSink && mVideoSink) {
    // The sinks are not inside the playbin yet, so they get the bus first; what they post while
    // going to ready then reaches these handlers.
    g.elementSetBus(mVideoSink, bus);
    g.elementSetState(mVideoSink, kGstStateReady);
    g.elementSetBus(mAudioSink, bus);
    g.elementSetState(mAudioSink, kGstStateReady);
    g_object_set(mPipeline, "video-sink", mVideoSink, "audio-sink", mAudioSink, nullptr);
  }
  // Gives back only the reference elementGetBus returned; the pipeline holds its own.
  g.objectUnref(bus);
  g.elementSetState(mPipeline, kGstStateReady);
}

int32_t GStreamerMediaPlayer::OnSyncMessage(GstBusRef, GstMessageHead* message, void* data) {
  // Everything but the request for a window passes on to the queue, from where OnBusMessage sees
  // it.
  if (message->type != kGstMessageElement || !message->structure ||
      !GStreamer().structureHasName(message->structure, "prepare-xwindow-id"))
    return kGstBusPass;
  static_cast<GStreamerMediaPlayer*>(data)->SetVideoWindow();
  // A dropped message belongs to the handler, so its reference ends here.
  GStreamer().miniObjectUnref(message);
  return kGstBusDrop;
}

void GStreamerMediaPlayer::SetVideoWindow() {
  GtkWidget* area = mPane ? mPane->GetWidget() : nullptr;
  // The widget has a window only once it is realized.
  if (!mVideoSink || !area || !area->window) return;
  GStreamer().xOverlaySetXWindowId(mVideoSink, gdk_x11_drawable_get_xid(area->window));
}

void GStreamerMediaPlayer::OnBusMessage(void*, GstMessageHead* message, GStreamerMediaPlayer* player) {
  if (message->type != kGstMessageEndOfStream) return;
  // The pipeline is not paused at the end, so the next Play restarts it through ready; a kept
  // place would make that Play seek instead of starting over.
  player->mKeptPosition = 0;
  if (player->mDelegate) player->mDelegate->Stopped();
}

bool GStreamerMediaPlayer::Open(const string& path, bool play) {
  Close();
  BuildPipeline();
  if (!mPipeline) return false;
  string utf8 = string(path).GetUTF8String();
  g_object_set(mPipeline, "uri", FileURIOfPath(utf8.CString()).c_str(), nullptr);
  if (play) Play();
  // True says that a pipeline has the URI, not that the file can be played.
  return true;
}

void GStreamerMediaPlayer::Seek(int64_t nanoseconds) {
  // A flushing seek to a key unit may land beside the exact time asked for. The stop type none
  // leaves the end of playback as it was.
  GStreamer().elementSeek(mPipeline, 1.0, kGstFormatTime, kGstSeekFlushKeyUnit, kGstSeekSet, nanoseconds,
                          kGstSeekNone, -1);
}

void GStreamerMediaPlayer::Play() {
  if (!mPipeline) return;
  const GStreamerFunctions& g = GStreamer();
  // Resuming from paused keeps the place; going through ready would rewind.
  if (GStreamerState(mPipeline, 0) == kGstStatePaused) {
    g.elementSetState(mPipeline, kGstStatePlaying);
    return;
  }
  g.elementSetState(mPipeline, kGstStateReady);
  g.elementSetState(mPipeline, kGstStatePlaying);
  if (mKeptPosition != 0) Seek(mKeptPosition);
}

void GStreamerMediaPlayer::Stop() {
  if (!mPipeline) return;
  const GStreamerFunctions& g = GStreamer();
  g.elementSetState(mPipeline, kGstStatePaused);
  // The pause may finish later than the call, so wait for it before reading the position.
  GStreamerState(mPipeline, kGstStateWait);
  int32_t format = kGstFormatTime;
  int64_t position = 0;
  // A failed or zero answer leaves the earlier kept place alone.
  if (g.elementQueryPosition(mPipeline, &format, &position) && position > 0) mKeptPosition = position;
}

double GStreamerMediaPlayer::Duration() {
  int32_t format = kGstFormatTime;
  int64_t value = 0;
  if (!mPipeline || !GStreamer().elementQueryDuration(mPipeline, &format, &value) || value <= 0) return 0;
  // Integer division drops the fraction: 2900000000 ns answers 2.0.
  return double(value / int64_t(kGstSecond));
}

double GStreamerMediaPlayer::Position() {
  int32_t format = kGstFormatTime;
  int64_t value = 0;
  if (!mPipeline || !GStreamer().elementQueryPosition(mPipeline, &format, &value) || value <= 0) return 0;
  return double(value / int64_t(kGstSecond));
}

void GStreamerMediaPlayer::SetPosition(double seconds) {
  if (!mPipeline) return;
  seconds = std::max(seconds, 0.0);
  int32_t state = GStreamerState(mPipeline, 0);
  mKeptPosition = 0;
  if (state == kGstStatePaused) {
    // Kept with its fraction, 2.75 becoming 2750000000, while the seek below uses whole seconds,
    // here 2000000000.
    mKeptPosition = int64_t(std::trunc(seconds * 1e9));
  } else if (state != kGstStatePlaying) {
    // The next Play seeks there.
    mKeptPosition = int64_t(std::trunc(seconds * 1e9));
    return;
  }
  Seek(int64_t(std::trunc(seconds)) * int64_t(kGstSecond));
  GStreamerState(mPipeline, kSeekSettle);
}

int32_t GStreamerMediaPlayer::Volume() {
  if (!mPipeline) return 0;
  double volume = 0;
  g_object_get(mPipeline, "volume", &volume, nullptr);
  // Rounds to the nearest step: 0.25 gives 64.5, cut to 64.
  return int32_t(std::trunc(volume * 256 + 0.5));
}

void GStreamerMediaPlayer::SetVolume(int32_t volume) {
  volume = std::clamp(volume, 0, 256);
  // The factor is 1/256, so 64 sets 0.25 and 256 sets 1.0.
  if (mPipeline) g_object_set(mPipeline, "volume", volume * 0.00390625, nullptr);
}

void GStreamerMediaPlayer::Close() {
  if (!mPipeline) return;
  const GStreamerFunctions& g = GStreamer();
  if (GstBusRef bus = g.elementGetBus(mPipeline)) {
    // Matching on this object as the data removes OnBusMessage, which would otherwise be called
    // with a player that may be gone.
    g_signal_handlers_disconnect_matched(bus, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g.busRemoveSignalWatch(bus);
    g.objectUnref(bus);
  }
  mKeptPosition = 0;
  // An element has to reach the null state before its last reference goes.
  g.elementSetState(mPipeline, kGstStateNull);
  g.objectUnref(mPipeline);
  mPipeline = nullptr;
  mAudioSink = mVideoSink = nullptr;
}
