// Read-only byte streams over the caller's bytes and over a string's bytes.
#include "runtime/memory/FilePtr.h"

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/memory/MemoryStreamRange.h"

namespace {

// Serves reads straight from memory it does not copy, moving a position that is kept between 0 and
// the length. SetData or SetString must supply the bytes first; until then the stream is empty.
// Writes and length changes are refused, by a failed assertion in FilePtr and by a last error in
// the string stream, which also holds a reference to keep its text alive.
const char kFileSource[] = "../Universal/FileIO/file";

}  // namespace

bool FilePtr::Read(void* buffer, int32_t count, int32_t* got) {
  int32_t copied = 0;
  bool ok = memory_stream::ReadRange(mData, &mPosition, mLength, buffer, count, &copied);
  if (ok) UnscrambleRead(static_cast<uint8_t*>(buffer), copied);
  if (got) *got = copied;
  return ok;
}

bool FilePtr::Write(const void*, int32_t) {
  ReportFailedAssertion(kFileSource, 0, "0");
  return false;
}

bool FilePtr::SetLength(uint64_t) {
  ReportFailedAssertion(kFileSource, 0, "0");
  return false;
}

bool FilePtr::AtEOF() { return mPosition >= mLength; }

bool FilePtr::SetPosition(uint64_t position) {
  mPosition = memory_stream::ClampedPosition(position, mLength);
  return true;
}

void FilePtr::SetData(const void* data, int32_t length) {
  mData = static_cast<const uint8_t*>(data);
  // Null data or a negative length gives an empty stream.
  mLength = data && length > 0 ? length : 0;
  mPosition = 0;
}

StringStorageMechanism::~StringStorageMechanism() { stringStorage::RemoveReference(mString); }

bool StringStorageMechanism::Write(const void*, int32_t) {
  mLastError = kReadOnlyStreamError;
  return false;
}

bool StringStorageMechanism::SetLength(uint64_t) {
  mLastError = kReadOnlyStreamError;
  return false;
}

bool StringStorageMechanism::Close() {
  stringStorage::RemoveReference(mString);
  // Cleared so that the destructor does not give the same reference back twice.
  mString = nullptr;
  SetData(nullptr, 0);
  return true;
}

void StringStorageMechanism::SetString(stringStorage* s) {
  // Added before the old one is removed, so setting the same string again cannot free it in
  // between.
  stringStorage::AddReference(s);
  stringStorage::RemoveReference(mString);
  mString = s;
  SetData(s ? s->Text() : nullptr, stringStorage::Length(s));
}
