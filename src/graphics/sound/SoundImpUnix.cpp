// The /dev/dsp sound back-end and its playing task.
#include "graphics/sound/SoundImpUnix.h"

#include <algorithm>
#include <cmath>

#include "files/items/FolderItemImp.h"
#include "graphics/sound/OssDevice.h"

namespace {

// Loudest value a floating-point file is scaled to, just inside the 16-bit limit of 32767. A file
// whose peak is 0.5 gets mScale = 32700 / 0.5 = 65400, so its loudest sample becomes 32700.
constexpr double kFloatScale = 32700.0;
// Below this peak the file counts as silent and keeps a scale of 1.0, which avoids a division by
// zero or by a tiny number.
constexpr double kSilentMaximum = 1e-10;

}  // namespace

// Each early return leaves mPlaying false, so Run does nothing. Whatever was opened up to that
// point stays in the members for the destructor's Close.
SoundBackgroundTask::SoundBackgroundTask(FolderItemImp* item, int32_t offset, bool looping)
    : BackgroundTask(1), mLooping(looping) {
  string path = item->AbsolutePath().GetUTF8String();
  mFile = fopen(path.CString(), "rb");
  if (!mFile) return;
  if (fseek(mFile, offset, SEEK_SET) != 0) return;
  const SndfileFunctions& sf = Sndfile();
  SndfileInfo info = {};
  // The last argument, 0, leaves the descriptor with mFile: closing the sound does not close it,
  // and Close ends it with fclose.
  mSound = sf.openFd(fileno(mFile), kSndfileRead, &info, 0);
  if (!mSound || info.channels <= 0 || info.sampleRate <= 0) return;
  // The low 16 bits of libsndfile's format word give the sample encoding; the container type lies
  // above them.
  mSubtype = info.format & 0xFFFF;
  mChannels = info.channels;
  mRate = info.sampleRate;
  if (mSubtype == kSndfileSubtypeFloat || mSubtype == kSndfileSubtypeDouble) {
    // Once per file: the maximum does not change from run to run.
    double maximum = 0;
    sf.command(mSound, kSndfileCalcSignalMax, &maximum, int(sizeof maximum));
    mScale = maximum < kSilentMaximum ? 1.0 : kFloatScale / maximum;
  }
  DspDevice device = OpenDsp(mChannels, mRate);
  mDevice = device.descriptor;
  mDeviceChannels = device.channels;
  mDeviceRate = device.rate;
  mPlaying = mDevice >= 0;
}

SoundBackgroundTask::~SoundBackgroundTask() { Close(); }

// Runs at the end of the sound and again from the destructor, so each handle is reset to make the
// second call do nothing. The sound is closed before the file whose descriptor it reads.
void SoundBackgroundTask::Close() {
  if (mDevice >= 0) CloseDsp();
  if (mSound) Sndfile().close(mSound);
  if (mFile) fclose(mFile);
  mDevice = -1;
  mSound = nullptr;
  mFile = nullptr;
}

// The count is in samples, not frames: with 6 channels a run asks for 4096 - 4 = 4092 samples, or
// 682 frames. A negative result becomes 0, so Run treats it as the end of the file.
int SoundBackgroundTask::ReadRun() {
  const SndfileFunctions& sf = Sndfile();
  // Whole frames only, so that a run never splits a frame.
  int64_t count = kRunSamples - kRunSamples % mChannels;
  mRun.resize(size_t(count));
  if (mSubtype == kSndfileSubtypeFloat || mSubtype == kSndfileSubtypeDouble) {
    mFloats.resize(size_t(count));
    int64_t read = sf.readFloat(mSound, mFloats.data(), count);
    for (int64_t i = 0; i < read; ++i)
      mRun[size_t(i)] = int16_t(std::clamp(std::trunc(mScale * mFloats[size_t(i)]), -32768.0, 32767.0));
    return int(std::max<int64_t>(read, 0));
  }
  return int(std::max<int64_t>(sf.readShort(mSound, mRun.data(), count), 0));
}

