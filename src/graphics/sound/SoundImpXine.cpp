// The xine sound back-end and its watching task.
#include "graphics/sound/SoundImpXine.h"

#include <algorithm>
#include <cstdio>

#include "files/items/FolderItemImp.h"
#include "graphics/sound/OssDevice.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// The looping period is a fifth of the other, so the end of a looping sound is noticed sooner and
// the gap before it restarts is shorter.
constexpr int32_t kLoopingPeriod = 100;
constexpr int32_t kPlayingPeriod = 500;
constexpr int kStreamLine = 98;
constexpr int kQueueLine = 104;

}  // namespace

// The port is closed through the engine and so must go before it. Clearing the record at the end
// makes a second call harmless, which the destructors rely on.
void XineSoundHandles::Release() {
  const XineFunctions& x = Xine();
  if (stream) x.dispose(stream);
  if (queue) x.eventDisposeQueue(queue);
  if (engine) {
    if (port) x.closeAudioDriver(engine, port);
    x.exit(engine);
  }
  *this = XineSoundHandles{};
}

XineSoundBackgroundTask::XineSoundBackgroundTask(XineSoundHandles* handles, bool looping)
    : BackgroundTask(looping ? kLoopingPeriod : kPlayingPeriod), mLooping(looping), mHandles(handles) {}

// mOwned is empty unless TakeHandles filled it, so a task that only borrowed the handles releases
// nothing.
XineSoundBackgroundTask::~XineSoundBackgroundTask() { mOwned.Release(); }

// mHandles must move to the task's own copy, because the record it pointed to dies with the
// back-end. The caller clears its record afterwards, so that the handles have one owner.
void XineSoundBackgroundTask::TakeHandles(const XineSoundHandles& handles) {
  mOwned = handles;
  mHandles = &mOwned;
  mFinishThenFree = true;
}

// Polls the stream's status on each tick and acts only once xine reports it stopped.
void XineSoundBackgroundTask::Run() {
  if (!mPlaying) return;
  const XineFunctions& x = Xine();
  XineStream stream = mHandles->stream;
  if (x.getStatus(stream) != kXineStatusStop) return;
  if (mLooping) {
    // The stream is still open, so playing from position 0 is enough to repeat it.
    x.play(stream, 0, 0);
    return;
  }
  mPlaying = false;
  x.close(stream);
  // With the back-end gone nobody else can delete the task, and its destructor releases the
  // handles. Otherwise the back-end still points to it, so only the ticks end.
  if (mFinishThenFree)
    delete this;
  else
    StopTimer();
}

// Each step needs the handle before it, and a failure leaves the later ones nil. PlayFile, Stop
// and SetVolume test the stream, so a back-end without xine stays silent but usable.
SoundImpXine::SoundImpXine() {
  if (!LoadXine()) {
    printf("Cannot find libxine\n");
    fflush(stdout);
    return;
  }
  const XineFunctions& x = Xine();
  mHandles.engine = NewXineEngine();
  if (!mHandles.engine) return;
  mHandles.port = x.openAudioDriver(mHandles.engine, "auto", nullptr);
  if (!mHandles.port) return;
  mHandles.stream = x.streamNew(mHandles.engine, mHandles.port, nullptr);
  if (!mHandles.stream) {
    ReportFailedAssertion("SoundImpXine", kStreamLine, "nil != mStream", "Bad stream");
    return;
  }
  mHandles.queue = x.eventNewQueue(mHandles.stream);
  if (!mHandles.queue) ReportFailedAssertion("SoundImpXine", kQueueLine, "nil != mEventQueue", "Bad event queue");
}

SoundImpXine::~SoundImpXine() {
  delete mItem;
  if (mTask && mTask->IsPlaying()) {
    // A looping sound keeps playing; the task releases the handles when it ends.
    mTask->TakeHandles(mHandles);
    // Without this the Release below would free the handles the task is still playing from.
    mHandles = XineSoundHandles{};
  } else {
    delete mTask;
  }
  mTask = nullptr;
  mHandles.Release();
}

// The constructor gives the copy an engine and stream of its own, so both can play at once; the
// running task is not copied.
SoundImp* SoundImpXine::Clone() {
  SoundImpXine* copy = new SoundImpXine;
  copy->mItem = mItem ? mItem->Clone() : nullptr;
  copy->mPan = mPan;
  copy->mVolume = mVolume;
  return copy;
}

// If the file cannot be opened no task is made, so IsPlaying answers false.
void SoundImpXine::PlayFile(bool looping) {
  if (!mHandles.stream || !mItem) return;
  // The older task no longer watches the stream that is opened again.
  Stop();
  const XineFunctions& x = Xine();
  string path = mItem->AbsolutePath().GetUTF8String();
  if (!x.open(mHandles.stream, path.CString())) {
    printf("xine_open returned an error %d for %s\n", x.getError(mHandles.stream), path.CString());
    fflush(stdout);
    return;
  }
  // Volume 50 is sent as 100 and volume 100 as 200; SetVolume doubles in the same way, so a change
  // during playback fits the same scale.
  x.setParam(mHandles.stream, kXineParamAmplification, 2 * mVolume);
  x.play(mHandles.stream, 0, 0);
  mTask = new XineSoundBackgroundTask(&mHandles, looping);
}

void SoundImpXine::Stop() {
  if (!mTask) return;
  // Read before the delete, since the flag lives in the task.
  bool playing = mTask->IsPlaying();
  delete mTask;
  mTask = nullptr;
  // The task ended with the stream still open unless it had seen the end.
  if (playing && mHandles.stream) Xine().close(mHandles.stream);
}

void SoundImpXine::SetVolume(int32_t volume) {
  mVolume = std::min(volume, 100);
  if (mHandles.stream) Xine().setParam(mHandles.stream, kXineParamAmplification, 2 * mVolume);
}

void SoundImpXine::SetPan(int32_t pan) { mPan = WriteMixerBalance(mVolume, pan); }

// Takes ownership of the item, and keeps it when the same pointer is loaded again. The offset is
// not used: xine opens the file by its path.
void SoundImpXine::Load(FolderItemImp* item, int32_t) {
  if (item != mItem) delete mItem;
  mItem = item;
}
