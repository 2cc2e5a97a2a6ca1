// The shutdown task that saves one open volume.
#include "files/volumes/VolumeSaver.h"

#include "files/volumes/VFSVolume.h"

VolumeSaver::VolumeSaver(VFSVolume* volume) : runShutdownTask("VolumeSaver"), mVolume(volume) {}

VolumeSaver::~VolumeSaver() {
  if (mVolume) mVolume->SaveAtShutdown(this);
}
