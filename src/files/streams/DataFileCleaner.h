// The shutdown task that closes one data file when the application ends.
#pragma once

#include "runtime/app/ShutdownTasks.h"

class DataFile;

class DataFileCleaner : public runShutdownTask {
 public:
  // Links itself into the file's cleaner field.
  explicit DataFileCleaner(DataFile* file);
  // Clears the file's link and closes the file.
  ~DataFileCleaner() override;

 private:
  DataFile* mFile;
};
