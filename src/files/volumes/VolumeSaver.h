// The shutdown task that saves one open volume's block map and flushes its
// stream when the application ends, so that a program that ends while it still
// holds the volume leaves the map of every block it wrote.
#pragma once

#include "runtime/app/ShutdownTasks.h"

class VFSVolume;

class VolumeSaver : public runShutdownTask {
 public:
  explicit VolumeSaver(VFSVolume* volume);
  // Saves the volume unless it was let go first.
  ~VolumeSaver() override;
  // The volume is going: nothing is saved.
  void LetGo() { mVolume = nullptr; }

 private:
  VFSVolume* mVolume;
};