void SoundBackgroundTask::Convert(int count) {
  mPending.erase(mPending.begin(), mPending.begin() + ptrdiff_t(mPendingStart));
  mPendingStart = 0;
  int frames = count / mChannels;
  // Equal settings need no resampling, so the run is copied as it is and mPhase stays unchanged.
  if (mChannels == mDeviceChannels && mRate == mDeviceRate) {
    mPending.insert(mPending.end(), mRun.begin(), mRun.begin() + count);
    return;
  }
  // Nearest source frame for each device frame; a channel the file lacks
  // repeats the file's last one.
  double step = double(mRate) / double(mDeviceRate);
  // A step below 1 repeats source frames and one above 1 skips some: from 22050 to 44100 the step
  // is 0.5 and each frame is written twice.
  for (; mPhase < frames; mPhase += step) {
    const int16_t* frame = &mRun[size_t(int(mPhase)) * size_t(mChannels)];
    for (int c = 0; c < mDeviceChannels; ++c) mPending.push_back(frame[std::min(c, mChannels - 1)]);
  }
  // Carries the position into the next run. With step 2 and 1365 frames the loop stops at 1366, so
  // the next run begins at its frame 1 and the spacing holds across the border.
  mPhase -= frames;
}

void SoundBackgroundTask::Run() {
  if (!mPlaying) return;
  // A new run is read only once the last one is wholly written, so mPending never holds more than
  // one converted run.
  if (mPendingStart == mPending.size()) {
    int count = ReadRun();
    if (count == 0) {
      if (mLooping) {
        // Only rewinds; the next tick reads the first run again.
        Sndfile().seek(mSound, 0, SEEK_SET);
        return;
      }
      mPlaying = false;
      // Frees the device and file at once, as the task object itself may stay until its owner
      // deletes it.
      Close();
      if (mFinishThenFree) delete this;
      return;
    }
    Convert(count);
  }
  // What does not fit waits for the next tick: the main loop never waits for the device.
  size_t bytes = (mPending.size() - mPendingStart) * sizeof(int16_t);
  ssize_t written = WriteDsp(mDevice, mPending.data() + mPendingStart, bytes);
  // WriteDsp counts bytes while mPendingStart counts samples. After a result of zero or less the
  // same samples are offered again on the next tick.
  if (written > 0) mPendingStart += size_t(written) / sizeof(int16_t);
}

SoundImpUnix::SoundImpUnix() {
  int level = ReadMasterLevel();
  mVolume = level >= 0 ? std::min(level, 100) : 100;
}

// A task still playing is left to delete itself from Run at the end of the sound; an idle one is
// deleted here.
SoundImpUnix::~SoundImpUnix() {
  if (mTask && mTask->IsPlaying())
    mTask->FinishThenFree();
  else
    delete mTask;
  mTask = nullptr;
  // The task took the path in its constructor and keeps no pointer to the item, so the item can go
  // while the sound plays on.
  delete mItem;
}

// The copy gets its own item, since each back-end deletes the one it holds. The task is not
// copied, so the copy starts out silent.
SoundImp* SoundImpUnix::Clone() {
  SoundImpUnix* copy = new SoundImpUnix;
  copy->mItem = mItem ? mItem->Clone() : nullptr;
  copy->mOffset = mOffset;
  copy->mPan = mPan;
  copy->mVolume = mVolume;
  return copy;
}

void SoundImpUnix::Start(bool looping) {
  if (!LoadSndfile() || !mItem) return;
  // The old task goes first, so that its device is closed before the new task opens one.
  delete mTask;
  mTask = new SoundBackgroundTask(mItem, mOffset, looping);
}

void SoundImpUnix::Stop() {
  delete mTask;
  mTask = nullptr;
}

void SoundImpUnix::SetVolume(int32_t volume) {
  mVolume = std::clamp(volume, 0, 100);
  WriteMasterLevels(mVolume, mVolume);
}

// Keeps the value WriteMixerBalance returns, which need not be the one asked for.
void SoundImpUnix::SetPan(int32_t pan) { mPan = WriteMixerBalance(mVolume, pan); }

// Takes ownership of the item; loading the same pointer again must not delete it. A running task
// is not affected: item and offset count from the next Start.
void SoundImpUnix::Load(FolderItemImp* item, int32_t offset) {
  if (item != mItem) delete mItem;
  mItem = item;
  mOffset = offset;
}
