// The choice of a sound back-end.
#include "graphics/media/GStreamerLibrary.h"
#include "graphics/media/XineLibrary.h"
#include "graphics/sound/SoundImp.h"
#include "graphics/sound/SoundImpGStreamer.h"
#include "graphics/sound/SoundImpUnix.h"
#include "graphics/sound/SoundImpXine.h"

// Asks the loaders again for each object and ends in a back-end that needs neither library, so the
// caller, who owns the result, never gets nil.
SoundImp* NewSoundImp() {
  if (LoadGStreamer()) return new SoundImpGStreamer;
  if (LoadXine()) return new SoundImpXine;
  return new SoundImpUnix;
}
