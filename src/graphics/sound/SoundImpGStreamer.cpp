// The GStreamer sound back-end and its playback record.
#include "graphics/sound/SoundImpGStreamer.h"

#include <glib-object.h>

#include <algorithm>

#include "files/items/FolderItemImp.h"
#include "graphics/sound/OssDevice.h"

// Plays a sound file through a playbin pipeline. SoundImpGStreamer keeps the file, volume and pan
// and builds the pipeline; PlayFile hands it to a playback record, which starts it and from then
// on owns its reference. The record listens on the pipeline's bus, connected before the start so
// that no end of stream is missed, and then loops, stops or frees itself. Stop deletes the record
// and the pipeline with it, so the next play builds a new one.
GStreamerSoundPlayback::GStreamerSoundPlayback(GstElementRef pipeline, bool looping)
    : mLooping(looping), mPipeline(pipeline) {
  const GStreamerFunctions& g = GStreamer();
  mBus = g.elementGetBus(pipeline);
  if (mBus) {
    g.busAddSignalWatch(mBus);
    mHandler = g_signal_connect(mBus, "message::eos", G_CALLBACK(OnEndOfStream), this);
  }
  g.elementSetState(pipeline, kGstStateReady);
  g.elementSetState(pipeline, kGstStatePlaying);
}

GStreamerSoundPlayback::~GStreamerSoundPlayback() { Teardown(); }

bool GStreamerSoundPlayback::IsPlaying() const {
  if (!mPipeline) return false;
  int32_t state = GStreamerState(mPipeline, kGstStateWait);
  // Paused counts as playing because a pipeline passes through it on the way there; a finished one
  // rests in ready.
  return state == kGstStatePaused || state == kGstStatePlaying;
}

void GStreamerSoundPlayback::OnEndOfStream(void*, void*, GStreamerSoundPlayback* playback) {
  if (!playback->mPipeline) return;
  const GStreamerFunctions& g = GStreamer();
  if (playback->mLooping) {
    // Going back to ready rewinds the stream, so playing starts from the beginning.
    g.elementSetState(playback->mPipeline, kGstStateReady);
    g.elementSetState(playback->mPipeline, kGstStatePlaying);
  } else if (playback->mFinishThenFree) {
    // The sound that owned the record is gone by now, so it frees itself; nothing may touch it
    // after this.
    delete playback;
  } else {
    g.elementSetState(playback->mPipeline, kGstStateReady);
  }
}

void GStreamerSoundPlayback::Teardown() {
  const GStreamerFunctions& g = GStreamer();
  if (mBus) {
    // The handler holds this record's address, so it must be disconnected before the record goes.
    g_signal_handler_disconnect(mBus, mHandler);
    g.busRemoveSignalWatch(mBus);
    g.objectUnref(mBus);
    mBus = nullptr;
  }
  if (mPipeline) {
    // GStreamer wants an element in the null state before its last reference is dropped.
    g.elementSetState(mPipeline, kGstStateNull);
    g.objectUnref(mPipeline);
    mPipeline = nullptr;
  }
}

SoundImpGStreamer::SoundImpGStreamer() {
  if (!LoadGStreamer()) return;
  GStreamer().init(nullptr, nullptr);
  BuildPipeline();
}

SoundImpGStreamer::~SoundImpGStreamer() {
  delete mFile;
  // Once there is a playback, the pipeline's reference belongs to it and must not be dropped here
  // as well.
  if (!mPlayback) {
    if (mPipeline) {
      GStreamer().elementSetState(mPipeline, kGstStateNull);
      GStreamer().objectUnref(mPipeline);
    }
  } else if (mPlayback->IsPlaying()) {
    // It ends by itself; a looping one keeps playing.
    mPlayback->FinishThenFree();
  } else {
    delete mPlayback;
  }
}

void SoundImpGStreamer::BuildPipeline() {
  if (!LoadGStreamer()) return;
  const GStreamerFunctions& g = GStreamer();
  mPipeline = g.elementFactoryMake("playbin", "play");
  if (!mPipeline) return;
  mAudioSink = MakeAudioSink();
  if (mAudioSink) {
    GstBusRef bus = g.elementGetBus(mPipeline);
    g.elementSetBus(mAudioSink, bus);
    // elementGetBus answers a reference of its own, which is dropped once the sink has the bus.
    if (bus) g.objectUnref(bus);
    g.elementSetState(mAudioSink, kGstStateReady);
    g_object_set(mPipeline, "audio-sink", mAudioSink, nullptr);
  }
  // A new pipeline plays at the stored volume, not at the library's default.
  g_object_set(mPipeline, "volume", mVolume / 100.0, nullptr);
  g.elementSetState(mPipeline, kGstStateReady);
}

SoundImp* SoundImpGStreamer::Clone() {
  SoundImpGStreamer* copy = new SoundImpGStreamer;
  copy->mFile = mFile ? mFile->Clone() : nullptr;
  // Copied straight into the field, since SetPan would write to the mixer.
  copy->mPan = mPan;
  copy->SetVolume(mVolume);
  return copy;
}

void SoundImpGStreamer::PlayFile(bool looping) {
  Stop();
  if (!mPipeline) BuildPipeline();
  if (!mPipeline || !mFile) return;
  string path = mFile->AbsolutePath().GetUTF8String();
  g_object_set(mPipeline, "uri", FileURIOfPath(path.CString()).c_str(), nullptr);
  // mPipeline stays set, though no longer owned, so SetVolume still reaches the sound while it
  // plays.
  mPlayback = new GStreamerSoundPlayback(mPipeline, looping);
}

void SoundImpGStreamer::Stop() {
  if (!mPlayback) return;
  delete mPlayback;
  mPlayback = nullptr;
  // Deleting the playback released the pipeline, so this pointer must not outlive it.
  mPipeline = nullptr;
}

void SoundImpGStreamer::SetVolume(int32_t volume) {
  mVolume = std::clamp(volume, 0, 100);
  // Volume 70 becomes 0.7; the division must yield a double, which the variadic g_object_set reads
  // for this property.
  if (mPipeline) g_object_set(mPipeline, "volume", mVolume / 100.0, nullptr);
}

void SoundImpGStreamer::SetPan(int32_t pan) { mPan = WriteMixerBalance(mVolume, pan); }

void SoundImpGStreamer::Load(FolderItemImp* item, int32_t) {
  if (item != mFile) delete mFile;
  mFile = item;
}
