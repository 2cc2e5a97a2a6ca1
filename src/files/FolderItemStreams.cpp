// The stream objects of FolderItems: the text and binary stream classes'
// constructors over a byte stream.
#include "files/FolderItemStreams.h"

#include "runtime/support/RandomAccessMechanism.h"

// The stream classes' constructors; weak while they are not part of the program.
RuntimeObject* NewTextInputStream(RandomAccessMechanism* mechanism) __attribute__((weak));
RuntimeObject* NewTextOutputStream(RandomAccessMechanism* mechanism) __attribute__((weak));
RuntimeObject* NewBinaryStream(RandomAccessMechanism* mechanism) __attribute__((weak));

namespace {

RuntimeObject* Wrap(RandomAccessMechanism* stream, RuntimeObject* (*make)(RandomAccessMechanism*)) {
  if (!stream) return nullptr;
  if (make) return make(stream);
  stream->Close();
  delete stream;
  return nullptr;
}

}  // namespace

RuntimeObject* WrapTextInputStream(RandomAccessMechanism* stream) { return Wrap(stream, NewTextInputStream); }
RuntimeObject* WrapTextOutputStream(RandomAccessMechanism* stream) { return Wrap(stream, NewTextOutputStream); }
RuntimeObject* WrapBinaryStream(RandomAccessMechanism* stream) { return Wrap(stream, NewBinaryStream); }

void PositionAtEnd(RandomAccessMechanism* stream) {
  int64_t length = stream->Length();
  stream->SetPosition(length > 0 ? uint64_t(length) : 0);
}
