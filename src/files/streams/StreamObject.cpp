// The handle constructor and the nil reports the stream classes share.
#include "files/streams/StreamObject.h"

#include <string>

#include "files/streams/DataFile.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"

namespace stream_object {

RandomAccessMechanism* AttachHandle(int32_t handle, int32_t kind) {
  DataFile* file = NewUnixDataFile();
  if (file->Attach(intptr_t(handle), kind)) return file;
  delete file;
  RaiseNewException(GetUnsupportedFormatExceptionDefinition());
  return nullptr;
}

string ReadGrowing(RandomAccessMechanism* m, const void* head, int32_t headLength, int32_t count, uint32_t encoding) {
  // The first read asks for what a typical call wants; each further one for as
  // much again as arrived so far, until the count is reached or nothing arrives.
  constexpr int32_t kFirstChunk = 64 << 10;
  std::string bytes(static_cast<const char*>(head), size_t(headLength));
  int32_t wanted = count - headLength;
  int32_t chunk = wanted < kFirstChunk ? wanted : kFirstChunk;
  while (wanted > 0 && m) {
    size_t start = bytes.size();
    bytes.resize(start + size_t(chunk));
    int32_t got = 0;
    m->Read(&bytes[start], chunk, &got);
    if (got < 0) got = 0;
    if (got > chunk) got = chunk;
    bytes.resize(start + size_t(got));
    wanted -= got;
    if (got == 0) break;
    int32_t next = int32_t(bytes.size() < size_t(INT32_MAX / 2) ? bytes.size() : INT32_MAX / 2);
    chunk = wanted < next ? wanted : next;
  }
  return string(bytes.data(), uint32_t(bytes.size()), encoding);
}

void ReportMissing(const char* source, const char* condition, const char* message) {
  ReportFailedAssertion(source, 0, condition, message);
}

}  // namespace stream_object
