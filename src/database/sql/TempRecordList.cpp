// The record list over two anonymous temporary files.
#include "database/sql/TempRecordList.h"

// Keeps records of varying length by writing each one's start offset to an index file, while the
// caller writes the bytes through the data file handed back. Appending and seeking share both file
// positions, so a caller finishes with one record before asking for another.
DataFile* OpenTemporaryDataFile() {
  DataFile* file = NewUnixDataFile();
  if (file && file->OpenTemporary("")) return file;
  delete file;
  return nullptr;
}

void CloseTemporaryDataFile(DataFile* file) {
  if (!file) return;
  file->Close();
  delete file;
}

TempRecordList* NewTempRecordList() {
  DataFile* index = OpenTemporaryDataFile();
  DataFile* data = index ? OpenTemporaryDataFile() : nullptr;
  if (!data) {
    // Index is null here if the first open failed, which the close accepts.
    CloseTemporaryDataFile(index);
    return nullptr;
  }
  return new TempRecordList{0, index, data};
}

DataFile* AppendRecord(TempRecordList* list) {
  if (!list) return nullptr;
  if (!list->appending) {
    int64_t end = list->data->Length();
    // With three records, the next index entry goes at byte 12, over anything a failed append left
    // there.
    if (end < 0 || !list->data->SetPosition(uint64_t(end)) || !list->index->SetPosition(uint64_t(list->count) * 4))
      return nullptr;
    list->appending = true;
  }
  int64_t offset = list->data->Position();
  if (offset < 0 || offset > INT32_MAX || !list->index->WriteLong(int32_t(offset))) {
    list->appending = false;
    return nullptr;
  }
  // The record counts from here, before the caller has written its bytes.
  ++list->count;
  return list->data;
}

DataFile* SeekRecord(TempRecordList* list, int32_t i) {
  if (!list || i < 0 || i >= list->count) return nullptr;
  // Reading moves both files, so the next append must seek to their ends again.
  list->appending = false;
  int32_t offset = 0;
  if (!list->index->SetPosition(uint64_t(i) * 4) || !list->index->ReadLong(&offset)) return nullptr;
  return list->data->SetPosition(uint64_t(uint32_t(offset))) ? list->data : nullptr;
}

int32_t RecordCount(const TempRecordList* list) { return list ? list->count : 0; }

void FreeTempRecordList(TempRecordList* list) {
  if (!list) return;
  CloseTemporaryDataFile(list->index);
  CloseTemporaryDataFile(list->data);
  delete list;
}
