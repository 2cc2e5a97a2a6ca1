// The shutdown task that closes one data file when the application ends.
#include "files/streams/DataFileCleaner.h"

#include "files/streams/DataFile.h"

DataFileCleaner::DataFileCleaner(DataFile* file) : runShutdownTask("DataFileCleaner"), mFile(file) {
  if (mFile) mFile->mCleaner = this;
}

DataFileCleaner::~DataFileCleaner() {
  // A file that cleared its link is closing itself and deleted us on the way.
  if (!mFile || mFile->mCleaner != this) return;
  mFile->mCleaner = nullptr;
  mFile->Close();
}
