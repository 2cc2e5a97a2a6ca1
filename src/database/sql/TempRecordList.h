// A list of records in two temporary files: the data file holds the records back
// to back, the index file the 32-bit offset of each. Sorted results and the
// ScrollableCursor keep their rows here.
#pragma once

#include <cstdint>

#include "files/streams/DataFile.h"

struct TempRecordList {
  int32_t count = 0;
  DataFile* index = nullptr;
  DataFile* data = nullptr;
  // Set while both files stand at their ends after an append: the next append
  // writes on without a seek (a seek flushes the file's buffer).
  bool appending = false;
};

// An anonymous temporary file, nil when it cannot be opened; closed and deleted
// by CloseTemporaryDataFile.
DataFile* OpenTemporaryDataFile();
void CloseTemporaryDataFile(DataFile* file);

// Nil when either file cannot be opened.
TempRecordList* NewTempRecordList();
// The data file placed at its end for the caller to write the next record; nil on failure.
DataFile* AppendRecord(TempRecordList* list);
// The data file placed at record i; nil outside the list or on a failed read.
DataFile* SeekRecord(TempRecordList* list, int32_t i);
int32_t RecordCount(const TempRecordList* list);
void FreeTempRecordList(TempRecordList* list);
